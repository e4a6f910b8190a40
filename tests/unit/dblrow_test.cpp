// Doubleton rows: the bounds of one column of a two-entry equality row move
// onto the other column, and the first becomes free.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "lp_builder.hpp"
#include "presolve/pass.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qz::detail::presolvePass;
using qztest::kInf;
using qztest::Lp;
using qztest::RoundTrip;
using qztest::Workspace;
using Lines = std::vector<std::string>;

const Lines kOneFreed{"DBLROW:    1 free var. created"};

struct DoubletonCase {
  std::string name;
  // Row 1: rowLo <= a1 x1 + a2 x2 - shift <= rowUp. Row 2 (<= 100) holds x1
  // when longer1 is set, which makes x2 the shorter column.
  double a1, a2, rowLo, rowUp, shift;
  double lo1, up1, lo2, up2;
  bool longer1;
  // Expected: the freed column (0: none) and the bounds left on the other.
  int freed;
  double loK, upK;
  double savedLoK, savedUpK;  // what the pass left there (0) unless the side moved
  int codeFreed;              // boundCode of the freed column
};

void PrintTo(const DoubletonCase& c, std::ostream* os) { *os << c.name; }

class DoubletonRow : public testing::TestWithParam<DoubletonCase> {};

TEST_P(DoubletonRow, MovesTheBoundsOfOneColumnOntoTheOther) {
  const DoubletonCase& c = GetParam();
  Lp lp({{c.a1, c.a2}, {c.longer1 ? 1.0 : 0.0, 0}});
  lp.row(1, c.rowLo, c.rowUp).shift(1, c.shift).row(2, -kInf, 100);
  lp.col(1, c.lo1, c.up1).col(2, c.lo2, c.up2);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DBLROW});

  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.eliminated(), std::vector<int>{});  // nothing leaves the problem
  EXPECT_EQ(ws.rowStatus(1), 0);
  EXPECT_EQ(ws.capture().startingWith("DBLROW:"), c.freed != 0 ? kOneFreed : Lines{});
  const double kSavedByPass = 0.0;
  if (c.freed == 0) {
    EXPECT_EQ(ws.lo(1), c.lo1);
    EXPECT_EQ(ws.up(1), c.up1);
    EXPECT_EQ(ws.lo(2), c.lo2);
    EXPECT_EQ(ws.up(2), c.up2);
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(ws.work12(j), kSavedByPass);
      EXPECT_EQ(ws.work13(j), kSavedByPass);
      EXPECT_EQ(ws.boundCode(j), 0);
    }
    return;
  }
  const int j = c.freed;
  const int k = 3 - j;
  EXPECT_EQ(ws.lo(j), -kInf);
  EXPECT_EQ(ws.up(j), kInf);
  EXPECT_EQ(ws.work12(j), -kInf);  // savedLo
  EXPECT_EQ(ws.work13(j), kInf);   // savedUp
  EXPECT_DOUBLE_EQ(ws.lo(k), c.loK);
  EXPECT_DOUBLE_EQ(ws.up(k), c.upK);
  EXPECT_EQ(ws.work12(k), c.savedLoK);
  EXPECT_EQ(ws.work13(k), c.savedUpK);
  EXPECT_EQ(ws.boundCode(j), c.codeFreed);
  EXPECT_EQ(ws.boundCode(k), 0);
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.status(2), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DoubletonRow,
    testing::Values(
        // x1 + 2 x2 = 4 with x1 the longer column: x2 <= 1 gives x1 >= 2 and
        // x2 >= 0 gives x1 <= 4; x2 = 2 - x1/2 stays in [0, 1] on [2, 4].
        DoubletonCase{"ShorterColumnIsFreed", 1, 2, 4, 4, 0, 0, 10, 0, 1, true, 2, 2, 4, -kInf,
                      kInf, -(4 * 1 + 3)},
        // The same row held as 3 <= x1 + 2 x2 - 1 <= 3.
        DoubletonCase{"ShiftIsPartOfTheRightHandSide", 1, 2, 3, 3, 1, 0, 10, 0, 1, true, 2, 2, 4,
                      -kInf, kInf, -(4 * 1 + 3)},
        // Bounds 4e-10 apart are within (|4| + 1) * fixTol: an equality.
        DoubletonCase{"NearEqualityIsTreated", 1, 2, 4, 4 + 4e-10, 0, 0, 10, 0, 1, true, 2, 2, 4,
                      -kInf, kInf, -(4 * 1 + 3)},
        DoubletonCase{"BoundsFurtherApartAreLeftAlone", 1, 2, 4, 4 + 1e-9, 0, 0, 10, 0, 1, true,
                      0, 0, 0, 0, 0, 0},
        // x1 - x2 = 0, x1 in [0, 5], x2 in [3, 8], equally long: x1 is freed,
        // x2 <= 5 moves, x2 >= 0 is not tighter than 3.
        DoubletonCase{"TieFreesTheFirstColumn", 1, -1, 0, 0, 0, 0, 5, 3, 8, false, 1, 3, 5, 0,
                      kInf, -(4 * 2 + 2)},
        // x1 + x2 = 1 with both in [0, 1]: x1 is free anyway, x2 keeps its
        // own bounds and no record is left.
        DoubletonCase{"ImpliedFreeColumnLeavesNoRecord", 1, 1, 1, 1, 0, 0, 1, 0, 1, false, 1, 0, 1,
                      0, 0, 0},
        DoubletonCase{"FreeFirstColumnIsSkipped", 1, 1, 1, 1, 0, -kInf, kInf, 0, 1, false, 0, 0, 0,
                      0, 0, 0},
        DoubletonCase{"FreeOtherColumnIsSkipped", 1, 1, 1, 1, 0, 0, 1, -kInf, kInf, false, 0, 0, 0,
                      0, 0, 0},
        DoubletonCase{"InequalityIsSkipped", 1, 2, 4, 5, 0, 0, 10, 0, 1, true, 0, 0, 0, 0, 0, 0},
        DoubletonCase{"NegligibleEntryIsSkipped", 1e-40, 2, 4, 4, 0, 0, 10, 0, 1, false, 0, 0, 0, 0,
                      0, 0}),
    [](const auto& info) { return info.param.name; });

