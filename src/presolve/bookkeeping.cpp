#include "presolve/bookkeeping.hpp"

#include "common/cancel.hpp"
#include "presolve/activity.hpp"

namespace qz::detail {

void fixColumnAt(const PresolveParams& params, Model& md, int j, double v, int code) {
  recordRemoval(md, j, code);
  detachEntries(params, j, md.columnFile(), md.rowFile(), md.rowShift, v, true);
  *md.objConst += v * md.obj[j];
}

void markMergeTargets(const Model& md, IntSlots target) {
  for (int j = 1; j <= md.n; ++j) target[j] = 0;
  for (int j = 1; j <= md.n; ++j) {
    const long partner = -19L - md.status[j];
    if (partner >= 1 && partner <= md.n) target[static_cast<int>(partner)] = 1;
  }
}

void detachRowWithDual(const PresolveParams& params, Model& md, int i, double y) {
  detachEntries(params, i, md.rowFile(), md.columnFile(), md.obj, 0.0, false);
  for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
    const int k = md.colIdx[q];
    const double old = md.obj[k];
    md.obj[k] = cutTiny(old - y * md.rowVal[q], old, params.fixTol);
  }
}

}  // namespace qz::detail
