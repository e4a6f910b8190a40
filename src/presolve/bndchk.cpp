// Bound check. A row and the bounds of all but one of its columns imply a
// bound on the remaining column. Implied bounds stronger than the column's own
// are installed, and the rows of a column that got one are examined again,
// shortest rows and, within a row, shortest columns first, until nothing
// changes or the sweep limit is used up. The rows are read in slack form (their
// bounds moved into the activity sums, which must then meet rowShift).
//
// The bound mode decides what is left: 0 and 1 give every column that stays
// its bounds back, 2 drops the bounds the rows imply (they become infinite,
// the dropped values go to savedLo/savedUp) so that those columns turn free.
// A bound derived for an integer column is rounded inward, and rounding that
// cuts into what the rows imply gives a bound that holds at the integer points
// only: the rows do not restate it, and further bounds derived through it may
// have been dropped. In bound mode 2 such a rounded bound therefore stays on
// its column (a cut that keeps every integer point), in place of the bound the
// column had, whichever side it is on; dropping it would let the solver move
// the column past it and the columns whose dropped bounds rested on it past
// theirs. The postsolved duals are then those of the LP with the cut, as for
// every rounded bound that stays.
// A derived bound cannot stay: the solver may hold the column at it, inside
// the column's own bounds, with a reduced cost that belongs to the dual of the
// row that implied it, and nothing in the record could move it there. Bound
// mode 1 differs from 0 only in the cap on huge derived bounds for an infinite
// side, which the driver lifts, so that more bounds take part. In every mode a
// column whose bounds leave it no room, unless both of them were derived, is
// fixed at their midpoint and removed together with a singleton row of it.
// When one of the two bounds was derived, the column sits at that bound, and
// its reduced cost may come out with the sign that only the row implying the
// bound can take over; postsolve hands it to the singleton row, so such a
// column leaves only with a singleton row that implies the derived bound by
// itself, and otherwise stays.
//
// Postsolve record: the column gets status -8 and lo = its value; when its
// lower bound was raised, up = the lower bound it had on entry (the slots are
// crossed, the column sits at its upper bound), otherwise up keeps the derived
// upper bound. The singleton row removed with it comes before it in elimList,
// with status -13 - k and the markers of a row singleton in its bound slots: c
// (its coefficient, times the column's scale when that is positive) on each side
// whose column bound was derived, 0 on the other.
#include <algorithm>
#include <cmath>

#include "common/heapsort.hpp"
#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/pass.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

constexpr int kFixedCode = -2 - kStageBoundCheck;

// Queue marks of the rows (candMark[i] for row i).
constexpr int kWaiting = 1;
constexpr int kTakenOut = -1;
constexpr int kRemovedRow = -2;

// roundedSides bits: the column's lower or upper bound is a rounded cut.
constexpr int kRoundedLower = 1;
constexpr int kRoundedUpper = 2;
// While the dropped bounds are checked: the sides that were dropped.
constexpr int kDroppedLower = 4;
constexpr int kDroppedUpper = 8;

class BoundCheck {
 public:
  BoundCheck(PresolveParams& params, Model& md, PassState& ps, const Activity& act,
             int tighteningLimit)
      : params_(params),
        md_(md),
        ps_(ps),
        act_(act),
        inf_(params.infBound),
        feasTol_(params.feasTol),
        cap_(params.boundRelaxCap),
        limit_(tighteningLimit) {}

  // Returns false when the problem is proved infeasible (candCount and
  // resultCode are set then).
  bool run(int& sweepCounter) {
    orderQueue();
    const bool relaxedBefore = ps_.boundsRelaxed;
    if (params_.boundMode == 2) dropImpliedBounds();
    if (!(propagate(sweepCounter) && rowsFeasible() && settleColumns())) return false;
    if (params_.boundMode == 2 && !keepUnimpliedBounds()) ps_.boundsRelaxed = relaxedBefore;
    return true;
  }

  long columnsRemoved() const { return columns_; }
  long boundsCounted() const { return bounds_; }

 private:
  struct RowEntry {
    int col;
    double val;
  };

