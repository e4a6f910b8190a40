#include "clp_bridge.hpp"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinError.hpp>
#include <CoinFileIO.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

#include "atomic_file.hpp"
#include "coin_messages.hpp"
#include "interrupt.hpp"
#include "model_files.hpp"
#include "mps_scan.hpp"

namespace qzclp {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// CLP's default primal tolerance, for the LPs solved without CLP.
constexpr double kPrimalTolerance = 1e-7;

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
double toCoin(double v) {
  if (v == kInf) return COIN_DBL_MAX;
  if (v == -kInf) return -COIN_DBL_MAX;
  return v;
}

// The LP's bounds with CoinUtils' infinity.
struct CoinBounds {
  std::vector<double> colLower, colUpper, rowLower, rowUpper;
};
CoinBounds coinBounds(const qz::LP& lp) {
  CoinBounds b;
  for (double v : lp.colLower) b.colLower.push_back(toCoin(v));
  for (double v : lp.colUpper) b.colUpper.push_back(toCoin(v));
  for (double v : lp.rowLower) b.rowLower.push_back(toCoin(v));
  for (double v : lp.rowUpper) b.rowUpper.push_back(toCoin(v));
  return b;
}

qz::BasisStatus fromClp(ClpSimplex::Status st, double dual) {
  switch (st) {
    case ClpSimplex::basic: return qz::BasisStatus::basic;
    case ClpSimplex::atLowerBound: return qz::BasisStatus::atLower;
    case ClpSimplex::atUpperBound: return qz::BasisStatus::atUpper;
    case ClpSimplex::isFixed:
      return dual >= 0 ? qz::BasisStatus::atLower : qz::BasisStatus::atUpper;
    case ClpSimplex::isFree:
    case ClpSimplex::superBasic: return qz::BasisStatus::superbasic;
  }
  return qz::BasisStatus::superbasic;
}

ClpSimplex::Status toClp(qz::BasisStatus st, double lower, double upper) {
  switch (st) {
    case qz::BasisStatus::basic: return ClpSimplex::basic;
    case qz::BasisStatus::atLower: return ClpSimplex::atLowerBound;
    case qz::BasisStatus::atUpper: return ClpSimplex::atUpperBound;
    case qz::BasisStatus::superbasic:
      return std::isinf(lower) && std::isinf(upper) ? ClpSimplex::isFree : ClpSimplex::superBasic;
  }
  return ClpSimplex::superBasic;
}

double objectiveOf(const qz::LP& lp, const std::vector<double>& x) {
  double obj = lp.objOffset;
  for (int j = 0; j < lp.numCols; ++j) obj += lp.cost[j] * x[j];
  return obj;
}

// An LP without rows is solved column by column; one without columns only
// asks whether 0 lies within every row's bounds (as CLP would, within its
// primal tolerance: a presolved row may keep a rounding residue of its
// bounds). Every row is basic.
SolveResult solveWithoutCLP(const qz::LP& lp) {
  SolveResult res;
  qz::ReducedSolution& s = res.solution;
  const int n = lp.numCols, m = lp.numRows;
  s.x.assign(n, 0.0);
  s.reducedCost = lp.cost;
  s.colStatus.assign(n, qz::BasisStatus::superbasic);
  s.rowDual.assign(m, 0.0);
  s.rowStatus.assign(m, qz::BasisStatus::basic);
  res.status = SolveStatus::optimal;
  for (int i = 0; i < m; ++i)
    if (lp.rowLower[i] > kPrimalTolerance || lp.rowUpper[i] < -kPrimalTolerance)
      res.status = SolveStatus::infeasible;
  // c is the cost of the minimisation; the reduced costs keep the LP's own.
  const double sense = lp.sense == qz::Sense::maximise ? -1.0 : 1.0;
  for (int j = 0; j < n && res.status == SolveStatus::optimal; ++j) {
    const double lo = lp.colLower[j], up = lp.colUpper[j], c = sense * lp.cost[j];
    if (lo > up + kPrimalTolerance) {
      res.status = SolveStatus::infeasible;
    } else if ((c > 0 && std::isinf(lo)) || (c < 0 && std::isinf(up))) {
      res.status = SolveStatus::unbounded;
    } else if (c > 0 || (c == 0 && lo > 0)) {
      s.x[j] = lo;
      s.colStatus[j] = qz::BasisStatus::atLower;
    } else if (c < 0 || (c == 0 && up < 0)) {
      s.x[j] = up;
      s.colStatus[j] = qz::BasisStatus::atUpper;
    } else if (lo == 0) {
      s.colStatus[j] = qz::BasisStatus::atLower;
    } else if (up == 0) {
      s.colStatus[j] = qz::BasisStatus::atUpper;
    }
  }
  res.objective = objectiveOf(lp, s.x);
  return res;
}

// CLP asserts that every cost it loads is below 1e25 in magnitude (and the
// process aborts): such an LP is not handed to it. Empty when lp has none.
std::string costClpRefuses(const qz::LP& lp, const std::vector<std::string>* colNames = nullptr) {
  constexpr double kClpCostLimit = 1e25;
  for (int j = 0; j < lp.numCols; ++j) {
    if (std::fabs(lp.cost[j]) < kClpCostLimit) continue;
    char text[64];
    std::snprintf(text, sizeof text, "cost %g of ", lp.cost[j]);
    return text + itemName("column", j, colNames) +
           ": CLP takes no cost of magnitude 1e25 or more";
  }
  return {};
}

void loadInto(ClpSimplex& model, const qz::LP& lp) {
  const CoinBounds b = coinBounds(lp);
  model.setLogLevel(0);
  model.loadProblem(lp.numCols, lp.numRows, lp.colStart.data(), lp.rowIndex.data(),
                    lp.value.data(), b.colLower.data(), b.colUpper.data(), lp.cost.data(),
                    b.rowLower.data(), b.rowUpper.data());
  if (lp.sense == qz::Sense::maximise) model.setOptimizationDirection(-1);
}

SolveStatus verdictOf(const ClpSimplex& model) {
  switch (model.status()) {
    case 0: return SolveStatus::optimal;
    case 1: return SolveStatus::infeasible;
    case 2: return SolveStatus::unbounded;
    default: return SolveStatus::failed;
  }
}

// CLP's progress on stderr, one line whenever the interval has passed since
// the last line (or since the solve started): the iteration, the objective
// and the sums of the primal and dual infeasibilities. Below 0: no lines.
// It also stops CLP when the run was asked to stop (interrupt.hpp), and
// counts the iterations of every run it watches, which CLP's own count
// forgets when a time limit stops it.
class ProgressLog : public ClpEventHandler {
 public:
  // CLP works with a copy of the handler: the count lives in *iterations.
  ProgressLog(double interval, int* iterations)
      : interval_(interval),
        start_(std::chrono::steady_clock::now()),
        last_(start_),
        iterations_(iterations) {}
  ProgressLog(const ProgressLog&) = default;
  ClpEventHandler* clone() const override { return new ProgressLog(*this); }

