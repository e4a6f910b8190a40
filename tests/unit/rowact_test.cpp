// Row activity check: redundant rows leave, forcing rows leave with their
// columns fixed at the bounds that force them, and an infeasible row is
// reported only after one rebuild of the activities.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "lp_builder.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::RoundTrip;
using qztest::Workspace;
using Entries = std::vector<Lp::Entry>;
using Lines = std::vector<std::string>;

constexpr int kStage = 3;

// Runs the check alone, the way the pass hands over to it, with the given rows
// as its candidates.
void runRowact(Workspace& ws, Contexts& ctx, const std::vector<int>& rows) {
  ctx.ps.stage = kStage;
  ctx.ps.candCount = 0;
  for (int r : rows) {
    ws.candList(++ctx.ps.candCount) = r;
    ws.candMark(r) = kStage;
  }
  qz::detail::rowact(ws.params(), ctx.md, ctx.ps, ctx.act);
}

// ---------------------------------------------------------------------------
// One row under test, and a second row that shows what happens to the other
// rows of its columns.

enum class Kind { kept, redundant, forced };

struct RowCase {
  std::string name;
  // Row 1: rowLo <= a1 x1 + a2 x2 - shift <= rowUp.
  double a1, a2, rowLo, rowUp, shift;
  double lo1, up1, lo2, up2;
  double scale;  // scale factor of x1 and x2
  // Expected.
  Kind kind;
  double sigma;   // +1 forced to the lower bound, -1 to the upper bound
  double v1, v2;  // the values the columns are fixed at
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowActivity : public testing::TestWithParam<RowCase> {};

// Row 2: x1 + x2 + x3 <= 5.5 with x3 in [0, 5]; it stays whatever x1 and x2
// are fixed at. Costs 3, 5 and 1.
TEST_P(RowActivity, RemovesRedundantAndForcingRows) {
  const RowCase& c = GetParam();
  Lp lp({{c.a1, c.a2, 0}, {1, 1, 1}});
  lp.row(1, c.rowLo, c.rowUp).shift(1, c.shift).row(2, -kInf, 5.5);
  lp.col(1, c.lo1, c.up1).col(2, c.lo2, c.up2).col(3, 0, 5);
  lp.cost(1, 3).cost(2, 5).cost(3, 1);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_ROWACT});
  ws.scale(1) = ws.scale(2) = c.scale;
  ws.params().msgLevel = 4;
  runRowact(ws, ctx, {1});

  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ctx.ps.candCount, 0);
  EXPECT_EQ(ws.status(3), 0);
  EXPECT_EQ(ws.rowStatus(2), 0);
  // The row keeps its bounds and shift in every case.
  EXPECT_EQ(ws.rowLo(1), c.rowLo);
  EXPECT_EQ(ws.rowUp(1), c.rowUp);
  EXPECT_EQ(ws.rowShift(1), c.shift);
  EXPECT_FALSE(ws.capture().has("Rowcounts recomputed."));

  switch (c.kind) {
    case Kind::kept:
      EXPECT_EQ(ws.rowStatus(1), 0);
      EXPECT_TRUE(ws.eliminated().empty());
      EXPECT_EQ(ws.activeRow(1), (Entries{{1, c.a1}, {2, c.a2}}));
      EXPECT_EQ(ws.colTouched(1), -1);
      EXPECT_TRUE(ws.capture().startingWith("ROWACT:").empty());
      break;

    case Kind::redundant:
      EXPECT_EQ(ws.rowStatus(1), -5);
      EXPECT_EQ(ws.eliminated(), (std::vector<int>{3 + 1}));
      // The columns stay, without the row, and are marked changed.
      for (int j : {1, 2}) {
        EXPECT_EQ(ws.status(j), 0);
        EXPECT_EQ(ws.activeColumn(j), (Entries{{2, 1}})) << "column " << j;
        EXPECT_EQ(ws.colTouched(j), kStage) << "column " << j;
      }
      EXPECT_EQ(ctx.ps.activeColCount, 2);
      EXPECT_EQ(ws.lo(1), c.lo1);
      EXPECT_EQ(ws.up(2), c.up2);
      EXPECT_EQ(ws.rowTouched(2), -1);
      EXPECT_EQ(ws.objConst, 0.0);
      EXPECT_EQ(ws.capture().startingWith("ROWACT:"),
                Lines{"ROWACT:    0 columns,    1 rows removed"});
      break;

    case Kind::forced: {
      EXPECT_EQ(ws.rowStatus(1), -5);
      EXPECT_EQ(ws.eliminated(), (std::vector<int>{3 + 1, 1, 2}));
      const double marker = c.scale > 0 ? c.sigma * c.scale : c.sigma;
      EXPECT_EQ(ws.status(1), -5);
      EXPECT_EQ(ws.status(2), -5);
      EXPECT_EQ(ws.lo(1), c.v1);
      EXPECT_EQ(ws.lo(2), c.v2);
      EXPECT_EQ(ws.up(1), marker);
      EXPECT_EQ(ws.up(2), marker);
      EXPECT_DOUBLE_EQ(ws.objConst, 3 * c.v1 + 5 * c.v2);
      // Row 2 holds x3 alone, with the fixed values in its shift; it was
      // queued again and examined in the same call.
      EXPECT_DOUBLE_EQ(ws.rowShift(2), -(c.v1 + c.v2));
      EXPECT_EQ(ws.activeRow(2), (Entries{{3, 1}}));
      EXPECT_EQ(ws.minInf(2), 0);
      EXPECT_EQ(ws.maxInf(2), 0);
      EXPECT_DOUBLE_EQ(ws.minAct(2), 0.0);
      EXPECT_DOUBLE_EQ(ws.maxAct(2), 5.0);
      EXPECT_EQ(ws.rowTouched(2), kStage);
      EXPECT_EQ(ctx.ps.activeRowCount, 1);
      EXPECT_EQ(ws.capture().startingWith("ROWACT:"),
                Lines{"ROWACT:    2 columns,    1 rows removed"});
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowActivity,
    testing::Values(
        // x1 + x2 <= 1 on [0, 1]^2: neither redundant nor forcing.
        RowCase{"KeptRow", 1, 1, -kInf, 1, 0, 0, 1, 0, 1, 1, Kind::kept, 0, 0, 0},
        RowCase{"KeptEquation", 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, Kind::kept, 0, 0, 0},
        // -5 <= x1 + x2 <= 2: the activity range [0, 2] lies inside.
        RowCase{"RedundantRow", 1, 1, -5, 2, 0, 0, 1, 0, 1, 1, Kind::redundant, 0, 0, 0},
        RowCase{"OneSidedRedundantRow", 1, 1, -kInf, 2, 0, 0, 1, 0, 1, 1, Kind::redundant, 0, 0,
                0},
        // A free row is redundant whatever its activities (free columns here).
        RowCase{"FreeRow", 1, 1, -kInf, kInf, 0, -kInf, kInf, -kInf, kInf, 1, Kind::redundant,
                0, 0, 0},
        // x1 + x2 >= 2: the largest activity reaches the lower bound.
        RowCase{"ForcedToItsLowerBound", 1, 1, 2, kInf, 0, 0, 1, 0, 1, 1, Kind::forced, 1, 1, 1},
        // x1 - x2 <= -1: the smallest activity reaches the upper bound; x1 goes
        // to its lower bound, x2 (negative entry) to its upper one.
        RowCase{"ForcedToItsUpperBound", 1, -1, -kInf, -1, 0, 0, 1, 0, 1, 1, Kind::forced, -1, 0,
                1},
        // -x1 + x2 >= 1: the negative entry takes x1 to its lower bound.
        RowCase{"NegativeEntryForcedToTheLowerBound", -1, 1, 1, kInf, 0, 0, 1, 0, 1, 1,
                Kind::forced, 1, 0, 1},
        // x1, x2 fixed at 1 and x1 + x2 = 2: forcing at both ends counts as
        // forced to the upper bound, so each column takes its lower bound.
        RowCase{"ForcedAtBothEndsCountsAsUpper", 1, 1, 2, 2, 0, 1, 1, 1, 1, 1, Kind::forced, -1,
                1, 1},
        // -1 <= x1 + x2 - 3: the bound is relative to the shift.
        RowCase{"ForcedThroughTheShift", 1, 1, -1, kInf, 3, 0, 1, 0, 1, 1, Kind::forced, 1, 1, 1},
        // x1 + x2 >= 2 + 5e-9: short of the bound by less than the tolerance.
        RowCase{"ForcedWithinTheTolerance", 1, 1, 2 + 5e-9, kInf, 0, 0, 1, 0, 1, 1, Kind::forced,
                1, 1, 1},
        // x1 + x2 - 2 >= 2e-8: short by more than feasTol, but within
        // (2 + 1)*feasTol, the tolerance of the shift 2 and of the row's own
        // right-hand side 2 + 2e-8.
        RowCase{"ForcedWithinTheShiftedTolerance", 1, 1, 2e-8, kInf, 2, 0, 1, 0, 1, 1,
                Kind::forced, 1, 1, 1},
        // -4.125e-9 x1 - 0.00225 x2 = -0.0079277574492187513 with x1 in
        // [3.875, 6.375], x2 in [3.5234375, 5]: the largest activity misses
        // the bound by 7.1e-9, within the row's tolerance, but x1's tiny entry
        // lets it take up to 5.59375 with x2 at its bound. Fixing both would
        // cut the LP's other points off, so the row stays.
        RowCase{"TinyEntryLeftFreeByTheGap", -4.125e-9, -0.00225, -0.0079277574492187513,
                -0.0079277574492187513, 0, 3.875, 6.375, 3.5234375, 5, 1, Kind::kept, 0, 0, 0},
        // x1 + 0.001 x2 >= 1.001 - 5e-9: the gap gives x2 a room of 5e-6.
        RowCase{"GapTooWideForTheSmallerEntry", 1, 0.001, 1.001 - 5e-9, kInf, 0, 0, 1, 0, 1, 1,
                Kind::kept, 0, 0, 0},
        // 1e8 x1 + 1e8 x2 >= 2e8 + 1 with the right-hand side in the row's
        // bound and no shift: short by 1, within feasTol of the row's size,
        // so not out of reach, and its largest value forces the columns.
        RowCase{"ForcedWithinTheToleranceOfALargeRow", 1e8, 1e8, 2e8 + 1, kInf, 0, 0, 1, 0, 1, 1,
                Kind::forced, 1, 1, 1},
        // x1 + x2 - 1e6 >= -1e6 + 1.995: a large shift that cancels against the
        // bound (a right-hand side substituted away) leaves x1 + x2 >= 1.995,
        // which does not force the columns: its tolerance is that of a row of
        // size 2, not of one of size 1e6.
        RowCase{"KeptThoughItsShiftIsLarge", 1, 1, -1e6 + 1.995, kInf, 1e6, 0, 1, 0, 1, 1,
                Kind::kept, 0, 0, 0},
        // 1e6 x1 + 1e-3 x2 >= 1e6 + 5e-4: short by 5e-4, which is within
        // feasTol of the large term but is half of x2's range: the row does
        // not force x2 to 1 (nor is it out of reach).
        RowCase{"KeptThoughItsLargeTermDwarfsTheGap", 1e6, 1e-3, 1e6 + 5e-4, kInf, 0, 0, 1, 0, 1, 1,
                Kind::kept, 0, 0, 0},
        // The direction marker carries a positive scale factor of the column.
        RowCase{"ScaledColumns", 1, -1, -kInf, -1, 0, 0, 1, 0, 1, 2, Kind::forced, -1, 0, 1},
        RowCase{"ScalingTakenBack", 1, 1, 2, kInf, 0, 0, 1, 0, 1, -2, Kind::forced, 1, 1, 1}),
    [](const auto& info) { return info.param.name; });

// Fixing x1 at 1 leaves row 2 (x1 + x3 <= 1) forcing x3 to 0; the same call
// handles it after row 1, and one line counts both.
TEST(RowActivityChain, RowForcedByAFixedColumnIsHandledInTheSameCall) {
  Lp lp({{1, 1, 0}, {1, 0, 1}});
  lp.row(1, 2, kInf).row(2, -kInf, 1).col(1, 0, 1).col(2, 0, 1).col(3, 0, 1);
  lp.cost(1, 1).cost(2, 1).cost(3, 1);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_ROWACT});
  runRowact(ws, ctx, {1});

  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{3 + 1, 1, 2, 3 + 2, 3}));
  EXPECT_EQ(ws.rowStatus(2), -5);
  EXPECT_EQ(ws.status(3), -5);
  EXPECT_EQ(ws.lo(3), 0.0);
  EXPECT_EQ(ws.up(3), -1.0);
  EXPECT_EQ(ws.rowShift(2), -1.0);
  EXPECT_EQ(ws.objConst, 2.0);
  EXPECT_EQ(ws.capture().startingWith("ROWACT:"),
            Lines{"ROWACT:    3 columns,    2 rows removed"});
}

