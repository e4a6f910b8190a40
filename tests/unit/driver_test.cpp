// presolveDriver: settings, the bound checks at the start, the driver's own
// fixed columns and free rows, the budget of the main loop, and the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lp_builder.hpp"
#include "messages.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::kInf;
using qztest::operator+;
using qztest::Lp;
using qztest::reportLines;
using qztest::Room;
using qztest::RunOptions;
using qztest::Workspace;
using Lines = std::vector<std::string>;

// A procedure bit that no reduction reads by itself: the pass runs (row file,
// activities, worklists) and removes nothing.
constexpr int kPassOnly = QZ_PROC_DUAL_ROWS;

TEST(DriverArguments, NullParameterBlockChangesNothingButTheTwoCodes) {
  Lp lp({{1, 1}, {0, 2}});
  lp.row(1, 0, 4).row(2, 1, 1).col(1, 3, 3);
  Workspace ws(lp);
  const auto before = ws.snapshot();
  ws.runDriver({.nullParams = true});
  EXPECT_EQ(ws.resultCode, -2);
  EXPECT_EQ(ws.elimCount, 0);
  EXPECT_EQ(ws.snapshot(), before);
  EXPECT_TRUE(ws.messages().empty());
}

struct SettingsCase {
  std::string name;
  int boundMode;
  double infinity;
  double boundRelaxCap;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class DriverSettings : public testing::TestWithParam<SettingsCase> {};

// Whatever the caller left in the block, the defaults come back and only the
// driver's arguments change them. A caller-stored fixTol of 0.5 would fix
// column 1 and a feasTol of 100 would accept column 2: neither happens.
TEST_P(DriverSettings, DefaultsAreRestoredAndArgumentsApplied) {
  const SettingsCase& c = GetParam();
  Lp lp({{1, 1, 1}});
  lp.row(1, 0, 10).col(1, 1, 1.2).col(2, 3, 2);
  Workspace ws(lp);
  ws.scrambleParams(0x55);
  PresolveParams& p = ws.params();
  p.fixTol = 0.5;
  p.feasTol = 100;
  p.maxPasses = 99;
  p.msgLevel = 7;
  ws.runDriver({.procMask = 99, .boundMode = c.boundMode, .infinity = c.infinity});

  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.boundCode(1), 0);
  EXPECT_EQ(ws.status(2), 3);
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.messages().front(), "Inconsistent bounds on variable 2");

  EXPECT_EQ(p.fixTol, 1e-10);
  EXPECT_EQ(p.zeroTol, 1e-35);
  EXPECT_EQ(p.feasTol, 1e-8);
  EXPECT_EQ(p.scaleTol, 1e-12);
  EXPECT_EQ(p.dualBoundCap, 10000.0);
  EXPECT_EQ(p.pivotRelTol, 0.01);
  EXPECT_EQ(p.pivotAbsTol, 1e-4);
  EXPECT_EQ(p.fillInLimit, 40.0);
  EXPECT_EQ(p.depPivotTol, 1e-8);
  EXPECT_EQ(p.dualSweeps, 10);
  EXPECT_EQ(p.boundSweeps, 5);
  EXPECT_EQ(p.depRhsTol, 1e-12);
  EXPECT_EQ(p.depDropTol, 1e-15);
  EXPECT_EQ(p.maxPasses, 4);
  EXPECT_EQ(p.infValue, c.infinity);
  EXPECT_EQ(p.infBound, 0.9 * c.infinity);
  EXPECT_EQ(p.boundMode, c.boundMode);
  EXPECT_EQ(p.procMask, 99);
  EXPECT_DOUBLE_EQ(p.boundRelaxCap, c.boundRelaxCap);
  EXPECT_EQ(p.numCols, 3);
  EXPECT_EQ(p.numRows, 1);
  EXPECT_EQ(p.numItems, 4);
  EXPECT_EQ(p.numNonzeros, 3);
  EXPECT_EQ(p.nonzerosIn, 3);
  EXPECT_EQ(ws.nnz, 3);
  // The caller's own field is left alone.
  EXPECT_EQ(p.msgLevel, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DriverSettings,
    testing::Values(SettingsCase{"KeepBounds", 0, 1e30, 1000.0},
                    // Tightening caps relaxed bounds at a tenth of infBound.
                    SettingsCase{"TightenBounds", 1, 1e30, 9e28},
                    SettingsCase{"RelaxBounds", 2, 1e30, 1000.0},
                    SettingsCase{"TightenWithSmallInfinity", 1, 1e20, 9e18}),
    [](const auto& info) { return info.param.name; });