  // Queue of the active rows, shortest first, each row's entries ordered by
  // the length of their columns; then the bounds on entry saved and the rows
  // put in slack form.
  void orderQueue() {
    const int n = md_.n;
    const int m = md_.m;
    ps_.candCount = 0;
    for (int k = 1; k <= n; ++k) ps_.loTightCount[k] = activeCount(md_.colBeg, md_.colEnd, k);
    for (int i = 1; i <= m; ++i) {
      if (!md_.rowActive(i)) continue;
      const int count = activeCount(md_.rowBeg, md_.rowEnd, i);
      if (count >= 2) sortRowByColumnLength(i, count);
      ps_.candList[++ps_.candCount] = i;
      ps_.candMark[i] = count;
    }
    heapSortByKey(ps_.candCount, ps_.candList, ps_.candMark);
    for (int k = 1; k <= n; ++k) {
      ps_.loTightCount[k] = 0;
      ps_.upTightCount[k] = 0;
      ps_.roundedSides[k] = 0;
      ps_.savedUp[k] = md_.up[k];
      ps_.savedLo[k] = md_.lo[k];
    }
    for (int i = 1; i <= m; ++i) {
      moveRowBoundsIn(params_, md_, act_, i);
      ps_.candMark[i] = md_.rowActive(i) ? kWaiting : kRemovedRow;
    }
  }

  // The column lengths are in loTightCount while the queue is built.
  void sortRowByColumnLength(int i, int count) {
    const Vec1<int> idx = md_.colIdx.offset(md_.rowBeg[i] - 1);
    const Vec1<double> val = md_.rowVal.offset(md_.rowBeg[i] - 1);
    heapSortPositions(
        count, [&](int p) { return RowEntry{idx[p], val[p]}; },
        [&](int p, const RowEntry& e) {
          idx[p] = e.col;
          val[p] = e.val;
        },
        [&](const RowEntry& e) { return static_cast<int>(ps_.loTightCount[e.col]); });
  }

  // The upper bound row i implies for column k (entry a): from the row's
  // smallest value (a > 0) or largest value (a < 0) without k's own term, when
  // every other term of it is finite.
  bool impliedUpper(int i, int k, double a, double& bound) const {
    const bool ownInfinite = md_.lo[k] < -inf_;
    const double sum = a > 0 ? act_.minAct[i] : act_.maxAct[i];
    const int infinite = a > 0 ? act_.minInf[i] : act_.maxInf[i];
    if (infinite != (ownInfinite ? 1 : 0)) return false;
    bound = (md_.rowShift[i] - sum) / a + (ownInfinite ? 0.0 : md_.lo[k]);
    return true;
  }

  // The lower bound, from the opposite sum.
  bool impliedLower(int i, int k, double a, double& bound) const {
    const bool ownInfinite = md_.up[k] > inf_;
    const double sum = a > 0 ? act_.maxAct[i] : act_.minAct[i];
    const int infinite = a > 0 ? act_.maxInf[i] : act_.minInf[i];
    if (infinite != (ownInfinite ? 1 : 0)) return false;
    bound = (md_.rowShift[i] - sum) / a + (ownInfinite ? 0.0 : md_.up[k]);
    return true;
  }

  // Replaces one bound of column k (side +1 upper, -1 lower) in the activities
  // of its rows and stores it.
  void moveBound(int k, int side, double bound) {
    double& slot = side > 0 ? md_.up[k] : md_.lo[k];
    int s = side;
    updateActivityBound(params_, md_.colBeg[k], md_.colEnd[k], slot, bound, md_.rowIdx,
                        md_.colVal, act_, s);
    slot = bound;
  }

  // Bound mode 2, before the propagation: a bound of the column that one of its
  // rows implies as it stands is dropped right away.
  void dropImpliedBounds() {
    const double infValue = params_.infValue;
    for (int t = 1; t <= ps_.candCount; ++t) {
      const int i = ps_.candList[t];
      for (int p = md_.rowBeg[i]; p <= md_.rowEnd[i]; ++p) {
        const int k = md_.colIdx[p];
        const double a = md_.rowVal[p];
        double b;
        if (impliedUpper(i, k, a, b) && (std::fabs(b) < cap_ || md_.up[k] < inf_) &&
            std::fabs(md_.up[k] - b) < (std::fabs(b) + 1) * feasTol_)
          moveBound(k, 1, infValue);
        if (impliedLower(i, k, a, b) && (std::fabs(b) < cap_ || md_.lo[k] > -inf_) &&
            std::fabs(b - md_.lo[k]) < (std::fabs(b) + 1) * feasTol_)
          moveBound(k, -1, -infValue);
      }
    }
  }

