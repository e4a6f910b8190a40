// A folder of MPS models with their known optima, as the end-to-end tests and
// the benchmark use the Netlib collection.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace qzclp {

// The folder named by QZ_NETLIB_DIR when it is set, else fallback; empty when
// that folder does not exist.
std::filesystem::path findModelDir(const std::filesystem::path& fallback);

// "afiro" for afiro.mps.gz or afiro.mps; empty for any other file.
std::string modelName(const std::filesystem::path& file);

// The models of a folder by name, in name order.
std::map<std::string, std::filesystem::path> modelFiles(const std::filesystem::path& dir);

// "name,value" lines; lines without a number after the comma are skipped, and
// a missing file gives no optima.
std::map<std::string, double> readOptima(const std::filesystem::path& file);

}  // namespace qzclp