struct ScalingCase {
  std::string name;
  int scaleSwitch;
  int passOpt;
  int methodOpt;
};

void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class ScalingSwitch : public testing::TestWithParam<ScalingCase> {};

TEST_P(ScalingSwitch, DecidesTheTwoScalingSettings) {
  const ScalingCase& c = GetParam();
  Lp lp({{1, 2}});
  lp.row(1, 0, 4);
  Workspace ws(lp);
  ws.scrambleParams(0x33);
  ws.runDriver({.procMask = 0, .scaleSwitch = c.scaleSwitch});
  EXPECT_EQ(ws.params().scalePassOpt, c.passOpt);
  EXPECT_EQ(ws.params().scaleMethodOpt, c.methodOpt);
}

INSTANTIATE_TEST_SUITE_P(Switch, ScalingSwitch,
                         testing::Values(ScalingCase{"Off", 0, 0, 0},
                                         ScalingCase{"Negative", -3, 0, 0},
                                         ScalingCase{"On", 1, 5, 2},
                                         ScalingCase{"AnyPositive", 7, 5, 2}),
                         [](const auto& info) { return info.param.name; });

TEST(DriverStart, EveryItemStartsActiveWithUnitScale) {
  Lp lp({{1, 2, 0}, {0, 1, 1}});
  lp.row(1, 0, 4).row(2, -kInf, 3);
  Workspace ws(lp);  // status, scale and rowEq hold junk before the call
  ws.runDriver({.procMask = 0});
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(ws.status(k), 0) << "item " << k;
    EXPECT_EQ(ws.scale(k), 1.0) << "item " << k;
  }
  EXPECT_EQ(ws.rowEq(1), 0);
  EXPECT_EQ(ws.rowEq(2), 0);
  EXPECT_EQ(ws.elimCount, 0);
  EXPECT_EQ(ws.resultCode, 0);
}

struct FixedCase {
  std::string name;
  double lo, up;
  bool fixed;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class DriverFixedColumn : public testing::TestWithParam<FixedCase> {};

TEST_P(DriverFixedColumn, LeavesAtItsUpperBoundWhenTheBoundsMeet) {
  const FixedCase& c = GetParam();
  Lp lp({{2}});
  lp.row(1, -kInf, 100).col(1, c.lo, c.up).cost(1, 3);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0});
  EXPECT_EQ(ws.status(1), c.fixed ? -3 : 0);
  EXPECT_EQ(ws.boundCode(1), c.fixed ? 1 : 0);
  EXPECT_EQ(ws.rowShift(1), c.fixed ? -2 * c.up : 0.0);
  EXPECT_EQ(ws.objConst, c.fixed ? 3 * c.up : 0.0);
  // A fixed column holds the value it left at in both slots.
  EXPECT_EQ(ws.lo(1), c.fixed ? c.up : c.lo);
  EXPECT_EQ(ws.up(1), c.up);
  EXPECT_EQ(ws.elimCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DriverFixedColumn,
    testing::Values(FixedCase{"Equal", 3, 3, true}, FixedCase{"EqualNegative", -5, -5, true},
                    FixedCase{"WithinTolerance", 2, 2 + 1e-10, true},
                    // The tolerance is relative to the lower bound.
                    FixedCase{"WithinRelativeTolerance", 1e6, 1e6 + 1e-5, true},
                    FixedCase{"JustOutsideTolerance", 0, 2e-10, false},
                    FixedCase{"Range", 0, 1, false}),
    [](const auto& info) { return info.param.name; });