  // Installs a derived bound. An incremental update would lose a change that is
  // huge against the new value; then the column's rows are recomputed.
  void install(int k, int side, double bound) {
    const double old = side > 0 ? md_.up[k] : md_.lo[k];
    const bool oldInfinite = side > 0 ? old >= inf_ : old <= -inf_;
    const double tiny = ps_.tinyTol;
    if (oldInfinite || std::fabs(bound) <= tiny ||
        (std::fabs(bound - old) + 1) * tiny < std::fabs(bound)) {
      moveBound(k, side, bound);
    } else {
      (side > 0 ? md_.up[k] : md_.lo[k]) = bound;
      refreshSlackActivity(params_, md_, act_, md_.colBeg[k], md_.colEnd[k], md_.rowIdx);
    }
  }

  void enqueue(int q) {
    if (++ps_.candCount > md_.m) ps_.candCount = 1;
    ps_.candList[ps_.candCount] = q;
    ps_.candMark[q] = kWaiting;
    queued_ = true;
  }

  // Records whether the bound just installed on one side of column k is cut
  // past the implied one by the rounding of an integer column. A later bound
  // the rows imply without rounding holds wherever the rows do, and so does
  // every earlier, weaker one: only the latest install counts.
  void markRounded(int k, int bit, bool cut) {
    if (cut)
      ps_.roundedSides[k] |= bit;
    else
      ps_.roundedSides[k] &= ~bit;
  }

  void queueRowsOf(int k) {
    for (int p = md_.colBeg[k]; p <= md_.colEnd[k]; ++p) {
      const int q = md_.rowIdx[p];
      if (ps_.candMark[q] == kTakenOut) enqueue(q);
    }
  }

  // Whether an implied bound that crosses the column's other bound by `cross`
  // makes row i unmeetable. The implied bound is the row's residual divided by
  // the entry a, so with a small entry the rounding of the row's large terms
  // (and the small errors of bounds derived before) grow by 1/|a|: a crossing
  // beyond the column's tolerance may still leave the row within its own. The
  // row is out of reach only when the crossing exceeds both; a smaller one
  // is closed at the other bound. The row's tolerance is that of the sum the
  // bound came from (minSide: its smallest value).
  bool crossesBeyondRow(int i, double a, double cross, double t, bool minSide) const {
    if (!(cross > t)) return false;
    const RowTolerance tol = rowTolerance(params_, md_, i);
    return std::fabs(a) * cross > (minSide ? tol.minMiss : tol.maxMiss);
  }

  // Upper side of entry (k, a) of row i. Returns false when the implied bound
  // lies below the column's lower bound by more than the row can absorb.
  bool tightenUpper(int i, int k, double a) {
    double b;
    if (!impliedUpper(i, k, a, b)) return true;
    const double t = (std::fabs(b) + 1) * feasTol_;
    if ((std::fabs(b) >= cap_ && md_.up[k] >= inf_) || md_.up[k] - b <= t) return true;
    const double implied = b;
    if ((md_.colType[k] & 2) && !confirming_) b = std::floor(b + t);
    ps_.upTightCount[k] += 1;
    if (crossesBeyondRow(i, a, md_.lo[k] - b, t, a > 0)) return false;
    b = std::max(b, md_.lo[k]);
    install(k, 1, b);
    markRounded(k, kRoundedUpper, b < implied - t);
    if (ps_.upTightCount[k] < limit_) queueRowsOf(k);
    return true;
  }

  // Lower side; false when the implied bound lies above the upper one.
  bool tightenLower(int i, int k, double a) {
    double b;
    if (!impliedLower(i, k, a, b)) return true;
    const double t = (std::fabs(b) + 1) * feasTol_;
    if ((std::fabs(b) >= cap_ && md_.lo[k] <= -inf_) || b - md_.lo[k] <= t) return true;
    const double implied = b;
    if ((md_.colType[k] & 2) && !confirming_) b = std::ceil(b - t);
    ps_.loTightCount[k] += 1;
    if (crossesBeyondRow(i, a, b - md_.up[k], t, a < 0)) return false;
    b = std::min(b, md_.up[k]);
    install(k, -1, b);
    markRounded(k, kRoundedLower, b > implied + t);
    if (ps_.loTightCount[k] < limit_) queueRowsOf(k);
    return true;
  }

