// Slack column singletons. A continuous column x_j in [l, u] with cost 0 and
// a single entry a in row i, L <= a x_j + rest <= U, is a slack of that row:
// any value of rest in [L - max(a l, a u), U - min(a l, a u)] leaves room for
// x_j, and no other value does. The row takes those sides (a side with an
// infinite term is infinite) and x_j leaves the problem; the classic case is
// an equality row whose slack x_j >= 0 turns it into an inequality. A row
// left without a finite side is met by every point and leaves as well, as a
// redundant row.
//
// Left alone: integer and excluded columns (colType), free columns (the
// column-singleton step substitutes them out with their row), fixed ones,
// columns that carry merged duplicates or that a doubleton row left free,
// rows with such a freed column, free rows, and a column with both bounds
// finite in a row with two distinct finite sides (its record would need four
// values).
//
// Postsolve record (common/slack_record.hpp): status[j] = -13, j appended to
// elimList, its entry kept in the column file behind the active part;
// lo[j], up[j], obj[j] and boundCode[j] hold x_j's bounds, the row's sides
// over a and the row. Given the value of the row's other terms and its dual
// y, x_j goes to the bound that made the side at which the reduced row is
// nonbasic (the row stays nonbasic there with its dual), or, under a basic
// row, to a bound that keeps the row met, else basic at the value that puts
// the row at a side; d_j = -a y.
#include <cmath>

#include "common/message.hpp"
#include "common/slack_record.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

constexpr int kRedundantRowCode = -5;

}  // namespace

void slacks(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const double inf = params.infBound;
  const double big = params.infValue;
  long colsRemoved = 0;
  long rowsRemoved = 0;

  for (int j = 1; j <= md.n; ++j) {
    if (!isFoldableSingleton(params, md, ps, j) || std::fabs(md.obj[j]) > params.feasTol) continue;
    const int p = md.colBeg[j];
    const int i = md.rowIdx[p];
    const double a = md.colVal[p];
    const double L = md.rowLo[i], U = md.rowUp[i];
    const bool lowSide = L > -inf, highSide = U < inf;
    if (!lowSide && !highSide) continue;
    if (rowHoldsFreedColumn(md, i)) continue;

    const double l = md.lo[j], u = md.up[j];
    const double sideLo = a > 0 ? L : U;  // the side that bounds x_j below
    const double sideHi = a > 0 ? U : L;
    const bool sideLoFinite = a > 0 ? lowSide : highSide;
    const bool sideHiFinite = a > 0 ? highSide : lowSide;
    const SlackValues values{l, u, sideLoFinite ? sideLo / a : -big,
                             sideHiFinite ? sideHi / a : big};
    SlackSlots slots{};
    if (!packSlack(values, i, inf, slots)) continue;

    // The bound of x_j that gives a x_j its largest value makes the new lower
    // side, the one that gives its smallest value the new upper side.
    const double large = a > 0 ? u : l;
    const double small = a > 0 ? l : u;
    const bool largeFinite = std::fabs(large) < inf;
    const bool smallFinite = std::fabs(small) < inf;
    const double newLo = lowSide && largeFinite ? L - a * large : -big;
    const double newUp = highSide && smallFinite ? U - a * small : big;

    foldSingletonOut(params, md, ps, act, j, slots, newLo, newUp);
    ++colsRemoved;

    if (newLo <= -inf && newUp >= inf) {
      recordRemoval(md, md.n + i, kRedundantRowCode);
      detachEntries(params, i, md.rowFile(), md.columnFile(), md.rowShift, 0.0, false);
      for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) markColumnChanged(ps, md.colIdx[q]);
      ++rowsRemoved;
    }
  }

  if (colsRemoved + rowsRemoved > 0) sendRemovalLine(params, "SLACKS:", colsRemoved, rowsRemoved);
}

}  // namespace qz::detail
