// The scaling run and the driver's step around it.
#include "scaling/scaling.hpp"

#include <algorithm>

#include "common/message.hpp"
#include "presolve/activity.hpp"

namespace qz::detail {

namespace {

// The iteration aims at an average deviation of 1: every counted entry 1 in
// magnitude.
constexpr double kDeviationTarget = 1.0;

// The run's factors t applied to the rest of the problem: x' = t_j*x_j for a
// column, rows divided by t_{n+i}. Infinite bounds stay as they are.
void applyFactors(const PresolveParams& params, Model& md, Vec1<double> t) {
  const double inf = params.infBound;
  for (int j = 1; j <= md.n; ++j) {
    const double s = t[j];
    if (s == 1.0) continue;
    md.obj[j] /= s;
    if (md.up[j] < inf) md.up[j] *= s;
    if (md.lo[j] > -inf) md.lo[j] *= s;
  }
  const Vec1<double> r = t.offset(md.n);
  for (int i = 1; i <= md.m; ++i) {
    const double s = r[i];
    if (s == 1.0) continue;
    md.rowShift[i] /= s;
    if (md.rowUp[i] < inf) md.rowUp[i] /= s;
    if (md.rowLo[i] > -inf) md.rowLo[i] /= s;
  }
}

// A column with colType > 0 is held in its own units while the passes run
// (integer bounds stay integers): its factor is taken back out of its
// entries, cost and bounds and kept as -s_j. The driver puts it back after
// the passes.
void unscaleMarkedColumns(const PresolveParams& params, Model& md) {
  const double inf = params.infBound;
  for (int j = 1; j <= md.n; ++j) {
    if (md.colType[j] <= 0) continue;
    const double s = md.scale[j];
    if (md.up[j] < inf) md.up[j] /= s;
    if (md.lo[j] > -inf) md.lo[j] /= s;
    for (int p = md.colStart[j]; p < md.colStart[j + 1]; ++p) md.colVal[p] *= s;
    md.obj[j] *= s;
    md.scale[j] = -s;
  }
}

}  // namespace

void scaleProblem(PresolveParams& params, Model& md, const ScalingWork& work, int method,
                  int passLimit) {
  if (method <= 0) return;
  sendMessage(params, " ");
  sendMessage(params, "Process: scaling");
  geometricScaling(params, md, work, passLimit, kDeviationTarget);
  equilibrateColumns(params, md, work.runScale);
  equilibrateRows(params, md, work.rowWork, work.runScale);
  applyFactors(params, md, work.runScale);
  for (int k = 1; k <= md.n + md.m; ++k) md.scale[k] *= work.runScale[k];
  sendMessage(params, "Scaling done...");
}

bool runScaling(PresolveParams& params, Model& md, ScalingWork work, int valueCap) {
  const int method = params.scaleMethodOpt & 0xff;
  const int passLimit = params.scalePassOpt & 0xff;
  if (method <= 0) return false;
  // One log slot per stored entry behind the stored entries: the slot of
  // entry p is value[base + p]. With the areas packed from entry 1 that is
  // the second half of 2*nnz entries; areas that reach beyond nnz push the
  // slots behind them, so that no slot is a stored entry or past the array.
  const long nnz = params.numNonzeros;
  const long storedEnd = md.colStart[md.n + 1] - 1L;
  const long base = std::max(nnz, storedEnd);
  if (2 * nnz > valueCap || base + storedEnd > valueCap) {
    sendMessage(params, "Not enough memory, scaling skipped");
    return false;
  }
  work.logs = md.colVal.offset(static_cast<int>(base));
  scaleProblem(params, md, work, method, passLimit);
  unscaleMarkedColumns(params, md);
  // The iteration reorders the areas of the active columns: their active
  // parts (entries of active rows above zeroTol, in the new units) are laid
  // out at the front again.
  for (int j = 1; j <= md.n; ++j)
    if (md.columnActive(j)) layOutColumn(params, md, j, [](int) {});
  return true;
}

}  // namespace qz::detail
