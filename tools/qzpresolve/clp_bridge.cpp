#include "clp_bridge.hpp"

#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace qzclp {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// CLP's default primal tolerance, for the LPs solved without CLP.
constexpr double kPrimalTolerance = 1e-7;

// Keeps CoinMpsIO's messages instead of printing them; the first warning or
// error is the one the caller reports.
class CaptureHandler : public CoinMessageHandler {
 public:
  CaptureHandler() { setLogLevel(0); }
  int print() override {
    const char severity = currentMessage().severity();
    if ((severity == 'E' || severity == 'S' || severity == 'W') && first_.empty()) {
      std::string text = messageBuffer();
      // Drop the "Coin3002W " prefix.
      const std::size_t space = text.find(' ');
      if (text.rfind("Coin", 0) == 0 && space != std::string::npos) text.erase(0, space + 1);
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      first_ = text;
    }
    return 0;
  }
  const std::string& first() const { return first_; }

 private:
  std::string first_;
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
  for (int j = 0; j < n && res.status == SolveStatus::optimal; ++j) {
    const double lo = lp.colLower[j], up = lp.colUpper[j], c = lp.cost[j];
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

void loadInto(ClpSimplex& model, const qz::LP& lp) {
  const CoinBounds b = coinBounds(lp);
  model.setLogLevel(0);
  model.loadProblem(lp.numCols, lp.numRows, lp.colStart.data(), lp.rowIndex.data(),
                    lp.value.data(), b.colLower.data(), b.colUpper.data(), lp.cost.data(),
                    b.rowLower.data(), b.rowUpper.data());
}

SolveStatus verdictOf(const ClpSimplex& model) {
  switch (model.status()) {
    case 0: return SolveStatus::optimal;
    case 1: return SolveStatus::infeasible;
    case 2: return SolveStatus::unbounded;
    default: return SolveStatus::failed;
  }
}

// The second opinion on an infeasible or unbounded verdict: primal simplex on
// a fresh copy of the LP from CLP's own start, nothing taken from the first run.
SolveStatus primalFromScratch(const qz::LP& lp) {
  ClpSimplex model;
  loadInto(model, lp);
  model.primal();
  return verdictOf(model);
}

std::string itemName(const char* kind, int index, const std::vector<std::string>* names) {
  std::string text = std::string(kind) + " " + std::to_string(index);
  if (names != nullptr && index < static_cast<int>(names->size()))
    text += " (" + (*names)[index] + ")";
  return text;
}

void track(double value, double& worst, std::string& where, const std::string& item) {
  if (value > worst) {
    worst = value;
    where = item;
  }
}

}  // namespace

MpsModel readMps(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw std::runtime_error(path + ": no such file");
  if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error(path + ": not a file");
  CoinMpsIO io;
  CaptureHandler handler;
  io.passInMessageHandler(&handler);
  const int rc = io.readMps(path.c_str(), "");
  if (rc != 0) {
    std::string what = handler.first();
    if (what.empty()) what = rc < 0 ? "cannot read the file" : std::to_string(rc) + " errors";
    if (rc > 0) what += " (" + std::to_string(rc) + (rc == 1 ? " error)" : " errors)");
    throw std::runtime_error(path + ": " + what);
  }
  MpsModel model;
  model.name = io.getProblemName() != nullptr ? io.getProblemName() : "";
  qz::LP& lp = model.lp;
  const int n = io.getNumCols(), m = io.getNumRows();
  lp.numCols = n;
  lp.numRows = m;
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
  return model;
}

void writeMps(const std::string& path, const qz::LP& lp, const std::string& name,
              const std::vector<std::string>& rowNames, const std::vector<std::string>& colNames) {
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
  std::string file = path;
  int compression = 0;
  if (file.size() > 3 && file.compare(file.size() - 3, 3, ".gz") == 0) {
    file.erase(file.size() - 3);  // writeMps appends ".gz" itself
    compression = 1;
  }
  if (io.writeMps(file.c_str(), compression, 1) != 0) {
    const std::string why = handler.first().empty() ? "cannot write the file" : handler.first();
    throw std::runtime_error(path + ": " + why);
  }
}

const char* toString(SolveStatus status) {
  switch (status) {
    case SolveStatus::optimal: return "optimal";
    case SolveStatus::infeasible: return "infeasible";
    case SolveStatus::unbounded: return "unbounded";
    case SolveStatus::failed: return "failed";
    case SolveStatus::disputed: return "disputed";
  }
  return "unknown";
}

SolveResult solve(const qz::LP& lp, const std::vector<qz::BasisStatus>* startCols,
                  const std::vector<qz::BasisStatus>* startRows) {
  const int n = lp.numCols, m = lp.numRows;
  if (n == 0 || m == 0) return solveWithoutCLP(lp);

  ClpSimplex model;
  loadInto(model, lp);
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
  model.dual();
  int iterations = model.numberIterations();
  // A primal pass from the final basis on the unscaled problem removes the
  // small violations the scaled solve leaves on hard models.
  if (model.status() == 0 || model.status() == 3 || model.status() == 4) {
    model.scaling(0);
    model.primal();
    iterations += model.numberIterations();
  }

  SolveResult res;
  res.iterations = iterations;
  res.status = verdictOf(model);
  if (res.status == SolveStatus::infeasible || res.status == SolveStatus::unbounded) {
    const SolveStatus second = primalFromScratch(lp);
    if (second != res.status) {
      res.dispute = std::string("dual simplex: ") + toString(res.status) +
                    ", primal simplex from scratch: " + toString(second);
      res.status = SolveStatus::disputed;
    }
  }
  qz::ReducedSolution& s = res.solution;
  s.x.assign(model.primalColumnSolution(), model.primalColumnSolution() + n);
  s.reducedCost.assign(model.dualColumnSolution(), model.dualColumnSolution() + n);
  s.rowDual.assign(model.dualRowSolution(), model.dualRowSolution() + m);
  s.colStatus.resize(n);
  s.rowStatus.resize(m);
  for (int j = 0; j < n; ++j) s.colStatus[j] = fromClp(model.getColumnStatus(j), s.reducedCost[j]);
  for (int i = 0; i < m; ++i) s.rowStatus[i] = fromClp(model.getRowStatus(i), s.rowDual[i]);
  res.objective = objectiveOf(lp, s.x);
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
         dualSignViolation <= tol && basicCount == expectedBasic;
}

std::string Verification::summary() const {
  char text[400];
  std::snprintf(text, sizeof text,
                "primal %.1e%s%s, activity %.1e, d=c-A'y %.1e%s%s, dual signs %.1e%s%s, basic %d/%d",
                primalInfeasibility, primalWhere.empty() ? "" : " at ", primalWhere.c_str(),
                activityError, dualResidual, dualWhere.empty() ? "" : " at ", dualWhere.c_str(),
                dualSignViolation, signWhere.empty() ? "" : " at ", signWhere.c_str(), basicCount,
                expectedBasic);
  return text;
}

Verification verify(const qz::LP& lp, const qz::Solution& s, double tol,
                    const std::vector<std::string>* rowNames,
                    const std::vector<std::string>* colNames) {
  const int n = lp.numCols, m = lp.numRows;
  Verification v;
  v.expectedBasic = m;
  if (static_cast<int>(s.x.size()) != n || static_cast<int>(s.rowActivity.size()) != m ||
      static_cast<int>(s.rowDual.size()) != m || static_cast<int>(s.reducedCost.size()) != n ||
      static_cast<int>(s.colStatus.size()) != n || static_cast<int>(s.rowStatus.size()) != m)
    throw std::invalid_argument("the solution's sizes do not match the LP");

  // Violation of the bounds [lower, upper] by value, relative to the bound.
  auto boundViolation = [](double value, double lower, double upper) {
    double worst = 0.0;
    if (value < lower) worst = (lower - value) / (1 + std::fabs(lower));
    if (value > upper) worst = std::max(worst, (value - upper) / (1 + std::fabs(upper)));
    return worst;
  };
  // The wrong-signed part of a dual: d >= 0 at a lower bound, <= 0 at an
  // upper bound, 0 away from both and for a basic item; any sign when the
  // item sits on both.
  auto signViolation = [tol](double value, double lower, double upper, double dual, bool basic) {
    const bool atLower = std::isfinite(lower) && value - lower <= tol * (1 + std::fabs(lower));
    const bool atUpper = std::isfinite(upper) && upper - value <= tol * (1 + std::fabs(upper));
    if (basic) return std::fabs(dual);
    if (atLower && atUpper) return 0.0;
    if (atLower) return std::max(0.0, -dual);
    if (atUpper) return std::max(0.0, dual);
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
    const bool basic = s.colStatus[j] == qz::BasisStatus::basic;
    track(signViolation(s.x[j], lp.colLower[j], lp.colUpper[j], s.reducedCost[j], basic) /
              (1 + std::fabs(lp.cost[j])),
          v.dualSignViolation, v.signWhere, item);
    if (basic) ++v.basicCount;
  }
  for (int i = 0; i < m; ++i) {
    const std::string item = itemName("row", i, rowNames);
    track(boundViolation(activity[i], lp.rowLower[i], lp.rowUpper[i]), v.primalInfeasibility,
          v.primalWhere, item);
    track(std::fabs(s.rowActivity[i] - activity[i]) / (1 + std::fabs(activity[i])),
          v.activityError, v.activityWhere, item);
    const bool basic = s.rowStatus[i] == qz::BasisStatus::basic;
    track(signViolation(activity[i], lp.rowLower[i], lp.rowUpper[i], s.rowDual[i], basic),
          v.dualSignViolation, v.signWhere, item);
    if (basic) ++v.basicCount;
  }
  return v;
}

}  // namespace qzclp
