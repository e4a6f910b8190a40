// Bound check: implied bounds propagated through the rows, then taken back or
// relaxed by the bound mode; columns left without room are fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/heapsort.hpp"
#include "lp_builder.hpp"
#include "presolve/activity.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qz::detail::Vec1;
using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::RoundTrip;
using qztest::Workspace;
using Lines = std::vector<std::string>;

constexpr int kBoundCheckOnly = QZ_PROC_BNDCHK;

// ---------------------------------------------------------------------------
// heapSortByKey

struct SortCase {
  std::string name;
  std::vector<int> list;
  int count;              // positions 1..count are sorted
  std::vector<int> keys;  // key of value v is keys[v - 1]
  std::vector<int> expected;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class HeapSortByKey : public testing::TestWithParam<SortCase> {};

TEST_P(HeapSortByKey, OrdersTheListByKey) {
  SortCase c = GetParam();
  qz::detail::heapSortByKey(c.count, Vec1<int>(c.list.data()), Vec1<int>(c.keys.data()));
  EXPECT_EQ(c.list, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeapSortByKey,
    testing::Values(SortCase{"EqualKeysComeOutReversed", {1, 2}, 2, {5, 5}, {2, 1}},
                    SortCase{"ThreeKeys", {1, 2, 3}, 3, {3, 1, 2}, {2, 3, 1}},
                    SortCase{"DescendingKeys", {1, 2, 3, 4, 5}, 5, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}},
                    SortCase{"OneEntryStays", {4, 1}, 1, {9, 0, 0, 1}, {4, 1}},
                    SortCase{"NoEntry", {3, 2}, 0, {3, 2, 1}, {3, 2}},
                    SortCase{"OnlyTheFirstCountPositions", {1, 2, 3}, 2, {2, 1, 0}, {2, 1, 3}}),
    [](const auto& info) { return info.param.name; });

TEST(HeapSortByKeyLong, KeepsEveryValueAndSortsManyEqualKeys) {
  std::vector<int> list, keys;
  for (int v = 1; v <= 200; ++v) {
    list.push_back(201 - v);
    keys.push_back((v * 37) % 11);
  }
  qz::detail::heapSortByKey(200, Vec1<int>(list.data()), Vec1<int>(keys.data()));
  for (std::size_t p = 1; p < list.size(); ++p)
    EXPECT_LE(keys[list[p - 1] - 1], keys[list[p] - 1]) << "position " << p;
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  for (int v = 1; v <= 200; ++v) EXPECT_EQ(sorted[v - 1], v);
}

// ---------------------------------------------------------------------------
// The slack form of the activities

// Row 1: 1 <= x + 2y <= 4, row 2: -x + y <= 3; x in [0, 2], y in [-1, inf).
TEST(SlackActivity, RowBoundsMoveIntoTheSumsAndARefreshMatchesARebuild) {
  Lp lp({{1, 2}, {-1, 1}});
  lp.row(1, 1, 4).row(2, -kInf, 3).col(1, 0, 2).col(2, -1, kInf);
  Workspace ws(lp);
  Contexts c = ws.passReady();
  qz::detail::rebuildSlackActivity(ws.params(), c.md, c.act);
  // Largest: 2 + inf - 1 and 0 + inf - inf; smallest: -2 - 4 and -2 - 1 - 3.
  EXPECT_EQ(ws.maxInf(1), 1);
  EXPECT_DOUBLE_EQ(ws.maxAct(1), 1.0);
  EXPECT_EQ(ws.minInf(1), 0);
  EXPECT_DOUBLE_EQ(ws.minAct(1), -6.0);
  EXPECT_EQ(ws.maxInf(2), 2);
  EXPECT_DOUBLE_EQ(ws.maxAct(2), 0.0);
  EXPECT_EQ(ws.minInf(2), 0);
  EXPECT_DOUBLE_EQ(ws.minAct(2), -6.0);

  // y gets an upper bound of 5: the rows of y are recomputed.
  ws.up(2) = 5;
  qz::detail::refreshSlackActivity(ws.params(), c.md, c.act, ws.colBeg(2), ws.colEnd(2),
                                   c.md.rowIdx);
  EXPECT_EQ(ws.maxInf(1), 0);
  EXPECT_DOUBLE_EQ(ws.maxAct(1), 11.0);
  EXPECT_EQ(ws.maxInf(2), 1);
  EXPECT_DOUBLE_EQ(ws.maxAct(2), 5.0);
  const std::vector<double> refreshed = {ws.minAct(1), ws.maxAct(1), ws.minAct(2), ws.maxAct(2)};
  qz::detail::rebuildSlackActivity(ws.params(), c.md, c.act);
  EXPECT_EQ(refreshed,
            (std::vector<double>{ws.minAct(1), ws.maxAct(1), ws.minAct(2), ws.maxAct(2)}));
  EXPECT_EQ(ws.maxInf(1), 0);
  EXPECT_EQ(ws.maxInf(2), 1);
}

// ---------------------------------------------------------------------------
// What each bound mode leaves on the columns that stay

struct ModeCase {
  std::string name;
  Lp lp;
  int boundMode;
  // Expected column bounds, savedLo and savedUp after the call.
  std::vector<double> lo, up, savedLo, savedUp;
  std::string log;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class BoundModes : public testing::TestWithParam<ModeCase> {};

TEST_P(BoundModes, LeaveTheBoundsTheModeAsksFor) {
  const ModeCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = c.boundMode});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.eliminated(), std::vector<int>{});
  for (int j = 1; j <= c.lp.n(); ++j) {
    const std::size_t e = static_cast<std::size_t>(j - 1);
    EXPECT_EQ(ws.status(j), 0) << "column " << j;
    EXPECT_DOUBLE_EQ(ws.lo(j), c.lo[e]) << "column " << j;
    EXPECT_DOUBLE_EQ(ws.up(j), c.up[e]) << "column " << j;
    EXPECT_DOUBLE_EQ(ws.work12(j), c.savedLo[e]) << "savedLo, column " << j;
    EXPECT_DOUBLE_EQ(ws.work13(j), c.savedUp[e]) << "savedUp, column " << j;
  }
  EXPECT_EQ(ws.capture().startingWith("BNDCHK:"), Lines{c.log});
}

