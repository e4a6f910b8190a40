// The C++ API over the C interface: the caller's side of the contract of
// qzpresolve.h, written once. Inside this file the library's arrays are
// 1-based; each std::vector below holds entry 1 at index 0 and is handed to
// the library as data().
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "cpp/basis_repair.hpp"
#include "cpp/presolver_state.hpp"
#include "cpp/validate.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"

namespace qz {
namespace {

constexpr double kInfinity = 1e30;  // the library's infinity
constexpr double kIeeeInf = std::numeric_limits<double>::infinity();
// The mask bits that run an aggregator pass: doubleton aggregation,
// dependent rows, nonzero cancellation.
constexpr int kAggregatorSteps = QZ_PROC_AGGREGATE | QZ_PROC_DEPROWS | QZ_PROC_SPARSER;
// The largest block of the basis (basic columns) in which a row that the
// sparser's records leave basic with a dual is taken out of the basis: a
// dense system of that order per row.
constexpr int kMaxRepairColumns = 1500;

// The library's message callback has no user pointer: the sink of the call in
// progress on this thread is reached through a thread-local pointer that one
// LogBridge holds while a library call runs.
class LogBridge {
 public:
  explicit LogBridge(const std::function<void(std::string_view)>& sink)
      : sink_(sink), previous_(active_) {
    active_ = this;
  }
  ~LogBridge() { active_ = previous_; }
  LogBridge(const LogBridge&) = delete;
  LogBridge& operator=(const LogBridge&) = delete;

  // Always installed: the bridge keeps the last line that says something,
  // for the reason of a refusal, and forwards every line to the sink.
  PresolveMessageCallback callback() const { return &forward; }
  // An exception the sink threw is rethrown here, outside the library.
  void rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }
  // The last line other than the progress lines (" ", "Process: ...",
  // "... done..."): when the driver stops out of room, the line that says
  // what ran out.
  const std::string& lastWord() const { return lastWord_; }

 private:
  static bool isProgress(std::string_view line) {
    return line == " " || line.substr(0, 9) == "Process: " ||
           (line.size() >= 7 && line.substr(line.size() - 7) == "done...");
  }

  static int forward(const char* text) {
    LogBridge* bridge = active_;
    if (bridge == nullptr) return 0;
    const std::string_view line(text);
    if (!isProgress(line)) bridge->lastWord_.assign(line);
    if (!bridge->sink_ || bridge->error_) return 0;
    try {
      bridge->sink_(line);
    } catch (...) {
      bridge->error_ = std::current_exception();
    }
    return 0;
  }

