#include "aggregator_steps.hpp"

#include <cmath>

namespace qztest {

using qz::detail::Buffer;
using qz::detail::IntSlots;
using qz::detail::Vec1;

void enterAggregator(Workspace& ws) {
  const int n = ws.n();
  for (int i = 1; i <= ws.m(); ++i) {
    const double lo = ws.rowLo(i);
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
  for (int i = 1; i <= ws.m(); ++i)
    if (ws.status(n + i) >= -1 && ws.rowEq(i) == 0) ws.rowShift(i) -= ws.rowLo(i);
}

void fillColumnCounts(Workspace& ws) {
  for (int j = 1; j <= ws.n(); ++j)
    ws.colCount(j) = ws.status(j) >= -1 ? ws.colEnd(j) - ws.colBeg(j) + 1 : 0;
}

qz::detail::DependentRowsWork dependentRowsWork(Workspace& ws, int matrixCap) {
  const int n = ws.n();
  const int cap = matrixCap > 0 ? matrixCap : ws.rowIdxCap;
  qz::detail::DependentRowsWork w;
  w.rowIdx = Buffer<int>{Vec1<int>(ws.rowIdx.data()), cap};
  w.colVal = Buffer<double>{Vec1<double>(ws.value.data()), cap};
  w.rowEq = Vec1<const int>(ws.rowEq.data());
  w.redStart = Vec1<int>(ws.colCount.data());
  w.colEqCnt = Vec1<int>(ws.candMark.data());
  w.colState = Vec1<int>(ws.activeCols.data());
  w.rowLeft = Vec1<int>(ws.activeCols.data()).offset(n);
  w.rowState = IntSlots(ws.work20.data());
  w.colOrder = Vec1<int>(ws.work14.data());
  w.rowNextB = Vec1<int>(ws.colTouched.data());
  w.rowPrevB = Vec1<int>(ws.work35.data()).offset(n);
  w.pivotCols = Vec1<int>(ws.work35.data());
  w.dense = Vec1<double>(ws.work19.data());
  w.rowCoef = Vec1<double>(ws.work21.data());
  w.resultCode = &ws.resultCode;
  return w;
}

qz::detail::SparserWork sparserWork(Workspace& ws) {
  const int behind = ws.nnzAtStart() + 1;
  qz::detail::SparserWork w;
  w.rowIdx = Buffer<int>{Vec1<int>(ws.rowIdx.data()), ws.rowIdxCap};
  w.colVal = Buffer<double>{Vec1<double>(ws.value.data()), ws.rowIdxCap};
  w.colIdx = Buffer<int>{Vec1<int>(ws.colIdx.data()), ws.colIdxCap};
  w.rowVal = Buffer<double>{Vec1<double>(ws.value.data() + behind), ws.rowIdxCap - behind};
  w.rowEq = Vec1<const int>(ws.rowEq.data());
  w.colPos = Vec1<int>(ws.candList.data());
  w.rowState = Vec1<int>(ws.candList.data()).offset(ws.n());
  w.resultCode = &ws.resultCode;
  return w;
}

}  // namespace qztest
