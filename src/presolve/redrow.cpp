// Rows redundant under implied column bounds. A row s and the bounds of all
// but one of its columns imply a bound on the remaining column. A row r whose
// activity range, with each column's bound replaced by the tightest one that
// a row other than r implies, lies within r's sides is met by every point
// that meets the other rows and the column bounds: it leaves, and the
// feasible set stays as it was. One round only: the implied bounds come from
// the column bounds alone, never from other implied bounds.
//
// Soundness rests on the rows the bounds come from staying in the problem.
// Each implied bound remembers its row; a row is removed only while every
// row whose bound it used is still there, and when a row leaves, the columns
// whose bound came from it get the tightest bound of their remaining rows
// instead. So r can leave through a bound of s and s through a bound of t,
// but never r through s and s through r: at each removal the rows left imply
// the one removed. A row is never judged with a bound it implies itself (one
// that tight could only tie with the bound the row's redundancy needs).
//
// The rows are read with the column bounds as they are: nothing here changes
// a bound, in any bound mode. Integer columns take part with their own bounds
// only. Equality rows stay (their range would have to be a point), and so do
// rows with a column that a doubleton row left free: that row is kept for the
// substitution, which takes the column out through it. A row passes when its
// largest activity exceeds its upper side (and its smallest activity falls
// short of its lower side) by no more than the row's tolerance, less what
// the rounding of its terms could hide.
//
// Postsolve record: that of a redundant row of the row activity check, which
// it is: status -5, appended to elimList, the row keeps its bounds. It comes
// back basic at the value of its columns, with dual 0; the basis and duals
// of the reduced problem stay optimal, since the row is met and its slack is
// free to be basic.
#include <cfloat>
#include <cmath>

#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

constexpr int kRedundantCode = -5;

class RedundantRows {
 public:
  RedundantRows(const PresolveParams& params, Model& md, PassState& ps, const Activity& act)
      : params_(params), md_(md), ps_(ps), act_(act), inf_(params.infBound) {}

  long run() {
    rebuildActivities(params_, md_, act_);
    for (int k = 1; k <= md_.n; ++k) {
      if (!md_.columnActive(k)) continue;
      settleColumn(k, true, true);
    }
    long removed = 0;
    for (int i = 1; i <= md_.m; ++i) {
      if (!md_.rowActive(i) || !redundant(i)) continue;
      remove(i);
      ++removed;
    }
    return removed;
  }

 private:
  // The bound (upper or lower) that row i implies on column k (entry a) from
  // the bounds of its other columns; false when a side or a term it needs is
  // infinite.
  bool impliedBound(int i, int k, double a, bool upper, double& bound) const {
    // The upper bound of a positive entry and the lower bound of a negative
    // one come from the row's upper side and its smallest activity.
    const bool fromMin = upper == (a > 0);
    const double side = fromMin ? md_.rowUp[i] : md_.rowLo[i];
    if (fromMin ? side >= inf_ : side <= -inf_) return false;
    // k's own term in that activity, as the activity bookkeeping counts it.
    const bool ownIsLower = fromMin == (a > 0);
    const double own = ownIsLower ? md_.lo[k] : md_.up[k];
    const bool ownInfinite = ownIsLower ? own <= -inf_ : own >= inf_;
    const int infinite = fromMin ? act_.minInf[i] : act_.maxInf[i];
    if (infinite != (ownInfinite ? 1 : 0)) return false;
    const double rest = (fromMin ? act_.minAct[i] : act_.maxAct[i]) - (ownInfinite ? 0.0 : a * own);
    bound = (side + md_.rowShift[i] - rest) / a;
    return true;
  }

  // The tightest bounds that the active rows of column k imply on the sides
  // asked for, each with its row, or the column's own bound (row 0) where no
  // row implies a tighter one. Both sides in one walk over the column.
  void settleColumn(int k, bool upper, bool lower) {
    double bestUp = md_.up[k], bestLo = md_.lo[k];
    int upFrom = 0, loFrom = 0;
    if ((md_.colType[k] & 2) == 0) {
      for (int p = md_.colBeg[k]; p <= md_.colEnd[k]; ++p) {
        const int i = md_.rowIdx[p];
        const double a = md_.colVal[p];
        double b;
        if (upper && impliedBound(i, k, a, true, b) && b < bestUp) {
          bestUp = b;
          upFrom = i;
        }
        if (lower && impliedBound(i, k, a, false, b) && b > bestLo) {
          bestLo = b;
          loFrom = i;
        }
      }
    }
    if (upper) keep(k, bestUp, upFrom, md_.up[k], ps_.impliedUp, ps_.impliedUpRow);
    if (lower) keep(k, bestLo, loFrom, md_.lo[k], ps_.impliedLo, ps_.impliedLoRow);
  }