// Row 1: y + x = 2 frees y (the first of two equally long columns) and gives
// x [1, 2]; row 2: x + z = 3 then may free x, which has an entry in row 1 too,
// and give z [1, 2].
Lp chainOfRows() {
  Lp lp({{1, 1, 0}, {0, 1, 1}, {0, 0, 1}});
  lp.row(1, 2, 2).row(2, 3, 3).row(3, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 10).col(3, 0, 10);
  return lp;
}

// One presolve pass with the substitution enabled and due to follow, without
// the aggregator pass that would take the free columns out.
void runPassBeforeTheSubstitution(Workspace& ws) {
  qztest::Contexts c = ws.passReady({.procMask = QZ_PROC_DBLROW | QZ_PROC_AGGREGATE});
  c.ps.substitutionFollows = true;
  presolvePass(ws.params(), c.md, c.ps, c.act);
}

// x, holding the bounds y gave it, is not freed in its turn: the substitution
// would have to take y out before it, and x would wait in the problem, free.
TEST(DoubletonRows, RowsAreTakenInOrderAndAPartnerHoldingFreedBoundsKeepsThem) {
  Workspace ws(chainOfRows());
  runPassBeforeTheSubstitution(ws);

  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.capture().startingWith("DBLROW:"), kOneFreed);
  EXPECT_EQ(ws.lo(1), -kInf);
  EXPECT_EQ(ws.up(1), kInf);
  EXPECT_DOUBLE_EQ(ws.lo(2), 1);
  EXPECT_DOUBLE_EQ(ws.up(2), 2);
  EXPECT_EQ(ws.lo(3), 0);
  EXPECT_EQ(ws.up(3), 10);
  EXPECT_EQ(ws.boundCode(1), -(4 * 2 + 3));
  EXPECT_EQ(ws.boundCode(2), 0);
  EXPECT_EQ(ws.boundCode(3), 0);
}