// ---------------------------------------------------------------------------
// Infeasible rows, through the driver: the rebuild, then the pass's report.

struct InfeasibleCase {
  std::string name;
  double rowLo, rowUp, shift;
  int msgLevel;
  double a = 1;  // the entries of row 2
};

void PrintTo(const InfeasibleCase& c, std::ostream* os) { *os << c.name; }

class RowActivityInfeasible : public testing::TestWithParam<InfeasibleCase> {};

// Row 2 (a x1 + a x2 on [0, 1]^2) misses its bounds. Row 1 (x1 <= 5) is
// redundant and examined first, so the infeasible exit also writes the count
// line. The first inconsistency of a call always rebuilds the activities.
TEST_P(RowActivityInfeasible, IsReportedAfterOneRebuild) {
  const InfeasibleCase& c = GetParam();
  Lp lp({{1, 0}, {c.a, c.a}});
  lp.row(1, -kInf, 5).row(2, c.rowLo, c.rowUp).shift(2, c.shift).col(1, 0, 1).col(2, 0, 1);
  Workspace ws(lp);
  ws.params().msgLevel = c.msgLevel;
  ws.runDriver({.procMask = QZ_PROC_ROWACT});

  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.rowStatus(1), -5);
  EXPECT_EQ(ws.rowStatus(2), 3);
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.status(2), 0);
  Lines expected;
  if (c.msgLevel > 3) expected.push_back("Rowcounts recomputed.");
  expected.push_back("ROWACT:    0 columns,    1 rows removed");
  expected.push_back("Primal infeasibility detected in presolve");
  expected.push_back("Presolve stopped in row        2");
  expected.push_back("Presolve process: Row activity check");
  const Lines& lines = ws.messages();
  const auto first = std::find(lines.begin(), lines.end(), expected.front());
  ASSERT_GE(lines.end() - first, static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_EQ(Lines(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_EQ(ws.capture().count("Rowcounts recomputed."), c.msgLevel > 3 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowActivityInfeasible,
    testing::Values(InfeasibleCase{"AboveTheLargestActivity", 3, kInf, 0, 4},
                    InfeasibleCase{"QuietBelowMessageLevel4", 3, kInf, 0, 3},
                    InfeasibleCase{"BelowTheSmallestActivity", -kInf, -1, 0, 4},
                    // 2 + 4e-8 misses by more than (2 + 1)*feasTol, the
                    // tolerance of a row whose right-hand side is 2.
                    InfeasibleCase{"JustBeyondTheTolerance", 2 + 4e-8, kInf, 0, 4},
                    // x1 + x2 - 2 >= 4e-8 misses by more than (2 + 1)*feasTol.
                    InfeasibleCase{"BeyondTheShiftedTolerance", 4e-8, kInf, 2, 4},
                    // 1e8 (x1 + x2) >= 2e8 + 3 with no shift misses by more
                    // than feasTol of the row's size.
                    InfeasibleCase{"BeyondTheToleranceOfALargeRow", 2e8 + 3, kInf, 0, 4, 1e8}),
    [](const auto& info) { return info.param.name; });

// Drift in the incremental activities must not fail a row: the first
// inconsistency rebuilds them, and the row is judged on the rebuilt values.
// A second inconsistency with nothing removed since the rebuild is final;
// after a removal it rebuilds again.
struct RebuildCase {
  std::string name;
  double row1Up;  // row 1: x1 + x2 <= row1Up (kept at 1.5, redundant at 2)
  bool row1Removed;
  int rebuilds;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class RowActivityRebuild : public testing::TestWithParam<RebuildCase> {};

TEST_P(RowActivityRebuild, OnlyAnInconsistencyWithNoRemovalSinceTheRebuildIsFinal) {
  const RebuildCase& c = GetParam();
  // Row 2: x2 + x3 >= 3 on [0, 1]^2 cannot hold.
  Lp lp({{1, 1, 0}, {0, 1, 1}});
  lp.row(1, -kInf, c.row1Up).row(2, 3, kInf).col(1, 0, 1).col(2, 0, 1).col(3, 0, 1);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_ROWACT});
  ws.params().msgLevel = 4;
  // Row 1 looks infeasible through drift.
  ws.work12(ws.n() + 1) = 7.0;  // minAct of row 1
  runRowact(ws, ctx, {1, 2});

  EXPECT_EQ(ws.capture().count("Rowcounts recomputed."), c.rebuilds);
  EXPECT_EQ(ws.rowStatus(1), c.row1Removed ? -5 : 0);
  EXPECT_DOUBLE_EQ(ws.minAct(1), 0.0);  // the drift is gone
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ctx.ps.candCount, -(ws.n() + 2));
  EXPECT_EQ(ws.rowStatus(2), 0);  // the pass, not the check, marks the row
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowActivityRebuild,
    testing::Values(RebuildCase{"NoRemovalInBetween", 1.5, false, 1},
                    RebuildCase{"RemovalInBetween", 2, true, 2}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Round trips: presolve, the reduced problem solved by hand, postsolve.

struct RoundTripCase {
  std::string name;
  double a1, a2, rowLo, rowUp, c1, c2;
  // Expected.
  double x1, x2, dual, d1, d2;
  int basicColumn;  // the column basic in the forcing row's place, 0 if the row stays basic
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RowActivityRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// One forcing row on [0, 1]^2 and nothing else: presolve removes everything.
TEST_P(RowActivityRoundTrip, ForcingRowComesBackOptimal) {
  const RoundTripCase& c = GetParam();
  Lp lp({{c.a1, c.a2}});
  lp.row(1, c.rowLo, c.rowUp).col(1, 0, 1).col(2, 0, 1).cost(1, c.c1).cost(2, c.c2);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWACT});
  ASSERT_EQ(ws.resultCode, 2);  // nothing left
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{2 + 1, 1, 2}));

  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeRows, 0);
  EXPECT_EQ(rt.activeCols, 0);
  rt.postsolve();

  EXPECT_EQ(rt.columnValues(), (std::vector<double>{c.x1, c.x2}));
  EXPECT_DOUBLE_EQ(rt.y(1), c.dual);
  EXPECT_DOUBLE_EQ(rt.d(1), c.d1);
  EXPECT_DOUBLE_EQ(rt.d(2), c.d2);
  EXPECT_EQ(rt.basis(1), c.basicColumn == 1 ? 1 : 0);
  EXPECT_EQ(rt.basis(2), c.basicColumn == 2 ? 1 : 0);
  EXPECT_EQ(rt.basis(2 + 1), c.basicColumn == 0 ? 1 : 0);
  EXPECT_DOUBLE_EQ(ws.objConst, c.c1 * c.x1 + c.c2 * c.x2);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowActivityRoundTrip,
    testing::Values(
        // x1 + x2 >= 2 with costs 3 and 5: y = max(0, 3, 5) = 5.
        RoundTripCase{"ForcedToItsLowerBound", 1, 1, 2, kInf, 3, 5, 1, 1, 5, -2, 0, 2},
        // x1 - x2 <= -1 with costs -2 and 1: y = min(0, -2/1, 1/-1) = -2.
        RoundTripCase{"ForcedToItsUpperBound", 1, -1, -kInf, -1, -2, 1, 0, 1, -2, 0, -1, 1},
        // Costs that already hold the columns at their bounds: y = 0.
        RoundTripCase{"CostsAgree", 1, 1, 2, kInf, -3, -1, 1, 1, 0, -3, -1, 0},
        // x1 + x2 = 2, reached by the largest activity: the same dual, on an
        // equality, where either sign would be allowed.
        RoundTripCase{"ForcedEquation", 1, 1, 2, 2, 3, 5, 1, 1, 5, -2, 0, 2}),
    [](const auto& info) { return info.param.name; });