  const std::function<void(std::string_view)>& sink_;
  LogBridge* previous_;
  std::exception_ptr error_;
  std::string lastWord_;
  static thread_local LogBridge* active_;
};

thread_local LogBridge* LogBridge::active_ = nullptr;

double toLibrary(double bound) {
  if (bound == kIeeeInf) return kInfinity;
  if (bound == -kIeeeInf) return -kInfinity;
  return bound;
}

double lowerFromLibrary(double bound, double infBound) {
  return bound <= -infBound ? -kIeeeInf : bound;
}
double upperFromLibrary(double bound, double infBound) {
  return bound >= infBound ? kIeeeInf : bound;
}

// A vector of at least one entry, so that data() is never null.
template <class T>
std::vector<T> slots(std::int64_t count, T init = T()) {
  return std::vector<T>(static_cast<std::size_t>(count > 0 ? count : 1), init);
}

// The allocator of the matrix areas and of the work arrays: entries are left
// as they come, since the library writes every entry behind the caller's
// matrix, and every entry of a work array, before it reads it. Filling them
// with zeros would cost more than the first presolve pass touches, and would
// map every page of room the run never needs.
template <class T>
struct Uninitialised : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Uninitialised<U>;
  };
  Uninitialised() = default;
  template <class U>
  Uninitialised(const Uninitialised<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using Area = std::vector<T, Uninitialised<T>>;

// An array of count entries (at least one), not initialised: the matrix
// areas and the arrays the library writes before it reads them.
template <class T>
Area<T> area(std::int64_t count) {
  return Area<T>(static_cast<std::size_t>(count > 0 ? count : 1));
}

// The nonbasic status of an item from its value and bounds; dual is the
// item's reduced cost (column) or dual value (row), which picks the side of a
// fixed item.
BasisStatus nonbasicStatus(double value, double lower, double upper, double dual) {
  const bool lowerFinite = std::isfinite(lower);
  const bool upperFinite = std::isfinite(upper);
  if (lowerFinite && upperFinite && lower == upper)
    return dual >= 0 ? BasisStatus::atLower : BasisStatus::atUpper;
  const double tol = 1e-9;
  const bool atLower = lowerFinite && std::fabs(value - lower) <= tol * (1 + std::fabs(lower));
  const bool atUpper = upperFinite && std::fabs(value - upper) <= tol * (1 + std::fabs(upper));
  if (atLower && atUpper)
    return std::fabs(value - lower) <= std::fabs(value - upper) ? BasisStatus::atLower
                                                                : BasisStatus::atUpper;
  if (atLower) return BasisStatus::atLower;
  if (atUpper) return BasisStatus::atUpper;
  return BasisStatus::superbasic;
}

// The value of a column without active entries: the bound its cost favours;
// with a zero cost its finite bound nearer to 0 (the lower one on a tie), 0
// only for a free column. A nonbasic column of a basis sits at a bound: a
// value between them would leave the basis one simplex step short of a
// vertex. (A favoured bound that is infinite makes the LP unbounded, which
// permuteInactiveRows reports.)
double emptyColumnValue(double cost, double lower, double upper, double infBound) {
  const bool lowerFinite = lower > -infBound, upperFinite = upper < infBound;
  if (cost > 0 && lowerFinite) return lower;
  if (cost < 0 && upperFinite) return upper;
  if (lowerFinite && upperFinite) return std::fabs(upper) < std::fabs(lower) ? upper : lower;
  if (lowerFinite) return lower;
  if (upperFinite) return upper;
  return 0.0;
}

// The library minimises: a maximisation's costs go in negated, and every cost,
// dual and reduced cost crosses between the library and the caller times this
// sign.
double senseSign(Sense sense) { return sense == Sense::maximise ? -1.0 : 1.0; }

}  // namespace

const char* toString(Outcome outcome) {
  switch (outcome) {
    case Outcome::none: return "none";
    case Outcome::reduced: return "reduced";
    case Outcome::empty: return "empty";
    case Outcome::infeasible: return "infeasible";
    case Outcome::dualInfeasible: return "infeasible or unbounded";
    case Outcome::outOfRoom: return "out of room";
  }
  return "unknown";
}


Presolver::Presolver(Options options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
}
Presolver::~Presolver() = default;
Presolver::Presolver(Presolver&&) noexcept = default;
Presolver& Presolver::operator=(Presolver&&) noexcept = default;

const Options& Presolver::options() const { return state_->options; }
void Presolver::setOptions(Options options) { state_->options = std::move(options); }
Outcome Presolver::outcome() const { return state_->outcome; }

std::optional<Presolver::FaultItem> Presolver::faultItem() const {
  const State& s = *state_;
  if (s.outcome != Outcome::infeasible && s.outcome != Outcome::unbounded) return std::nullopt;
  const int items = std::min<int>(s.n + s.m, static_cast<int>(s.status.size()));
  for (int k = 0; k < items; ++k)
    if (s.status[k] == 3) return FaultItem{k >= s.n, k >= s.n ? k - s.n : k};
  return std::nullopt;
}

const std::string& Presolver::reason() const { return state_->reason; }
const LP& Presolver::reduced() const { return state_->reduced; }
const LP& Presolver::original() const { return state_->original; }
const std::vector<int>& Presolver::originalRows() const { return state_->originalRows; }
const std::vector<int>& Presolver::originalCols() const { return state_->originalCols; }