// Fixed columns go into the shifts of every row of their storage area and into
// the objective constant, which the driver adds to; free rows leave too.
// Neither is recorded in elimList.
TEST(DriverStart, FixedColumnsAndFreeRowsLeaveBeforeAnyPass) {
  Lp lp({{2, 1, 0}, {-1, 0, 4}, {0, 0, 0}, {0, 0, 1}});
  lp.entry(3, 1, 1e-40);  // a negligible entry still takes part in the shift
  lp.row(1, 0, 10).row(2, -kInf, 8).row(3, 0, 1).row(4, -kInf, kInf);
  lp.col(1, 3, 3).col(2, 2, 2 + 1e-10).col(3, 0, 5);
  lp.cost(1, 4).cost(2, 1).cost(3, 7).shift(1, 0.5).objConst(1);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0});

  EXPECT_EQ(ws.status(1), -3);
  EXPECT_EQ(ws.status(2), -3);
  EXPECT_EQ(ws.status(3), 0);
  EXPECT_EQ(ws.rowStatus(4), -3);
  EXPECT_EQ(ws.boundCode(1), 1);
  EXPECT_EQ(ws.boundCode(2), 1);
  EXPECT_EQ(ws.boundCode(3), 0);
  EXPECT_DOUBLE_EQ(ws.rowShift(1), 0.5 - 3 * 2 - (2 + 1e-10));
  EXPECT_EQ(ws.rowShift(2), 3.0);
  EXPECT_DOUBLE_EQ(ws.rowShift(3), -3e-40);
  EXPECT_EQ(ws.rowShift(4), 0.0);
  EXPECT_DOUBLE_EQ(ws.objConst, 1 + 3 * 4 + (2 + 1e-10));
  EXPECT_EQ(ws.elimCount, 0);
  EXPECT_EQ(ws.rowsRemoved, 1);
  EXPECT_EQ(ws.colCount(1), 0);
  EXPECT_EQ(ws.colCount(2), 0);
  EXPECT_EQ(ws.colCount(3), 1);  // its entry in the free row 4 is not active
  EXPECT_EQ(ws.activeColumn(3), (std::vector<Lp::Entry>{{2, 4}}));
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.messages(), reportLines(3, 1, 0, 1, 1));
}

struct FreeRowCase {
  std::string name;
  double infinity, lo, up;
  bool free;
};

void PrintTo(const FreeRowCase& c, std::ostream* os) { *os << c.name; }

class DriverFreeRow : public testing::TestWithParam<FreeRowCase> {};

TEST_P(DriverFreeRow, IsRemovedWhenBothBoundsLieBeyondInfBound) {
  const FreeRowCase& c = GetParam();
  Lp lp({{1}});
  lp.row(1, c.lo, c.up).col(1, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0, .infinity = c.infinity});
  EXPECT_EQ(ws.rowStatus(1), c.free ? -3 : 0);
  EXPECT_EQ(ws.rowsRemoved, c.free ? 1 : 0);
  EXPECT_EQ(ws.elimCount, 0);
  const long entries = c.free ? 0 : 1;
  EXPECT_EQ(ws.messages(), reportLines(c.free ? 0 : 1, 1, 0, entries, entries));
  EXPECT_EQ(ws.colCount(1), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DriverFreeRow,
    testing::Values(FreeRowCase{"AtInfinity", 1e30, -1e30, 1e30, true},
                    FreeRowCase{"BeyondInfBound", 1e30, -9.1e29, 9.1e29, true},
                    FreeRowCase{"AtInfBound", 1e30, -9e29, 9e29, false},
                    FreeRowCase{"OneSideFinite", 1e30, -1e30, 5, false},
                    FreeRowCase{"SmallInfinity", 1e20, -1e20, 1e20, true},
                    FreeRowCase{"SmallInfinityOneSide", 1e20, -1e20, 1e19, false},
                    FreeRowCase{"LargeBoundsUnderDefaultInfinity", 1e30, -1e20, 1e20, false}),
    [](const auto& info) { return info.param.name; });

TEST(DriverBoundCheck, InconsistentColumnStopsTheChecksAndStillReports) {
  // Column 3 would be fixed and the row is free, but the checks stop at column 2.
  Lp lp({{1, 1, 1}});
  lp.row(1, -kInf, kInf).col(1, 0, 1).col(2, 5, 4).col(3, 2, 2).cost(3, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DEFAULT});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.status(2), 3);
  EXPECT_EQ(ws.status(3), 0);
  EXPECT_EQ(ws.rowStatus(1), 0);
  EXPECT_EQ(ws.boundCode(1), 0);
  EXPECT_EQ(ws.boundCode(2), 0);
  EXPECT_EQ(ws.rowShift(1), 0.0);
  EXPECT_EQ(ws.objConst, 0.0);
  EXPECT_EQ(ws.messages(),
            Lines{"Inconsistent bounds on variable 2"} + reportLines(1, 3, 0, 3, 1));
}

