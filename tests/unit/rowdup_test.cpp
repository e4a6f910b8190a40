// Duplicate rows: a row that is a multiple of a later row tightens that row's
// bounds and leaves; the columns it leaves as singletons go to the last
// column-singleton sweep; postsolve hands the later row's dual back to it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lp_builder.hpp"
#include "presolve/pass.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::operator+;
using qztest::Workspace;
using Entries = std::vector<Lp::Entry>;
using Lines = std::vector<std::string>;

constexpr int kStage = qz::detail::kStageDuplicates;

// Runs rowdup alone on the files a pass has built, as the pass calls it.
Contexts runRowdup(Workspace& ws) {
  Contexts c = ws.passReady({.procMask = QZ_PROC_DUPLICATES});
  c.ps.stage = kStage;
  qz::detail::rowdup(ws.params(), c.md, c.ps);
  std::string damaged;
  EXPECT_TRUE(ws.guardsIntact(&damaged)) << "written outside " << damaged;
  return c;
}

// Whether row i still has an entry in the active part of column j.
bool activeIn(const Workspace& ws, int j, int i) {
  for (const auto& e : ws.activeColumn(j))
    if (e.row == i) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Two rows over four columns [0, 10]: lo1 <= row1 - s1 <= up1 and
// lo2 <= row2 - s2 <= up2.

struct PairCase {
  std::string name;
  std::vector<double> row1, row2;
  double lo1, up1, s1, lo2, up2, s2;
  // Expected: whether row 1 goes into row 2, its side code and ratio, and
  // row 2's bounds afterwards (unshifted, as stored).
  bool merged;
  double side, ratio, lo2After, up2After;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class DuplicatePair : public testing::TestWithParam<PairCase> {};

TEST_P(DuplicatePair, EarlierRowTightensTheLaterOneAndLeaves) {
  const PairCase& c = GetParam();
  Lp lp(2, 4);
  for (int j = 1; j <= 4; ++j) {
    if (c.row1[j - 1] != 0) lp.entry(1, j, c.row1[j - 1]);
    if (c.row2[j - 1] != 0) lp.entry(2, j, c.row2[j - 1]);
    lp.col(j, 0, 10);
  }
  lp.row(1, c.lo1, c.up1).shift(1, c.s1).row(2, c.lo2, c.up2).shift(2, c.s2);
  Workspace ws(lp);
  const Contexts ctx = runRowdup(ws);
  const int n = 4;

  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowStatus(2), 0);
  EXPECT_EQ(ws.rowShift(1), c.s1);
  EXPECT_EQ(ws.rowShift(2), c.s2);
  if (!c.merged) {
    EXPECT_EQ(ws.rowStatus(1), 0);
    EXPECT_TRUE(ws.eliminated().empty());
    EXPECT_EQ(ws.rowLo(1), c.lo1);
    EXPECT_EQ(ws.rowUp(1), c.up1);
    EXPECT_EQ(ws.rowLo(2), c.lo2);
    EXPECT_EQ(ws.rowUp(2), c.up2);
    EXPECT_TRUE(ws.capture().startingWith("ROWDUP:").empty());
    return;
  }
  EXPECT_EQ(ws.rowStatus(1), -19 - (n + 2));
  EXPECT_EQ(ws.eliminated(), std::vector<int>{n + 1});
  EXPECT_EQ(ws.rowLo(1), c.side);
  EXPECT_DOUBLE_EQ(ws.rowUp(1), c.ratio);
  EXPECT_DOUBLE_EQ(ws.rowLo(2), c.lo2After);
  EXPECT_DOUBLE_EQ(ws.rowUp(2), c.up2After);
  // Row 1's entries left the active parts of its columns, row 2's stayed.
  for (int j = 1; j <= n; ++j) {
    EXPECT_FALSE(activeIn(ws, j, 1)) << "column " << j;
    EXPECT_EQ(activeIn(ws, j, 2), c.row2[j - 1] != 0) << "column " << j;
  }
  // Every column of row 2 is left with that one entry and is listed once,
  // in the order row 1 holds them, for the column-singleton sweep.
  const std::vector<int> listed(ctx.ps.activeCols.data(),
                                ctx.ps.activeCols.data() + ctx.ps.activeColCount);
  std::vector<int> singletons;
  for (int j = 1; j <= n; ++j)
    if (c.row2[j - 1] != 0) singletons.push_back(j);
  EXPECT_EQ(listed, singletons);
  for (int j = 1; j <= n; ++j) EXPECT_EQ(ws.colTouched(j), c.row2[j - 1] != 0 ? 1 : -1);
  EXPECT_EQ(ws.capture().startingWith("ROWDUP:"),
            Lines{"ROWDUP:    0 columns,    1 rows removed"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DuplicatePair,
    testing::Values(
        // Row 1 gives [2, 8] for row 2; only the upper side is strictly tighter.
        PairCase{"HalfOfTheLaterRow", {1, 1, 0, 0}, {2, 2, 0, 0}, 1, 4, 0, 2, 10, 0, true, 2,
                 0.5, 2, 8},
        // x - y >= 1 says -x + y <= -1.
        PairCase{"NegativeRatio", {1, -1, 0, 0}, {-1, 1, 0, 0}, 1, kInf, 0, -3, kInf, 0, true, 2,
                 -1, -3, -1},
        // 2 <= 2x + 4y <= 8 gives [1, 4] for x + 2y, inside [0.5, 10.5]: both
        // sides move and are stored without row 2's shift.
        PairCase{"BothSidesThroughShifts", {2, 4, 0, 0}, {1, 2, 0, 0}, 1, 7, 1, 0, 10, 0.5, true,
                 3, 2, 0.5, 3.5},
        // -x - y <= 5 says x + y >= -5, and nothing above.
        PairCase{"NegativeRatioInfiniteSide", {-1, -1, 0, 0}, {1, 1, 0, 0}, -kInf, 5, 0, -10, 10,
                 0, true, 1, -1, -5, 10},
        PairCase{"InfiniteSideOfTheLaterRowBecomesFinite", {0, 2, 0, 2}, {0, 1, 0, 1}, -kInf, 6,
                 0, 0, kInf, 0, true, 2, 2, 0, 3},
        // Nothing is tighter, and row 1 still leaves.
        PairCase{"NothingTighter", {1, 1, 1, 0}, {1, 1, 1, 0}, 0, 5, 0, 1, 4, 0, true, 0, 1, 1,
                 4},
        // 0.3/3 differs from 0.1 in the last bits only.
        PairCase{"ProportionalUpToRounding", {0.1, 0.3, 0, 0}, {1, 3, 0, 0}, 0, 1, 0, 0, 20, 0,
                 true, 2, 0.1, 0, 10},
        PairCase{"NotProportional", {1, 1, 0, 0}, {1, 1 + 1e-13, 0, 0}, 1, 4, 0, 2, 10, 0, false,
                 0, 0, 0, 0},
        // Columns {1, 4} and {2, 3} share a hash chain but not their pattern.
        PairCase{"SameIndexSumOtherColumns", {1, 0, 0, 1}, {0, 1, 1, 0}, 1, 4, 0, 2, 10, 0, false,
                 0, 0, 0, 0},
        // {1, 2, 3} and {2, 4}: the same chain, different lengths.
        PairCase{"SameIndexSumOtherLength", {1, 1, 1, 0}, {0, 1, 0, 1}, 1, 4, 0, 2, 10, 0, false,
                 0, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------

TEST(DuplicateRows, OfThreeEqualRowsTheLastKeepsTheTightestBounds) {
  // 1 <= x + 2y <= 6 gives [2, 12] for 2x + 4y <= 20, and row 2 then gives
  // [-6, -1] for -x - 2y >= -8. x has no other entry: it ends a singleton of
  // row 3 and is listed once although both merged rows hold it.
  Lp lp({{1, 2, 0}, {2, 4, 0}, {-1, -2, 0}, {0, 1, 1}});
  lp.row(1, 1, 6).row(2, -kInf, 20).row(3, -8, kInf).row(4, -kInf, 5);
  lp.col(1, 0, 10).col(2, 0, 10).col(3, 0, 10);
  Workspace ws(lp);
  const Contexts c = runRowdup(ws);
  const int n = 3;

  EXPECT_EQ(ws.eliminated(), (std::vector<int>{n + 1, n + 2}));
  EXPECT_EQ(ws.rowStatus(1), -19 - (n + 2));
  EXPECT_EQ(ws.rowStatus(2), -19 - (n + 3));
  EXPECT_EQ(ws.rowStatus(3), 0);
  EXPECT_EQ(ws.rowLo(1), 3);  // both sides of each merge are tighter
  EXPECT_EQ(ws.rowUp(1), 0.5);
  EXPECT_EQ(ws.rowLo(2), 3);
  EXPECT_EQ(ws.rowUp(2), -2);
  EXPECT_EQ(ws.rowLo(3), -6);
  EXPECT_EQ(ws.rowUp(3), -1);
  EXPECT_EQ(ws.activeColumn(1), (Entries{{3, -1}}));
  EXPECT_EQ(c.ps.activeColCount, 1);
  EXPECT_EQ(ws.activeCols(1), 1);
  EXPECT_EQ(ws.colTouched(1), 1);
  EXPECT_EQ(ws.colTouched(2), -1);  // still in rows 3 and 4
  EXPECT_EQ(ws.colTouched(3), -1);
  EXPECT_EQ(ws.capture().startingWith("ROWDUP:"),
            Lines{"ROWDUP:    0 columns,    2 rows removed"});
}

TEST(DuplicateRows, EmptyRowsAreNeverMerged) {
  // x3 is fixed by the driver, which leaves rows 1 and 2 without entries;
  // row 3 has none from the start.
  Lp lp(3, 3);
  lp.entry(1, 3, 1).entry(2, 3, 2);
  lp.row(1, 0, 5).row(2, 0, 4).row(3, -1, 1).col(3, 1, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES});
  EXPECT_EQ(ws.resultCode, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(ws.rowStatus(i), 0) << "row " << i;
  EXPECT_TRUE(ws.eliminated().empty());
  EXPECT_EQ(ws.rowLo(1), 0);
  EXPECT_EQ(ws.rowUp(1), 5);
  EXPECT_TRUE(ws.capture().startingWith("ROWDUP:").empty());
}

// ---------------------------------------------------------------------------
// Infeasible pairs stop the pass.

TEST(DuplicateRowsInfeasible, CrossedBoundsStopThePassAtTheEarlierRow) {
  // x + y <= 1 and x + y >= 2.
  Lp lp({{1, 1}, {1, 1}});
  lp.row(1, -kInf, 1).row(2, 2, kInf).col(1, 0, 10).col(2, 0, 10);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.rowStatus(1), 3);
  EXPECT_EQ(ws.rowStatus(2), 3);
  EXPECT_TRUE(ws.eliminated().empty());
  // The later row shows the bounds that cross; the earlier one keeps its own.
  EXPECT_EQ(ws.rowLo(2), 2);
  EXPECT_EQ(ws.rowUp(2), 1);
  EXPECT_EQ(ws.rowLo(1), -kInf);
  EXPECT_EQ(ws.rowUp(1), 1);
  EXPECT_EQ(ws.messages(),
            (Lines{" ", "Process: presolv", "Primal infeasibility detected in presolve",
                   "Presolve stopped in row        1", "Presolve process: Rowdup check",
                   "Presolve done..."} +
             qztest::reportLines(2, 2, 0, 4, 2)));
}

TEST(DuplicateRowsInfeasible, MergesBeforeTheFaultAreCountedAndCompacted) {
  // Rows 1 and 2 merge (x + y in [0, 4], then [1, 3]); rows 3 and 4 cross.
  Lp lp({{1, 1, 0}, {1, 1, 0}, {0, 1, 1}, {0, 2, 2}});
  lp.row(1, 0, 4).row(2, 1, 3).row(3, 3, 5).row(4, -kInf, 4);
  lp.col(1, 0, 10).col(2, 0, 10).col(3, 0, 10);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.eliminated(), std::vector<int>{3 + 1});
  EXPECT_EQ(ws.rowStatus(1), -19 - (3 + 2));
  EXPECT_EQ(ws.rowStatus(3), 3);
  EXPECT_EQ(ws.rowStatus(4), 3);
  EXPECT_FALSE(activeIn(ws, 1, 1));
  EXPECT_FALSE(activeIn(ws, 2, 1));
  EXPECT_TRUE(activeIn(ws, 2, 2));
  const Lines& m = ws.messages();
  ASSERT_GE(m.size(), 6u);
  EXPECT_EQ(Lines(m.begin() + 2, m.begin() + 6),
            (Lines{"ROWDUP:    0 columns,    1 rows removed",
                   "Primal infeasibility detected in presolve", "Presolve stopped in row        3",
                   "Presolve process: Rowdup check"}));
}

// ---------------------------------------------------------------------------
// The column-singleton sweep after duplicate rows.

// x + y >= 1 goes into 2x + 2y <= 10 (which becomes [2, 10]); x is then a
// free singleton of that row, y stays in row 3 with w.
Lp sweepLp() {
  Lp lp({{1, 1, 0}, {2, 2, 0}, {0, 1, 2}});
  lp.row(1, 1, kInf).row(2, -kInf, 10).row(3, -kInf, 5);
  lp.col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 10);
  lp.cost(1, 1).cost(2, 3).cost(3, 5);
  return lp;
}

TEST(DuplicateRowsSweep, ColumnLeftASingletonLeavesWithItsRow) {
  Workspace ws(sweepLp());
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES | QZ_PROC_COLSNG});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{3 + 1, 1, 3 + 2}));
  EXPECT_EQ(ws.status(1), -4);
  EXPECT_EQ(ws.rowStatus(2), -4);
  EXPECT_EQ(ws.rowStatus(1), -19 - (3 + 2));
  // Row 2 is held at its lower bound 2, the one row 1 gave it (y = 1/2).
  EXPECT_EQ(ws.rowLo(2), 2);
  EXPECT_EQ(ws.rowUp(2), 2);
  EXPECT_DOUBLE_EQ(ws.obj(2), 2);
  EXPECT_EQ(ws.capture().startingWith("ROWDUP:"),
            Lines{"ROWDUP:    0 columns,    1 rows removed"});
  EXPECT_EQ(ws.capture().startingWith("COLSNG:"),
            Lines{"COLSNG:    1 columns,    1 rows removed"});
}

