/*
 * Names the solve outcomes, evaluates objectives and solves an LP whose columns can be settled
 * independently. The direct solve starts from zero values and an optimal status, lets the row and
 * column checks change that status, and computes the objective from whatever values were set by
 * then.
 */
#include "solver.hpp"

#include <cmath>

namespace qzclp {
namespace {

// CLP's default primal tolerance, for the LPs solved without CLP.
constexpr double kPrimalTolerance = 1e-7;

}  // namespace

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

double objectiveOf(const qz::LP& lp, const std::vector<double>& x) {
  double obj = lp.objOffset;
  for (int j = 0; j < lp.numCols; ++j) obj += lp.cost[j] * x[j];
  return obj;
}

SolveResult solveWithoutSolver(const qz::LP& lp) {
  SolveResult res;
  qz::ReducedSolution& s = res.solution;
  const int n = lp.numCols, m = lp.numRows;
  s.x.assign(n, 0.0);
  // With every row dual zero, the reduced costs are simply the costs. The superbasic status set
  // next survives only for columns that stay at zero away from a zero bound.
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
  // The first column that is infeasible or unbounded ends the loop, and later columns keep their
  // initial zeros.
  for (int j = 0; j < n && res.status == SolveStatus::optimal; ++j) {
    // When maximising, a cost of 3 gives c = -3, which sends the column to its upper bound. A zero
    // cost takes the value nearest zero: bounds [2, 5] give 2, [-5, -2] give -2, and [-1, 1] leave
    // 0, superbasic.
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

}  // namespace qzclp