// x + y <= 1 and x - y >= 0.5 with x, y >= 0 narrow x to [0.5, 1] and y to
// [0, 0.5].
Lp twoRows() {
  Lp lp({{1, 1}, {1, -1}});
  lp.row(1, -kInf, 1).row(2, 0.5, kInf);
  return lp;
}

// x + y = 1 over [0, 1] each: the entries are examined y first.
Lp equality() {
  Lp lp({{1, 1}});
  lp.row(1, 1, 1).col(1, 0, 1).col(2, 0, 1);
  return lp;
}

// The single row a x within [rowLo, rowUp] on an integer x in [0, 10].
Lp integerRow(double rowLo, double rowUp) {
  Lp lp({{1}});
  lp.row(1, rowLo, rowUp).col(1, 0, 10).integer(1);
  return lp;
}

// equality() with both columns integer: every bound it derives is integral
// already, so no rounding cuts into it.
Lp integerEquality() {
  Lp lp = equality();
  lp.integer(1).integer(2);
  return lp;
}

// Rows x >= 1 and x <= 1 + 1e-12 on x in [0, 10]: both bounds derived.
Lp bothDerived() {
  Lp lp({{1}, {1}});
  lp.row(1, 1, kInf).row(2, -kInf, 1 + 1e-12).col(1, 0, 10);
  return lp;
}

// x + y <= 1 + 1e-12 with x in [1, 10], y in [0, 5]: x is held at its lower
// bound by a row with another column, which postsolve cannot hand x's reduced
// cost to, so x stays (and y, held at 0 the same way).
Lp heldByAWiderRow() {
  Lp lp({{1, 1}});
  lp.row(1, -kInf, 1 + 1e-12).col(1, 1, 10).col(2, 0, 5);
  return lp;
}