TEST(DuplicateRowsSweep, WithoutColumnSingletonsTheColumnStays) {
  Workspace ws(sweepLp());
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES});
  EXPECT_EQ(ws.eliminated(), std::vector<int>{3 + 1});
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.colCount(1), 1);
}

// ---------------------------------------------------------------------------
// Scale factors of the later row divide the recorded ratio.

TEST(DuplicateRowsScaled, RatioIsKeptOverTheLaterRowsFactor) {
  Lp lp({{1, 1}, {2, 2}});
  lp.row(1, 1, 4).row(2, 2, 10).col(1, 0, 10).col(2, 0, 10);
  Workspace ws(lp);
  Contexts c = ws.passReady({.procMask = QZ_PROC_DUPLICATES});
  ws.scale(2 + 1) = 3;
  ws.scale(2 + 2) = 4;
  c.ps.stage = kStage;
  qz::detail::rowdup(ws.params(), c.md, c.ps);
  EXPECT_EQ(ws.rowStatus(1), -19 - (2 + 2));
  EXPECT_DOUBLE_EQ(ws.rowUp(1), 0.5 / 4);
}

// ---------------------------------------------------------------------------
// From presolve to postsolve: the reduced problem solved by hand.

struct RoundTripCase {
  std::string name;
  Lp lp;
  int procMask;
  std::vector<int> eliminated;
  // The optimum of the reduced problem: values and basis flags of the
  // columns, duals and basis flags of the rows (read for active items only).
  std::vector<double> x;
  std::vector<int> colBasis;
  std::vector<double> y;
  std::vector<int> rowBasis;
  // Expected duals of the original rows.
  std::vector<double> expectY;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class DuplicateRowsRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(DuplicateRowsRoundTrip, BindingMergedBoundHandsTheDualBack) {
  const RoundTripCase& c = GetParam();
  const int n = c.lp.n();
  const int m = c.lp.m();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = c.procMask});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), c.eliminated);

  qztest::RoundTrip rt(ws);
  for (int i = 1; i <= m; ++i) {
    if (ws.rowStatus(i) < -1) continue;
    rt.y(i) = c.y[i - 1];
    ws.status(n + i) = c.rowBasis[i - 1];
  }
  for (int j = 1; j <= n; ++j) {
    if (ws.status(j) < -1) continue;
    double d = ws.obj(j);
    for (const auto& e : ws.activeColumn(j)) d -= e.value * rt.y(e.row);
    rt.x(j) = c.x[j - 1];
    rt.d(j) = d;
  }
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  for (int j = 1; j <= n; ++j)
    if (ws.status(j) >= -1) ws.status(j) = c.colBasis[j - 1];
  rt.postsolve();

  for (int i = 1; i <= m; ++i) EXPECT_DOUBLE_EQ(rt.y(i), c.expectY[i - 1]) << "row " << i;
  qztest::expectOptimal(c.lp, rt.columnValues(), rt.y.values(), rt.d.values());
  EXPECT_EQ(rt.basicCount(), m);
}

