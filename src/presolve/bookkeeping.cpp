#include "presolve/bookkeeping.hpp"

#include "presolve/activity.hpp"

namespace qz::detail {

void fixColumnAt(const PresolveParams& params, Model& md, int j, double v, int code) {
  recordRemoval(md, j, code);
  detachEntries(params, j, md.columnFile(), md.rowFile(), md.rowShift, v, true);
  *md.objConst += v * md.obj[j];
}

}  // namespace qz::detail
