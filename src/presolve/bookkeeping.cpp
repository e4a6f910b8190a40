/*
 * Applies reductions to the shared Model once a procedure has chosen them. Columns leave by being
 * logged in elimList and detached from their rows, while detachRowWithDual only detaches and
 * adjusts costs, leaving the logging to its caller. The merge marks must be built before
 * isFoldableSingleton reads them through PassState.
 */
#include "presolve/bookkeeping.hpp"

#include <cmath>

#include "common/cancel.hpp"
#include "common/slack_record.hpp"
#include "presolve/activity.hpp"

namespace qz::detail {

void fixColumnAt(const PresolveParams& params, Model& md, int j, double v, int code) {
  recordRemoval(md, j, code);
  detachEntries(params, j, md.columnFile(), md.rowFile(), md.rowShift, v, true);
  *md.objConst += v * md.obj[j];
}

bool isFoldableSingleton(const PresolveParams& params, const Model& md, const PassState& ps,
                         int j) {
  const double inf = params.infBound;
  if (!md.columnActive(j) || md.colBeg[j] != md.colEnd[j] || md.colType[j] != 0) return false;
  if (md.boundCode[j] < 0 || carriesMergedColumns(ps.mergeTarget, j)) return false;
  const double l = md.lo[j], u = md.up[j];
  if (l <= -inf && u >= inf) return false;
  // The width test is relative: with l = 9, a column no wider than 10 * fixTol counts as fixed.
  if (l > -inf && u < inf && u - l <= (std::fabs(l) + 1) * params.fixTol) return false;
  return true;
}

void foldSingletonOut(const PresolveParams& params, Model& md, PassState& ps,
                      const Activity& act, int j, const SlackSlots& slots, double newLo,
                      double newUp) {
  const int p = md.colBeg[j];
  const int i = md.rowIdx[p];
  // Needs the column's old bounds, so it must precede the slot writes to lo and up below.
  accumulateActivity(params, p, p, md.rowIdx, md.colVal, act, -1, md.up[j], md.lo[j]);
  recordRemoval(md, j, kSlackStatus);
  detachEntries(params, j, md.columnFile(), md.rowFile(), md.rowShift, 0.0, false);
  md.lo[j] = slots.lo;
  md.up[j] = slots.up;
  md.obj[j] = slots.obj;
  md.boundCode[j] = slots.code;
  md.rowLo[i] = newLo;
  md.rowUp[i] = newUp;
  markRowChanged(ps, i);
}

void markMergeTargets(const Model& md, IntSlots target) {
  for (int j = 1; j <= md.n; ++j) target[j] = 0;
  for (int j = 1; j <= md.n; ++j) {
    const long partner = -19L - md.status[j];
    // Other status codes fall outside 1..n: -24 names column 5, but -13 gives -6 and is skipped.
    if (partner >= 1 && partner <= md.n) target[static_cast<int>(partner)] = 1;
  }
}

void detachRowWithDual(const PresolveParams& params, Model& md, int i, double y) {
  detachEntries(params, i, md.rowFile(), md.columnFile(), md.obj, 0.0, false);
  // The row's own range still lists its entries after the detach.
  for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
    const int k = md.colIdx[q];
    const double old = md.obj[k];
    md.obj[k] = cutTiny(old - y * md.rowVal[q], old, params.fixTol);
  }
}

}  // namespace qz::detail
