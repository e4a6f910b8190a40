// Cheap dual check. The reduced cost of x_j is d_j = c_j - sum_i a_ij*y_i. A
// row with only a lower bound has y_i >= 0, one with only an upper bound
// y_i <= 0. When every row of x_j is one-sided and each term a_ij*y_i has the
// same sign t for every dual-feasible y, d_j lies on one side of c_j: with
// t = +1 (d_j <= c_j) and c_j <= 0 there is an optimum with x_j at its upper
// bound, with t = -1 and c_j >= 0 one with x_j at its lower bound. A column
// without entries simply goes where its cost sends it. x_j is fixed there.
// When that bound is infinite and the cost zero, x_j can take whatever value
// its rows need, so its rows leave the problem with it; a nonzero cost there
// makes the objective unbounded (once the bound check has dropped implied
// bounds, the LP may as well be infeasible: x_j is then left as it is). A
// cost within feasTol of 0 counts as 0 there.
//
// Postsolve record: x_j in elimList with status -6. At a finite bound lo[j]
// holds the value, and after an upper-bound fix up[j] the old lower bound
// (crossed slots). In the infinite case the bounds are left as they were and
// the rows removed with x_j follow it in elimList, each with status -6.
#include <cmath>

#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

// The common sign t of the terms a_ij*y_i over the active entries of column
// j that are not negligible (0 when there is none), or false when a row has
// two finite bounds, two rows disagree, or the cost pushes the column against
// t (t*c_j > 0).
bool commonSign(const PresolveParams& params, const Model& md, const PassState& ps, int j,
                int& sigma) {
  const double inf = params.infBound;
  sigma = 0;
  for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) {
    const double a = md.colVal[p];
    if (std::fabs(a) <= ps.tinyTol) continue;
    const int i = md.rowIdx[p];
    int s;
    if (md.rowUp[i] > inf)
      s = 1;
    else if (md.rowLo[i] < -inf)
      s = -1;
    else
      return false;
    const int t = a > 0 ? s : -s;
    if (sigma == 0) {
      sigma = t;
      if (sigma * md.obj[j] > 0) return false;
    } else if (t != sigma) {
      return false;
    }
  }
  return true;
}

}  // namespace

void chepdu(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const int n = md.n;
  const double inf = params.infBound;
  const int code = -2 - ps.stage;
  long colsRemoved = 0;
  long rowsRemoved = 0;

  while (ps.candCount > 0) {
    const int j = popCandidate(ps);
    if (md.colType[j] & 1) continue;
    int sigma = 0;
    if (!commonSign(params, md, ps, j, sigma)) continue;

    const double c = md.obj[j];
    bool upper;
    if (sigma != 0)
      upper = sigma > 0;
    else if (c != 0)
      upper = c < 0;
    else
      upper = md.up[j] >= inf;
    const double v = upper ? md.up[j] : md.lo[j];
    const bool finite = std::fabs(v) <= inf;
    const double f = finite ? v : 0.0;
    // A cost within feasTol of 0 is no proof of an unbounded objective: it is
    // what rounding leaves of a cost that the duals of removed rows cancel
    // (a column whose reduced cost is 0 at the optimum), and a solver could
    // not tell it from 0 either. The column is taken as one of cost 0.
    const bool unbounded = !finite && std::fabs(c) > params.feasTol;
    if (unbounded && !mayDeclareDualInfeasible(ps)) continue;

    accumulateActivity(params, md.colBeg[j], md.colEnd[j], md.rowIdx, md.colVal, act, -1,
                       md.up[j], md.lo[j]);
    fixColumnAt(params, md, j, f, code);
    ++colsRemoved;

    if (finite) {
      for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) markRowChanged(ps, md.rowIdx[p]);
      if (upper) md.up[j] = md.lo[j];
      md.lo[j] = f;
      continue;
    }
    if (unbounded) {
      declareDualInfeasible(ps, j);
      break;
    }
    // x_j absorbs its rows: they leave, and their other columns are examined
    // again in this call.
    for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) {
      if (std::fabs(md.colVal[p]) <= ps.tinyTol) continue;
      const int i = md.rowIdx[p];
      recordRemoval(md, n + i, code);
      detachEntries(params, i, md.rowFile(), md.columnFile(), md.obj, 0.0, false);
      ++rowsRemoved;
      for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
        const int k = md.colIdx[q];
        markColumnChanged(ps, k);
        pushCandidate(ps, k);
      }
    }
  }

  if (colsRemoved + rowsRemoved > 0) sendRemovalLine(params, "CHEPDU:", colsRemoved, rowsRemoved);
}

}  // namespace qz::detail