  // Stores one side. A bound no tighter than the column's own beyond its
  // tolerance is no reason to depend on a row.
  void keep(int k, double best, int from, double own, Vec1<double> bound, IntSlots row) const {
    if (from != 0 && std::fabs(best - own) <= (std::fabs(best) + 1) * params_.feasTol) {
      best = own;
      from = 0;
    }
    bound[k] = best;
    row[k] = from;
  }

  // Column k's bounds as row i may use them: the implied ones unless they
  // came from row i itself.
  double upperFor(int i, int k) const {
    const int from = ps_.impliedUpRow[k];
    return from != 0 && from != i ? ps_.impliedUp[k] : md_.up[k];
  }
  double lowerFor(int i, int k) const {
    const int from = ps_.impliedLoRow[k];
    return from != 0 && from != i ? ps_.impliedLo[k] : md_.lo[k];
  }

  bool redundant(int i) const {
    const double lo = md_.rowLo[i];
    const double up = md_.rowUp[i];
    const bool loFinite = lo > -inf_;
    const bool upFinite = up < inf_;
    if (loFinite && upFinite && up - lo <= (std::fabs(lo) + 1) * params_.fixTol) return false;
    double minSum = 0.0, maxSum = 0.0, size = 0.0;
    for (int p = md_.rowBeg[i]; p <= md_.rowEnd[i]; ++p) {
      const int k = md_.colIdx[p];
      if (md_.boundCode[k] < 0) return false;  // freed by a doubleton row
      const double a = md_.rowVal[p];
      const double l = lowerFor(i, k);
      const double u = upperFor(i, k);
      // Crossed implied bounds: the LP is infeasible, which is the solver's
      // to say with the rows as they are.
      if (l > -inf_ && u < inf_ && l - u > (std::fabs(l) + 1) * params_.feasTol) return false;
      // Only the sides the row has need their extreme: the largest activity
      // for the upper side, the smallest for the lower one.
      if (upFinite) {
        const double large = a > 0 ? u : l;
        if (large <= -inf_ || large >= inf_) return false;
        maxSum += a * large;
        size += std::fabs(a * large);
      }
      if (loFinite) {
        const double small = a > 0 ? l : u;
        if (small <= -inf_ || small >= inf_) return false;
        minSum += a * small;
        size += std::fabs(a * small);
      }
    }
    const double shift = md_.rowShift[i];
    const int terms = md_.rowEnd[i] - md_.rowBeg[i] + 2;
    const double tol = (std::fabs(shift) + 1) * params_.feasTol - 2 * DBL_EPSILON * terms * size;
    if (upFinite && maxSum - shift - up > tol) return false;
    if (loFinite && lo - (minSum - shift) > tol) return false;
    return true;
  }

  void remove(int i) {
    recordRemoval(md_, md_.n + i, kRedundantCode);
    detachEntries(params_, i, md_.rowFile(), md_.columnFile(), md_.rowShift, 0.0, false);
    for (int p = md_.rowBeg[i]; p <= md_.rowEnd[i]; ++p) {
      const int k = md_.colIdx[p];
      const bool upper = ps_.impliedUpRow[k] == i;
      const bool lower = ps_.impliedLoRow[k] == i;
      if (upper || lower) settleColumn(k, upper, lower);
      listForSingletonSweep(md_, ps_, k);
    }
  }

  const PresolveParams& params_;
  Model& md_;
  PassState& ps_;
  const Activity& act_;
  const double inf_;
};

}  // namespace

void redrow(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const long removed = RedundantRows(params, md, ps, act).run();
  if (removed > 0) sendRemovalLine(params, "REDROW:", 0, removed);
}

}  // namespace qz::detail