  int event(Event which) override {
    if (which != endOfIteration || model_ == nullptr) return -1;
    *iterations_ = std::max(*iterations_, model_->numberIterations());
    // CLP ends the solve with status 5 ("stopped by event handler").
    if (interruptSignal() != 0) return 5;
    if (interval_ < 0) return -1;
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - last_).count() < interval_) return -1;
    last_ = now;
    std::fprintf(stderr,
                 "clp         %.1f s, iteration %d, objective %.12e, primal infeasibility %.3e, "
                 "dual infeasibility %.3e\n",
                 std::chrono::duration<double>(now - start_).count(), model_->numberIterations(),
                 model_->objectiveValue(), model_->sumPrimalInfeasibilities(),
                 model_->sumDualInfeasibilities());
    std::fflush(stderr);
    return -1;
  }


 private:
  double interval_;
  std::chrono::steady_clock::time_point start_, last_;
  int* iterations_;
};

// The iterations of a run that has ended: CLP's count, or the count the
// handler saw when CLP's own was reset; the handler's count starts again.
int endRun(const ClpSimplex& model, int& seen) {
  const int n = std::max(model.numberIterations(), seen);
  seen = 0;
  return n;
}

// The status of a run that has ended.
SolveStatus verdictAfter(const ClpSimplex& model, double timeLimit) {
  if (interruptSignal() != 0) return SolveStatus::interrupted;
  if (timeLimit > 0 && model.status() == 3) return SolveStatus::stopped;
  return verdictOf(model);
}