TEST(DriverBoundCheck, InconsistentRowStopsTheRowChecksAndStillReports) {
  Lp lp({{1, 0}, {1, 1}, {0, 1}});
  lp.row(1, -kInf, kInf).row(2, 5, 4).row(3, -kInf, kInf).col(2, 3, 3);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DEFAULT});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.status(2), -3);  // the column checks ran to the end
  EXPECT_EQ(ws.rowStatus(1), -3);
  EXPECT_EQ(ws.rowStatus(2), 3);
  EXPECT_EQ(ws.rowStatus(3), 0);
  // Column 1's entry in the free row 1 is not counted.
  EXPECT_EQ(ws.messages(),
            Lines{"Inconsistent bounds on constraint 2"} + reportLines(2, 1, 0, 1, 1));
}

TEST(DriverBoundCheck, CrossingWithinFeasibilityToleranceIsNotInconsistent) {
  Lp lp({{1}});
  lp.row(1, 0, 1 + 5e-9).col(1, 1 + 5e-9, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.messages(), reportLines(1, 1, 0, 1, 1));
}

// Bounds crossed by more than feasTol, but by less than the relative
// tolerance of the final closing step: the item reported inconsistent keeps
// the bounds the caller gave, which are what proves the LP infeasible.
struct InconsistentCase {
  std::string name;
  bool onRow;
  std::string message;
};

void PrintTo(const InconsistentCase& c, std::ostream* os) { *os << c.name; }

class InconsistentBounds : public testing::TestWithParam<InconsistentCase> {};

TEST_P(InconsistentBounds, StayAsTheCallerGaveThem) {
  const InconsistentCase& c = GetParam();
  const double lo = 1e6 + 1e-3, up = 1e6;
  Lp lp({{1}});
  lp.row(1, 0, 2e6).col(1, 0, 2e6);
  if (c.onRow) lp.row(1, lo, up); else lp.col(1, lo, up);
  Workspace ws(lp);
  ws.runDriver();
  const int item = c.onRow ? 2 : 1;
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.status(item), 3);
  EXPECT_EQ(ws.lo(item), lo);
  EXPECT_EQ(ws.up(item), up);
  EXPECT_EQ(ws.messages(), Lines{c.message} + reportLines(1, 1, 0, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Items, InconsistentBounds,
    testing::Values(InconsistentCase{"Column", false, "Inconsistent bounds on variable 1"},
                    InconsistentCase{"Row", true, "Inconsistent bounds on constraint 1"}),
    [](const auto& info) { return info.param.name; });

struct CrossingCase {
  std::string name;
  bool onRow;
  double lo, up;
  double loAfter, upAfter;
};

void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

class CrossedBounds : public testing::TestWithParam<CrossingCase> {};

TEST_P(CrossedBounds, AreClosedOnTheBoundOfSmallerMagnitude) {
  const CrossingCase& c = GetParam();
  Lp lp({{1}});
  lp.row(1, 0, 10).col(1, 0, 10);
  if (c.onRow) lp.row(1, c.lo, c.up); else lp.col(1, c.lo, c.up);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0});
  const int item = c.onRow ? 2 : 1;
  EXPECT_EQ(ws.lo(item), c.loAfter);
  EXPECT_EQ(ws.up(item), c.upAfter);
  EXPECT_EQ(ws.resultCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, CrossedBounds,
    testing::Values(CrossingCase{"ColumnAboveOne", false, 1 + 1e-9, 1, 1, 1},
                    CrossingCase{"ColumnNegative", false, -1, -1 - 1e-9, -1, -1},
                    CrossingCase{"TieTakesTheLowerBound", false, 3e-9, -3e-9, 3e-9, 3e-9},
                    CrossingCase{"Row", true, 1 + 5e-9, 1, 1, 1},
                    CrossingCase{"NotCrossed", false, 0, 1, 0, 1},
                    // A column fixed at the start is removed at its upper bound,
                    // which both slots hold.
                    CrossingCase{"RemovedColumnHoldsItsValue", false, 1 + 1e-11, 1, 1, 1}),
    [](const auto& info) { return info.param.name; });