// Without the substitution, a column with entries in other rows would stay
// free in the reduced problem, and its row is left alone; a column with no
// other entry is freed. A column kept out of substitutions (or an integer
// one) is not freed either: its continuous partner is freed in its place.
TEST(DoubletonRows, ColumnThatWouldStayFreeWithOtherEntriesKeepsItsBounds) {
  for (const int type : {0, 1, 2}) {
    SCOPED_TRACE(type == 0 ? "without the substitution" : "x kept out, or integer");
    Lp lp = chainOfRows();
    if (type != 0) lp.colType(2, type);
    Workspace ws(lp);
    if (type != 0)
      runPassBeforeTheSubstitution(ws);
    else
      ws.runDriver({.procMask = QZ_PROC_DBLROW});

    ASSERT_EQ(ws.resultCode, 0);
    EXPECT_EQ(ws.capture().startingWith("DBLROW:"),
              type == 0 ? kOneFreed : Lines{"DBLROW:    2 free var. created"});
    EXPECT_EQ(ws.lo(1), -kInf);
    EXPECT_EQ(ws.up(1), kInf);
    EXPECT_DOUBLE_EQ(ws.lo(2), 1);
    EXPECT_DOUBLE_EQ(ws.up(2), 2);
    // z's bounds [0, 10] give x nothing tighter through x + z = 3.
    EXPECT_EQ(ws.lo(3), type == 0 ? 0 : -kInf);
    EXPECT_EQ(ws.up(3), type == 0 ? 10 : kInf);
    EXPECT_EQ(ws.boundCode(1), -(4 * 2 + 3));
    EXPECT_EQ(ws.boundCode(2), 0);
    EXPECT_EQ(ws.boundCode(3), 0);
  }
}

TEST(DoubletonRows, ATighterBoundFromALaterRowLeavesTheEarlierRecord) {
  // x1 + x3 = 2 gives x3 [1, 2] (both bounds from x1); x2 + x3 = 2.5 then
  // raises x3's lower bound to 1.5, which x1 no longer gave.
  Lp lp({{1, 0, 1}, {0, 1, 1}});
  lp.row(1, 2, 2).row(2, 2.5, 2.5).col(1, 0, 1).col(2, 0, 1).col(3, 0, 10);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DBLROW});

  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_DOUBLE_EQ(ws.lo(3), 1.5);
  EXPECT_DOUBLE_EQ(ws.up(3), 2);
  EXPECT_EQ(ws.boundCode(1), -(4 * 3 + 2));
  EXPECT_EQ(ws.boundCode(2), -(4 * 3 + 1));
}

TEST(DoubletonRows, InfeasibleTransferStopsAtItsRow) {
  // Row 1 frees x1; row 2 (x3 + x4 = 1, x3 in [2, 3], x4 in [0, 0.5]) gives
  // x4 <= -1 against x4 >= 0; row 3 is never reached.
  Lp lp({{1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 1}});
  lp.row(1, 1, 1).row(2, 1, 1).row(3, 1, 1);
  lp.col(1, 0, 1).col(2, 0, 1).col(3, 2, 3).col(4, 0, 0.5).col(5, 0, 1).col(6, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DBLROW});

  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.rowStatus(2), 3);
  EXPECT_EQ(ws.up(4), -1);
  EXPECT_EQ(ws.lo(3), 2);  // x3 is not freed
  EXPECT_EQ(ws.lo(5), 0);  // row 3 is left as it was
  EXPECT_EQ(ws.up(5), 1);
  EXPECT_EQ(ws.lo(1), -kInf);
  const Lines& lines = ws.messages();
  const Lines expected{"DBLROW:    1 free var. created", "Primal infeasibility detected in presolve",
                       "Presolve stopped in row        2", "Presolve process: Doubleton row check"};
  auto first = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(first, lines.end());
  ASSERT_GE(lines.end() - first, 4);
  EXPECT_EQ(Lines(first, first + 4), expected);
}

