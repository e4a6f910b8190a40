// Column singletons. A column x_j with one active entry a in row i can absorb
// whatever value the row needs when x_j is free, or when row i and the bounds
// of its other columns already imply x_j's bounds. Then x_j and row i leave
// together: the row is held at the bound its dual value y = obj[j]/a prefers,
// and y*a_ik moves into the cost of every other column k of the row. When x_j's
// bounds are not implied but row i is a two-entry equality (and the bound mode
// allows it), x_j's bounds are moved onto the other column first, unless that
// column carries merged duplicate columns and its bounds would change. When
// the bound y prefers is infinite, the objective is unbounded; once the bound
// check has dropped implied bounds the LP may as well be infeasible, and x_j
// and its row then stay.
//
// Postsolve record: x_j and then row i in elimList, both with status -4. Both
// row bound slots hold the chosen bound (0 and 0 for a free row with negligible
// y) and rowShift[i] the chosen bound plus the old shift. In the two-entry case
// boundCode[j] = 4*k + f, f = 1 when lo[k] and + 2 when up[k] came from x_j; a
// free x_j that a doubleton row left free through row i keeps the partner of
// its record the same way.
#include <cmath>

#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

// x_j's column oriented to a positive coefficient a' with bounds [L, U].
struct Oriented {
  double a, L, U, c;
};

// Whether row i and the other columns' bounds imply [L, U] for the oriented
// column, up to the feasibility tolerance on each side.
bool impliedFree(const PresolveParams& params, const Model& md, const Activity& act, int i,
                 const Oriented& x) {
  const double inf = params.infBound;
  const double feasTol = params.feasTol;

  // Smallest sum of the other columns gives the implied upper bound.
  int count = x.L <= -inf ? act.minInf[i] - 1 : act.minInf[i];
  const double minSum = x.L <= -inf ? act.minAct[i] : act.minAct[i] - x.a * x.L;
  double D = minSum;
  if (md.rowUp[i] > inf) ++count; else D -= md.rowUp[i];
  if (count > 0) D = -inf;
  const double impliedUp = (md.rowShift[i] - D) / x.a;

  count = x.U > inf ? act.maxInf[i] - 1 : act.maxInf[i];
  const double maxSum = x.U > inf ? act.maxAct[i] : act.maxAct[i] - x.a * x.U;
  double E = maxSum;
  if (md.rowLo[i] < -inf) ++count; else E -= md.rowLo[i];
  if (count > 0) E = inf;
  const double impliedLo = (md.rowShift[i] - E) / x.a;

  const bool loFails = x.L > -inf && x.L - impliedLo > (std::fabs(x.L) + 1) * feasTol;
  const bool upFails = x.U < inf && impliedUp - x.U > (std::fabs(x.U) + 1) * feasTol;
  return !loFails && !upFails;
}

enum class Outcome { skipped, substituted, infeasible };

// Row i: a_j x_j + a_k x_k = b. x_j's bounds move onto x_k through
// x_j = beta - r*x_k, so that x_j can then be treated as free.
Outcome moveBoundsToPartner(const PresolveParams& params, Model& md, const Activity& act,
                            const PassState& ps, int j, int i) {
  const double inf = params.infBound;
  const double feasTol = params.feasTol;
  const int first = md.rowBeg[i];
  if (md.rowEnd[i] != first + 1) return Outcome::skipped;
  const double width = md.rowUp[i] - md.rowLo[i];
  if (width > inf || width > (std::fabs(md.rowLo[i]) + 1) * feasTol) return Outcome::skipped;
  if (params.boundMode == 0) return Outcome::skipped;
  const int pj = md.colIdx[first] == j ? first : first + 1;
  const int pk = pj == first ? first + 1 : first;
  const int k = md.colIdx[pk];
  const double aj = md.rowVal[pj];
  const double ak = md.rowVal[pk];
  if (!(std::fabs(aj) > ps.tinyTol) || !(std::fabs(ak) > ps.tinyTol)) return Outcome::skipped;

  const double ratio = ak / aj;
  const double beta = (md.rowLo[i] + md.rowShift[i]) / aj;
  double lo = md.lo[k];
  double up = md.up[k];
  int f = 0;
  if (md.up[j] < inf) {
    const double t = (beta - md.up[j]) / ratio;
    if (ratio > 0 && t > lo) {
      lo = t;
      f = 1;
    }
    if (ratio < 0 && t < up) {
      up = t;
      f = 2;
    }
  }
  if (md.lo[j] > -inf) {
    const double t = (beta - md.lo[j]) / ratio;
    if (ratio > 0 && t < up) {
      up = t;
      f += 2;
    }
    if (ratio < 0 && t > lo) {
      lo = t;
      f += 1;
    }
  }
  // x_k's bounds would change, but x_k carries merged duplicate columns.
  if (f > 0 && carriesMergedColumns(ps.mergeTarget, k)) return Outcome::skipped;
  accumulateActivity(params, md.colBeg[k], md.colEnd[k], md.rowIdx, md.colVal, act, -1, md.up[k],
                     md.lo[k]);
  // A bound carried over from x_j that crosses one of x_k's own is x_j's
  // bound grown by 1/|r|, with its rounding (and that of a bound x_j took
  // over itself): a crossing that x_j's tolerance covers, measured at x_j,
  // closes x_k at its own bound.
  if ((f == 1 || f == 2) && lo - up > (std::fabs(lo) + 1) * feasTol) {
    const double from = (f == 1) == (ratio > 0) ? md.up[j] : md.lo[j];
    if (std::fabs(ratio) * (lo - up) <= (std::fabs(from) + 1) * feasTol) {
      if (f == 1)
        lo = up;
      else
        up = lo;
    }
  }
  md.lo[k] = lo;
  md.up[k] = up;
  if (lo - up > (std::fabs(lo) + 1) * feasTol) return Outcome::infeasible;
  md.boundCode[j] = f > 0 ? 4 * k + f : 0;
  accumulateActivity(params, md.colBeg[k], md.colEnd[k], md.rowIdx, md.colVal, act, 1, up, lo);
  return Outcome::substituted;
}

