// The aggregator's view of a workspace, for tests that call the aggregator
// pass or its storage layer directly.
//
//   qztest::Workspace ws(lp);
//   qztest::AggregatorRun run = qztest::aggregatorReady(ws, {.procMask = QZ_PROC_AGGREGATE});
//   qztest::runAggregatorPass(ws, run);     // as the driver runs it
//   EXPECT_EQ(ws.status(1), -10);
#pragma once

#include "aggregator/context.hpp"
#include "lp_builder.hpp"

namespace qztest {

// The aggregator's work arrays over the workspace's, in the roles the driver
// gives them, with the workspace's capacities and the working mask procMask.
qz::detail::AggregatorWork aggregatorWork(Workspace& ws, int procMask);

struct AggregatorRun {
  Contexts c;
  qz::detail::AggregatorWork aw;
};

// The state in which the driver hands over to an aggregator pass: the files
// and settings of passReady(options), then the bound flags, equality rows and
// shifted right-hand sides the driver prepares.
AggregatorRun aggregatorReady(Workspace& ws, const RunOptions& options);

// One aggregator pass with the driver's preparation undone afterwards (the
// equality rows still active get their bound back); checks every guard.
void runAggregatorPass(Workspace& ws, AggregatorRun& run);

}  // namespace qztest