// ---------------------------------------------------------------------------
// Round trips: the free column's bounds live on its partner in the reduced
// problem, so a solver may hold the partner at one of them. Postsolve then
// puts the free column at its own bound instead and the partner in the basis.

struct TripCase {
  std::string name;
  Lp (*build)();
  // The solution of the reduced problem, over all columns and rows (entries
  // of removed items are not used); basis over items, 1 basic.
  std::vector<double> x, d, y;
  std::vector<int> basis;
  // Expected after postsolve.
  std::vector<double> yAfter;
  std::vector<int> basisAfter;
  int procMask = QZ_PROC_DBLROW;
};

void PrintTo(const TripCase& c, std::ostream* os) { *os << c.name; }

// 2y + x = 4 with y in [0, 1] (column 1, freed) and x in [0, 10], min -x:
// the reduced problem has x in [2, 4] and the solver puts x at 4.
Lp halfRatio() {
  Lp lp({{2, 1}});
  lp.row(1, 4, 4).col(1, 0, 1).col(2, 0, 10).cost(2, -1);
  return lp;
}

// halfRatio with x in [3, 10] and min -2y - x: x's upper bound 4 alone comes
// from y, and the objective is -4 on the whole row, so the reduced problem's
// optimum is degenerate and x's reduced cost 0 at 4.
Lp flatObjective() {
  Lp lp = halfRatio();
  lp.col(2, 3, 10).cost(1, -2);
  return lp;
}

// x - y = 0 with x in [0, 5] (freed) and y in [3, 8], min y: y ends at its
// own lower bound 3.
Lp ownBound() {
  Lp lp({{1, -1}});
  lp.row(1, 0, 0).col(1, 0, 5).col(2, 3, 8).cost(2, 1);
  return lp;
}

// y + x = 1 with y in [0, 5] (freed) and x in [1, 10], min -x: the moved
// upper bound 1 fixes x, and the driver removes it after the pass.
Lp fixedPartner() {
  Lp lp({{1, 1}});
  lp.row(1, 1, 1).col(1, 0, 5).col(2, 1, 10).cost(2, -1);
  return lp;
}

// halfRatio without costs: every feasible point is optimal, and the solver
// may leave x at 4 without a reduced cost.
Lp halfRatioWithoutCost() {
  Lp lp({{2, 1}});
  lp.row(1, 4, 4).col(1, 0, 1).col(2, 0, 10);
  return lp;
}

// halfRatio with a third column z in the row, which the bound check fixes at
// 0 through its singleton row 2 just before the doubleton row is looked at;
// row 3 gives x a second entry. min -x: x ends at 4.
Lp afterTheBoundCheck() {
  Lp lp({{2, 1, 1}, {0, 0, 1}, {0, 1, 0}});
  lp.row(1, 4, 4).row(2, -kInf, 0).row(3, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 10).col(3, 0, 10).cost(2, -1);
  return lp;
}

// The chain of RowsAreTakenInOrder..., min z: z ends at 1, x at its upper
// bound 2, which it got from y's lower bound 0.
Lp chain() {
  Lp lp = chainOfRows();
  lp.cost(3, 1);
  return lp;
}

class DoubletonRowTrip : public testing::TestWithParam<TripCase> {};

