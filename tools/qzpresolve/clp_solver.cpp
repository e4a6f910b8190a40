#include "clp_solver.hpp"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "coin_bounds.hpp"
#include "interrupt.hpp"
#include "model.hpp"

namespace qzclp {
namespace {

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

// The solution CLP's model holds, in the LP's sense. A nonbasic column's
// reduced cost is worked out from the row duals, d = c - A'y: after a primal
// pass that had to mend a small bound violation of the scaled solve, CLP ends
// optimal with the right duals but reduced costs that still carry the
// weights it put on that violation (1e10 times a few).
qz::ReducedSolution solutionOf(const ClpSimplex& model, const qz::LP& lp) {
  const int n = lp.numCols, m = lp.numRows;
  qz::ReducedSolution s;
  s.x.assign(model.getColSolution(), model.getColSolution() + n);
  s.reducedCost.assign(model.getReducedCost(), model.getReducedCost() + n);
  s.rowDual.assign(model.getRowPrice(), model.getRowPrice() + m);
  for (int j = 0; j < n; ++j) {
    if (model.getColumnStatus(j) == ClpSimplex::basic) continue;
    double d = lp.cost[j];
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      d -= lp.value[k] * s.rowDual[lp.rowIndex[k]];
    s.reducedCost[j] = d;
  }
  s.colStatus.resize(n);
  s.rowStatus.resize(m);
  for (int j = 0; j < n; ++j) s.colStatus[j] = fromClp(model.getColumnStatus(j), s.reducedCost[j]);
  for (int i = 0; i < m; ++i) s.rowStatus[i] = fromClp(model.getRowStatus(i), s.rowDual[i]);
  return s;
}

}  // namespace

SolveResult solve(const qz::LP& lp, const std::vector<qz::BasisStatus>* startCols,
                  const std::vector<qz::BasisStatus>* startRows, const SolveOptions& options) {
  const int n = lp.numCols, m = lp.numRows;
  if (n == 0 || m == 0) return solveWithoutSolver(lp);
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
  res.solution = solutionOf(model, lp);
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
        res.alternative = solutionOf(again, lp);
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
    res.status = solveWithoutSolver(lp).status;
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

}  // namespace qzclp
