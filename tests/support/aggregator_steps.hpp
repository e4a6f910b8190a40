// Direct calls of the aggregator's dependent-rows step and sparser on a
// Workspace, with the arrays the aggregator pass lends them and the driver's
// handling of equality right-hand sides around the pass.
//
//   qztest::Workspace ws(lp);
//   qztest::Contexts c = ws.passReady({.procMask = 0});  // row file built
//   qztest::enterAggregator(ws);          // rowEq, equality rows' lo into rowShift
//   auto work = qztest::dependentRowsWork(ws);
//   qz::detail::dependentRows(ws.params(), c.md, work);
//   qztest::leaveAggregator(ws);          // lo out again for rows still active
#pragma once

#include "aggregator/aggregator.hpp"
#include "lp_builder.hpp"

namespace qztest {

// What the driver does before an aggregator pass: rowEq[i] = 0 for a row
// with up - lo < (|lo| + 1) fixTol, and its lower bound added to rowShift
// when the row is active; rowEq[i] = 1 for every other row.
void enterAggregator(Workspace& ws);
// And after it: every active equality row gives its lower bound back.
void leaveAggregator(Workspace& ws);
// colCount as the driver's final report leaves it (active count of each
// active column, 0 for the others), for a round trip after direct calls.
void fillColumnCounts(Workspace& ws);

// The aggregator's work over the workspace's arrays, as the pass lends them
// to dependentRows; the matrix capacities are matrixCap (rowIdxCap when 0).
qz::detail::AggregatorWork dependentRowsWork(Workspace& ws, int matrixCap = 0);
// And to the sparser, over the row file with values a presolve pass builds
// (row values behind the nnzAtStart() column values).
qz::detail::AggregatorWork sparserWork(Workspace& ws);

}  // namespace qztest