  bool examineEntry(int i, int k, double a) { return tightenUpper(i, k, a) && tightenLower(i, k, a); }

  void infeasible(int item) {
    ps_.candCount = -item;
    *ps_.resultCode = 4;
  }

  // The rows taken from the circular queue in candList[1..m]; candCount is its
  // write position. Each time the read position wraps a sweep is used up.
  bool propagate(int& sweepCounter) {
    const int m = md_.m;
    int r = 0;
    bool queued = false;  // whether the row taken last queued a row
    while (r != ps_.candCount || queued) {
      if (++r > m) {
        if (--sweepCounter == 0) break;
        r = 1;
      }
      const int i = ps_.candList[r];
      ps_.candMark[i] = kTakenOut;
      queued_ = false;
      // An entry's implied bound needs every other term of the row finite: a
      // row with two or more infinite terms on each side implies none, and
      // implying none changes nothing, so its entries are not examined.
      const bool impliesNone = act_.minInf[i] > 1 && act_.maxInf[i] > 1;
      for (int p = md_.rowBeg[i]; !impliesNone && p <= md_.rowEnd[i]; ++p) {
        const int k = md_.colIdx[p];
        const double a = md_.rowVal[p];
        if (examineEntry(i, k, a)) continue;
        // The activities may have drifted through many updates: an entry is
        // declared inconsistent only if it still is after a full rebuild.
        rebuildSlackActivity(params_, md_, act_);
        if (!examineEntry(i, k, a) && !confirming_) {
          infeasible(k);
          return false;
        }
      }
      queued = queued_;
    }
    return true;
  }

  // A row whose largest value stays below its lower bound, or whose smallest
  // value stays above its upper bound, cannot be met.
  bool rowsFeasible() {
    ps_.candCount = 0;
    for (int i = 1; i <= md_.m; ++i) {
      if (!md_.rowActive(i)) continue;
      const double shift = md_.rowShift[i];
      const bool maxShort = act_.maxInf[i] == 0 && act_.maxAct[i] < shift;
      const bool minOver = act_.minInf[i] == 0 && act_.minAct[i] > shift;
      if (!maxShort && !minOver) continue;
      const RowTolerance t = rowTolerance(params_, md_, i);
      if ((maxShort && act_.maxAct[i] - shift < -t.maxMiss) ||
          (minOver && shift - act_.minAct[i] < -t.minMiss)) {
        infeasible(md_.n + i);
        return false;
      }
    }
    return true;
  }

  // Row q with its single entry a in column k leaves with the column.
  void removeSingletonRow(int q, int k, double a) {
    ++bounds_;
    recordRemoval(md_, md_.n + q, -13 - k);
    detachEntries(params_, q, md_.rowFile(), md_.columnFile(), md_.rowShift, 0.0, false);
    const double c = md_.scale[k] > 0 ? a * md_.scale[k] : a;
    md_.rowLo[q] = md_.lo[k] > ps_.savedLo[k] ? c : 0.0;
    md_.rowUp[q] = md_.up[k] < ps_.savedUp[k] ? c : 0.0;
  }

  // Whether the singleton row q (entry a in column k) implies, on its own, the
  // derived bound of column k on the given side (+1 upper, -1 lower).
  bool impliesDerivedBound(int q, int k, double a, int side) const {
    const double lo = md_.rowLo[q];
    const double up = md_.rowUp[q];
    const double shift = md_.rowShift[q];
    // The row bound that gives the column's bound on this side.
    const double rowBound = (side > 0) == (a > 0) ? up : lo;
    if (rowBound >= inf_ || rowBound <= -inf_) return false;
    const double implied = (shift + rowBound) / a;
    if (side > 0) return implied <= md_.up[k] + (std::fabs(md_.up[k]) + 1) * feasTol_;
    return implied >= md_.lo[k] - (std::fabs(md_.lo[k]) + 1) * feasTol_;
  }