Outcome Presolver::presolve(const LP& lp) {
  // Every call starts from nothing: a call that throws leaves Outcome::none.
  const Options opt = state_->options;
  *state_ = State{};
  state_->options = opt;
  detail::validateOptions(opt);
  detail::validateLP(lp);

  State s;
  s.options = opt;
  s.scaleSwitch = opt.scaling ? 1 : 0;
  s.original = lp;
  s.sign = senseSign(lp.sense);
  const double sign = s.sign;
  const int n = lp.numCols;
  const int m = lp.numRows;
  const int nnz = lp.colStart[n];
  s.n = n;
  s.m = m;
  const std::int64_t items = std::int64_t{n} + m;

  // The workspace the run needs (qzpresolve.hpp). Without the aggregator's
  // steps the stored entries never grow: a presolve pass puts its row file
  // behind the column values (2*nnz + 1 entries of value and rowIdx, nnz of
  // colIdx, and 2*nnz more of colIdx for the positions of the entries in
  // the two files), and the scaling run its log slots there (2*nnz). The aggregator
  // needs three times the stored count (twice in colIdx), which its first
  // pass raises by its copies and fill, and the free tails over the items
  // that the storage layer's compactions keep.
  const bool aggregates = (opt.procedureMask & kAggregatorSteps) != 0;
  // A room of the caller's choice replaces either; the column file itself
  // has to fit.
  std::int64_t matrixCap = aggregates ? 6 * std::int64_t{nnz} + 2 * items + 64
                                      : 2 * std::int64_t{nnz} + 1;
  std::int64_t rowFileCap = aggregates ? 3 * std::int64_t{nnz} + items + 64
                                       : 3 * std::int64_t{nnz};
  if (opt.matrixRoom > 0) matrixCap = opt.matrixRoom;
  if (opt.rowFileRoom > 0) rowFileCap = opt.rowFileRoom;
  if (opt.matrixRoom > 0 && opt.matrixRoom < nnz)
    throw std::invalid_argument("matrixRoom " + std::to_string(opt.matrixRoom) +
                                " is below the LP's " + std::to_string(nnz) + " nonzeros");
  if (matrixCap > INT_MAX)
    throw std::invalid_argument("the LP has " + std::to_string(nnz) +
                                " nonzeros, more than the library's 32-bit workspace can hold");

  s.obj = slots<double>(n);
  s.rowShift = slots<double>(m, 0.0);
  s.lo = slots<double>(items);
  s.up = slots<double>(items);
  for (int j = 0; j < n; ++j) {
    s.obj[j] = sign * lp.cost[j];
    s.lo[j] = toLibrary(lp.colLower[j]);
    s.up[j] = toLibrary(lp.colUpper[j]);
  }
  for (int i = 0; i < m; ++i) {
    s.lo[n + i] = toLibrary(lp.rowLower[i]);
    s.up[n + i] = toLibrary(lp.rowUpper[i]);
  }
  s.colStart = slots<int>(n + 1);
  for (int j = 0; j <= n; ++j) s.colStart[j] = lp.colStart[j] + 1;
  // Kept for postsolve (and saved with the state): every entry is set.
  s.rowIdx = slots<int>(matrixCap, 0);
  s.value = slots<double>(matrixCap, 0.0);
  for (int p = 0; p < nnz; ++p) {
    s.rowIdx[p] = lp.rowIndex[p] + 1;
    s.value[p] = lp.value[p];
  }
  Area<int> colIdx = area<int>(rowFileCap);

  // Work arrays, sized as qzpresolve.h lists them. The library reads none of
  // them on entry, nor rowEq,
  // mergedUp, mergedLo, colBeg and colEnd, which it writes before it reads
  // them: they are left unfilled. The arrays kept for postsolve, rowShift
  // and the inputs start filled.
  auto itemsD = [&] { return area<double>(items); };
  auto itemsI = [&] { return area<int>(items); };
  Area<double> w10 = itemsD(), w11 = itemsD(), w12 = itemsD(), w13 = itemsD(), w15 = itemsD(),
               w17 = itemsD(), runScale = itemsD();
  Area<int> w14 = area<int>(std::max(n, m));
  Area<double> w21 = area<double>(m);
  Area<double> mergedUp = area<double>(n), mergedLo = area<double>(n);
  Area<double> w19 = area<double>(m), w20 = area<double>(m);
  s.scale = slots<double>(items, 0.0);
  s.boundCode = slots<int>(n, 0);
  Area<int> rowEq = area<int>(m);
  Area<int> colBeg = itemsI(), colEnd = itemsI();  // laid out by the driver
  s.status = slots<int>(items, 0);
  Area<int> candList = itemsI(), candMark = itemsI(), activeCols = itemsI(),
            colTouched = itemsI(), w35 = itemsI();
  s.elimList = slots<int>(items, 0);
  std::vector<int> colType = slots<int>(items, 0);
  if (!lp.integer.empty())
    for (int j = 0; j < n; ++j) colType[j] = lp.integer[j] != 0 ? 2 : 0;
  std::vector<int> colCount = slots<int>(n, 0);

  s.params.msgLevel = opt.messageLevel;
  LogBridge bridge(opt.log);
  s.params.msgCallback = bridge.callback();

  int nnzInOut = nnz;
  int resultCode = 0;
  int rowsRemoved = 0;
  double objConst = 0.0;
  presolveDriver(m, n, &nnzInOut, static_cast<int>(matrixCap), static_cast<int>(rowFileCap),
                 s.obj.data(), s.rowShift.data(), s.lo.data(), s.up.data(), w10.data(),
                 w11.data(), w12.data(), w13.data(), w14.data(), w15.data(), mergedUp.data(),
                 w17.data(), mergedLo.data(), w19.data(), w20.data(), w21.data(),
                 runScale.data(), s.scale.data(), s.value.data(), s.boundCode.data(),
                 rowEq.data(), s.colStart.data(), colBeg.data(), colEnd.data(), s.status.data(),
                 candList.data(), candMark.data(), activeCols.data(), colTouched.data(),
                 w35.data(), s.elimList.data(), colType.data(), colCount.data(),
                 s.rowIdx.data(), colIdx.data(), &s.elimCount, &resultCode, &objConst,
                 &rowsRemoved, opt.procedureMask, static_cast<int>(opt.boundMode),
                 s.scaleSwitch, &s.params, kInfinity);
  bridge.rethrow();

  switch (resultCode) {
    case QZ_RESULT_DONE:
    case QZ_RESULT_EMPTY: break;
    case QZ_RESULT_DUAL_INFEAS: s.outcome = Outcome::dualInfeasible; break;
    case QZ_RESULT_PRIMAL_INFEAS: s.outcome = Outcome::infeasible; break;
    case QZ_RESULT_NO_ROOM:
      s.outcome = Outcome::outOfRoom;
      s.reason = bridge.lastWord();
      break;
    default:
      throw std::logic_error("presolveDriver returned the unknown result code " +
                             std::to_string(resultCode));
  }
  if (s.outcome != Outcome::none) {
    *state_ = std::move(s);
    return state_->outcome;
  }

  // Compaction and row numbering. The drop tolerance is the library's own
  // zero, so that no entry the library treats as a real coefficient is lost.
  int nnzEnd = 0;
  int activeRowCount = 0, activeColCount = 0;
  std::vector<int> rowPerm = slots<int>(m, 0);
  permuteInactiveRows(m, n, &nnzEnd, s.obj.data(), s.lo.data(), s.up.data(), s.value.data(),
                      s.colStart.data(), s.rowIdx.data(), colCount.data(), s.status.data(),
                      &resultCode, &activeRowCount, &activeColCount, rowPerm.data(), &s.params,
                      s.params.zeroTol, s.params.infBound);
  bridge.rethrow();
  switch (resultCode) {
    case QZ_RESULT_DONE: break;
    case QZ_RESULT_PRIMAL_INFEAS: s.outcome = Outcome::infeasible; break;
    case QZ_RESULT_UNBOUNDED_EMPTY: s.outcome = Outcome::dualInfeasible; break;
    default:
      throw std::logic_error("permuteInactiveRows returned the unexpected result code " +
                             std::to_string(resultCode));
  }
  if (s.outcome != Outcome::none) {
    *state_ = std::move(s);
    return state_->outcome;
  }

  // The reduced LP: active columns (the front colCount[j] entries of their
  // areas) and active rows, numbered by rowPerm.
  const double infBound = s.params.infBound;
  LP& r = s.reduced;
  // Every vector of the reduced LP gets its final size up front, so that
  // none is copied as it grows.
  std::int64_t reducedNnz = 0;
  for (int j = 0; j < n; ++j)
    if (s.status[j] >= -1) reducedNnz += colCount[j];
  s.originalRows.reserve(static_cast<std::size_t>(activeRowCount));
  s.originalCols.reserve(static_cast<std::size_t>(activeColCount));
  r.rowLower.reserve(static_cast<std::size_t>(activeRowCount));
  r.rowUpper.reserve(static_cast<std::size_t>(activeRowCount));
  r.colStart.reserve(static_cast<std::size_t>(activeColCount) + 1);
  r.rowIndex.reserve(static_cast<std::size_t>(reducedNnz));
  r.value.reserve(static_cast<std::size_t>(reducedNnz));
  r.cost.reserve(static_cast<std::size_t>(activeColCount));
  r.colLower.reserve(static_cast<std::size_t>(activeColCount));
  r.colUpper.reserve(static_cast<std::size_t>(activeColCount));
  if (!lp.integer.empty()) r.integer.reserve(static_cast<std::size_t>(activeColCount));
  for (int i = 0; i < m; ++i) {
    if (s.status[n + i] < -1) continue;
    if (rowPerm[i] != static_cast<int>(s.originalRows.size()) + 1)
      throw std::logic_error("permuteInactiveRows numbered row " + std::to_string(i + 1) +
                             " out of order");
    s.originalRows.push_back(i);
    const double lower = s.lo[n + i], upper = s.up[n + i];
    r.rowLower.push_back(lower <= -infBound ? -kIeeeInf : lower + s.rowShift[i]);
    r.rowUpper.push_back(upper >= infBound ? kIeeeInf : upper + s.rowShift[i]);
  }
  r.numRows = static_cast<int>(s.originalRows.size());
  r.colStart.push_back(0);
  for (int j = 0; j < n; ++j) {
    if (s.status[j] < -1) continue;
    s.originalCols.push_back(j);
    const int begin = s.colStart[j] - 1;
    for (int p = begin; p < begin + colCount[j]; ++p) {
      const int row = s.rowIdx[p] - 1;
      if (row < 0 || row >= m || s.status[n + row] < -1)
        throw std::logic_error("presolve left an entry of removed row " + std::to_string(row + 1) +
                               " in the active part of column " + std::to_string(j + 1));
      r.rowIndex.push_back(rowPerm[row] - 1);
      r.value.push_back(s.value[p]);
    }
    r.colStart.push_back(static_cast<int>(r.rowIndex.size()));
    r.cost.push_back(sign * s.obj[j]);
    r.colLower.push_back(lowerFromLibrary(s.lo[j], infBound));
    r.colUpper.push_back(upperFromLibrary(s.up[j], infBound));
    if (!lp.integer.empty()) r.integer.push_back(lp.integer[j]);
  }
  r.numCols = static_cast<int>(s.originalCols.size());
  // The offset holds everything the reduced LP no longer has, the columns
  // that permuteInactiveRows took out included (objConst and obj belong to
  // the library's minimisation).
  double removedPart = objConst;
  for (int j = 0; j < n; ++j)
    if (s.status[j] == QZ_STATUS_EMPTY_COLUMN)
      removedPart += s.obj[j] * emptyColumnValue(s.obj[j], s.lo[j], s.up[j], infBound);
  r.objOffset = lp.objOffset + sign * removedPart;
  r.sense = lp.sense;
  if (r.numRows != activeRowCount || r.numCols != activeColCount)
    throw std::logic_error("permuteInactiveRows counted " + std::to_string(activeRowCount) +
                           " rows and " + std::to_string(activeColCount) +
                           " columns, the status array shows " + std::to_string(r.numRows) +
                           " and " + std::to_string(r.numCols));
  s.outcome = r.numRows == 0 && r.numCols == 0 ? Outcome::empty : Outcome::reduced;
  s.params.msgCallback = nullptr;  // the bridge ends with this call
  *state_ = std::move(s);
  return state_->outcome;
}