TEST_P(DoubletonRowTrip, PostsolvedSolutionIsOptimalWithAFullBasis) {
  const TripCase& c = GetParam();
  const Lp lp = c.build();
  Workspace ws(lp);
  if (c.procMask & QZ_PROC_AGGREGATE)
    runPassBeforeTheSubstitution(ws);
  else
    ws.runDriver({.procMask = c.procMask});
  ASSERT_EQ(ws.resultCode, 0);
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const int n = lp.n();
  for (int j = 1; j <= n; ++j) {
    if (ws.status(j) < -1) continue;
    rt.x(j) = c.x[j - 1];
    rt.d(j) = c.d[j - 1];
    ws.status(j) = c.basis[j - 1];
  }
  for (int i = 1; i <= lp.m(); ++i) {
    if (ws.rowStatus(i) < -1) continue;
    rt.y(i) = c.y[i - 1];
    ws.status(n + i) = c.basis[n + i - 1];
  }
  rt.postsolve();

  EXPECT_EQ(rt.y.values(), c.yAfter);
  EXPECT_EQ(rt.basis.values(), c.basisAfter);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

INSTANTIATE_TEST_SUITE_P(
    Solutions, DoubletonRowTrip,
    testing::Values(
        // y basic at 0, x nonbasic at 4 with d = -1: the row's dual takes it.
        TripCase{"PartnerAtAMovedBoundEntersTheBasis", halfRatio, {0, 4}, {0, -1}, {0},
                 {1, 0, 0}, {-1}, {0, 1, 0}},
        TripCase{"BasicRowGivesUpItsPlace", halfRatio, {0, 4}, {0, -1}, {0}, {0, 0, 1}, {-1},
                 {0, 1, 0}},
        // x at the moved bound with a reduced cost of 0, and with one of the
        // other sign within the solver's noise (as a solve in scaled units
        // leaves it): x enters the basis all the same.
        TripCase{"PartnerAtAMovedBoundWithoutReducedCostEntersTheBasis", flatObjective, {0, 4},
                 {0, 0}, {-1}, {1, 0, 0}, {-1}, {0, 1, 0}},
        TripCase{"PartnerAtAMovedBoundWithNoiseOfTheOtherSignEntersTheBasis", flatObjective,
                 {0, 4}, {0, 1e-15}, {-1}, {1, 0, 0}, {-1 + 1e-15}, {0, 1, 0}},
        TripCase{"PartnerAtItsOwnBoundKeepsTheBasis", ownBound, {3, 3}, {0, 1}, {0}, {1, 0, 0},
                 {0}, {1, 0, 0}},
        // x is out of the reduced problem: only y is left, basic at 0.
        TripCase{"PartnerFixedAfterThePassEntersTheBasis", fixedPartner, {0, 0}, {0, 0}, {0},
                 {1, 0, 0}, {-1}, {0, 1, 0}},
        // x keeps the bounds y gave it and sits at its upper bound 2, with y
        // basic at 0 and z basic at 1: x takes y's place, and y's reduced
        // cost goes to row 1.
        TripCase{"ChainStopsAtThePartner", chain, {0, 2, 1}, {0, -1, 0}, {0, 1, 0},
                 {1, 0, 1, 0, 0, 1}, {-1, 1, 0}, {0, 1, 1, 0, 0, 1},
                 QZ_PROC_DBLROW | QZ_PROC_AGGREGATE},
        // x at 4 with d = 0 still sits at a bound of y's: x enters, y leaves.
        TripCase{"PartnerAtAMovedBoundWithoutReducedCost", halfRatioWithoutCost, {0, 4}, {0, 0},
                 {0}, {1, 0, 0}, {0}, {0, 1, 0}},
        TripCase{"BasicRowGivesUpItsPlaceWithoutReducedCost", halfRatioWithoutCost, {0, 4},
                 {0, 0}, {0}, {0, 0, 1}, {0}, {0, 1, 0}},
        // z left through the bound check after the doubleton row had been
        // found: row 1 is still the row of y's bounds, and z's reduced cost
        // follows its new dual.
        TripCase{"RowFoundPastAColumnOfTheBoundCheck", afterTheBoundCheck, {0, 4, 0}, {0, -1, 0},
                 {0, 0, 0}, {1, 0, 0, 0, 0, 1}, {-1, 0, 0}, {0, 1, 0, 0, 1, 1},
                 QZ_PROC_BNDCHK | QZ_PROC_DBLROW}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Round trips through the dense solver, where the aggregator's substitutions
// take the free column out after the doubleton row. The record has to reach
// postsolve through them, as the solver holds the partner at the bound it got.

struct LaterTripCase {
  std::string name;
  Lp (*build)();
  int procMask;
  int boundMode;
  std::vector<std::pair<int, int>> statuses;    // (item, status) after presolve
  std::vector<std::pair<int, int>> boundCodes;  // (column, boundCode) after presolve
};

void PrintTo(const LaterTripCase& c, std::ostream* os) { *os << c.name; }

// ay y + ax x = 4 with y in [0, 1] and x in [0, 10], row 2 (x + z <= 100,
// z in [0, 5]) keeping x in the problem and longer than y; min -x.
Lp pairKept(double ay, double ax) {
  Lp lp({{ay, ax, 0}, {0, 1, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 10).col(3, 0, 5).cost(2, -1);
  return lp;
}

// halfRatio kept: x ends at 4, the bound that came from y's lower bound 0.
Lp halfRatioKept() { return pairKept(2, 1); }

// y in two equality rows of two entries: y + x = 4 frees y (the first of two
// equally long columns) and gives x [3, 4]; 2y + z = 1 is left, y being free.
// The substitution would take y through row 2 (the larger entry), which
// leaves x's bound 4 without a record; it goes through row 1. min -x.
Lp freedInTwoRows() {
  Lp lp({{1, 1, 0, 0}, {2, 0, 1, 0}, {0, 1, 0, 1}});
  lp.row(1, 4, 4).row(2, 1, 1).row(3, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 10).col(3, -10, 10).col(4, 0, 5).cost(2, -1);
  return lp;
}

// y + 2x = 4 frees y and gives x [1.5, 2]; the doubleton phase would take x
// out (the larger entry) and hand its bounds, y's among them, back to y. It
// takes y.
Lp largerPartnerEntry() { return pairKept(1, 2); }

// Two free columns hand bounds to x (in [0, 100]) through their rows:
// y1 + x = 4 gives x <= 4, y2 - x = -2 gives x >= 2; x + z = 3 with z in
// [-100, 100] frees z without moving anything and is a doubleton row of x
// too. Taken first (the last row comes off the stack first), it would take x
// out and leave x's bounds on z without a record; the doubleton phase leaves
// it, and the substitution takes the free z. min -x: x ends at 4.
Lp partnerInAThirdRow() {
  Lp lp({{1, 0, 1, 0}, {0, 1, -1, 0}, {0, 0, 1, 1}, {0, 0, 1, 0}});
  lp.row(1, 4, 4).row(2, -2, -2).row(3, 3, 3).row(4, -kInf, 100);
  lp.col(1, 0, 10).col(2, 0, 10).col(3, 0, 100).col(4, -100, 100).cost(3, -1);
  return lp;
}

// x1 + x2 = 1 with x1 in [0, 0.5] and x2 in [0, 1], both of cost 1: x1 is
// freed and gives x2 its lower bound 0.5. The two columns are parallel, but
// merging the free x1 into x2 would drop the record that puts x1 back at 0.5
// when x2 sits there.
Lp parallelPair() {
  Lp lp({{1, 1}});
  lp.row(1, 1, 1).col(1, 0, 0.5).col(2, 0, 1).cost(1, 1).cost(2, 1);
  return lp;
}

// x1 + x2 = 2 frees x1 (the first of two equally long columns) and gives x2
// [1, 2]; x2 + x3 = 3 would then free x2 and give x3 [1, 2]. Row 3 (x1 + x4 <=
// 100) and row 4 (x3 <= 100) keep x1 and x3 as long as x2. min x3: x3 ends
// at 1, x2 at 2 and x1 at its lower bound 0. Freed too, x2 could be taken
// first (the later of two equally long columns), and x1 could then no longer
// go through its row and would stay free with a record naming x2.
Lp chainThroughTies() {
  Lp lp({{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 0}});
  lp.row(1, 2, 2).row(2, 3, 3).row(3, -kInf, 100).row(4, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 10).col(3, 0, 10).col(4, 0, 5).cost(3, 1);
  return lp;
}

// x2 (cost 5) is freed through -0.25 x2 + 7 x3 = 7.25 and gives x3 its
// lower bound 1; 3 x1 + x3 = 10. Without the substitution the record has to
// survive the aggregator pass that runs the dependent rows only.
Lp withoutTheSubstitution() {
  Lp lp({{0, -0.25, 7}, {3, 0, 1}});
  lp.row(1, 7.25, 7.25).row(2, 10, 10);
  lp.col(1, 0, kInf).col(2, 0, kInf).col(3, 0, kInf).cost(2, 5);
  return lp;
}

// 2 c1 - c3 = 4.6 frees c3 and gives c1 its lower bound 2.3; 2 c1 + 7000 c2
// = 4.6 would then free c1, which holds that bound, and give c2 its upper
// bound 0. Left free in the problem, c1 is basic together with its row at
// the optimum and c2 sits at the bound c1 gave it.
Lp degenerateChain() {
  Lp lp({{2, 0, -1}, {0, 1, 3}, {2, 7000, 0}, {1, 1, 0}});
  lp.row(1, 4.6, 4.6).row(2, -kInf, 0).row(3, 4.6, 4.6).row(4, 2.3, kInf);
  lp.col(1, 0, kInf).col(2, -kInf, 5).col(3, 0, kInf).cost(2, -1);
  return lp;
}

// 0.001 y + x = 4 with y in [0, 1] and x in [0, 10], both in a second row
// (y + z <= 100, x + w <= 100); min -x. y's entry in row 1 is below the
// substitution's pivot tolerance, so y is not freed for it (it would stay
// free); x, which row 1 keeps within its bounds, is substituted instead.
Lp belowThePivotTolerance() {
  Lp lp({{0.001, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 100).row(3, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 10).col(3, 0, 5).col(4, 0, 5).cost(2, -1);
  return lp;
}

// y + x = 4 with an integer y in [0, 3] (the shorter column) and x in [0,
// 10], x also in row 2 (x + z <= 100), y in row 3 (y + w <= 100); min -x.
// The substitution never takes y: x is freed and substituted instead, and y
// stays integer in the problem.
Lp integerShorterColumn() {
  Lp lp({{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 100).row(3, -kInf, 100);
  lp.col(1, 0, 3).col(2, 0, 10).col(3, 0, 5).col(4, 0, 5).cost(2, -1).integer(1);
  return lp;
}

// y + x = 4 with integer y in [0, 3] (no other entry) and integer x in [0,
// 10], x also in row 2 (x + z <= 100); min -x. y is freed and gives x [1,
// 4]; the doubleton phase of bound mode 1 would take y away through the row,
// and a MIP caller would lose its integrality: the row is left, and y stays
// free with its record.
Lp integerFreedColumn() {
  Lp lp({{1, 1, 0}, {0, 1, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 100);
  lp.col(1, 0, 3).col(2, 0, 10).col(3, 0, 5).cost(2, -1).integer(1).integer(2);
  return lp;
}

class DoubletonRowLaterTrip : public testing::TestWithParam<LaterTripCase> {};

TEST_P(DoubletonRowLaterTrip, PostsolvedSolutionIsOptimalWithAFullBasis) {
  const LaterTripCase& c = GetParam();
  const Lp lp = c.build();
  Workspace ws(lp);
  ws.runDriver({.procMask = c.procMask, .boundMode = c.boundMode});
  ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;  // 2: all removed
  for (const auto& [item, status] : c.statuses) EXPECT_EQ(ws.status(item), status) << item;
  for (const auto& [j, code] : c.boundCodes) EXPECT_EQ(ws.boundCode(j), code) << j;
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_NEAR(*reduced, *qztest::statedOptimum(lp), 1e-9);
  rt.postsolve();
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

constexpr int kWithAggregator = QZ_PROC_DBLROW | QZ_PROC_AGGREGATE;

INSTANTIATE_TEST_SUITE_P(
    Solutions, DoubletonRowLaterTrip,
    testing::Values(
        // The substitution takes y through its row, and the pair names x.
        LaterTripCase{"SubstitutionKeepsTheRecord", halfRatioKept, kWithAggregator, 0,
                      {{1, -10}, {3 + 1, -10}}, {{1, 4 * 2 + 3}}},
        LaterTripCase{"SubstitutionGoesThroughTheFreeingRow", freedInTwoRows, kWithAggregator, 0,
                      {{1, -10}, {4 + 1, -10}, {4 + 2, 0}}, {{1, 4 * 2 + 3}}},
        LaterTripCase{"DoubletonPhaseTakesTheFreeColumn", largerPartnerEntry, kWithAggregator, 1,
                      {{1, -10}, {3 + 1, -10}, {2, 0}}, {{1, 4 * 2 + 3}}},
        LaterTripCase{"FreedColumnIsNotMergedIntoItsPartner", parallelPair,
                      QZ_PROC_DBLROW | QZ_PROC_DUPLICATES, 0, {{1, 0}, {2, 0}}, {{1, -(4 * 2 + 1)}}},
        LaterTripCase{"DoubletonPhaseKeepsThePartner", partnerInAThirdRow, kWithAggregator, 1,
                      {{3, 0}, {1, -10}, {2, -10}}, {{1, 4 * 3 + 2}, {2, 4 * 3 + 1}}},
        // x1 goes through row 1, naming x2, which keeps the bounds x1 gave
        // it; x3, which row 2 then bounds within its own bounds, goes through
        // row 2.
        LaterTripCase{"FreeColumnGoesBeforeThePartnerHoldingItsBounds", chainThroughTies,
                      kWithAggregator, 0, {{1, -10}, {4 + 1, -10}, {2, 0}, {3, -10}, {4 + 2, -10}},
                      {{1, 4 * 2 + 3}}},
        // Dependent rows alone (mask 767 without 256): x2 has no other
        // entry and stays free, with its record back after the pass.
        LaterTripCase{"PassWithoutTheSubstitutionKeepsTheRecord", withoutTheSubstitution, 767, 0,
                      {{2, 0}, {3, 0}}, {{2, -(4 * 3 + 1)}}},
        LaterTripCase{"PartnerHoldingFreedBoundsIsNotFreed", degenerateChain,
                      QZ_PROC_AGGREGATE | QZ_PROC_DBLROW | QZ_PROC_ROWACT, 0, {}, {}},
        LaterTripCase{"EntryBelowThePivotToleranceFreesNothing", belowThePivotTolerance,
                      kWithAggregator, 0, {{1, 0}, {2, -10}, {4 + 1, -10}}, {}},
        LaterTripCase{"IntegerColumnIsNotFreed", integerShorterColumn, kWithAggregator, 0,
                      {{1, 0}, {2, -10}, {4 + 1, -10}}, {}},
        LaterTripCase{"IntegerColumnIsNotTheOneEliminated", integerShorterColumn, kWithAggregator,
                      1, {{1, 0}, {2, -10}, {4 + 1, -10}}, {}},
        LaterTripCase{"IntegerFreedColumnIsNotEliminated", integerFreedColumn, kWithAggregator, 1,
                      {{1, 0}, {2, 0}, {3 + 1, 0}}, {{1, -(4 * 2 + 3)}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