// The solution CLP's model holds, in the LP's sense.
qz::ReducedSolution solutionOf(const ClpSimplex& model, int n, int m) {
  qz::ReducedSolution s;
  s.x.assign(model.getColSolution(), model.getColSolution() + n);
  s.reducedCost.assign(model.getReducedCost(), model.getReducedCost() + n);
  s.rowDual.assign(model.getRowPrice(), model.getRowPrice() + m);
  s.colStatus.resize(n);
  s.rowStatus.resize(m);
  for (int j = 0; j < n; ++j) s.colStatus[j] = fromClp(model.getColumnStatus(j), s.reducedCost[j]);
  for (int i = 0; i < m; ++i) s.rowStatus[i] = fromClp(model.getRowStatus(i), s.rowDual[i]);
  return s;
}

void track(double value, double& worst, std::string& where, const std::string& item) {
  if (value > worst) {
    worst = value;
    where = item;
  }
}

}  // namespace

std::string itemName(const char* kind, int index, const std::vector<std::string>* names) {
  std::string text = std::string(kind) + " " + std::to_string(index + 1);
  if (names != nullptr && index >= 0 && index < static_cast<int>(names->size()))
    text += " (" + (*names)[index] + ")";
  return text;
}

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

const char* toString(SolveStatus status) {
  switch (status) {
    case SolveStatus::optimal: return "optimal";
    case SolveStatus::infeasible: return "infeasible";
    case SolveStatus::unbounded: return "unbounded";
    case SolveStatus::failed: return "failed";
    case SolveStatus::disputed: return "disputed";
    case SolveStatus::stopped: return "stopped at the time limit";
    case SolveStatus::interrupted: return "interrupted";
  }
  return "unknown";
}

SolveResult solve(const qz::LP& lp, const std::vector<qz::BasisStatus>* startCols,
                  const std::vector<qz::BasisStatus>* startRows, const SolveOptions& options) {
  const int n = lp.numCols, m = lp.numRows;
  if (n == 0 || m == 0) return solveWithoutCLP(lp);
  if (std::string refused = costClpRefuses(lp, options.colNames); !refused.empty()) {
    SolveResult res;
    res.failure = std::move(refused);
    return res;
  }

  const auto start = std::chrono::steady_clock::now();
  // The time left of the limit, at least a little so that CLP stops at once.
  auto secondsLeft = [&] {
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return std::max(1e-3, options.timeLimit - spent);
  };
  int seen = 0;
  ProgressLog progress(options.progressSeconds, &seen);
  ClpSimplex model;
  loadInto(model, lp);
  model.passInEventHandler(&progress);
  if (options.timeLimit > 0) model.setMaximumSeconds(secondsLeft());
  if (startCols != nullptr && startRows != nullptr && static_cast<int>(startCols->size()) == n &&
      static_cast<int>(startRows->size()) == m) {
    double* x = model.primalColumnSolution();
    for (int j = 0; j < n; ++j) {
      const qz::BasisStatus st = (*startCols)[j];
      model.setColumnStatus(j, toClp(st, lp.colLower[j], lp.colUpper[j]));
      if (st == qz::BasisStatus::atLower) x[j] = lp.colLower[j];
      if (st == qz::BasisStatus::atUpper) x[j] = lp.colUpper[j];
    }
    for (int i = 0; i < m; ++i)
      model.setRowStatus(i, toClp((*startRows)[i], lp.rowLower[i], lp.rowUpper[i]));
  }
  SolveResult res;
  model.dual();
  res.iterations = endRun(model, seen);
  res.status = verdictAfter(model, options.timeLimit);
  // A primal pass from the final basis on the unscaled problem removes the
  // small violations the scaled solve leaves on hard models.
  if (res.status != SolveStatus::stopped && res.status != SolveStatus::interrupted &&
      (model.status() == 0 || model.status() == 3 || model.status() == 4)) {
    model.scaling(0);
    if (options.timeLimit > 0) model.setMaximumSeconds(secondsLeft());
    model.primal();
    res.iterations += endRun(model, seen);
    res.status = verdictAfter(model, options.timeLimit);
  }
  res.solution = solutionOf(model, n, m);
  res.objective = objectiveOf(lp, res.solution.x);
  if (res.status == SolveStatus::infeasible || res.status == SolveStatus::unbounded) {
    // The second opinion: primal simplex on a fresh copy of the LP from
    // CLP's own start, nothing taken from the first run.
    ClpSimplex again;
    loadInto(again, lp);
    again.passInEventHandler(&progress);
    if (options.timeLimit > 0) again.setMaximumSeconds(secondsLeft());
    again.primal();
    endRun(again, seen);
    const SolveStatus second = verdictAfter(again, options.timeLimit);
    if (second == SolveStatus::interrupted) {
      res.status = second;
    } else if (second != res.status) {
      res.dispute = std::string("dual simplex: ") + toString(res.status) +
                    ", primal simplex from scratch: " + toString(second);
      res.firstVerdict = res.status;
      if (second == SolveStatus::optimal) {
        res.alternative = solutionOf(again, n, m);
        res.alternativeObjective = objectiveOf(lp, res.alternative->x);
      }
      res.status = SolveStatus::disputed;
    }
  }
  return res;
}