// min 3 x1 + 5 x2 + x3, row 1: x1 + x2 >= 2 (forcing), row 2: x2 + x3 >= 3 with
// x3 in [0, 5]. Row 2 stays as x3 >= 2 and binds with dual 1; the reduced cost
// 5 - 1 that x2 keeps from it decides row 1's dual (4), not its own cost.
TEST(RowActivityRoundTripWithReducedLp, ForcingDualSeesTheDualsOfTheRowsLeft) {
  Lp lp({{1, 1, 0}, {0, 1, 1}});
  lp.row(1, 2, kInf).row(2, 3, kInf).col(1, 0, 1).col(2, 0, 1).col(3, 0, 5);
  lp.cost(1, 3).cost(2, 5).cost(3, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWACT});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{3 + 1, 1, 2}));
  ASSERT_EQ(ws.rowStatus(2), 0);
  ASSERT_DOUBLE_EQ(ws.rowShift(2), -1);

  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeRows, 1);
  EXPECT_EQ(rt.activeCols, 1);
  // The reduced problem min x3 with x3 + 1 >= 3: x3 = 2 basic, row 2 binding.
  rt.x(3) = 2;
  rt.y(2) = 1;
  rt.d(3) = 0;
  ws.status(3) = 1;
  ws.status(3 + 2) = 0;
  EXPECT_DOUBLE_EQ(ws.objConst + 2, 3 + 5 + 2);
  rt.postsolve();

  EXPECT_EQ(rt.columnValues(), (std::vector<double>{1, 1, 2}));
  EXPECT_DOUBLE_EQ(rt.y(1), 4);
  EXPECT_DOUBLE_EQ(rt.y(2), 1);
  EXPECT_DOUBLE_EQ(rt.d(1), -1);
  EXPECT_DOUBLE_EQ(rt.d(2), 0);
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{0, 1, 1, 0, 0}));
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

