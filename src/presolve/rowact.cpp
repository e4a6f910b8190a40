// Row activity check. The activity bounds of a row say what range its active
// part can take. A row whose bounds contain that whole range is redundant and
// leaves. A row whose smallest activity already reaches its upper bound (or
// whose largest activity reaches its lower bound) forces every column to the
// bound that gives that extreme: the row leaves and its columns are fixed
// there. A row whose range misses its bounds is infeasible, but incremental
// updates drift, so the activities are rebuilt once before that is believed.
//
// Postsolve record: the row gets status -5 and keeps its bounds; each column
// it forces follows it in elimList in the row's order, with status -5, lo[k]
// = the value it is fixed at and up[k] = sigma (times scale[k] when that is
// positive), sigma = +1 for a row forced to its lower bound and -1 for one
// forced to its upper bound.
#include <cmath>

#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

constexpr int kForcedCode = -5;

// The range of row i's active part relative to its own bounds (the shift
// taken off), and the tolerances of its two ends (rowTolerance), found only
// for a range that comes near a bound.
struct RowRange {
  double minA, maxA;
  RowTolerance tol;
};

RowRange rangeOf(const PresolveParams& params, const Model& md, const Activity& act, int i) {
  const double inf = params.infBound;
  const double shift = md.rowShift[i];
  return {act.minInf[i] > 0 ? -inf : act.minAct[i] - shift,
          act.maxInf[i] > 0 ? inf : act.maxAct[i] - shift, {}};
}

// Whether range r of row i stands farther than the shift's tolerance inside
// both bounds, and is not within it of both: then neither end reaches or
// misses its bound by any of the row's tolerances, and the row is kept
// without its own scale being found (a sweep of its entries).
bool clearOfBounds(const PresolveParams& params, const Model& md, int i, const RowRange& r) {
  const double tol = shiftTolerance(params, md, i);
  const double lo = md.rowLo[i];
  const double up = md.rowUp[i];
  return up - r.minA >= tol && r.maxA - lo >= tol && (lo - r.minA >= tol || r.maxA - up >= tol);
}

bool inconsistent(const Model& md, int i, const RowRange& r) {
  return r.minA - md.rowUp[i] > r.tol.minMiss || md.rowLo[i] - r.maxA > r.tol.maxMiss;
}

enum class Kind { kept, forcedUp, forcedLo, redundant };

// Whether row i, whose extreme activity (sigma -1: its smallest, +1: its
// largest) lies within the row's tolerance of the bound it meets, leaving the
// room gap there, pins each column at its bound. The gap lets column k move
// gap/|a| off its bound with the others held, and a tiny entry turns a gap
// within the row's tolerance into a wide range of the column (4e-9 times a
// column of range 2.5 stays within a gap of 1e-8): such a column is not
// forced, and fixing it would cut the optimum off. The row is forcing only
// when the gap leaves every column within its own tolerance of the bound.
bool pinsEveryColumn(const PresolveParams& params, const Model& md, int i, double sigma,
                     double gap) {
  if (gap <= 0.0) return true;
  for (int p = md.rowBeg[i]; p <= md.rowEnd[i]; ++p) {
    const int k = md.colIdx[p];
    const double a = md.rowVal[p];
    const double v = sigma * a > 0 ? md.up[k] : md.lo[k];
    if (gap > std::fabs(a) * (std::fabs(v) + 1) * params.feasTol) return false;
  }
  return true;
}

// A row at both extremes (all its columns fixed, bounds equal to the
// activity) counts as forced to its upper bound.
Kind classify(const PresolveParams& params, const Model& md, int i, const RowRange& r) {
  const double lo = md.rowLo[i];
  const double up = md.rowUp[i];
  if (up - r.minA < r.tol.minSum && pinsEveryColumn(params, md, i, -1.0, up - r.minA))
    return Kind::forcedUp;
  if (r.maxA - lo < r.tol.maxSum && pinsEveryColumn(params, md, i, 1.0, r.maxA - lo))
    return Kind::forcedLo;
  if (lo - r.minA < r.tol.minSum && r.maxA - up < r.tol.maxSum) return Kind::redundant;
  return Kind::kept;
}

// Fixes every column of forcing row i (already detached from its columns) at
// the bound that gives the row's forced extreme. The rows those columns leave
// are examined again in the same call.
long fixForcedColumns(const PresolveParams& params, Model& md, PassState& ps, const Activity& act,
                      int i, double sigma) {
  long fixed = 0;
  for (int p = md.rowBeg[i]; p <= md.rowEnd[i]; ++p) {
    const int k = md.colIdx[p];
    const double v = sigma * md.rowVal[p] > 0 ? md.up[k] : md.lo[k];
    accumulateActivity(params, md.colBeg[k], md.colEnd[k], md.rowIdx, md.colVal, act, -1,
                       md.up[k], md.lo[k]);
    fixColumnAt(params, md, k, v, kForcedCode);
    md.lo[k] = v;
    md.up[k] = md.scale[k] > 0 ? sigma * md.scale[k] : sigma;
    ++fixed;
    for (int q = md.colBeg[k]; q <= md.colEnd[k]; ++q) {
      const int r = md.rowIdx[q];
      markRowChanged(ps, r);
      pushCandidate(ps, r);
    }
  }
  return fixed;
}

}  // namespace

void rowact(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const int n = md.n;
  long colsRemoved = 0;
  long rowsRemoved = 0;
  // The elimination count at the last rebuild of the activities; one below
  // the current count, so that the first suspicious row triggers a rebuild.
  int lastRebuild = *md.elimCount - 1;

  while (ps.candCount >= 1) {
    const int i = popCandidate(ps);
    RowRange range = rangeOf(params, md, act, i);
    if (clearOfBounds(params, md, i, range)) continue;
    range.tol = rowTolerance(params, md, i);
    if (inconsistent(md, i, range) && *md.elimCount != lastRebuild) {
      lastRebuild = *md.elimCount;
      if (params.msgLevel > 3) sendMessage(params, "%s", "Rowcounts recomputed.");
      rebuildActivities(params, md, act);
      range = rangeOf(params, md, act, i);
      range.tol = rowTolerance(params, md, i);
    }
    if (inconsistent(md, i, range)) {
      ps.candCount = -(n + i);
      *ps.resultCode = 4;
      break;
    }

    const Kind kind = classify(params, md, i, range);
    if (kind == Kind::kept) continue;

    recordRemoval(md, n + i, kForcedCode);
    detachEntries(params, i, md.rowFile(), md.columnFile(), md.rowShift, 0.0, false);
    ++rowsRemoved;

    if (kind == Kind::redundant) {
      for (int p = md.rowBeg[i]; p <= md.rowEnd[i]; ++p) markColumnChanged(ps, md.colIdx[p]);
    } else {
      colsRemoved +=
          fixForcedColumns(params, md, ps, act, i, kind == Kind::forcedLo ? 1.0 : -1.0);
    }
  }

  if (colsRemoved + rowsRemoved > 0) sendRemovalLine(params, "ROWACT:", colsRemoved, rowsRemoved);
}

}  // namespace qz::detail