// One column and the single row x >= rowLo or x <= rowUp that raises or lowers
// one of its bounds (to -100 or 100) in bound mode 2, where the default cap
// of 1000 decides with the column's own bounds whether the raised side is
// dropped.
Lp relaxedSide(double colLo, double colUp, double rowLo, double rowUp) {
  Lp lp({{1}});
  lp.row(1, rowLo, rowUp).col(1, colLo, colUp);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Relax, BoundModes,
    testing::Values(
        ModeCase{"LowerKeptWhenBothBoundsAreFar", relaxedSide(-5000, 5000, -100, kInf), 2, {-5000},
                 {5000}, {-kInf}, {kInf}, "BNDCHK:    0 columns,    0 bnds relaxed"},
        ModeCase{"LowerDroppedWhenFurtherOutThanTheUpper", relaxedSide(-6000, 5000, -100, kInf),
                 2, {-kInf}, {5000}, {-6000}, {kInf}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"LowerDroppedUnderASmallUpper", relaxedSide(-300, 500, -100, kInf), 2, {-kInf},
                 {500}, {-300}, {kInf}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"LowerDroppedWithoutUpper", relaxedSide(-5000, kInf, -100, kInf), 2, {-kInf},
                 {kInf}, {-5000}, {kInf}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"UpperKeptWhenBothBoundsAreFar", relaxedSide(-5000, 5000, -kInf, 100), 2, {-5000},
                 {5000}, {-kInf}, {kInf}, "BNDCHK:    0 columns,    0 bnds relaxed"},
        ModeCase{"UpperDroppedWhenFurtherOutThanTheLower", relaxedSide(-5000, 6000, -kInf, 100),
                 2, {-5000}, {kInf}, {-kInf}, {6000}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"UpperDroppedOverASmallLower", relaxedSide(-500, 300, -kInf, 100), 2, {-500},
                 {kInf}, {-kInf}, {300}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"UpperDroppedWithoutLower", relaxedSide(-kInf, 5000, -kInf, 100), 2, {-kInf},
                 {kInf}, {-kInf}, {5000}, "BNDCHK:    0 columns,    1 bnds relaxed"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundModes,
    testing::Values(
        ModeCase{"TwoRowsKeep", twoRows(), 0, {0, 0}, {kInf, kInf}, {0, 0}, {kInf, kInf},
                 "BNDCHK:    0 columns,    0 bnds tightened"},
        // Bound mode 1 takes the derived bounds back too, and counts none.
        ModeCase{"TwoRowsTighten", twoRows(), 1, {0, 0}, {kInf, kInf}, {0, 0}, {kInf, kInf},
                 "BNDCHK:    0 columns,    0 bnds tightened"},
        // x >= 0 follows from x >= y + 0.5 and y >= 0: it is dropped.
        ModeCase{"TwoRowsRelax", twoRows(), 2, {-kInf, 0}, {kInf, kInf}, {0, -kInf},
                 {kInf, kInf}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"EqualityKeep", equality(), 0, {0, 0}, {1, 1}, {0, 0}, {1, 1},
                 "BNDCHK:    0 columns,    0 bnds tightened"},
        // The pre-pass drops both bounds of y, the propagation derives them
        // again, and the column pass drops them for good; x keeps [0, 1].
        ModeCase{"EqualityRelax", equality(), 2, {0, -kInf}, {1, kInf}, {-kInf, 0}, {kInf, 1},
                 "BNDCHK:    0 columns,    2 bnds relaxed"},
        ModeCase{"IntegerRoundingTakenBackInKeepMode", integerRow(-kInf, 2.7), 0, {0}, {10}, {0},
                 {10}, "BNDCHK:    0 columns,    0 bnds tightened"},
        ModeCase{"IntegerRoundingTakenBackInTightenMode", integerRow(1.3, kInf), 1, {0}, {10}, {0},
                 {10}, "BNDCHK:    0 columns,    0 bnds tightened"},
        // x <= 2.7 rounds to x <= 2, which holds at the integers only: in
        // bound mode 2 it stays on x in place of x <= 10, nothing is dropped.
        ModeCase{"IntegerRoundingKeptAsACutInRelaxMode", integerRow(-kInf, 2.7), 2, {0}, {2},
                 {-kInf}, {kInf}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"IntegerRoundingOfALowerBoundKeptInRelaxMode", integerRow(1.3, kInf), 2, {2},
                 {10}, {-kInf}, {kInf}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        // x <= 2.9999999999 gives x <= 3 within the tolerance, which the row
        // does imply: x <= 10 is dropped as for a continuous column.
        ModeCase{"IntegralImpliedBoundDroppedInRelaxMode", integerRow(-kInf, 2.9999999999), 2,
                 {0}, {kInf}, {-kInf}, {10}, "BNDCHK:    0 columns,    1 bnds relaxed"},
        ModeCase{"EqualityRelaxIntegerColumns", integerEquality(), 2, {0, -kInf}, {1, kInf},
                 {-kInf, 0}, {kInf, 1}, "BNDCHK:    0 columns,    2 bnds relaxed"},
        ModeCase{"BothBoundsDerivedStays", bothDerived(), 0, {0}, {10}, {0}, {10},
                 "BNDCHK:    0 columns,    0 bnds tightened"},
        ModeCase{"HeldByAWiderRowStays", heldByAWiderRow(), 0, {1, 0}, {10, 5}, {1, 0}, {10, 5},
                 "BNDCHK:    0 columns,    0 bnds tightened"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// What the propagation derives
//
// The column pass gives the columns their bounds back, but the activities
// stay as the propagation left them, in slack form: they show the derived
// bounds to a direct call.

// For a row without a lower bound (its slack puts one infinite term into the
// largest value): the largest value of its columns at the bounds the
// propagation derived, +inf while one of them has no upper bound.
double derivedLargest(const Workspace& ws, int i) {
  EXPECT_GE(ws.maxInf(i), 1) << "row " << i << " has a lower bound";
  return ws.maxInf(i) > 1 ? kInf : ws.maxAct(i);
}

// For a row without an upper bound: the smallest value of its columns.
double derivedSmallest(const Workspace& ws, int i) {
  EXPECT_GE(ws.minInf(i), 1) << "row " << i << " has an upper bound";
  return ws.minInf(i) > 1 ? -kInf : ws.minAct(i);
}

TEST(Propagation, TwoRowsNarrowBothColumns) {
  Workspace ws(twoRows());
  Contexts c = ws.passReady({.boundMode = 1});
  int sweeps = 5;
  qz::detail::bndchk(ws.params(), c.md, c.ps, c.act, sweeps, 5);
  EXPECT_EQ(ws.resultCode, 0);
  // x's lower bound and both upper bounds were derived, y's lower bound not.
  EXPECT_GT(c.ps.loTightCount[1], 0);
  EXPECT_GT(c.ps.upTightCount[1], 0);
  EXPECT_EQ(c.ps.loTightCount[2], 0);
  EXPECT_GT(c.ps.upTightCount[2], 0);
  // With y >= 0 kept, the sums hold x in [0.5, 1] and y in [0, 0.5]: row 1
  // (x + y <= 1) spans [0.5, 1.5], its smallest value less its bound 1 is
  // -0.5; row 2 (x - y >= 0.5) spans [0, 1], its largest value less its bound
  // 0.5 is 0.5.
  EXPECT_DOUBLE_EQ(derivedLargest(ws, 1), 1.5);
  EXPECT_EQ(ws.minInf(1), 0);
  EXPECT_DOUBLE_EQ(ws.minAct(1), -0.5);
  EXPECT_DOUBLE_EQ(derivedSmallest(ws, 2), 0.0);
  EXPECT_EQ(ws.maxInf(2), 0);
  EXPECT_DOUBLE_EQ(ws.maxAct(2), 0.5);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(ws.lo(j), 0.0) << "column " << j;
    EXPECT_EQ(ws.up(j), kInf) << "column " << j;
  }
  EXPECT_TRUE(ws.capture().has("BNDCHK:    0 columns,    0 bnds tightened"));
}

struct RoundCase {
  std::string name;
  double rowLo, rowUp;  // the row x within [rowLo, rowUp], one side infinite
  double derived;       // the bound it derives for the integer x in [0, 10]
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class IntegerRounding : public testing::TestWithParam<RoundCase> {};

TEST_P(IntegerRounding, DerivedBoundsOfAnIntegerColumnAreRounded) {
  const RoundCase& c = GetParam();
  Workspace ws(integerRow(c.rowLo, c.rowUp));
  Contexts ctx = ws.passReady({.boundMode = 1});
  int sweeps = 5;
  qz::detail::bndchk(ws.params(), ctx.md, ctx.ps, ctx.act, sweeps, 5);
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(c.rowUp < kInf ? derivedLargest(ws, 1) : derivedSmallest(ws, 1), c.derived);
  EXPECT_EQ(ws.lo(1), 0.0);
  EXPECT_EQ(ws.up(1), 10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerRounding,
    testing::Values(RoundCase{"UpperRoundsDown", -kInf, 2.7, 2},
                    RoundCase{"UpperWithinToleranceRoundsUp", -kInf, 2.9999999999, 3},
                    RoundCase{"LowerRoundsUp", 1.3, kInf, 2}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Columns whose bounds meet

struct FixCase {
  std::string name;
  Lp lp;
  int boundMode;
  int resultCode;  // 2 when nothing is left
  std::vector<int> eliminated;
  double value;                // lo slot of column 1
  double otherBound;           // up slot of column 1
  int rowStatus;               // of row 1
  double rowLoSlot, rowUpSlot;  // row 1's slots when it is removed
  std::string log;
};

void PrintTo(const FixCase& c, std::ostream* os) { *os << c.name; }

class MeetingBounds : public testing::TestWithParam<FixCase> {};

TEST_P(MeetingBounds, FixTheColumnAtTheirMidpoint) {
  const FixCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = c.boundMode});
  EXPECT_EQ(ws.resultCode, c.resultCode);
  EXPECT_EQ(ws.eliminated(), c.eliminated);
  EXPECT_EQ(ws.status(1), -8);
  EXPECT_NEAR(ws.lo(1), c.value, 1e-15);
  EXPECT_NEAR(ws.up(1), c.otherBound, 1e-15);
  EXPECT_EQ(ws.rowStatus(1), c.rowStatus);
  if (c.rowStatus != 0) {
    EXPECT_EQ(ws.rowLo(1), c.rowLoSlot);
    EXPECT_EQ(ws.rowUp(1), c.rowUpSlot);
  }
  EXPECT_DOUBLE_EQ(ws.objConst, 3 * c.value);
  EXPECT_EQ(ws.capture().startingWith("BNDCHK:"), Lines{c.log});
}

// x <= 1 + 1e-12 on x in [1, 10], cost 3.
Lp upperFromItsRow() {
  Lp lp({{1}});
  lp.row(1, -kInf, 1 + 1e-12).col(1, 1, 10).cost(1, 3);
  return lp;
}

// -2 x <= -4 + 2e-12 (x >= 2 - 1e-12) on x in [0, 2], cost 3.
Lp lowerFromItsRow() {
  Lp lp({{-2}});
  lp.row(1, -kInf, -4 + 2e-12).col(1, 0, 2).cost(1, 3);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeetingBounds,
    testing::Values(
        // The singleton row goes first; its upper slot marks the derived side.
        FixCase{"UpperFromItsRowKeep", upperFromItsRow(), 0, 2, {2, 1}, 1 + 5e-13, 1 + 1e-12, -14,
                0, 1, "BNDCHK:    1 columns,    1 bnds tightened"},
        FixCase{"UpperFromItsRowTighten", upperFromItsRow(), 1, 2, {2, 1}, 1 + 5e-13, 1 + 1e-12,
                -14, 0, 1, "BNDCHK:    1 columns,    1 bnds tightened"},
        FixCase{"UpperFromItsRowRelax", upperFromItsRow(), 2, 2, {2, 1}, 1 + 5e-13, 1 + 1e-12, -14,
                0, 1, "BNDCHK:    1 columns,    1 bnds relaxed"},
        // A raised lower bound: the up slot gets the lower bound of before
        // (crossed slots), the row's lower slot the coefficient.
        FixCase{"LowerFromItsRow", lowerFromItsRow(), 0, 2, {2, 1}, 2 - 5e-13, 0, -14, -2, 0,
                "BNDCHK:    1 columns,    1 bnds tightened"},
        // Bounds 1e-9 apart that nothing derived; the row has another column
        // and stays.
        FixCase{"NothingDerived",
                Lp({{1, 1}}).row(1, -kInf, 10).col(1, 1, 1 + 1e-9).cost(1, 3), 0, 0, {1},
                1 + 5e-10, 1 + 1e-9, 0, 0, 0, "BNDCHK:    1 columns,    0 bnds tightened"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Infeasibility

TEST(BoundCheckInfeasibility, SumAboveItsRangeIsReportedAtTheFirstColumnExamined) {
  // x + y >= 3 over [0, 1] each; the row is read y first.
  Lp lp({{1, 1}});
  lp.row(1, 3, kInf).col(1, 0, 1).col(2, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.status(2), 3);
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.eliminated(), std::vector<int>{});
  const Lines& lines = ws.messages();
  const auto at = std::find(lines.begin(), lines.end(), "BNDCHK:    0 columns,    0 bnds tightened");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 4);
  EXPECT_EQ(Lines(at + 1, at + 4), (Lines{"Primal infeasibility detected in presolve",
                                          "Presolve stopped in column        2",
                                          "Presolve process: Bound check"}));
}

TEST(BoundCheckInfeasibility, ShortestRowIsExaminedFirst) {
  // Both rows are out of reach; row 2 has one entry and is examined first.
  Lp lp({{1, 1, 1, 0}, {0, 0, 0, 1}});
  lp.row(1, 10, kInf).row(2, 5, kInf);
  for (int j = 1; j <= 4; ++j) lp.col(j, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.status(4), 3);
  EXPECT_TRUE(ws.capture().has("Presolve stopped in column        4"));
}

TEST(BoundCheckInfeasibility, RowOutOfReachAfterThePropagationIsReported) {
  // Row 1 has no active entry (its only coefficient is negligible) and needs
  // a value of at least 1.
  Lp lp(1, 1);
  lp.entry(1, 1, 1e-40).row(1, 1, 2).col(1, 0, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.rowStatus(1), 3);
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_TRUE(ws.capture().has("BNDCHK:    0 columns,    0 bnds tightened"));
  EXPECT_TRUE(ws.capture().has("Presolve stopped in row        1"));
  EXPECT_TRUE(ws.capture().has("Presolve process: Bound check"));
}

TEST(BoundCheckInfeasibility, DriftedActivitiesAreRebuiltBeforeAnInfeasibilityIsDeclared) {
  // x + y <= 2 over [0, 1] each holds; a drifted smallest value of 5 would
  // make y's upper bound -3.
  Lp lp({{1, 1}});
  lp.row(1, -kInf, 2).col(1, 0, 1).col(2, 0, 1);
  Workspace ws(lp);
  Contexts c = ws.passReady({.boundMode = 1});
  ws.work12(2 + 1) = 5.0;  // minAct of row 1
  int sweeps = 5;
  qz::detail::bndchk(ws.params(), c.md, c.ps, c.act, sweeps, 5);
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(c.ps.candCount, 0);
  EXPECT_EQ(ws.up(1), 1.0);
  EXPECT_EQ(ws.up(2), 1.0);
  EXPECT_DOUBLE_EQ(ws.minAct(1), -2.0);  // rebuilt, in slack form
  EXPECT_TRUE(ws.capture().has("BNDCHK:    0 columns,    0 bnds tightened"));
}

TEST(BoundCheckInfeasibility, CrossedColumnIsReportedWithTheCountsSoFar) {
  // Column 1 has bounds 1e-9 apart and is fixed; column 2 is crossed. The row
  // is free and implies nothing.
  Lp lp({{1, 1}});
  lp.col(1, 1, 1 + 1e-9).col(2, 3, 2);
  Workspace ws(lp);
  Contexts c = ws.passReady();
  int sweeps = 5;
  qz::detail::bndchk(ws.params(), c.md, c.ps, c.act, sweeps, 5);
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(c.ps.candCount, -2);
  EXPECT_EQ(ws.status(1), -8);
  EXPECT_EQ(ws.capture().startingWith("BNDCHK:"),
            Lines{"BNDCHK:    1 columns,    0 bnds tightened"});
}

// Three equations whose right-hand sides (about 4.6e7) sit in the rows'
// bounds, no shift, and a single feasible point that the propagation closes
// in on: C6 = 0, C7 = 15612.75, C8 = 17500 (optimum -42639625). The rows'
// values at the bounds it leaves miss the right-hand sides by the rounding of
// terms of 4e7, which is within feasTol of the rows' size: the LP is feasible
// in every bound mode.
TEST(BoundCheckInfeasibility, LargeRightHandSidesAreJudgedAtTheRowsScale) {
  Lp lp({{-2250, 1000, 1750}, {0, 3250, -1125}, {-2250, -8343.75, 4984.375}});
  lp.row(1, 46237750, 46237750).row(2, 31053937.5, 31053937.5);
  lp.row(3, -43042320.3125, -43042320.3125);
  lp.col(1, 0, 22500).col(2, 0, 18750).col(3, 0, 17500);
  lp.cost(1, 563.125).cost(2, -3500).cost(3, 686);
  ASSERT_NEAR(qztest::statedOptimum(lp).value_or(0), -42639625, 1e-6 * 42639625);
  for (int boundMode : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "bound mode " << boundMode);
    Workspace ws(lp);
    ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = boundMode});
    EXPECT_EQ(ws.resultCode, 0);
    EXPECT_FALSE(ws.capture().has("Primal infeasibility detected in presolve"));
    qztest::expectRoundTripOptimal(lp, ws);
  }
}

// A column with a small entry: 1e-6 x + y >= 1 + 1e-6 need, x in [0, 0.5],
// y in [0, 1]. The row implies x >= need, crossing x's upper bound by
// need - 0.5. A crossing far beyond x's tolerance but within the row's (the
// row misses its side by 1e-6 times as much) is closed at x's bound; one that
// leaves the row out of its own tolerance is still infeasible.
struct SmallEntryCase {
  std::string name;
  double need;
  int boundMode;
  bool infeasible;
};

void PrintTo(const SmallEntryCase& c, std::ostream* os) { *os << c.name; }

class SmallEntryCrossing : public testing::TestWithParam<SmallEntryCase> {};

TEST_P(SmallEntryCrossing, IsInfeasibleOnlyBeyondTheRowTolerance) {
  const SmallEntryCase& c = GetParam();
  Lp lp({{1e-6, 1}});
  lp.row(1, 1 + 1e-6 * c.need, kInf).col(1, 0, 0.5).col(2, 0, 1).cost(1, 1).cost(2, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = c.boundMode});
  if (c.infeasible) {
    EXPECT_EQ(ws.resultCode, 4);
    EXPECT_TRUE(ws.capture().has("Primal infeasibility detected in presolve"));
    EXPECT_TRUE(ws.capture().has("Presolve process: Bound check"));
    return;
  }
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_FALSE(ws.capture().has("Primal infeasibility detected in presolve"));
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.rowStatus(1), 0);
  if (c.boundMode < 2) {
    EXPECT_EQ(ws.lo(1), 0.0);
    EXPECT_EQ(ws.up(1), 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallEntryCrossing,
    testing::Values(SmallEntryCase{"WithinTheRowKeep", 0.5000001, 0, false},
                    SmallEntryCase{"WithinTheRowTighten", 0.5000001, 1, false},
                    SmallEntryCase{"WithinTheRowRelax", 0.5000001, 2, false},
                    SmallEntryCase{"BeyondTheRowKeep", 0.6, 0, true},
                    SmallEntryCase{"BeyondTheRowTighten", 0.6, 1, true},
                    SmallEntryCase{"BeyondTheRowRelax", 0.6, 2, true}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Limits of the propagation

struct CapCase {
  std::string name;
  double rowUp;      // x + y <= rowUp with y in [0, 10]
  double colUp;      // x in [0, colUp]
  double cap;        // boundRelaxCap
  double derivedUp;  // x's upper bound as the propagation leaves it
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class RelaxCap : public testing::TestWithParam<CapCase> {};

TEST_P(RelaxCap, HugeBoundsAreNotInstalledOnAnInfiniteSide) {
  const CapCase& c = GetParam();
  Lp lp({{1, 1}});
  lp.row(1, -kInf, c.rowUp).col(1, 0, c.colUp).col(2, 0, 10);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.boundMode = 1});
  ws.params().boundRelaxCap = c.cap;
  int sweeps = 5;
  qz::detail::bndchk(ws.params(), ctx.md, ctx.ps, ctx.act, sweeps, 5);
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(derivedLargest(ws, 1), c.derivedUp < kInf ? c.derivedUp + 10 : kInf);
  EXPECT_EQ(ctx.ps.upTightCount[1], c.derivedUp < c.colUp ? 1 : 0);
  EXPECT_EQ(ws.up(1), c.colUp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelaxCap,
    testing::Values(CapCase{"AboveTheDefaultCap", 5000, kInf, 1000, kInf},
                    CapCase{"BelowTheDefaultCap", 500, kInf, 1000, 500},
                    CapCase{"FiniteSideIgnoresTheCap", 5000, 1e6, 1000, 5000}),
    [](const auto& info) { return info.param.name; });

TEST(RelaxCap, TightenModeOfTheDriverInstallsHugeBounds) {
  Lp lp({{1, 1}});
  lp.row(1, -kInf, 5000).col(2, 0, 10);
  for (const int mode : {0, 1}) {
    SCOPED_TRACE("bound mode " + std::to_string(mode));
    Workspace ws(lp);
    ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = mode});
    // x <= 5000 is above the default cap of 1000; bound mode 1 lifts the cap.
    EXPECT_EQ(derivedLargest(ws, 1), mode == 1 ? 5010 : kInf);
    EXPECT_EQ(ws.up(1), kInf);
    EXPECT_TRUE(ws.capture().has("BNDCHK:    0 columns,    0 bnds tightened"));
  }
}

struct SweepCase {
  std::string name;
  int sweeps, limit;
  double derivedUp;  // of x
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepLimits : public testing::TestWithParam<SweepCase> {};

// Row 1: x - y <= 0 (examined first, the shorter row), row 2: y + z + w <= 1,
// all columns >= 0. Row 2 bounds y by 1, and only a second look at row 1
// bounds x by 1.
TEST_P(SweepLimits, EndThePropagation) {
  const SweepCase& c = GetParam();
  Lp lp({{1, -1, 0, 0}, {0, 1, 1, 1}});
  lp.row(1, -kInf, 0).row(2, -kInf, 1);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.boundMode = 1});
  int sweeps = c.sweeps;
  qz::detail::bndchk(ws.params(), ctx.md, ctx.ps, ctx.act, sweeps, c.limit);
  EXPECT_EQ(ws.resultCode, 0);
  // Row 1's smallest value, x - y less its bound 0, with y <= 1.
  EXPECT_EQ(ws.minInf(1), 0);
  EXPECT_EQ(ws.minAct(1), -1.0);
  // Its largest value, x - y with y at 0.
  EXPECT_EQ(derivedLargest(ws, 1), c.derivedUp);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(ws.up(j), kInf) << "column " << j;
  if (c.sweeps == 1) {
    EXPECT_EQ(sweeps, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SweepLimits,
                         testing::Values(SweepCase{"OneSweep", 1, 5, kInf},
                                         SweepCase{"TwoSweeps", 2, 5, 1},
                                         SweepCase{"NoSweepLimit", 0, 5, 1},
                                         SweepCase{"TighteningLimitOfOne", 5, 1, kInf}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The row file and the activities

TEST(BoundCheckRowFile, RowsAreReorderedByColumnLength) {
  // Column lengths: x1 3, x2 1, x3 2.
  Lp lp({{1, 2, 3}, {4, 0, 5}, {6, 0, 0}});
  lp.row(1, -kInf, 100).row(2, -kInf, 100).row(3, -kInf, 100);
  for (int j = 1; j <= 3; ++j) lp.col(j, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly});
  using E = Lp::Entry;
  EXPECT_EQ(ws.activeRow(1), (std::vector<E>{{2, 2.0}, {3, 3.0}, {1, 1.0}}));
  EXPECT_EQ(ws.activeRow(2), (std::vector<E>{{3, 5.0}, {1, 4.0}}));
  EXPECT_EQ(ws.activeRow(3), (std::vector<E>{{1, 6.0}}));
}

TEST(BoundCheckRowFile, ChangeHugeAgainstTheNewBoundRecomputesTheRows) {
  // x + y <= 1e4 cuts x's upper bound 1e20 down to 1e4. Row 2 (x + 3y >= 0)
  // must then show a largest value of 1e4 + 3, which taking 1e20 out of its
  // sum would have lost.
  Lp lp({{1, 1}, {1, 3}});
  lp.row(1, -kInf, 1e4).row(2, 0, kInf).col(1, 0, 1e20).col(2, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = 1});
  EXPECT_EQ(derivedLargest(ws, 1), 1e4 + 1);
  EXPECT_EQ(ws.maxInf(2), 0);
  EXPECT_EQ(ws.maxAct(2), 1e4 + 3);
  EXPECT_EQ(ws.up(1), 1e20);
  EXPECT_TRUE(ws.capture().has("BNDCHK:    0 columns,    0 bnds tightened"));
}

// ---------------------------------------------------------------------------
// Postsolve of the fixed columns

struct AloneCase {
  std::string name;
  Lp lp;
  double x, y, d;  // of column 1 and row 1
  int colBasis, rowBasis;
  double lo, up;  // column 1's slots after postsolve
};

void PrintTo(const AloneCase& c, std::ostream* os) { *os << c.name; }

class BoundCheckRoundTrip : public testing::TestWithParam<AloneCase> {};

// The column and its singleton row are all there is: postsolve alone makes
// the solution.
TEST_P(BoundCheckRoundTrip, FixedColumnAndItsRowComeBackOptimal) {
  const AloneCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = kBoundCheckOnly});
  ASSERT_EQ(ws.resultCode, 2);
  ASSERT_EQ(ws.status(1), -8);
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeCols, 0);
  EXPECT_EQ(rt.activeRows, 0);
  rt.postsolve();
  EXPECT_NEAR(rt.x(1), c.x, 1e-15);
  EXPECT_DOUBLE_EQ(rt.y(1), c.y);
  EXPECT_DOUBLE_EQ(rt.d(1), c.d);
  EXPECT_EQ(rt.basis(1), c.colBasis);
  EXPECT_EQ(rt.basis(2), c.rowBasis);
  EXPECT_EQ(rt.basicCount(), 1);
  EXPECT_NEAR(ws.lo(1), c.lo, 1e-15);
  EXPECT_NEAR(ws.up(1), c.up, 1e-15);
  qztest::expectOptimal(c.lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

Lp withCost(Lp lp, double cost) {
  lp.cost(1, cost);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundCheckRoundTrip,
    testing::Values(
        // Cost -2 pushes x against x <= 1 + 1e-12: the row binds with dual -2,
        // x becomes basic and the row nonbasic. The slots keep the value and
        // the derived upper bound.
        AloneCase{"CostPushesAgainstTheRow", withCost(upperFromItsRow(), -2), 1 + 5e-13, -2, 0, 1, 0,
                  1 + 5e-13, 1 + 1e-12},
        // Cost 2 keeps x at its own lower bound 1: the row is not binding.
        AloneCase{"CostAgreesWithTheBound", withCost(upperFromItsRow(), 2), 1 + 5e-13, 0, 2, 0, 1,
                  1 + 5e-13, 1 + 1e-12},
        // x at its own upper bound 2 with cost 1 is held there by the row
        // -2 x <= -4 + 2e-12 (dual -1/2); the crossed slots come back in order.
        AloneCase{"LowerBoundWithCrossedSlots", withCost(lowerFromItsRow(), 1), 2 - 5e-13, -0.5,
                  0, 1, 0, 0, 2 - 5e-13}),
    [](const auto& info) { return info.param.name; });

TEST(BoundCheckRoundTripWithRowsLeft, RowDualOfTheReducedProblemEntersTheFixedColumn) {
  // min -2x - y, row 1: x <= 1 + 1e-12, row 2: x + y <= 3, x in [1, 10],
  // y in [0, 5]. x leaves with row 1; the reduced problem is min -y with
  // y <= 3 - x.
  Lp lp({{1, 0}, {1, 1}});
  lp.row(1, -kInf, 1 + 1e-12).row(2, -kInf, 3).col(1, 1, 10).col(2, 0, 5);
  lp.cost(1, -2).cost(2, -1);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{2 + 1, 1}));
  ASSERT_EQ(ws.up(2), 5);  // y's derived bound 2 is taken back
  const double v = ws.lo(1);
  ASSERT_DOUBLE_EQ(ws.rowShift(2), -v);

  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeCols, 1);
  EXPECT_EQ(rt.activeRows, 1);
  // Solved by hand: y = 3 - v basic, row 2 binds with dual -1.
  rt.x(2) = 3 - v;
  rt.y(2) = -1;
  rt.d(2) = 0;
  ws.status(2) = 1;
  ws.status(2 + 2) = 0;
  rt.postsolve();

  EXPECT_DOUBLE_EQ(rt.x(1), v);
  EXPECT_DOUBLE_EQ(rt.y(1), -1);  // d_x = -2 + 1 moves onto row 1
  EXPECT_EQ(rt.d(1), 0.0);
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(rt.basicCount(), 2);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

// ---------------------------------------------------------------------------
// Bound mode 1 on the columns that stay

struct TightenCase {
  std::string name;
  Lp lp;
  double optimum;
};

void PrintTo(const TightenCase& c, std::ostream* os) { *os << c.name; }

class TightenModeRoundTrip : public testing::TestWithParam<TightenCase> {};

// The row derives a bound of x (column 2) from the bound of y. A solver
// holding x at the derived bound would give x a reduced cost that belongs to
// the row's dual, and nothing in the record could move it there. The derived
// bounds go back, and the postsolved answer is optimal for the LP as given.
TEST_P(TightenModeRoundTrip, PostsolvesToAnOptimumOfTheOriginalLp) {
  const TightenCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = 1});
  ASSERT_EQ(ws.resultCode, 0);
  for (int j = 1; j <= c.lp.n(); ++j) {
    EXPECT_EQ(ws.lo(j), 0.0) << "column " << j;
    EXPECT_EQ(ws.up(j), kInf) << "column " << j;
  }
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeCols, 2);
  EXPECT_EQ(rt.activeRows, 1);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_DOUBLE_EQ(*reduced, c.optimum);
  rt.postsolve();
  qztest::expectOptimal(c.lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(c.lp, rt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TightenModeRoundTrip,
    testing::Values(
        // min -x with y + x <= 1: x <= 1 is derived. Had it stayed, the
        // solver could keep y basic at 0 and x at 1 with reduced cost -1,
        // the wrong sign for x inside [0, inf).
        TightenCase{"DerivedUpperBound", Lp({{1, 1}}).row(1, -kInf, 1).cost(2, -1), -1},
        // min x with -y + x >= 1: x >= 1 is derived, and x could be held
        // there with reduced cost 1.
        TightenCase{"DerivedLowerBound", Lp({{-1, 1}}).row(1, 1, kInf).cost(2, 1), 1}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Bound mode 2 on integer columns: a bound rounded past what the rows imply
// carries the bounds derived through it

struct CutCase {
  std::string name;
  Lp lp;
  // The optimum over the points where the integer column x (column 1) is
  // integral, and the values of x and z there.
  double optimum, x, z;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// Row 1 bounds the integer x by 3.75, rounded to 3; row 2, x + z >= 4.5, then
// raises the lower bound of z in [1, 10] to 1.5, past its own bound 1 only
// through the rounding (without it x could reach 3.75 and z 0.75). min z.
Lp cutRaisesALowerBound(double xUp) {
  Lp lp({{1, 0}, {1, 1}});
  lp.row(1, -kInf, 3.75).row(2, 4.5, kInf).col(1, 0, xUp).integer(1).col(2, 1, 10).cost(2, 1);
  return lp;
}

// The mirror image: x >= 1.25 rounds to x >= 2, and x + z <= 3 lowers the
// upper bound of z in [-10, 1.5] to 1. max z.
Lp cutLowersAnUpperBound() {
  Lp lp({{1, 0}, {1, 1}});
  lp.row(1, 1.25, kInf).row(2, -kInf, 3).col(1, 0, 10).integer(1).col(2, -10, 1.5).cost(2, -1);
  return lp;
}

class RelaxModeCuts : public testing::TestWithParam<CutCase> {};

// The bound of z is dropped as implied; it is implied only while x keeps its
// rounded bound, so that stays in the reduced problem, and the postsolved z
// keeps within its own bounds.
TEST_P(RelaxModeCuts, KeepTheDroppedBoundsImplied) {
  const CutCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = 2});
  ASSERT_EQ(ws.resultCode, 0);
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_NEAR(*reduced, c.optimum, 1e-12);
  rt.postsolve();
  EXPECT_NEAR(rt.x(1), c.x, 1e-12);
  EXPECT_NEAR(rt.x(2), c.z, 1e-12);
  for (int j = 1; j <= c.lp.n(); ++j) {
    EXPECT_GE(rt.x(j), c.lp.colLo(j) - 1e-12) << "column " << j;
    EXPECT_LE(rt.x(j), c.lp.colUp(j) + 1e-12) << "column " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelaxModeCuts,
    testing::Values(CutCase{"UpperCutCarriesALowerBound", cutRaisesALowerBound(10), 1.5, 3, 1.5},
                    // x has no upper bound of its own: the cut takes an
                    // infinite side.
                    CutCase{"CutOnAnInfiniteSide", cutRaisesALowerBound(kInf), 1.5, 3, 1.5},
                    CutCase{"LowerCutCarriesAnUpperBound", cutLowersAnUpperBound(), -1, 2, 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace

// ---------------------------------------------------------------------------
// Bound mode 2: a bound is dropped only where the bounds kept imply it

namespace relaxset {

// x1 in [-1, 5], x3 >= -1, x5 >= 3 and x6 free (columns 1 to 4) in
//   r1: 0.01 x3 - 0.03 x5 + 10000 x6 = -10000.08
//   r2:           0.04 x5 +    10 x6 = -9.88
//   r3: 1e7 x1 +  0.01 x5             = 10000000.03
// min -3 x1 + 2 x3 - 3 x5 - 3 x6, optimum -7. Row r3 ties x5 >= 3 to x1 <= 1,
// and the rows imply each of the bounds the propagation tightens through
// another bound that is dropped too: without them the LP is unbounded.
Lp impliedOnlyTogether() {
  Lp lp({{0, 0.01, -0.03, 10000}, {0, 0, 0.04, 10}, {1e7, 0, 0.01, 0}});
  lp.row(1, -10000.08, -10000.08).row(2, -9.88, -9.88).row(3, 10000000.03, 10000000.03);
  lp.col(1, -1, 5).col(2, -1, kInf).col(3, 3, kInf).col(4, -kInf, kInf);
  lp.cost(1, -3).cost(2, 2).cost(3, -3).cost(4, -3);
  return lp;
}

// Rows x2 >= 10 x1, x3 >= 10 x2, x4 >= x3 and x1 >= x4 with x1 >= 1 and the
// others free: x1 >= 100 x1 cannot hold, but the propagation only raises the
// lower bounds a hundredfold each round (1, 10, 100, ...) until the sweeps
// run out. x1 >= 1 is raised, so it looks implied; all the others are free,
// and nothing implies it once it is gone: dropped, it would let x = 0 meet
// every row.
Lp growingDerivedBounds() {
  Lp lp({{-10, 1, 0, 0}, {0, -10, 1, 0}, {0, 0, -1, 1}, {1, 0, 0, -1}});
  for (int i = 1; i <= 4; ++i) lp.row(i, 0, kInf);
  lp.col(1, 1, kInf).col(2, -kInf, kInf).col(3, -kInf, kInf).col(4, -kInf, kInf);
  return lp;
}

}  // namespace relaxset

TEST(RelaxModeDroppedSet, BoundsImpliedOnlyThroughOneAnotherComeBackOptimal) {
  const Lp lp = relaxset::impliedOnlyTogether();
  const std::optional<double> optimum = qztest::statedOptimum(lp);
  ASSERT_TRUE(optimum.has_value());
  ASSERT_NEAR(*optimum, -7.0, 1e-9);
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = 2});
  ASSERT_EQ(ws.resultCode, 0);
  qztest::expectRoundTripOptimal(lp, ws);
}

TEST(RelaxModeDroppedSet, TheBoundAnInfeasibilityRestsOnStays) {
  const Lp lp = relaxset::growingDerivedBounds();
  ASSERT_FALSE(qztest::statedOptimum(lp).has_value());
  Workspace ws(lp);
  ws.runDriver({.procMask = kBoundCheckOnly, .boundMode = 2});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.lo(1), 1.0);
  for (int j = 2; j <= 4; ++j) EXPECT_EQ(ws.lo(j), -kInf) << "column " << j;
  EXPECT_EQ(ws.capture().startingWith("BNDCHK:"),
            Lines{"BNDCHK:    0 columns,    0 bnds relaxed"});
}
