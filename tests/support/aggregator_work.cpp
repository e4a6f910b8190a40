/*
 * Lays the aggregator's work arrays over those of a test Workspace and runs one pass on them.
 * aggregatorReady builds the files and prepares the pass; runAggregatorPass then runs it, undoes
 * the equality shifts and checks the guards. The views point into the workspace, which must
 * therefore outlive the run.
 */
#include "aggregator_work.hpp"

#include <gtest/gtest.h>

#include <string>

#include "aggregator/aggregator.hpp"

namespace qztest {

qz::detail::AggregatorWork aggregatorWork(Workspace& ws, int procMask) {
  using qz::detail::IntSlots;
  using qz::detail::Vec1;
  const int n = ws.n();
  qz::detail::AggregatorWork aw;
  aw.rowIdx = {Vec1<int>(ws.rowIdx.data()), ws.rowIdxCap};
  aw.colVal = {Vec1<double>(ws.value.data()), ws.rowIdxCap};
  aw.colIdx = {Vec1<int>(ws.colIdx.data()), ws.colIdxCap};
  aw.rowEq = Vec1<int>(ws.rowEq.data());
  aw.redStart = Vec1<int>(ws.colCount.data());
  // One array in two roles: writing freedRow overwrites redStart.
  aw.freedRow = aw.redStart;
  aw.bucketNext = Vec1<int>(ws.candList.data());
  // Column data takes entries 1 to n and row data follows, so with n = 4 the mark of row 2 is
  // candList(6).
  aw.rowMark = aw.bucketNext.offset(n);
  aw.cols.next = Vec1<int>(ws.candMark.data());
  aw.rows.next = aw.cols.next.offset(n);
  aw.cols.prev = Vec1<int>(ws.activeCols.data());
  aw.rows.prev = aw.cols.prev.offset(n);
  aw.oldCount = Vec1<int>(ws.colTouched.data());
  aw.fillCount = aw.oldCount.offset(n);
  aw.aggrCol = Vec1<int>(ws.work35.data());
  aw.aggrRow = aw.aggrCol.offset(n);
  aw.candStack = Vec1<int>(ws.work14.data());
  aw.multiplier = Vec1<double>(ws.work19.data());
  aw.rowFlag = IntSlots(ws.work20.data());
  aw.actWork = Vec1<double>(ws.work21.data());
  aw.freedCode = IntSlots(ws.work12.data());
  aw.freedPairRow = IntSlots(ws.work13.data());
  aw.mergeTarget = IntSlots(ws.work15.data());
  aw.act.minInf = IntSlots(ws.work10.data()).offset(n);
  aw.act.maxInf = IntSlots(ws.work11.data()).offset(n);
  aw.act.minAct = Vec1<double>(ws.work12.data()).offset(n);
  aw.act.maxAct = Vec1<double>(ws.work13.data()).offset(n);
  // The dependent-rows step mostly borrows arrays that have another role above: colState, for one,
  // is the array of cols.prev, so links kept there do not survive a write to it.
  aw.dep.redStart = aw.redStart;
  aw.dep.colEqCnt = aw.cols.next;
  aw.dep.colState = aw.cols.prev;
  aw.dep.rowLeft = aw.rows.prev;
  aw.dep.rowState = aw.rowFlag;
  aw.dep.colOrder = aw.candStack;
  aw.dep.rowNextB = aw.oldCount;
  aw.dep.pivotCols = aw.aggrCol;
  aw.dep.rowPrevB = aw.aggrRow;
  aw.dep.dense = aw.multiplier;
  aw.dep.rowCoef = aw.actWork;
  aw.dep.rowSize = Vec1<double>(ws.work17.data()).offset(n);
  aw.dep.termSize = Vec1<double>(ws.work15.data()).offset(n);
  aw.sparse.colPos = aw.bucketNext;
  aw.sparse.rowState = aw.rowMark;
  // One past the last entry of rowIdx and value.
  aw.recordEnd = ws.rowIdxCap + 1;
  aw.procMask = procMask;
  aw.resultCode = &ws.resultCode;
  return aw;
}

AggregatorRun aggregatorReady(Workspace& ws, const RunOptions& options) {
  // Braced initialisers are evaluated left to right, so passReady has run before the views are
  // taken.
  AggregatorRun run{ws.passReady(options), aggregatorWork(ws, options.procMask)};
  qz::detail::prepareAggregatorPass(ws.params(), run.c.md, run.aw);
  return run;
}

void runAggregatorPass(Workspace& ws, AggregatorRun& run) {
  qz::detail::aggregatorPass(ws.params(), run.c.md, run.aw);
  qz::detail::restoreEqualityShifts(ws.params(), run.c.md, run.aw);
  std::string damaged;
  EXPECT_TRUE(ws.guardsIntact(&damaged)) << "written outside " << damaged;
}

}  // namespace qztest
