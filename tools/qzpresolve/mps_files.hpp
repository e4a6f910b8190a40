// Reading and writing MPS models through CoinUtils' CoinMpsIO, with the
// tool's own scan of the file (mps_scan.hpp) for what CoinMpsIO does not say.
#pragma once

#include <string>
#include <vector>

#include "model.hpp"
#include "qzpresolve.hpp"

namespace qzclp {

// Reads a fixed or free MPS file, gzipped or not, with its OBJSENSE section.
// CoinMpsIO's messages are caught, not printed. A missing or malformed file,
// and a model with a quadratic, conic or SOS section, throws
// std::runtime_error with one line naming the file and the fault with its
// line number.
MpsModel readMps(const std::string& path);

// How writeMps puts down what MPS readers disagree on.
struct MpsWriteOptions {
  // Readers take a right-hand side r on the objective row with opposite
  // signs (CoinUtils and CLP as the constant -r, GLPK as +r). With a name
  // here, a non-zero objective constant is written as the cost of a column
  // of that name, fixed at 1 and in no row, which every reader takes alike;
  // with an empty name it is written as such a right-hand side.
  std::string constantColumn;
  // An OBJSENSE section for a maximisation; GLPK's reader does not know the
  // section (glpsol --max then says it).
  bool objsenseSection = true;
};

// Writes an LP as MPS, gzipped when path ends in ".gz". Throws
// std::runtime_error when the file cannot be written.
void writeMps(const std::string& path, const qz::LP& lp, const std::string& name,
              const std::vector<std::string>& rowNames, const std::vector<std::string>& colNames,
              const MpsWriteOptions& options = {});
}  // namespace qzclp
