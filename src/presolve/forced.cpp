// Column singletons whose cost holds their row at a side. A continuous column
// x_j with cost c and a single entry a in row i, L <= a x_j + rest <= U,
// pays y = c/a per unit of its term a x_j. With y < 0 the objective pushes
// the term up; when nothing but the row stops it (x_j's bound in that
// direction is infinite, or is 0 and the row held at U already keeps the term
// within it), every optimum has the row at U. Then a x_j = U + shift - rest:
// x_j leaves, its cost moves onto the row's other columns (c_k -= y a_ik, the
// constant gains y (U + shift)), and of the row only what x_j's other bound
// asks is left, rest <= U - min(a l, a u). With y > 0 the same holds with the
// row at L. The row turned tight and the equality made an inequality again:
// one step, without the equality ever being stored.
//
// Left alone: zero-cost columns (the slack fold's), integer and excluded
// columns, free and fixed columns, columns that carry merged duplicates or
// that a doubleton row left free, rows with such a column, and a row whose
// side in the direction of the push is infinite (the objective is then
// unbounded if the LP is feasible: that is the solver's to say).
//
// Postsolve record (common/slack_record.hpp): status[j] = -13 as for a slack,
// flagged costed; obj[j] keeps the cost, the slot of x_j's bound in the
// direction of the push holds the held side over a (the bound itself is
// infinite, or a flagged 0). The row's dual gains y; x_j goes to its other
// bound when the reduced row sits at its side, else it is basic with the row
// at the side it was held at.
#include <cmath>

#include "common/cancel.hpp"
#include "common/message.hpp"
#include "common/slack_record.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

// The smallest (or largest) value of row i's terms other than x_j's (entry
// a, bounds l and u), the shift not taken off; false when it is infinite.
bool restExtreme(const PresolveParams& params, const Activity& act, int i, double a, double l,
                 double u, bool smallest, double& value) {
  const double inf = params.infBound;
  const bool ownLower = smallest == (a > 0);
  const double own = ownLower ? l : u;
  const bool ownInfinite = ownLower ? own <= -inf : own >= inf;
  const int count = smallest ? act.minInf[i] : act.maxInf[i];
  if (count != (ownInfinite ? 1 : 0)) return false;
  value = (smallest ? act.minAct[i] : act.maxAct[i]) - (ownInfinite ? 0.0 : a * own);
  return true;
}

}  // namespace

void frcsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const double inf = params.infBound;
  const double big = params.infValue;
  long removed = 0;

  for (int j = 1; j <= md.n; ++j) {
    if (!isFoldableSingleton(params, md, ps, j) || !(std::fabs(md.obj[j]) > params.feasTol))
      continue;
    const int p = md.colBeg[j];
    const int i = md.rowIdx[p];
    const double a = md.colVal[p];
    const double c = md.obj[j];
    const double y = c / a;
    if (!(std::fabs(y) > ps.tinyTol)) continue;
    const bool heldUp = y < 0;  // the row is held at its upper side
    const double side = heldUp ? md.rowUp[i] : md.rowLo[i];
    if (heldUp ? side >= inf : side <= -inf) continue;
    if (rowHoldsFreedColumn(md, i)) continue;

    // The bound of x_j that ends the push (the term's end in its direction)
    // and the other one, which must be finite.
    const double l = md.lo[j], u = md.up[j];
    const bool endIsUpper = heldUp == (a > 0);
    const double end = endIsUpper ? u : l;
    const double other = endIsUpper ? l : u;
    if (std::fabs(other) >= inf) continue;
    bool zeroEnd = false;
    if (std::fabs(end) < inf) {
      // A finite end must be 0 (the record has no slot for another value) and
      // implied by the row held at its side: the term a x_j = side + shift -
      // rest stays on its side of 0 for every value of the rest.
      if (end != 0.0) continue;
      double rest;
      if (!restExtreme(params, act, i, a, l, u, heldUp, rest)) continue;
      const double gap = heldUp ? rest - md.rowShift[i] - side : side - (rest - md.rowShift[i]);
      if (gap < -(std::fabs(side) + 1) * params.feasTol) continue;
      zeroEnd = true;
    }
    SlackSlots slots{};
    if (!packCostedSlack(l, u, endIsUpper, side / a, zeroEnd, c, i, slots)) continue;

    // The row keeps the side that x_j's other bound makes.
    const double newLo = heldUp ? -big : side - a * other;
    const double newUp = heldUp ? side - a * other : big;

    foldSingletonOut(params, md, ps, act, j, slots, newLo, newUp);
    *md.objConst += y * (side + md.rowShift[i]);
    for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
      const int k = md.colIdx[q];
      const double old = md.obj[k];
      md.obj[k] = cutTiny(old - y * md.rowVal[q], old, params.fixTol);
      markColumnChanged(ps, k);
    }
    ++removed;
  }

  if (removed > 0) sendRemovalLine(params, "FRCSNG:", removed, 0);
}

}  // namespace qz::detail