// A free column that a doubleton row left free (boundCode -(4k + f)) and that
// leaves with that row, k the row's only other column: k may sit at a bound
// that came from x_j, as after a transfer above, and the record becomes
// 4k + f so that postsolve shares the basis between the two the same way.
void keepFreedPartner(const PresolveParams& params, Model& md, int j, int i) {
  const int code = -md.boundCode[j];
  if (code <= 0) return;
  const int first = md.rowBeg[i];
  const int k = code / 4;
  const double width = md.rowUp[i] - md.rowLo[i];
  const bool equality = width < params.infBound && width <= (std::fabs(md.rowLo[i]) + 1) * params.fixTol;
  if (equality && md.rowEnd[i] == first + 1 && (md.colIdx[first] == k || md.colIdx[first + 1] == k))
    md.boundCode[j] = code;
}

// Holds row i at the bound that the dual value y prefers and adds that bound
// to its shift. Returns false when the preferred side is infinite.
bool pinRow(const PresolveParams& params, Model& md, const PassState& ps, int i, double y) {
  const double inf = params.infBound;
  if (y > ps.tinyTol) {
    if (md.rowLo[i] < -inf) return false;
    md.rowShift[i] += md.rowLo[i];
    md.rowUp[i] = md.rowLo[i];
  } else if (y < -ps.tinyTol) {
    if (md.rowUp[i] > inf) return false;
    md.rowShift[i] += md.rowUp[i];
    md.rowLo[i] = md.rowUp[i];
  } else if (md.rowUp[i] < inf) {
    md.rowLo[i] = md.rowUp[i];
    md.rowShift[i] += md.rowUp[i];
  } else if (md.rowLo[i] > -inf) {
    md.rowUp[i] = md.rowLo[i];
    md.rowShift[i] += md.rowLo[i];
  } else {
    md.rowLo[i] = 0.0;
    md.rowUp[i] = 0.0;
  }
  return true;
}

}  // namespace

void colsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const int n = md.n;
  const double inf = params.infBound;
  long colsRemoved = 0;
  long rowsRemoved = 0;

  while (ps.candCount >= 1) {
    const int j = popCandidate(ps);
    if (md.colBeg[j] != md.colEnd[j] || md.colType[j] > 0) continue;
    const int p = md.colBeg[j];
    const double a = md.colVal[p];
    const int i = md.rowIdx[p];
    const Oriented x = a > 0 ? Oriented{a, md.lo[j], md.up[j], md.obj[j]}
                             : Oriented{-a, -md.up[j], -md.lo[j], -md.obj[j]};

    const bool isFree = x.L <= -inf && x.U >= inf;
    if (!isFree && !impliedFree(params, md, act, i, x)) {
      const Outcome o = moveBoundsToPartner(params, md, act, ps, j, i);
      if (o == Outcome::skipped) continue;
      if (o == Outcome::infeasible) {
        ps.candCount = -(n + i);
        *ps.resultCode = 4;
        break;
      }
    }

    const double y = x.c / x.a;
    if (!pinRow(params, md, ps, i, y)) {
      if (!mayDeclareDualInfeasible(ps)) continue;
      declareDualInfeasible(ps, j);
      break;
    }

    if (isFree) keepFreedPartner(params, md, j, i);
    recordRemoval(md, j, -4);
    detachEntries(params, j, md.columnFile(), md.rowFile(), md.rowShift, 0.0, false);
    ++colsRemoved;
    *md.objConst += y * md.rowShift[i];
    recordRemoval(md, n + i, -4);
    detachRowWithDual(params, md, i, y);
    ++rowsRemoved;

    for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
      const int k = md.colIdx[q];
      markColumnChanged(ps, k);
      if (md.colBeg[k] == md.colEnd[k]) pushCandidate(ps, k);
    }
  }

  if (colsRemoved + rowsRemoved > 0) sendRemovalLine(params, "COLSNG:", colsRemoved, rowsRemoved);
}

}  // namespace qz::detail
