/*
 * Finds a folder of models, maps the model names in it to their files, and reads a table of known
 * optima keyed by name.
 */
#include "model_set.hpp"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace qzclp {

fs::path findModelDir(const fs::path& fallback) {
  fs::path dir = fallback;
  // An empty variable counts as unset, but one naming a missing folder gives an empty path, not
  // fallback.
  if (const char* env = std::getenv("QZ_NETLIB_DIR"); env != nullptr && *env != '\0') dir = env;
  std::error_code ec;
  return fs::is_directory(dir, ec) ? dir : fs::path();
}

std::string modelName(const fs::path& file) {
  const std::string name = file.filename().string();
  // The strict size test leaves a file called just ".mps" without a name.
  for (const std::string suffix : {".mps.gz", ".mps"})
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return name.substr(0, name.size() - suffix.size());
  return {};
}

std::map<std::string, fs::path> modelFiles(const fs::path& dir) {
  std::map<std::string, fs::path> models;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (const std::string name = modelName(e.path()); !name.empty()) models[name] = e.path();
  return models;
}

std::map<std::string, double> readOptima(const fs::path& file) {
  std::map<std::string, double> optima;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string number = line.substr(comma + 1);
    char* end = nullptr;
    // Parsing stops at the first character outside the number: "afiro,-464.5,x" stores -464.5,
    // while a "name,value" heading moves end nowhere and is skipped.
    const double v = std::strtod(number.c_str(), &end);
    if (end != number.c_str()) optima[line.substr(0, comma)] = v;
  }
  return optima;
}

}  // namespace qzclp