  // Column k, whose bounds leave it no room, leaves at their midpoint together
  // with its first singleton row. When one of the bounds that meet was derived,
  // the column sits at that bound, and its reduced cost may have the sign that
  // only the row implying the bound can absorb. Postsolve hands it to the
  // singleton row removed with the column, so the column is fixed only when
  // such a row implies the derived bound; otherwise it stays (returns false).
  bool fixColumn(int k) {
    const int side = ps_.loTightCount[k] > 0 ? -1 : ps_.upTightCount[k] > 0 ? 1 : 0;
    int q = 0;
    double a = 0.0;
    for (int p = md_.colBeg[k]; p <= md_.colEnd[k]; ++p) {
      const int i = md_.rowIdx[p];
      if (!md_.rowActive(i) || md_.rowBeg[i] != md_.rowEnd[i]) continue;
      if (side == 0 || impliesDerivedBound(i, k, md_.colVal[p], side)) {
        q = i;
        a = md_.colVal[p];
        break;
      }
    }
    if (side != 0 && q == 0) return false;
    const double v = (md_.lo[k] + md_.up[k]) / 2;
    if (q != 0) removeSingletonRow(q, k, a);
    ++columns_;
    fixColumnAt(params_, md_, k, v, kFixedCode);
    if (ps_.loTightCount[k] > 0) md_.up[k] = ps_.savedLo[k];
    md_.lo[k] = v;
    return true;
  }

  // A bound of the column's own is gone for good.
  void countDropped() {
    ++bounds_;
    ps_.boundsRelaxed = true;
  }

  // Bound mode 2: a rounded cut stays on the column in place of the bound it
  // had, which is then not dropped (savedLo/savedUp say so), and counts as a
  // bound kept tightened.
  bool keepRoundedCut(int k, int bit, Vec1<double> saved, double notDropped) {
    if ((ps_.roundedSides[k] & bit) == 0) return false;
    saved[k] = notDropped;
    ++bounds_;
    return true;
  }

  // Bound mode 2: a lower bound the propagation raised is dropped (its value
  // kept in savedLo) unless the column's other bounds make it worth keeping.
  void relaxLower(int k) {
    if (keepRoundedCut(k, kRoundedLower, ps_.savedLo, -params_.infValue)) return;
    if (ps_.savedLo[k] <= -inf_) {
      md_.lo[k] = -params_.infValue;
      return;
    }
    if (ps_.loTightCount[k] > 0) {
      const bool drop = ps_.upTightCount[k] > 0 || ps_.savedUp[k] > inf_ || md_.up[k] < cap_ ||
                        std::fabs(ps_.savedLo[k]) > std::fabs(ps_.savedUp[k]);
      md_.lo[k] = drop ? -params_.infValue : ps_.savedLo[k];
    }
    if (md_.lo[k] < -inf_)
      countDropped();
    else
      ps_.savedLo[k] = -params_.infValue;
  }

  void relaxUpper(int k) {
    if (keepRoundedCut(k, kRoundedUpper, ps_.savedUp, params_.infValue)) return;
    if (ps_.savedUp[k] >= inf_) {
      md_.up[k] = params_.infValue;
      return;
    }
    if (ps_.upTightCount[k] > 0) {
      const bool drop = md_.lo[k] < -inf_ || md_.lo[k] > -cap_ ||
                        std::fabs(ps_.savedUp[k]) > std::fabs(md_.lo[k]);
      md_.up[k] = drop ? params_.infValue : ps_.savedUp[k];
    }
    if (md_.up[k] > inf_)
      countDropped();
    else
      ps_.savedUp[k] = params_.infValue;
  }