WarmStart warmStart(const qz::LP& lp, const qz::Solution& start) {
  const int n = lp.numCols, m = lp.numRows;
  if (static_cast<int>(start.x.size()) != n || static_cast<int>(start.colStatus.size()) != n ||
      static_cast<int>(start.rowActivity.size()) != m ||
      static_cast<int>(start.rowStatus.size()) != m)
    throw std::invalid_argument("the start solution's sizes do not match the LP");
  WarmStart res;
  if (n == 0 || m == 0) {
    res.status = solveWithoutCLP(lp).status;
    return res;
  }
  if (!costClpRefuses(lp).empty()) return res;
  ClpSimplex model;
  loadInto(model, lp);
  model.scaling(0);
  double* x = model.primalColumnSolution();
  double* activity = model.primalRowSolution();
  for (int j = 0; j < n; ++j) {
    model.setColumnStatus(j, toClp(start.colStatus[j], lp.colLower[j], lp.colUpper[j]));
    x[j] = start.x[j];
  }
  for (int i = 0; i < m; ++i) {
    model.setRowStatus(i, toClp(start.rowStatus[i], lp.rowLower[i], lp.rowUpper[i]));
    activity[i] = start.rowActivity[i];
  }
  model.primal();
  res.status = verdictOf(model);
  res.iterations = model.numberIterations();
  return res;
}

bool Verification::passed(double tol) const {
  return primalInfeasibility <= tol && activityError <= tol && dualResidual <= tol &&
         dualSignViolation <= tol && (!basisChecked || basicCount == expectedBasic);
}

std::string Verification::summary() const {
  auto figure = [](const char* what, double value, const std::string& where) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %.1e", what, value);
    return where.empty() ? std::string(text) : text + (" at " + where);
  };
  return figure("primal", primalInfeasibility, primalWhere) + ", " +
         figure("activity", activityError, "") + ", " +
         (dualsChecked ? figure("d=c-A'y", dualResidual, dualWhere) + ", " +
                             figure("dual signs", dualSignViolation, signWhere)
                       : std::string("duals not known")) +
         ", " +
         (basisChecked ? "basic " + std::to_string(basicCount) + "/" + std::to_string(expectedBasic)
                       : std::string("basis not known"));
}

