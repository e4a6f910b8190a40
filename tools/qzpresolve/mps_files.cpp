#include "mps_files.hpp"

#include <CoinError.hpp>
#include <CoinFinite.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "atomic_file.hpp"
#include "coin_bounds.hpp"
#include "coin_messages.hpp"
#include "model_files.hpp"
#include "mps_scan.hpp"

namespace qzclp {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// CoinMpsIO's message for a card it cannot take, with the line number and the
// card as its fields.
constexpr int kBadImage = 3002;

// The whitespace-separated words of a card.
std::vector<std::string> words(const std::string& card) {
  const char* const blanks = " \t\r\n";
  std::vector<std::string> out;
  std::size_t p = card.find_first_not_of(blanks);
  while (p != std::string::npos) {
    const std::size_t end = card.find_first_of(blanks, p);
    out.push_back(card.substr(p, end == std::string::npos ? std::string::npos : end - p));
    p = end == std::string::npos ? end : card.find_first_not_of(blanks, end);
  }
  return out;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// CoinMpsIO counts a bound pair with UP < LO as an error ("Bad image" at the
// second bound) but keeps both bounds: such a model is infeasible, not
// malformed. Whether fault is that complaint about a bound card that crossed
// its column's bounds; if so, describe holds "column X: lower bound 3 above
// upper bound 1.5 (line 12)".
bool crossingFault(const CoinMpsIO& io, const CaptureHandler::Fault& f, const MpsScan& scan,
                   std::string& describe) {
  if (f.number != kBadImage || f.line < scan.boundsBegin || f.line >= scan.boundsEnd)
    return false;
  // Type, bound set (may be missing), column, value.
  const std::vector<std::string> card = words(f.card);
  if (card.size() < 3) return false;
  char* end = nullptr;
  const double value = std::strtod(card.back().c_str(), &end);
  if (end == card.back().c_str() || *end != '\0') return false;
  for (std::size_t k = 1; k + 1 < card.size(); ++k) {
    const int j = io.columnIndex(card[k].c_str());
    if (j < 0) continue;
    const double lo = io.getColLower()[j], up = io.getColUpper()[j];
    if (lo > up && (value == lo || value == up)) {
      describe = std::string("column ") + io.columnName(j) + ": lower bound " + number(lo) +
                 " above upper bound " + number(up) + " (line " + std::to_string(f.line) + ")";
      return true;
    }
  }
  return false;
}

// A file in the system's temporary folder, created for this process alone
// and removed with the object.
class TemporaryFile {
 public:
  TemporaryFile() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    std::string name = dir / "qzpresolve-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("cannot create a temporary file in " + dir.string());
    ::close(fd);
    path_ = name;
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

double fromCoin(double v, double infinity) {
  if (v >= infinity) return kInf;
  if (v <= -infinity) return -kInf;
  return v;
}

}  // namespace

MpsModel readMps(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw std::runtime_error(path + ": no such file");
  if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error(path + ": not a file");
  ScanningMpsIO io;
  CaptureHandler handler;
  io.passInMessageHandler(&handler);
  MpsScan scan;
  int rc = 0;
  try {
    const StdoutRedirect keepStdoutClean(true);
    rc = io.readScanned(path, scan);
  } catch (const CoinError& e) {
    throw std::runtime_error(path + ": cannot read the file (" + e.message() + ")");
  }
  // A section CoinMpsIO stops at or reads past is the real fault of the file.
  if (!scan.refused.empty()) throw std::runtime_error(path + ": " + scan.refused);
  if (!scan.fault.empty()) throw std::runtime_error(path + ": " + scan.fault);
  if (scan.rhsInsertedBefore > 0) handler.shiftLinesFrom(scan.rhsInsertedBefore + 1);
  MpsModel model;
  model.warnings = scan.warnings;
  if (rc != 0) {
    // The model is read when every error CoinMpsIO counted is a crossed
    // bound pair; otherwise the first other fault is reported. CoinMpsIO's
    // count of errors is left out: one fault can make it count every later
    // card, and it says 100000 when it gives up.
    std::string crossed, other;
    for (const CaptureHandler::Fault& f : handler.faults()) {
      std::string describe;
      if (crossingFault(io, f, scan, describe)) {
        if (crossed.empty()) crossed = describe;
      } else if (other.empty()) {
        other = f.text;
      }
    }
    const int kept = static_cast<int>(handler.faults().size());
    if (rc < 0 || !other.empty() || crossed.empty() || handler.count() != rc || kept != rc) {
      if (other.empty()) other = rc < 0 ? "cannot read the file" : "not a valid MPS file";
      throw std::runtime_error(path + ": " + other);
    }
    model.crossedBound = crossed;
  }
  model.name = io.getProblemName() != nullptr ? io.getProblemName() : "";
  qz::LP& lp = model.lp;
  const int n = io.getNumCols(), m = io.getNumRows();
  lp.numCols = n;
  lp.numRows = m;
  lp.sense = scan.sense.value_or(qz::Sense::minimise);
  const double inf = io.getInfinity();
  const CoinPackedMatrix* a = io.getMatrixByCol();
  lp.colStart.assign(1, 0);
  for (int j = 0; j < n; ++j) {
    const CoinBigIndex b = a->getVectorStarts()[j];
    const int len = a->getVectorLengths()[j];
    for (int k = 0; k < len; ++k) {
      lp.rowIndex.push_back(a->getIndices()[b + k]);
      lp.value.push_back(a->getElements()[b + k]);
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
  }
  lp.cost.assign(io.getObjCoefficients(), io.getObjCoefficients() + n);
  lp.integer.assign(n, 0);
  bool anyInteger = false;
  for (int j = 0; j < n; ++j) {
    lp.colLower.push_back(fromCoin(io.getColLower()[j], inf));
    lp.colUpper.push_back(fromCoin(io.getColUpper()[j], inf));
    lp.integer[j] = io.isInteger(j) ? 1 : 0;
    anyInteger = anyInteger || io.isInteger(j);
    model.colNames.emplace_back(io.columnName(j));
  }
  if (!anyInteger) lp.integer.clear();
  for (int i = 0; i < m; ++i) {
    lp.rowLower.push_back(fromCoin(io.getRowLower()[i], inf));
    lp.rowUpper.push_back(fromCoin(io.getRowUpper()[i], inf));
    model.rowNames.emplace_back(io.rowName(i));
  }
  lp.objOffset = -io.objectiveOffset();
  for (const MpsScan::NegativeUpper& up : scan.negativeUppers) {
    const int j = io.columnIndex(up.column.c_str());
    if (j >= 0 && lp.colLower[j] == -kInf)
      model.warnings.push_back("column " + up.column + ": UP bound " + up.value +
                               " and no lower bound: the lower bound is taken as -infinity, "
                               "not 0 (line " + std::to_string(up.line) + ")");
  }
  return model;
}

void writeMps(const std::string& path, const qz::LP& model, const std::string& name,
              const std::vector<std::string>& rowNames, const std::vector<std::string>& modelColNames,
              const MpsWriteOptions& options) {
  const ConstantColumn moved = withConstantColumn(model, modelColNames, options.constantColumn);
  const qz::LP& lp = moved.lp;
  const std::vector<std::string>& colNames = moved.colNames;
  // Names without blanks: free MPS with every number in its shortest form.
  // Otherwise CoinMpsIO's fixed columns, with 17 digits.
  if (blankFreeNames(rowNames) && blankFreeNames(colNames) && blankFreeNames({name})) {
    writeTextFile(path, freeMpsText(lp, name, rowNames, colNames, options.objsenseSection));
    return;
  }
  const int n = lp.numCols, m = lp.numRows;
  std::vector<int> lengths(n);
  for (int j = 0; j < n; ++j) lengths[j] = lp.colStart[j + 1] - lp.colStart[j];
  CoinPackedMatrix a(true, m, n, lp.colStart[n], lp.value.data(), lp.rowIndex.data(),
                     lp.colStart.data(), lengths.data());
  const CoinBounds b = coinBounds(lp);
  std::vector<char> integrality(n, 0);
  for (int j = 0; j < n && !lp.integer.empty(); ++j) integrality[j] = lp.integer[j] ? 1 : 0;
  CoinMpsIO io;
  CaptureHandler handler;
  io.passInMessageHandler(&handler);
  io.setMpsData(a, COIN_DBL_MAX, b.colLower.data(), b.colUpper.data(), lp.cost.data(),
                lp.integer.empty() ? nullptr : integrality.data(), b.rowLower.data(), b.rowUpper.data(), colNames,
                rowNames);
  io.setObjectiveOffset(-lp.objOffset);
  io.setProblemName(name.c_str());
  const bool gzip = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
  // CoinMpsIO checks none of its writes: it writes into a temporary file of
  // the system, which is read back whole (a file cut off by a full disk has
  // no ENDATA line at its end) and written to path with checked writes,
  // through a temporary file beside it.
  const TemporaryFile plain;
  if (io.writeMps(plain.path().c_str(), 0, 1) != 0)
    throw cannotWrite(path, handler.first().empty() ? "CoinMpsIO failed" : handler.first());
  std::string text;
  {
    std::ifstream in(plain.path(), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw cannotWrite(path, "cannot read back the MPS writer's temporary file");
  }
  constexpr std::string_view kEnd = "ENDATA\n";
  if (text.size() < kEnd.size() || text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
    throw cannotWrite(path, "the MPS writer's temporary file in " +
                                std::filesystem::temp_directory_path().string() +
                                " is cut off: is that disk full?");
  if (lp.sense == qz::Sense::maximise && options.objsenseSection) {
    // CoinMpsIO writes no OBJSENSE section: it goes after the NAME line.
    const std::size_t name = text.rfind("NAME", 0) == 0 ? 0 : text.find("\nNAME");
    const std::size_t lineEnd = name == std::string::npos ? name : text.find('\n', name + 1);
    if (lineEnd == std::string::npos) throw cannotWrite(path, "CoinMpsIO wrote no NAME line");
    text.insert(lineEnd + 1, "OBJSENSE\n    MAX\n");
  }
  writeFileAtomically(path, gzip ? gzipped(text, path) : text);
}

}  // namespace qzclp