  // Bound mode 2, after the columns are settled: each bound dropped was
  // implied by a row and the bounds the other columns had at the time, but
  // those may have been dropped too, so that bounds implied only through one
  // another (or through a bound derived from a dropped one) would all be
  // gone. The dropped set is checked as a whole: the bounds are propagated
  // once more from the bounds kept alone (no rounding, nothing dropped), and
  // a dropped bound stays dropped only where that propagation reaches it;
  // every other one is given back. Giving a bound back only strengthens what
  // the rows imply, so each bound that stays dropped is implied by the
  // bounds left in the end. Returns whether a dropped bound remains.
  //
  // While it runs, savedLo/savedUp hold the bound each side ends with when
  // it was not dropped (the dropped value otherwise), roundedSides says which
  // sides were dropped, and the tightening counts start again from 0.
  bool keepUnimpliedBounds() {
    const double infValue = params_.infValue;
    bool anyDropped = false;
    for (int k = 1; k <= md_.n && !anyDropped; ++k)
      anyDropped = md_.columnActive(k) && (ps_.savedLo[k] > -inf_ || ps_.savedUp[k] < inf_);
    if (!anyDropped) return false;
    for (int k = 1; k <= md_.n; ++k) {
      if (!md_.columnActive(k)) continue;
      int dropped = 0;
      if (ps_.savedLo[k] > -inf_) dropped |= kDroppedLower; else ps_.savedLo[k] = md_.lo[k];
      if (ps_.savedUp[k] < inf_) dropped |= kDroppedUpper; else ps_.savedUp[k] = md_.up[k];
      ps_.roundedSides[k] = dropped;
      ps_.loTightCount[k] = 0;
      ps_.upTightCount[k] = 0;
    }
    rebuildSlackActivity(params_, md_, act_);
    ps_.candCount = 0;
    for (int i = 1; i <= md_.m; ++i) {
      if (!md_.rowActive(i)) continue;
      ps_.candList[++ps_.candCount] = i;
      ps_.candMark[i] = kWaiting;
    }
    confirming_ = true;
    int sweeps = limit_;
    propagate(sweeps);
    confirming_ = false;
    ps_.candCount = 0;
    bool remains = false;
    for (int k = 1; k <= md_.n; ++k) {
      if (!md_.columnActive(k)) continue;
      const int dropped = ps_.roundedSides[k];
      ps_.roundedSides[k] = 0;
      const double savedLo = ps_.savedLo[k];
      if ((dropped & kDroppedLower) &&
          md_.lo[k] >= savedLo - (std::fabs(savedLo) + 1) * feasTol_) {
        md_.lo[k] = -infValue;
        remains = true;
      } else {
        md_.lo[k] = savedLo;
        ps_.savedLo[k] = -infValue;
        if (dropped & kDroppedLower) --bounds_;
      }
      const double savedUp = ps_.savedUp[k];
      if ((dropped & kDroppedUpper) &&
          md_.up[k] <= savedUp + (std::fabs(savedUp) + 1) * feasTol_) {
        md_.up[k] = infValue;
        remains = true;
      } else {
        md_.up[k] = savedUp;
        ps_.savedUp[k] = infValue;
        if (dropped & kDroppedUpper) --bounds_;
      }
    }
    return remains;
  }

  bool settleColumns() {
    for (int k = 1; k <= md_.n; ++k) {
      if (!md_.columnActive(k)) continue;
      const double lo = md_.lo[k];
      const double up = md_.up[k];
      const double t = (std::fabs(lo) + 1) * feasTol_;
      if (lo - up > t) {
        infeasible(k);
        return false;
      }
      if (up - lo < t && !(ps_.loTightCount[k] > 0 && ps_.upTightCount[k] > 0) && fixColumn(k))
        continue;
      switch (params_.boundMode) {
        case 0:
        case 1:
          // Every derived bound is taken back, in bound mode 1 too (see the
          // top of this file), so mode 1 counts no bound here.
          md_.lo[k] = ps_.savedLo[k];
          md_.up[k] = ps_.savedUp[k];
          break;
        case 2:
          relaxLower(k);
          relaxUpper(k);
          break;
        default:
          break;
      }
    }
    return true;
  }

  PresolveParams& params_;
  Model& md_;
  PassState& ps_;
  const Activity& act_;
  const double inf_;
  const double feasTol_;
  const double cap_;
  const int limit_;
  bool queued_ = false;  // the row being examined queued a row
  bool confirming_ = false;  // propagating from the bounds kept in bound mode 2
  long columns_ = 0;
  long bounds_ = 0;
};

}  // namespace

// The bound count of the log line: the singleton rows removed with fixed
// columns, and in bound mode 2 the bounds dropped and the rounded cuts kept.
// Bound mode 1 keeps no derived bound, so it adds nothing there.
void bndchk(PresolveParams& params, Model& md, PassState& ps, const Activity& act,
            int& sweepCounter, int tighteningLimit) {
  BoundCheck check(params, md, ps, act, tighteningLimit);
  check.run(sweepCounter);
  sendMessage(params, "%s%5ld%s%5ld%s", "BNDCHK:", check.columnsRemoved(), " columns,",
              check.boundsCounted(), params.boundMode == 2 ? " bnds relaxed" : " bnds tightened");
}

}  // namespace qz::detail