Solution Presolver::postsolve(const ReducedSolution& in) const {
  const State& s = *state_;
  if (s.outcome != Outcome::reduced && s.outcome != Outcome::empty)
    throw std::logic_error(std::string("postsolve needs a presolved LP, the outcome is ") +
                           toString(s.outcome));
  detail::validateReducedSolution(in, s.reduced);
  const int n = s.n, m = s.m;
  const std::int64_t items = std::int64_t{n} + m;

  // ts_pstsol writes the records back into the bounds, costs and shifts: it
  // works on copies so that postsolve can run again.
  PresolveParams params = s.params;
  std::vector<double> lo = s.lo, up = s.up, obj = s.obj;
  std::vector<double> rowRhs = s.rowShift;
  std::vector<int> status = s.status;
  std::vector<double> xVal = slots<double>(items, 0.0), yVal = slots<double>(m, 0.0),
                      dVal = slots<double>(n, 0.0);

  // The solver's values and basis go into the active items (1 basic, 0 not),
  // its duals turned into the library's minimisation. Without a basis the
  // rows' slacks stand in for one: every active row basic, every active
  // column not, which the walk can map like any other.
  const bool basisKnown = !in.colStatus.empty() || !in.rowStatus.empty();
  const double sign = s.sign;
  for (std::size_t c = 0; c < s.originalCols.size(); ++c) {
    const int j = s.originalCols[c];
    xVal[j] = in.x[c];
    dVal[j] = sign * in.reducedCost[c];
    status[j] = basisKnown && in.colStatus[c] == BasisStatus::basic ? 1 : 0;
  }
  for (std::size_t r = 0; r < s.originalRows.size(); ++r) {
    const int i = s.originalRows[r];
    yVal[i] = sign * in.rowDual[r];
    status[n + i] = !basisKnown || in.rowStatus[r] == BasisStatus::basic ? 1 : 0;
  }
  // A column that permuteInactiveRows took out is in no record: it gets its
  // value, its cost as reduced cost, and a nonbasic status.
  for (int j = 0; j < n; ++j) {
    if (status[j] != QZ_STATUS_EMPTY_COLUMN) continue;
    xVal[j] = emptyColumnValue(obj[j], lo[j], up[j], params.infBound);
    dVal[j] = obj[j];
    status[j] = 0;
  }

  std::vector<int> basisFlag = slots<int>(items, 0), elimPos = slots<int>(items, 0);
  std::vector<double> rowAct = slots<double>(m, 0.0), work = slots<double>(items, 0.0);
  const std::function<void(std::string_view)>& sink = s.options.log;
  LogBridge bridge(sink);
  params.msgCallback = bridge.callback();
  ts_pstsol(&params, s.colStart.data(), s.rowIdx.data(), s.value.data(), status.data(),
            status.data() + n, s.boundCode.data(), up.data(), lo.data(), up.data() + n,
            lo.data() + n, rowRhs.data(), obj.data(), xVal.data(), yVal.data(), dVal.data(),
            basisFlag.data(), elimPos.data(), rowAct.data(), s.scale.data(),
            s.scaleSwitch, s.elimList.data(), s.elimCount, work.data());
  bridge.rethrow();

  // Back to the original units: x_j = x'_j / s_j, d_j = d'_j * s_j for a
  // column; y_i = y'_i / r_i for a row (its activity is r_i times the scaled
  // one). A negative row factor only marks a row held negated, which
  // ts_pstsol has already turned back. The duals stay in the library's
  // minimisation until the statuses are derived from them.
  const LP& lp = s.original;
  Solution out;
  out.x.resize(n);
  out.reducedCost.resize(n);
  out.rowDual.resize(m);
  out.rowActivity.assign(m, 0.0);
  for (int j = 0; j < n; ++j) {
    out.x[j] = xVal[j] / s.scale[j];
    out.reducedCost[j] = dVal[j] * s.scale[j];
  }
  for (int i = 0; i < m; ++i) out.rowDual[i] = yVal[i] / std::fabs(s.scale[n + i]);
  out.objective = lp.objOffset;
  for (int j = 0; j < n; ++j) {
    out.objective += lp.cost[j] * out.x[j];
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      out.rowActivity[lp.rowIndex[p]] += lp.value[p] * out.x[j];
  }
  auto statusOf = [&](int item, double value, double lower, double upper, double dual) {
    const int flag = basisFlag[item];
    if (flag == 1) return BasisStatus::basic;
    if (flag != 0)
      throw std::logic_error("ts_pstsol left item " + std::to_string(item + 1) +
                             " with the basis flag " + std::to_string(flag));
    return nonbasicStatus(value, lower, upper, dual);
  };
  // An empty reduced LP has its (empty) basis known.
  if (basisKnown || (s.originalCols.empty() && s.originalRows.empty())) {
    out.colStatus.resize(n);
    out.rowStatus.resize(m);
    for (int j = 0; j < n; ++j)
      out.colStatus[j] =
          statusOf(j, out.x[j], lp.colLower[j], lp.colUpper[j], out.reducedCost[j]);
    for (int i = 0; i < m; ++i)
      out.rowStatus[i] =
          statusOf(n + i, out.rowActivity[i], lp.rowLower[i], lp.rowUpper[i], out.rowDual[i]);
    // The sparser's records hand dual shares to rows that may be basic.
    if ((params.procMask & QZ_PROC_SPARSER) != 0)
      detail::settleBasicRowDuals(lp, out, nonbasicStatus, kMaxRepairColumns);
  }
  if (sign < 0) {
    for (double& d : out.reducedCost) d = -d;
    for (double& y : out.rowDual) y = -y;
  }
  return out;
}

}  // namespace qz