// Seed 2638 of the random LPs, shrunk: the substitution takes column 3 out
// through row 1, and row 3 becomes -0.001125 x1 - 4 x2 - x4 = 12.3669140625
// held as a shift of about 7.4e5 against its bound of about -7.4e5, the very
// row 2 is. Its largest value 12.37359375 does not reach that right-hand
// side: the row neither forces its columns nor is out of reach, although the
// gap (6.7e-3) lies within feasTol of the shift. The optimum is 1629932.11.
TEST(RowActivityAfterSubstitution, CancelledShiftDoesNotForceTheRow) {
  Lp lp({{0, -625, -175000, -2250},
         {-0.001125, -4, 0, -1},
         {-0.001125, 699.125, 196875, 2530.25}});
  lp.row(1, 660236.328125, 660236.328125).row(2, 12.3669140625, 12.3669140625);
  lp.row(3, -742753.5022265625, -742753.5022265625);
  lp.col(1, 1.25, kInf).col(2, -3, -2).col(3, -kInf, 3.125).col(4, -0.375, 3.125);
  lp.cost(1, -0.0004232480468750006).cost(2, -1534.093009765625).cost(3, -432031.25);
  lp.cost(4, -5555.515625);
  ASSERT_NEAR(qztest::statedOptimum(lp).value_or(0), 1629932.112324, 1e-3);
  for (int scaleSwitch : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "scaling " << scaleSwitch);
    Workspace ws(lp);
    ws.runDriver({.procMask = QZ_PROC_ROWACT | QZ_PROC_AGGREGATE, .scaleSwitch = scaleSwitch});
    EXPECT_EQ(ws.resultCode, 0);
    EXPECT_FALSE(ws.capture().has("Primal infeasibility detected in presolve"));
    EXPECT_EQ(ws.status(3), -10) << "the substitution takes column 3 out";
    qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
  }
}

}  // namespace