// x4 is free, x1 fixed, row 3 free. With or without a pass the report counts
// the entries in active rows: x4's entry in the removed row 3 goes behind its
// active part.
TEST(DriverReport, FiveLinesFromTheActiveParts) {
  Lp lp({{1, 1, 0, 1}, {0, 1, 1, 1}, {0, 0, 0, 1}});
  lp.row(1, 0, 10).row(2, 0, 10).row(3, -kInf, kInf);
  lp.col(1, 1, 1).col(2, 0, 10).col(3, 0, 10).col(4, -kInf, kInf);
  const Lines report{" ",
                     "Number of rows       :       2",
                     "Number of columns    :       3",
                     "Free variables       :       1",
                     "No. of A nonzeros    :       5",
                     "Largest column count :       2"};
  for (const int mask : {0, kPassOnly}) {
    Workspace ws(lp);
    ws.runDriver({.procMask = mask});
    const Lines pass = mask == 0 ? Lines{} : Lines{" ", "Process: presolv", "Presolve done..."};
    EXPECT_EQ(ws.messages(), pass + report) << mask;
    EXPECT_EQ(ws.rowsRemoved, 1);
    EXPECT_EQ(ws.colCount.values(), (std::vector<int>{0, 2, 1, 2})) << mask;
    EXPECT_EQ(ws.inactiveColumn(4), (std::vector<Lp::Entry>{{3, 1}})) << mask;
  }
}

// Without a pass the driver lays out the active parts itself: what the caller
// left in colBeg/colEnd (the row half included) is not read.
TEST(DriverReport, IgnoresWhatTheCallerLeftInColBegAndColEnd) {
  Lp lp({{1, 1}, {1, 0}, {1, 0}});
  lp.row(1, 0, 1).row(2, -kInf, kInf).row(3, 0, 1);
  for (const int junk : {0, 1, -5, INT_MAX}) {
    Workspace ws(lp);
    for (int k = 1; k <= lp.n() + lp.m(); ++k) ws.colBeg(k) = ws.colEnd(k) = junk;
    ws.runDriver({.procMask = 0});
    EXPECT_EQ(ws.messages(), reportLines(2, 2, 0, 3, 2)) << junk;
    EXPECT_EQ(ws.colCount.values(), (std::vector<int>{2, 1})) << junk;
    EXPECT_EQ(ws.colBeg(1), ws.colStart(1)) << junk;
    EXPECT_EQ(ws.inactiveColumn(1), (std::vector<Lp::Entry>{{2, 1}})) << junk;
  }
}

struct NothingLeftCase {
  std::string name;
  Lp lp;
  int procMask;
  int resultCode;
};

void PrintTo(const NothingLeftCase& c, std::ostream* os) { *os << c.name; }

class NothingLeft : public testing::TestWithParam<NothingLeftCase> {};

TEST_P(NothingLeft, SetsResultCodeTwoOnlyWhenNoRowAndNoColumnRemain) {
  const NothingLeftCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = c.procMask});
  EXPECT_EQ(ws.resultCode, c.resultCode);
}

Lp fixedColumnsWithRows(double rowLo, double rowUp) {
  Lp lp({{1, 1}});
  lp.col(1, 1, 1).col(2, 2, 2).row(1, rowLo, rowUp);
  return lp;
}

Lp singletonFixingItsColumn() {
  Lp lp({{1}});
  lp.col(1, 0, 10).row(1, 2, 2);
  return lp;
}

Lp freeRowAndFreeColumn() {
  Lp lp({{1}});
  lp.col(1, -kInf, kInf);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Problems, NothingLeft,
    testing::Values(
        NothingLeftCase{"FixedColumnsFreeRow", fixedColumnsWithRows(-kInf, kInf), 0, 2},
        NothingLeftCase{"FixedColumnsRowLeft", fixedColumnsWithRows(0, 5), 0, 0},
        NothingLeftCase{"ColumnLeft", freeRowAndFreeColumn(), 0, 0},
        NothingLeftCase{"RemovedByAPass", singletonFixingItsColumn(), QZ_PROC_ROWSNG, 2},
        NothingLeftCase{"EmptyProblem", Lp(0, 0), QZ_PROC_DEFAULT, 2}),
    [](const auto& info) { return info.param.name; });

// Row 1 is a singleton that rowsng drops in every bound mode.
Lp droppableSingleton() {
  Lp lp({{1, 0}, {1, 1}});
  lp.row(1, 0, 20).row(2, 0, 5).col(1, 0, 10).col(2, 0, 10);
  return lp;
}