Verification verify(const qz::LP& lp, const qz::Solution& s, double tol,
                    const std::vector<std::string>* rowNames,
                    const std::vector<std::string>* colNames, bool checkBasis,
                    bool checkDuals) {
  const int n = lp.numCols, m = lp.numRows;
  Verification v;
  v.expectedBasic = m;
  v.basisChecked = checkBasis;
  v.dualsChecked = checkDuals;
  if (static_cast<int>(s.x.size()) != n || static_cast<int>(s.rowActivity.size()) != m ||
      static_cast<int>(s.rowDual.size()) != m || static_cast<int>(s.reducedCost.size()) != n ||
      (checkBasis && (static_cast<int>(s.colStatus.size()) != n ||
                      static_cast<int>(s.rowStatus.size()) != m)))
    throw std::invalid_argument("the solution's sizes do not match the LP");

  // Violation of the bounds [lower, upper] by value, relative to the bound.
  auto boundViolation = [](double value, double lower, double upper) {
    double worst = 0.0;
    if (value < lower) worst = (lower - value) / (1 + std::fabs(lower));
    if (value > upper) worst = std::max(worst, (value - upper) / (1 + std::fabs(upper)));
    return worst;
  };
  // The wrong-signed part of a dual: d >= 0 at a lower bound, <= 0 at an
  // upper bound (the other way round in a maximisation), 0 away from both and
  // for a basic item; any sign when the item sits on both.
  const double sense = lp.sense == qz::Sense::maximise ? -1.0 : 1.0;
  auto signViolation = [tol, sense, checkBasis](double value, double lower, double upper,
                                                double d, bool basic, bool byValue = false) {
    const double dual = sense * d;
    const bool atLower = std::isfinite(lower) && value - lower <= tol * (1 + std::fabs(lower));
    const bool atUpper = std::isfinite(upper) && upper - value <= tol * (1 + std::fabs(upper));
    if (basic && !byValue) return std::fabs(dual);
    if (atLower && atUpper) return 0.0;
    if (atLower) return std::max(0.0, -dual);
    if (atUpper) return std::max(0.0, dual);
    // Without a basis the solution need not be a vertex (an interior-point
    // one stops near its bounds): between its bounds an item's dual counts
    // times its distance to the bound the dual's sign belongs to.
    if (!checkBasis && dual > 0 && std::isfinite(lower))
      return dual * std::min(1.0, value - lower);
    if (!checkBasis && dual < 0 && std::isfinite(upper))
      return -dual * std::min(1.0, upper - value);
    return std::fabs(dual);
  };

  std::vector<double> activity(m, 0.0);
  std::vector<double> aty(n, 0.0), atyScale(n, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int i = lp.rowIndex[p];
      activity[i] += lp.value[p] * s.x[j];
      const double term = lp.value[p] * s.rowDual[i];
      aty[j] += term;
      atyScale[j] = std::max(atyScale[j], std::fabs(term));
    }
  }
  v.objective = lp.objOffset;
  for (int j = 0; j < n; ++j) {
    const std::string item = itemName("column", j, colNames);
    v.objective += lp.cost[j] * s.x[j];
    track(boundViolation(s.x[j], lp.colLower[j], lp.colUpper[j]), v.primalInfeasibility,
          v.primalWhere, item);
    const double residual = std::fabs(s.reducedCost[j] - (lp.cost[j] - aty[j]));
    track(residual / (1 + std::fabs(lp.cost[j]) + atyScale[j]), v.dualResidual, v.dualWhere, item);
    const bool basic = checkBasis && s.colStatus[j] == qz::BasisStatus::basic;
    track(signViolation(s.x[j], lp.colLower[j], lp.colUpper[j], s.reducedCost[j], basic) /
              (1 + std::fabs(lp.cost[j])),
          v.dualSignViolation, v.signWhere, item);
    track(signViolation(s.x[j], lp.colLower[j], lp.colUpper[j], s.reducedCost[j], basic, true) /
              (1 + std::fabs(lp.cost[j])),
          v.valueSignViolation, v.valueSignWhere, item);
    if (basic) ++v.basicCount;
  }
  for (int i = 0; i < m; ++i) {
    const std::string item = itemName("row", i, rowNames);
    track(boundViolation(activity[i], lp.rowLower[i], lp.rowUpper[i]), v.primalInfeasibility,
          v.primalWhere, item);
    track(std::fabs(s.rowActivity[i] - activity[i]) / (1 + std::fabs(activity[i])),
          v.activityError, v.activityWhere, item);
    const bool basic = checkBasis && s.rowStatus[i] == qz::BasisStatus::basic;
    track(signViolation(activity[i], lp.rowLower[i], lp.rowUpper[i], s.rowDual[i], basic),
          v.dualSignViolation, v.signWhere, item);
    track(signViolation(activity[i], lp.rowLower[i], lp.rowUpper[i], s.rowDual[i], basic, true),
          v.valueSignViolation, v.valueSignWhere, item);
    if (basic) ++v.basicCount;
  }
  if (!checkDuals) {
    v.dualResidual = v.dualSignViolation = v.valueSignViolation = 0.0;
    v.dualWhere.clear();
    v.signWhere.clear();
    v.valueSignWhere.clear();
  }
  return v;
}

}  // namespace qzclp
