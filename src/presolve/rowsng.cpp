// Row singletons. A row a*x_j with one active entry states bounds on x_j. The
// row is removed when those bounds are no tighter than x_j's own, when they fix
// x_j, or whenever the bound mode allows tightening; in bound mode 0 a row that
// would only tighten x_j stays, and in every mode one that would tighten a
// column carrying merged duplicate columns. A column left without room is
// fixed and leaves too, and rows that become singletons through it are handled
// in the same call.
//
// Postsolve record: the row gets status -13 - j and is appended before x_j when
// x_j is fixed with it (status -3, value lo[j]). The row's bound slots hold the
// coefficient c (a, times scale[j] when that is positive) on each side where the
// row moved x_j's bound, 0 on the other sides.
#include <cmath>

#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

struct ImpliedBounds {
  double lo, up;
};

// Bounds the row L <= a*x <= U (shift applied) puts on x; an infinite side
// stays infinite with the sign that a gives it.
ImpliedBounds boundsFromRow(double a, double L, double U, double inf) {
  if (a > 0) return {L > -inf ? L / a : L, U < inf ? U / a : U};
  return {U < inf ? U / a : -U, L > -inf ? L / a : -L};
}

}  // namespace

void rowsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const int n = md.n;
  const double inf = params.infBound;
  const double feasTol = params.feasTol;
  long colsRemoved = 0;
  long rowsRemoved = 0;

  while (ps.candCount >= 1) {
    const int r = popCandidate(ps);
    if (md.rowBeg[r] != md.rowEnd[r]) continue;
    const int p = md.rowBeg[r];
    const int j = md.colIdx[p];
    const double a = md.rowVal[p];

    double U = md.rowUp[r];
    double L = md.rowLo[r];
    if (U < inf) U += md.rowShift[r];
    if (L > -inf) L += md.rowShift[r];
    ImpliedBounds implied = boundsFromRow(a, L, U, inf);
    if (md.colType[j] & 2) {
      if (implied.up < inf) implied.up = std::floor(implied.up + (std::fabs(implied.up) + 1) * feasTol);
      if (implied.lo > -inf) implied.lo = std::ceil(implied.lo - (std::fabs(implied.lo) + 1) * feasTol);
    }

    const double oldLo = md.lo[j];
    const double oldUp = md.up[j];
    double newLo = oldLo;
    double newUp = oldUp;
    int tightened = 0;
    if (implied.lo > oldLo) {
      newLo = implied.lo;
      tightened = 1;
    }
    if (implied.up < oldUp) {
      newUp = implied.up;
      ++tightened;
    }
    // A crossing of the column's bounds beyond its own tolerance leaves the
    // row unmeetable only when the row misses by more than its tolerance too:
    // with a small entry, the rounding of the terms that went into the shift
    // grows by 1/|a| in the implied bound. A smaller crossing is closed at the
    // column's own bound. An integer column's rounded bound is a cut, not
    // rounding, and is judged as it stands.
    bool outOfReach = false;
    const bool crossed = newLo - newUp > (std::fabs(newLo) + 1) * feasTol;
    if (crossed) {
      const RowTolerance tol = rowTolerance(params, md, r);
      outOfReach = (md.colType[j] & 2) ||
                   std::fabs(a) * (newLo - newUp) > std::fmax(tol.minMiss, tol.maxMiss);
      if (!outOfReach) {
        if (newLo > oldUp)
          newLo = newUp;
        else
          newUp = newLo;
      }
    }
    // A row that fixes x_j within the column's tolerance of one of its own
    // bounds fixes it at that bound when the row is met there within its own
    // tolerance: with a small entry the fixed value carries the rounding of
    // the row's terms, grown by 1/|a|, while the bound is exact, and a value
    // a rounding inside it would move every other row of x_j off the point
    // where they meet. Postsolve reads the sides the row moved as before.
    const bool loFromRow = newLo > oldLo;
    const bool upFromRow = newUp < oldUp;
    if (!crossed && !(md.colType[j] & 2) && newUp >= newLo &&
        newUp - newLo <= (std::fabs(newLo) + 1) * ps.tinyTol) {
      const RowTolerance tol = rowTolerance(params, md, r);
      const double rowSlack = std::fmin(tol.minSum, tol.maxSum);
      for (const double b : {oldLo, oldUp}) {
        const double gap = std::fmax(std::fabs(newLo - b), std::fabs(newUp - b));
        if (std::fabs(b) < inf && gap <= (std::fabs(b) + 1) * feasTol &&
            std::fabs(a) * gap <= rowSlack) {
          newLo = newUp = b;
          break;
        }
      }
    }
    // A negative gap counts as fixed; the infeasibility test below reports it.
    const bool fixed = (std::fabs(newLo) + 1) * ps.tinyTol > newUp - newLo;
    if (!fixed && tightened > 0 && params.boundMode == 0) continue;
    // The bounds of a column that carries merged duplicates stay as the
    // merge left them: a row that would change them stays too.
    if (tightened > 0 && carriesMergedColumns(ps.mergeTarget, j)) continue;

    ++rowsRemoved;
    recordRemoval(md, n + r, -13 - j);
    detachEntries(params, r, md.rowFile(), md.columnFile(), md.rowShift, 0.0, false);
    accumulateActivity(params, md.colBeg[j], md.colEnd[j], md.rowIdx, md.colVal, act, -1, oldUp,
                       oldLo);

    const double c = md.scale[j] > 0 ? a * md.scale[j] : a;
    md.rowLo[r] = loFromRow ? c : 0.0;
    md.rowUp[r] = upFromRow ? c : 0.0;
    md.lo[j] = newLo;
    md.up[j] = newUp;

    if (!fixed) {
      accumulateActivity(params, md.colBeg[j], md.colEnd[j], md.rowIdx, md.colVal, act, 1, newUp,
                         newLo);
    } else {
      ++colsRemoved;
      fixColumnAt(params, md, j, newLo, -3);
      for (int q = md.colBeg[j]; q <= md.colEnd[j]; ++q) {
        const int k = md.rowIdx[q];
        if (md.rowBeg[k] == md.rowEnd[k]) pushCandidate(ps, k);
      }
    }

    if (outOfReach) {
      ps.candCount = -(n + r);
      *ps.resultCode = 4;
      break;
    }

    for (int q = md.colBeg[j]; q <= md.colEnd[j]; ++q) markRowChanged(ps, md.rowIdx[q]);
    if (md.columnActive(j)) markColumnChanged(ps, j);
  }

  if (colsRemoved + rowsRemoved > 0) sendRemovalLine(params, "ROWSNG:", colsRemoved, rowsRemoved);
}

}  // namespace qz::detail