Lp upperFromTheRemovedRow() {
  // min -x - 2y, 1 <= x + y <= 4, 2 <= 2x + 2y <= 10: row 2 gets its upper
  // bound 8 from row 1; y = 4 with row 2 binding there (dual -1).
  Lp lp({{1, 1}, {2, 2}});
  lp.row(1, 1, 4).row(2, 2, 10).col(1, 0, 10).col(2, 0, 10).cost(1, -1).cost(2, -2);
  return lp;
}

Lp negativeRatioWithShifts() {
  // min x + y, x - y - 1 >= 0 and -x + y - 2 >= -5 (ratio -1): row 2 gets
  // -x + y <= -1 from row 1; x = 1 with row 2 binding (dual -1).
  Lp lp({{1, -1}, {-1, 1}});
  lp.row(1, 0, kInf).shift(1, 1).row(2, -5, kInf).shift(2, 2);
  lp.col(1, 0, 10).col(2, 0, 10).cost(1, 1).cost(2, 1);
  return lp;
}

Lp threeEqualRows() {
  // min -x - y, x + 2y <= 6, 2x + 4y <= 20, -x - 2y >= -8: row 3 ends with
  // lower bound -6, which came through row 2 from row 1; x = 6 with row 3
  // binding (dual 1).
  Lp lp({{1, 2}, {2, 4}, {-1, -2}});
  lp.row(1, -kInf, 6).row(2, -kInf, 20).row(3, -8, kInf);
  lp.col(1, 0, 10).col(2, 0, 10).cost(1, -1).cost(2, -1);
  return lp;
}