struct RoomCase {
  std::string name;
  int rowIdxCap, colIdxCap;
  bool passRuns;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class DriverRoom : public testing::TestWithParam<RoomCase> {};

// The pass keeps its row values behind the column values: it needs a value
// array of 2*nnz + 1 entries and nnz entries of colIdx (nnz = 3 here).
TEST_P(DriverRoom, PassIsSkippedWithoutRoomForTheRowFile) {
  const RoomCase& c = GetParam();
  Workspace ws(droppableSingleton(), Room{c.rowIdxCap, c.colIdxCap});
  ws.runDriver({.procMask = QZ_PROC_ROWSNG});
  EXPECT_EQ(ws.resultCode, 0);
  if (c.passRuns) {
    EXPECT_EQ(ws.rowStatus(1), -14);
    EXPECT_EQ(ws.messages(),
              (Lines{" ", "Process: presolv", "ROWSNG:    0 columns,    1 rows removed",
                     "Presolve done..."} +
               reportLines(1, 2, 0, 2, 1)));
  } else {
    EXPECT_EQ(ws.rowStatus(1), 0);
    EXPECT_EQ(ws.messages(),
              Lines{"Not enough memory, presolve skipped"} + reportLines(2, 2, 0, 3, 2));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Capacities, DriverRoom,
    testing::Values(RoomCase{"ExactlyEnough", 7, 3, true},
                    RoomCase{"ValueArrayOneShort", 6, 3, false},
                    RoomCase{"ValueArrayHoldsOnlyTheColumns", 3, 3, false},
                    RoomCase{"ColIdxOneShort", 7, 2, false}),
    [](const auto& info) { return info.param.name; });

// A 2x2 problem given straight in the caller's arrays, with the column file
// laid out as the test chooses: nothing reduces (two entries in every row and
// column), so the pass only builds its row file.
struct RawLayout {
  std::vector<int> colStart;
  std::vector<int> rowIdx;
  std::vector<double> value;
  int nnz;
  int colIdxCap;

  std::vector<std::string> run() {
    const int m = 2, n = 2, items = 4;
    std::vector<double> obj{1, 1}, shift(m, 0.0), lo{0, 0, 1, 1}, up{5, 5, 8, 8};
    std::vector<double> d1(items), d2(items), d3(items), d4(items), d5(items), d6(items),
        d7(items), d8(items), d9(items), scale(items), mUp(n), mLo(n), w19(m), w20(m);
    std::vector<int> w14(items), boundCode(n), rowEq(m), colBeg(items), colEnd(items),
        status(items), candList(items), candMark(items), activeCols(items), touched(items),
        w35(items), elimList(items), colType(items, 0), colCount(n), colIdx(colIdxCap);
    for (int j = 0; j < n; ++j) {
      colBeg[j] = colStart[j];
      colEnd[j] = colStart[j + 1] - 1;
    }
    PresolveParams params{};
    qztest::MessageCapture capture;
    capture.attach(params);
    int count = nnz, elimCount = 0, resultCode = 0, rowsRemoved = 0;
    double objConst = 0;
    presolveDriver(m, n, &count, static_cast<int>(value.size()), colIdxCap, obj.data(),
                   shift.data(), lo.data(), up.data(), d1.data(), d2.data(), d3.data(), d4.data(),
                   w14.data(), d5.data(), mUp.data(), d6.data(), mLo.data(), w19.data(),
                   w20.data(), d7.data(), d8.data(), scale.data(), value.data(), boundCode.data(),
                   rowEq.data(), colStart.data(), colBeg.data(), colEnd.data(), status.data(),
                   candList.data(), candMark.data(), activeCols.data(), touched.data(),
                   w35.data(), elimList.data(), colType.data(), colCount.data(), rowIdx.data(),
                   colIdx.data(), &elimCount, &resultCode, &objConst, &rowsRemoved,
                   QZ_PROC_ROWSNG | QZ_PROC_COLSNG, 0, 0, &params, 1e30);
    EXPECT_EQ(resultCode, 0);
    return capture.lines();
  }
};

TEST(DriverRoom, RowFileGoesBehindAFirstAreaThatStartsLate) {
  // The areas start at entry 3: the four column values are entries 3..6, so
  // the row values must start behind entry 6, not behind entry nnz = 4.
  RawLayout raw{{3, 5, 7}, {0, 0, 1, 2, 1, 2}, {0, 0, 1, 2, 3, 4}, 4, 4};
  raw.value.resize(6 + 1 + 4, -7.0);
  raw.rowIdx.resize(raw.value.size(), 0);
  const auto lines = raw.run();
  EXPECT_EQ(lines.at(1), "Process: presolv");
  std::vector<double> columnValues(raw.value.begin() + 2, raw.value.begin() + 6);
  std::sort(columnValues.begin(), columnValues.begin() + 2);
  std::sort(columnValues.begin() + 2, columnValues.end());
  EXPECT_EQ(columnValues, (std::vector<double>{1, 2, 3, 4}));
}

TEST(DriverRoom, CountBelowTheStoredEntriesNeedsRoomForAllOfThem) {
  // The caller says nnz = 2 but the areas hold 4 entries: a colIdx of 2 cannot
  // take the row file, so the pass is skipped instead of writing past it.
  RawLayout raw{{1, 3, 5}, {1, 2, 1, 2}, {1, 2, 3, 4}, 2, 2};
  raw.value.resize(16, 0.0);
  raw.rowIdx.resize(16, 0);
  const auto lines = raw.run();
  EXPECT_EQ(lines.at(0), "Not enough memory, presolve skipped");
  EXPECT_EQ((std::vector<double>(raw.value.begin(), raw.value.begin() + 4)),
            (std::vector<double>{1, 2, 3, 4}));
}

TEST(DriverMask, ZeroOrNegativeMaskRunsNoPass) {
  // A negative mask whose rowsng bit is set still skips the first pass.
  for (const int mask : {0, INT_MIN | QZ_PROC_ROWSNG}) {
    Workspace ws(droppableSingleton());
    ws.runDriver({.procMask = mask});
    EXPECT_EQ(ws.rowStatus(1), 0) << mask;
    EXPECT_EQ(ws.params().procMask, mask);
    EXPECT_EQ(ws.messages(), reportLines(2, 2, 0, 3, 2)) << mask;
  }
}

// When no pass runs, the reduced problem is still the original one without
// the fixed column x4 and the free row 3, and the caller reads it off the
// arrays the usual way, whatever it left in colBeg/colEnd:
//   min -x1 - 2 x2 + x3 + 3 x4
//   row 1:  x1 + x2      +   x4 <= 6
//   row 2:  x1 - x2 + x3        >= -2
//   row 3:  x1 + x2 + x3 +   x4    (free)
//   row 4:       x2      + 2 x4 <= 5
//   x1 in [0, 4], x2 in [0, 3], x3 in [0, 5], x4 = 1; optimum -5 at (2, 3, 0, 1).
Lp freeRowAndFixedColumn() {
  Lp lp({{1, 1, 0, 1}, {1, -1, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 2}});
  lp.row(1, -kInf, 6).row(2, -2, kInf).row(3, -kInf, kInf).row(4, -kInf, 5);
  lp.col(1, 0, 4).col(2, 0, 3).col(3, 0, 5).col(4, 1, 1);
  lp.cost(1, -1).cost(2, -2).cost(3, 1).cost(4, 3);
  return lp;
}

struct NoPassCase {
  std::string name;
  int procMask;
  Room room;
  bool junkLayout;  // colBeg/colEnd left as junk, else set to the whole areas
  Lines aggregator;  // the lines of the aggregator pass that follows, if any
};

// The aggregator pass after a skipped presolve pass: there is no equality row
// to aggregate, or no room for its copies of the matrix.
const Lines kNothingToAggregate{" ", "Process: aggregator", "      0 doubleton rows found",
                                "      0 row/cols eliminated,       0 fill-in created.",
                                "Aggregator done..."};
// With every bit (a mask of -1) the dependent rows and the sparser report too.
const Lines kNothingToAggregateAnyStep{" ", "Process: aggregator", "      0 rows dependent",
                                       "      0 doubleton rows found",
                                       "      0 implied-free columns substituted",
                                       "      0 row/cols eliminated,       0 fill-in created.",
                                       "      0 nonzeros eliminated", "Aggregator done..."};
const Lines kNoRoomToAggregate{" ", "Process: aggregator", "Aggregator skipped due to memory limit",
                               "Aggregator done..."};

void PrintTo(const NoPassCase& c, std::ostream* os) { *os << c.name; }

class DriverWithoutPass : public testing::TestWithParam<NoPassCase> {};

TEST_P(DriverWithoutPass, HandsOverTheActiveEntriesOnly) {
  const NoPassCase& c = GetParam();
  const Lp lp = freeRowAndFixedColumn();
  Workspace ws(lp, c.room);
  if (!c.junkLayout) {
    for (int j = 1; j <= lp.n(); ++j) {
      ws.colBeg(j) = ws.colStart(j);
      ws.colEnd(j) = ws.colStart(j + 1) - 1;
    }
  }
  ws.runDriver({.procMask = c.procMask});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.status(4), -3);
  EXPECT_EQ(ws.rowStatus(3), -3);
  EXPECT_EQ(ws.messages(), (c.procMask > 0 ? Lines{"Not enough memory, presolve skipped"}
                                           : Lines{}) +
                               c.aggregator + reportLines(3, 3, 0, 6, 3));

  // Each active column holds exactly its entries in active rows.
  for (int j = 1; j <= 3; ++j) {
    std::vector<Lp::Entry> expected;
    for (const Lp::Entry& e : lp.column(j))
      if (e.row != 3) expected.push_back(e);
    std::vector<Lp::Entry> active = ws.activeColumn(j);
    auto byRow = [](const Lp::Entry& a, const Lp::Entry& b) { return a.row < b.row; };
    std::sort(active.begin(), active.end(), byRow);
    EXPECT_EQ(active, expected) << "column " << j;
    EXPECT_EQ(ws.colCount(j), static_cast<int>(expected.size())) << "column " << j;
  }
  EXPECT_EQ(ws.colCount(4), 0);

  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeRows, 3);
  EXPECT_EQ(rt.activeCols, 3);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_DOUBLE_EQ(*reduced, -5);
  EXPECT_EQ(qztest::statedOptimum(lp), std::optional<double>(-5));
  rt.postsolve();
  EXPECT_EQ(rt.columnValues(), (std::vector<double>{2, 3, 0, 1}));
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  const std::vector<int> flags = rt.basis.values();
  EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), lp.m());
}

