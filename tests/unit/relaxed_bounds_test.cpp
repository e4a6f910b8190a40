// Dual infeasibility after the bound check has dropped implied bounds (bound
// mode 2). A dropped bound restates its rows only for the points that meet
// them: an infeasible LP may have needed it for a feasible dual, so what the
// procedures find afterwards proves "infeasible or unbounded", never an
// unbounded objective by itself.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cpp_lp.hpp"
#include "lp_builder.hpp"
#include "presolve/pass.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::Workspace;

// min x1 - x2 + x4 + x5 over
//   row 1: x1 + x2 <= 10,  row 2: x1 - x3 = 0,  row 3: -x1 + x3 + x4 + x5 >= 1,
// x1 >= 0, x2 in [0, 1], x3 free, x4 and x5 in [0, 0.25]. Rows 2 and 3 ask for
// x4 + x5 >= 1: infeasible. The dual is feasible (y = 0 will do: d1 = 1,
// d3 = 0, and the other columns are boxed). The bound check raises x1's lower
// bound through rows 2 and 3 without end and, in bound mode 2, drops it; the
// aggregator substitutes x3 = x1, which takes x1 out of row 3, and in the next
// pass x1, now free and a singleton of row 1, asks for row 1's missing lower
// bound. That is no proof of an unbounded objective here.
Lp infeasibleWithFeasibleDual() {
  Lp lp({{1, 1, 0, 0, 0}, {1, 0, -1, 0, 0}, {-1, 0, 1, 1, 1}});
  lp.row(1, -kInf, 10).row(2, 0, 0).row(3, 1, kInf);
  lp.col(1, 0, kInf).cost(1, 1).col(2, 0, 1).cost(2, -1).col(3, -kInf, kInf);
  lp.col(4, 0, 0.25).cost(4, 1).col(5, 0, 0.25).cost(5, 1);
  return lp;
}

class InfeasibleWithFeasibleDual : public testing::TestWithParam<int> {};

TEST_P(InfeasibleWithFeasibleDual, IsPrimalInfeasibleInEveryBoundMode) {
  const int mode = GetParam();
  for (const int scaling : {0, 1}) {
    Workspace ws(infeasibleWithFeasibleDual());
    ws.runDriver({.boundMode = mode, .scaleSwitch = scaling});
    EXPECT_EQ(ws.resultCode, QZ_RESULT_PRIMAL_INFEAS) << "scaling " << scaling;
    EXPECT_TRUE(ws.capture().has("Primal infeasibility detected in presolve"));
    EXPECT_FALSE(ws.capture().has("Dual infeasibility detected in presolve"));
  }
  qz::Options options;
  options.boundMode = static_cast<qz::BoundMode>(mode);
  qz::Presolver presolver(options);
  EXPECT_EQ(presolver.presolve(qztest::toCppLp(infeasibleWithFeasibleDual())),
            qz::Outcome::infeasible);
}