Lp ownBoundBinds() {
  // The same rows as the first case with min x + 2y: row 2 binds at its own
  // lower bound 2 and keeps its dual.
  Lp lp({{1, 1}, {2, 2}});
  lp.row(1, 1, 4).row(2, 2, 10).col(1, 0, 10).col(2, 0, 10).cost(1, 1).cost(2, 2);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateRowsRoundTrip,
    testing::Values(
        RoundTripCase{"UpperBoundFromTheRemovedRow", upperFromTheRemovedRow(), QZ_PROC_DUPLICATES,
                      {3}, {0, 4}, {0, 1}, {0, -1}, {0, 0}, {-2, 0}},
        RoundTripCase{"NegativeRatioWithShifts", negativeRatioWithShifts(), QZ_PROC_DUPLICATES,
                      {3}, {1, 0}, {1, 0}, {0, -1}, {0, 0}, {1, 0}},
        // The dual goes from row 3 to row 2 (-1/2) and on to row 1 (-1).
        RoundTripCase{"ThroughThreeEqualRows", threeEqualRows(), QZ_PROC_DUPLICATES, {3, 4},
                      {6, 0}, {1, 0}, {0, 0, 1}, {0, 0, 0}, {-1, 0, 0}},
        RoundTripCase{"OwnBoundBinds", ownBoundBinds(), QZ_PROC_DUPLICATES, {3}, {1, 0}, {1, 0},
                      {0, 0.5}, {0, 0}, {0, 0.5}},
        // x leaves with row 2 in the sweep (row 2's dual 1/2 from its cost),
        // and row 2's lower bound came from row 1: row 1 takes the dual.
        RoundTripCase{"AfterTheSingletonSweep", sweepLp(), QZ_PROC_DUPLICATES | QZ_PROC_COLSNG,
                      {4, 1, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
