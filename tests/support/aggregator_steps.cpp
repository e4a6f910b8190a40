/*
 * Lets a test call the dependent-rows step or the sparser directly: enterAggregator marks equality
 * rows and moves their lower bound into rowShift, leaveAggregator reverses that, and the two work
 * functions adapt the views that aggregatorWork lays over the workspace.
 */
#include "aggregator_steps.hpp"

#include <cmath>

#include "aggregator_work.hpp"

namespace qztest {

using qz::detail::Buffer;
using qz::detail::Vec1;

void enterAggregator(Workspace& ws) {
  const int n = ws.n();
  for (int i = 1; i <= ws.m(); ++i) {
    const double lo = ws.rowLo(i);
    // The tolerance grows with the bound: for lo = 99 a gap below 100 fixTol counts as an
    // equality.
    if (ws.rowUp(i) - lo < (std::fabs(lo) + 1) * ws.params().fixTol) {
      ws.rowEq(i) = 0;
      if (ws.status(n + i) >= -1) ws.rowShift(i) += lo;
    } else {
      ws.rowEq(i) = 1;
    }
  }
}

void leaveAggregator(Workspace& ws) {
  const int n = ws.n();
  // Relies on rowEq as set on entry; a row dropped in between keeps its bound in rowShift.
  for (int i = 1; i <= ws.m(); ++i)
    if (ws.status(n + i) >= -1 && ws.rowEq(i) == 0) ws.rowShift(i) -= ws.rowLo(i);
}

void fillColumnCounts(Workspace& ws) {
  for (int j = 1; j <= ws.n(); ++j)
    ws.colCount(j) = ws.status(j) >= -1 ? ws.colEnd(j) - ws.colBeg(j) + 1 : 0;
}

qz::detail::AggregatorWork dependentRowsWork(Workspace& ws, int matrixCap) {
  qz::detail::AggregatorWork aw = aggregatorWork(ws, QZ_PROC_DEPROWS);
  if (matrixCap > 0) {
    aw.rowIdx.capacity = matrixCap;
    aw.colVal.capacity = matrixCap;
  }
  return aw;
}

qz::detail::AggregatorWork sparserWork(Workspace& ws) {
  const int behind = ws.nnzAtStart() + 1;
  qz::detail::AggregatorWork aw = aggregatorWork(ws, QZ_PROC_SPARSER);
  // With 5 stored entries behind is 6, so row value 1 lies at value(7).
  aw.sparse.rowVal = Buffer<double>{Vec1<double>(ws.value.data() + behind), ws.rowIdxCap - behind};
  // The row file of a pass holds at most the stored entries.
  aw.sparse.recordFloor = behind + ws.nnzAtStart();
  return aw;
}

}  // namespace qztest