// nnz = 12: a pass needs a value array of 25 entries. A negative mask skips
// the first presolve pass only; the aggregator pass after it finds nothing,
// and the loop ends there.
INSTANTIATE_TEST_SUITE_P(
    Runs, DriverWithoutPass,
    testing::Values(NoPassCase{"MaskZero", 0, {}, true, {}},
                    NoPassCase{"MaskZeroWholeAreas", 0, {}, false, {}},
                    NoPassCase{"NegativeMask", INT_MIN | QZ_PROC_DEFAULT, {}, true,
                               kNothingToAggregate},
                    NoPassCase{"NegativeMaskWholeAreas", -1, {}, false, kNothingToAggregateAnyStep},
                    NoPassCase{"NegativeMaskWithoutAggregator", INT_MIN | 255, {}, true, {}},
                    NoPassCase{"ValueArrayTooSmall", QZ_PROC_DEFAULT, Room{24, {}}, true,
                               kNoRoomToAggregate},
                    NoPassCase{"ValueArrayTooSmallWholeAreas", QZ_PROC_DEFAULT, Room{24, {}},
                               false, kNoRoomToAggregate}),
    [](const auto& info) { return info.param.name; });

// rowsng (bound mode 1) narrows x1 to [1, 1 + 1e-11]: not fixed for the pass,
// fixed for the driver, which removes it after its loop at its upper bound.
TEST(DriverAfterLoop, ColumnLeftFixedByThePassIsRemoved) {
  const double top = 1 + 1e-11;
  Lp lp({{1, 0}, {1, 1}});
  lp.row(1, 1, top).row(2, 0, 100).col(1, 0, 10).col(2, 0, 10).cost(1, 2);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWSNG, .boundMode = 1});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowStatus(1), -14);
  EXPECT_EQ(ws.status(1), -8);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{3, 1}));
  EXPECT_EQ(ws.lo(1), top);  // the value it left at, in both slots
  EXPECT_EQ(ws.up(1), top);
  EXPECT_EQ(ws.rowShift(1), 0.0);  // row 1 is no longer active
  EXPECT_EQ(ws.rowShift(2), -top);
  EXPECT_EQ(ws.objConst, 2 * top);
  EXPECT_EQ(ws.colCount(1), 0);
  EXPECT_EQ(ws.colCount(2), 1);
  EXPECT_EQ(ws.messages(),
            (Lines{" ", "Process: presolv", "ROWSNG:    0 columns,    1 rows removed",
                   "Presolve done..."} +
             reportLines(1, 1, 0, 1, 1)));
}

TEST(DriverMessages, NullCallbackSilencesTheDriverWithoutChangingResults) {
  Workspace loud(droppableSingleton());
  Workspace quiet(droppableSingleton());
  quiet.params().msgCallback = nullptr;
  loud.runDriver({.procMask = QZ_PROC_ROWSNG});
  quiet.runDriver({.procMask = QZ_PROC_ROWSNG});
  EXPECT_FALSE(loud.messages().empty());
  EXPECT_TRUE(quiet.messages().empty());
  EXPECT_EQ(quiet.status.values(), loud.status.values());
  EXPECT_EQ(quiet.eliminated(), loud.eliminated());
}

}  // namespace