INSTANTIATE_TEST_SUITE_P(BoundModes, InfeasibleWithFeasibleDual, testing::Values(0, 1, 2),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// Each procedure that finds the dual infeasible, with and without dropped
// bounds before it

// x1 free at cost -1, a singleton of row 1 (>= 1) with x2 in [0, 1]: y1 would
// be -1 in a row that needs y1 >= 0.
Lp freeSingletonAgainstItsRow() {
  Lp lp({{1, 1}});
  lp.row(1, 1, kInf).col(1, -kInf, kInf).cost(1, -1).col(2, 0, 1);
  return lp;
}

// x1 >= 0 at cost -1 in rows 1 (>= 1) and 2 (>= 2), with x2 in [0, 1] at cost
// 0 in both: x1 could grow without end.
Lp growingColumn() {
  Lp lp({{1, 1}, {1, 2}});
  lp.row(1, 1, kInf).row(2, 2, kInf).col(1, 0, kInf).cost(1, -1).col(2, 0, 1);
  return lp;
}

// x1 >= 0 at cost -1e5 in rows 1 and 2 (both >= 1): d1 < 0 for all y >= 0.
Lp strictlyNegativeCost() {
  Lp lp({{1, 1}, {1, 0}});
  lp.row(1, 1, kInf).row(2, 1, kInf).col(1, 0, kInf).cost(1, -1e5).col(2, 0, 1);
  return lp;
}

using Procedure = std::function<void(Workspace&, Contexts&)>;

struct FindingCase {
  std::string name;
  Lp lp;
  int procMask;
  Procedure run;
  int itemAtFault;
};

void PrintTo(const FindingCase& c, std::ostream* os) { *os << c.name; }

// Column 1 as the only candidate of stage 2 or 4.
void offerColumnOne(Contexts& c, int stage) {
  c.ps.stage = stage;
  c.ps.candList[1] = 1;
  c.ps.candMark[1] = stage;
  c.ps.candCount = 1;
}

const Procedure kColumnSingletons = [](Workspace& ws, Contexts& c) {
  offerColumnOne(c, qz::detail::kStageColumnSingletons);
  qz::detail::colsng(ws.params(), c.md, c.ps, c.act);
};
const Procedure kCheapDualCheck = [](Workspace& ws, Contexts& c) {
  offerColumnOne(c, qz::detail::kStageCheapDual);
  qz::detail::chepdu(ws.params(), c.md, c.ps, c.act);
};
const Procedure kDualCheck = [](Workspace& ws, Contexts& c) {
  c.ps.stage = qz::detail::kStageDual;
  int sweeps = 10;
  qz::detail::duchek(ws.params(), c.md, c.ps, c.act, sweeps);
};

class DualFinding : public testing::TestWithParam<FindingCase> {};

TEST_P(DualFinding, IsDeclaredOnlyWhenNoBoundWasDropped) {
  const FindingCase& c = GetParam();
  for (const bool relaxed : {false, true}) {
    Workspace ws(c.lp);
    Contexts ctx = ws.passReady({.procMask = c.procMask, .boundMode = 2});
    ctx.ps.boundsRelaxed = relaxed;
    const std::vector<double> activities = {ws.minAct(1), ws.maxAct(1),
                                            static_cast<double>(ws.minInf(1)),
                                            static_cast<double>(ws.maxInf(1))};
    c.run(ws, ctx);
    if (!relaxed) {
      EXPECT_EQ(ws.resultCode, QZ_RESULT_DUAL_INFEAS);
      EXPECT_EQ(ctx.ps.candCount, -c.itemAtFault);
      EXPECT_FALSE(ctx.ps.dualInfeasibleWithheld);
      continue;
    }
    // Nothing declared, nothing removed: the solver judges the LP.
    EXPECT_EQ(ws.resultCode, 0);
    EXPECT_TRUE(ctx.ps.dualInfeasibleWithheld);
    EXPECT_TRUE(ws.eliminated().empty());
    EXPECT_EQ(ws.status(1), 0);
    EXPECT_EQ(ws.objConst, 0.0);
    EXPECT_EQ(ctx.ps.candCount, 0);
    for (int j = 1; j <= ws.n(); ++j) EXPECT_LT(ws.candMark(j), 0) << "column " << j;
    EXPECT_EQ(activities, (std::vector<double>{ws.minAct(1), ws.maxAct(1),
                                                static_cast<double>(ws.minInf(1)),
                                                static_cast<double>(ws.maxInf(1))}))
        << "x1 must still count in row 1";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Procedures, DualFinding,
    testing::Values(
        FindingCase{"ColumnSingletonWithoutTheRowBound", freeSingletonAgainstItsRow(),
                    QZ_PROC_COLSNG, kColumnSingletons, 1},
        FindingCase{"CheapDualCheckAtAnInfiniteBound", growingColumn(), QZ_PROC_CHEPDU,
                    kCheapDualCheck, 1},
        FindingCase{"DualCheckWithCrossedDualBounds", freeSingletonAgainstItsRow(),
                    QZ_PROC_DUCHEK, kDualCheck, /* row 1 */ 3},
        FindingCase{"DualCheckWithAStrictlySignedCost", strictlyNegativeCost(), QZ_PROC_DUCHEK,
                    kDualCheck, 1}),
    [](const auto& info) { return info.param.name; });

// The bound check says when it has dropped a bound of a column's own; a bound
// it derived and gave back, or a mode that keeps bounds, is no such drop.
struct DropCase {
  std::string name;
  Lp lp;
  int boundMode;
  bool relaxed;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// x + y <= 1 and x - y >= 0.5 with x, y >= 0: x >= 0 follows from the rows.
Lp impliedLowerBound() {
  Lp lp({{1, 1}, {1, -1}});
  lp.row(1, -kInf, 1).row(2, 0.5, kInf);
  return lp;
}

// x >= -100 from its row, x in [-5000, 5000]: both bounds far, the lower one kept.
Lp farBounds() {
  Lp lp({{1}});
  lp.row(1, -100, kInf).col(1, -5000, 5000);
  return lp;
}

class BoundDrops : public testing::TestWithParam<DropCase> {};

TEST_P(BoundDrops, AreNotedForTheDualVerdicts) {
  const DropCase& c = GetParam();
  Workspace ws(c.lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_BNDCHK, .boundMode = c.boundMode});
  ctx.ps.stage = qz::detail::kStageBoundCheck;
  int sweeps = 5;
  qz::detail::bndchk(ws.params(), ctx.md, ctx.ps, ctx.act, sweeps, 5);
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ctx.ps.boundsRelaxed, c.relaxed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundDrops,
    testing::Values(DropCase{"RelaxDropsTheImpliedBound", impliedLowerBound(), 2, true},
                    DropCase{"KeepDropsNothing", impliedLowerBound(), 0, false},
                    DropCase{"TightenDropsNothing", impliedLowerBound(), 1, false},
                    DropCase{"RelaxKeepsAFarBound", farBounds(), 2, false}),
    [](const auto& info) { return info.param.name; });

// Once a finding has been withheld the dual check no longer runs: its box
// would be empty, and x3 >= 0 (d3 = -y1 - y2 >= 1 with y1 = -1 from the
// crossed row 1 and y2 <= 0) would be fixed on no ground.
TEST(WithheldFinding, StopsTheDualCheckForTheRestOfThePresolve) {
  Lp lp({{1, 1, 1, 0}, {0, 0, 1, 1}});
  lp.row(1, 1, kInf).row(2, -kInf, 4);
  lp.col(1, -kInf, kInf).cost(1, -1).col(2, 0, 1).col(3, 0, kInf).col(4, 0, 1);
  for (const bool relaxed : {false, true}) {
    Workspace ws(lp);
    Contexts c = ws.passReady({.procMask = QZ_PROC_COLSNG | QZ_PROC_DUCHEK, .boundMode = 2});
    c.ps.boundsRelaxed = relaxed;
    qz::detail::presolvePass(ws.params(), c.md, c.ps, c.act);
    if (!relaxed) {
      EXPECT_EQ(ws.resultCode, QZ_RESULT_DUAL_INFEAS);
      continue;
    }
    EXPECT_EQ(ws.resultCode, 0);
    EXPECT_TRUE(c.ps.dualInfeasibleWithheld);
    EXPECT_TRUE(ws.eliminated().empty());
    EXPECT_TRUE(ws.capture().startingWith("DUCHEK:").empty());
    EXPECT_FALSE(ws.capture().has("Dual infeasibility detected in presolve"));
  }
}

}  // namespace
