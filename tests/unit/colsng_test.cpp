// Column singletons: a free or implied-free column leaves with its row.
#include <gtest/gtest.h>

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
using qztest::Workspace;
using Lines = std::vector<std::string>;

struct PairCase {
  std::string name;
  // Row 1: rowLo <= aj x1 + ak x2 - shift <= rowUp, x1 in [lo1, up1] with
  // cost c1 and colType type1, x2 in [lo2, up2] with cost 3.
  double aj, ak, rowLo, rowUp, shift, lo1, up1, c1;
  int type1;
  double lo2, up2;
  int boundMode;
  // Expected.
  bool removed;
  double rowLoAfter, rowUpAfter, shiftAfter, objConst, cost2;
  double lo2After, up2After;
  int boundCode1;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ColumnSingleton : public testing::TestWithParam<PairCase> {};

TEST_P(ColumnSingleton, RemovesTheColumnWithItsRow) {
  const PairCase& c = GetParam();
  Lp lp({{c.aj, c.ak}});
  lp.row(1, c.rowLo, c.rowUp).shift(1, c.shift);
  lp.col(1, c.lo1, c.up1).cost(1, c.c1).colType(1, c.type1);
  lp.col(2, c.lo2, c.up2).cost(2, 3);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_COLSNG, .boundMode = c.boundMode});

  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.status(1), c.removed ? -4 : 0);
  EXPECT_EQ(ws.rowStatus(1), c.removed ? -4 : 0);
  EXPECT_EQ(ws.status(2), 0);
  EXPECT_EQ(ws.eliminated(), (c.removed ? std::vector<int>{1, 3} : std::vector<int>{}));
  EXPECT_EQ(ws.rowLo(1), c.rowLoAfter);
  EXPECT_EQ(ws.rowUp(1), c.rowUpAfter);
  EXPECT_DOUBLE_EQ(ws.rowShift(1), c.shiftAfter);
  EXPECT_DOUBLE_EQ(ws.objConst, c.objConst);
  EXPECT_DOUBLE_EQ(ws.obj(2), c.cost2);
  EXPECT_EQ(ws.obj(1), c.c1);
  EXPECT_EQ(ws.lo(1), c.lo1);  // the removed column keeps its bounds
  EXPECT_EQ(ws.up(1), c.up1);
  EXPECT_DOUBLE_EQ(ws.lo(2), c.lo2After);
  EXPECT_DOUBLE_EQ(ws.up(2), c.up2After);
  EXPECT_EQ(ws.boundCode(1), c.boundCode1);
  EXPECT_EQ(ws.capture().startingWith("COLSNG:"),
            c.removed ? Lines{"COLSNG:    1 columns,    1 rows removed"} : Lines{});
}

// The first group is a free x1 in 1 <= x1 + x2 <= 5 with shift 0.5: the row is
// held at the bound its dual value y = c1/aj prefers, the shift takes that
// bound, the objective constant y times the new shift, and x2's cost loses y.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ColumnSingleton,
    testing::Values(
        PairCase{"FreeColumnPositiveDual", 1, 1, 1, 5, 0.5, -kInf, kInf, 2, 0, 0, 10, 0,
                 true, 1, 1, 1.5, 3, 1, 0, 10, 0},
        PairCase{"FreeColumnNegativeEntry", -2, 1, 1, 5, 0.5, -kInf, kInf, 2, 0, 0, 10, 0,
                 true, 5, 5, 5.5, -5.5, 4, 0, 10, 0},
        PairCase{"FreeColumnZeroCostTakesTheUpperBound", 1, 1, 1, 5, 0.5, -kInf, kInf, 0, 0, 0,
                 10, 0, true, 5, 5, 5.5, 0, 3, 0, 10, 0},
        PairCase{"ZeroCostOnlyLowerBoundFinite", 1, 1, 1, kInf, 0.5, -kInf, kInf, 0, 0, 0, 10, 0,
                 true, 1, 1, 1.5, 0, 3, 0, 10, 0},
        // Bounds at infBound are not free for the driver but infinite here.
        PairCase{"ZeroCostNoFiniteSide", 1, 1, -9e29, 9e29, 0.5, -kInf, kInf, 0, 0, 0, 10, 0,
                 true, 0, 0, 0.5, 0, 3, 0, 10, 0},
        // x1 + x2 - 0.5 = 4 with x2 in [0, 1] keeps x1 in [3.5, 4.5], inside [0, 10].
        PairCase{"ImpliedFreeInKeepMode", 1, 1, 4, 4, 0.5, 0, 10, 1, 0, 0, 1, 0, true, 4, 4,
                 4.5, 4.5, 2, 0, 1, 0},
        PairCase{"ImpliedFreeInTightenMode", 1, 1, 4, 4, 0.5, 0, 10, 1, 0, 0, 1, 1, true, 4, 4,
                 4.5, 4.5, 2, 0, 1, 0},
        PairCase{"ImpliedFreeInRelaxMode", 1, 1, 4, 4, 0.5, 0, 10, 1, 0, 0, 1, 2, true, 4, 4,
                 4.5, 4.5, 2, 0, 1, 0},
        // x1 + x2 = 4 with x1 in [0, 3.5]: x1 <= 3.5 is not implied.
        PairCase{"NotImpliedInKeepMode", 1, 1, 4, 4, 0, 0, 3.5, 1, 0, 0, 1, 0, false, 4, 4, 0, 0,
                 3, 0, 1, 0},
        // ... so x1's bound moves onto x2 (x2 >= 0.5) and x1 then counts as free.
        PairCase{"DoubletonInTightenMode", 1, 1, 4, 4, 0, 0, 3.5, 1, 0, 0, 1, 1, true, 4, 4, 4, 4,
                 2, 0.5, 1, 4 * 2 + 1},
        PairCase{"DoubletonInRelaxMode", 1, 1, 4, 4, 0, 0, 3.5, 1, 0, 0, 1, 2, true, 4, 4, 4, 4,
                 2, 0.5, 1, 4 * 2 + 1},
        // x1 - x2 = 1, x1 in [0, 3]: x2 <= 2.
        PairCase{"DoubletonNegativeRatio", 1, -1, 1, 1, 0, 0, 3, 0, 0, 0, 5, 1, true, 1, 1, 1, 0,
                 3, 0, 2, 4 * 2 + 2},
        // x1 - x2 = 1, x1 in [2, 3]: x2 in [1, 2].
        PairCase{"DoubletonBothBounds", 1, -1, 1, 1, 0, 2, 3, 0, 0, 0, 5, 1, true, 1, 1, 1, 0, 3,
                 1, 2, 4 * 2 + 3},
        // 2 x1 + 4 x2 = 8, x1 in [0, 1]: x2 in [1.5, 2].
        PairCase{"DoubletonWithCoefficients", 2, 4, 8, 8, 0, 0, 1, 0, 0, 0, 10, 1, true, 8, 8, 8,
                 0, 3, 1.5, 2, 4 * 2 + 3},
        // x1 + x2 - 1 = 4, x1 in [0, 3.5], x2 in [0, 3]: x2 >= 1.5.
        PairCase{"DoubletonWithShift", 1, 1, 4, 4, 1, 0, 3.5, 1, 0, 0, 3, 1, true, 4, 4, 5, 5, 2,
                 1.5, 3, 4 * 2 + 1},
        PairCase{"RangeRowIsNoDoubleton", 1, 1, 3, 4, 0, 0, 3.5, 1, 0, 0, 1, 1, false, 3, 4, 0, 0,
                 3, 0, 1, 0},
        PairCase{"IntegerColumnUntouched", 1, 1, 1, 5, 0.5, -kInf, kInf, 2, 2, 0, 10, 1, false, 1,
                 5, 0.5, 0, 3, 0, 10, 0},
        PairCase{"ExcludedColumnUntouched", 1, 1, 1, 5, 0.5, -kInf, kInf, 2, 1, 0, 10, 1, false,
                 1, 5, 0.5, 0, 3, 0, 10, 0}),
    [](const auto& info) { return info.param.name; });

struct UnboundedCase {
  std::string name;
  double aj, c1, rowLo, rowUp;
};

void PrintTo(const UnboundedCase& c, std::ostream* os) { *os << c.name; }

class ColumnSingletonUnbounded : public testing::TestWithParam<UnboundedCase> {};

TEST_P(ColumnSingletonUnbounded, StopsWithDualInfeasibilityAndLeavesTheRow) {
  const UnboundedCase& c = GetParam();
  Lp lp({{c.aj, 1}});
  lp.row(1, c.rowLo, c.rowUp).shift(1, 0.5).col(1, -kInf, kInf).cost(1, c.c1).col(2, 0, 10);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_COLSNG});
  EXPECT_EQ(ws.resultCode, 3);
  EXPECT_EQ(ws.status(1), 3);
  EXPECT_EQ(ws.rowStatus(1), 0);
  EXPECT_EQ(ws.rowLo(1), c.rowLo);
  EXPECT_EQ(ws.rowUp(1), c.rowUp);
  EXPECT_EQ(ws.rowShift(1), 0.5);
  EXPECT_EQ(ws.objConst, 0.0);
  EXPECT_TRUE(ws.eliminated().empty());
  EXPECT_TRUE(ws.capture().startingWith("COLSNG:").empty());
  EXPECT_TRUE(ws.capture().has("Presolve stopped in column        1"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnSingletonUnbounded,
    testing::Values(UnboundedCase{"PositiveDualNoLowerBound", 1, 1, -kInf, 5},
                    UnboundedCase{"NegativeDualNoUpperBound", 1, -1, 1, kInf},
                    UnboundedCase{"NegativeEntryFlipsTheDual", -1, -2, -kInf, 5}),
    [](const auto& info) { return info.param.name; });

// Removing x1 with row 1 leaves x2 a singleton of row 2; the same call takes
// it (x2 is free) with row 2, after passing over x3, which row 2 does not make
// implied free.
TEST(ColumnSingletonChain, ColumnLeftWithOneEntryIsHandledInTheSameCall) {
  Lp lp({{1, 1, 0}, {0, 1, 1}});
  lp.row(1, 1, kInf).row(2, 2, kInf);
  lp.col(1, -kInf, kInf).col(2, -kInf, kInf).col(3, 0, 10).cost(1, 1).cost(2, 3).cost(3, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_COLSNG});
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 4, 2, 5}));
  EXPECT_EQ(ws.status(3), 0);
  EXPECT_EQ(ws.obj(2), 2.0);       // 3 - y1 with y1 = 1
  EXPECT_EQ(ws.obj(3), 3.0);       // 5 - y2 with y2 = 2
  EXPECT_EQ(ws.objConst, 5.0);     // y1 * 1 + y2 * 2
  EXPECT_EQ(ws.rowShift(1), 1.0);
  EXPECT_EQ(ws.rowShift(2), 2.0);
  EXPECT_EQ(ws.rowLo(2), 2.0);
  EXPECT_EQ(ws.rowUp(2), 2.0);
  EXPECT_EQ(ws.colCount(3), 0);
  EXPECT_EQ(ws.capture().startingWith("COLSNG:"),
            Lines{"COLSNG:    2 columns,    2 rows removed"});
}

// x1 + x2 = 4 moves x1 <= 3.5 onto x2 >= 0.5; row 2 (x2 + x3 <= 100) must see
// x2 in [0.5, 1] afterwards.
TEST(ColumnSingletonDoubleton, PartnerBoundsReachTheActivitiesOfItsOtherRows) {
  Lp lp({{1, 1, 0}, {0, 1, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 100);
  lp.col(1, 0, 3.5).col(2, 0, 1).col(3, 0, 10).cost(1, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_COLSNG, .boundMode = 1});
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 4}));
  EXPECT_EQ(ws.boundCode(1), 4 * 2 + 1);
  EXPECT_EQ(ws.lo(2), 0.5);
  EXPECT_EQ(ws.up(2), 1.0);
  EXPECT_EQ(ws.obj(2), -1.0);
  EXPECT_EQ(ws.maxAct(2), 11.0);
  EXPECT_EQ(ws.minAct(2), 0.5);
  EXPECT_EQ(ws.maxInf(2), 0);
  EXPECT_EQ(ws.minInf(2), 0);
  EXPECT_EQ(ws.status(2), 0);
  EXPECT_EQ(ws.status(3), 0);
}

TEST(ColumnSingletonDoubleton, InfeasibilityAfterARemovalStillWritesTheCountLine) {
  // x1 free leaves with row 1; then x3 + x4 = 4 with both in [0, 1].
  Lp lp({{1, 1, 0, 0}, {0, 0, 1, 1}});
  lp.row(1, 1, kInf).row(2, 4, 4);
  lp.col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 1).col(4, 0, 1).cost(1, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_COLSNG, .boundMode = 1});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.rowStatus(2), 3);
  EXPECT_EQ(ws.status(1), -4);
  EXPECT_EQ(ws.rowStatus(1), -4);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 5}));
  const Lines& m = ws.messages();
  ASSERT_GE(m.size(), 6u);
  EXPECT_EQ(Lines(m.begin() + 2, m.begin() + 6),
            (Lines{"COLSNG:    1 columns,    1 rows removed",
                   "Primal infeasibility detected in presolve", "Presolve stopped in row        2",
                   "Presolve process: Column singleton check"}));
}

// The driver removes free rows before any pass, so a free row only reaches
// colsng when it is called directly.
TEST(ColumnSingletonDirect, FreeColumnWithoutCostInAFreeRowKeepsTheShift) {
  Lp lp({{1, 1}});
  lp.row(1, -kInf, kInf).shift(1, 0.5).col(1, -kInf, kInf).col(2, 0, 10);
  Workspace ws(lp);
  Contexts c = ws.passReady({.procMask = QZ_PROC_COLSNG});
  c.ps.stage = 2;
  c.ps.candCount = 1;
  ws.candList(1) = 1;
  ws.candMark(1) = 2;
  qz::detail::colsng(ws.params(), c.md, c.ps, c.act);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 3}));
  EXPECT_EQ(ws.rowLo(1), 0.0);
  EXPECT_EQ(ws.rowUp(1), 0.0);
  EXPECT_EQ(ws.rowShift(1), 0.5);
  EXPECT_EQ(ws.objConst, 0.0);
  EXPECT_EQ(ws.obj(2), 0.0);
  EXPECT_EQ(ws.colEnd(2), ws.colBeg(2) - 1);  // x2 lost its only entry
  EXPECT_EQ(c.ps.candCount, 0);
}

// x1 and x2 leave with their rows and move -1.076171875 and about
// -12.50390625 into x3's cost of -13.580078125: exactly 0 but for c2, one unit
// in the last place above -0.01098828125 (as the MPS reader reads that), and
// the rounding of y2 = c2/a2; the sum comes out as -1.8e-15. x3 keeps rows of neither, and with that rest
// for a cost (x3 >= 2.75 has no upper bound) the objective would look
// unbounded. With cost3 = -13.6 the same transfers leave a real cost.
TEST(ColumnSingletonCosts, ACostTheTransfersCancelBecomesZero) {
  for (const double cost3 : {-13.580078125, -13.6}) {
    Lp lp({{-32.34375, 0, 2.671875}, {0, 0.004984375, 5.671875}});
    lp.row(1, -18.64599609375, -18.64599609375).row(2, -kInf, -12005.6456953125);
    lp.col(1, -kInf, kInf).col(2, -kInf, kInf).col(3, 2.75, kInf);
    lp.cost(1, 13.02734375).cost(2, -0.010988281249999999).cost(3, cost3);
    Workspace ws(lp);
    ws.runDriver({.procMask = QZ_PROC_COLSNG});
    ASSERT_EQ(ws.resultCode, 0);
    EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 4, 2, 5}));
    if (cost3 == -13.580078125)
      EXPECT_EQ(ws.obj(3), 0.0);
    else
      EXPECT_NEAR(ws.obj(3), -0.019921875, 1e-14);
  }
}

// Two random LPs (maximised, here with the costs negated) on which the
// default presolve called a bounded problem unbounded: transferred costs that
// cancel exactly left a column without rows with a cost of 1e-15 or 1e-16.
// In the second the first transfer already leaves a rounding error that is
// large next to the terms of the second.
struct NoiseCase {
  std::string name;
  Lp lp;
  int scaleSwitch;
};

void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }

Lp cheapDualFixture() {
  //        x1          x2           x3           x4          x5  x6
  Lp lp({{0, 0, 0, 7.515625, 0, 0},
         {0, 5.671875, 0.004984375, 0, 0, 0},
         {-32.34375, 2.671875, 0, -3.19921875, 0, 0},
         {0, 0, 0, 0, 3, 0},
         {0, 0, 0, 0, 0, 3.625}});
  lp.row(1, 6699.192140625, 6699.192140625)
      .row(2, -12005.6456953125 - 4201.975993359376, -12005.6456953125)
      .row(3, -18.64599609375, -18.64599609375)
      .row(4, -4.609375, -4.609375)
      .row(5, -41.0419921875, -41.0419921875);
  lp.col(1, -kInf, kInf).col(2, 2.75, kInf).col(3, -kInf, kInf).col(4, 1.875, kInf);
  lp.col(5, -kInf, kInf).col(6, -kInf, kInf);
  lp.cost(1, 13.02734375).cost(2, -13.580078125).cost(3, -0.010988281249999999);
  lp.cost(4, -3.40869140625).cost(6, 9.0625);
  return lp;
}

Lp emptyColumnFixture() {
  Lp lp({{0, 0.0002125, 0.002875, 0, 0, 0},
         {4.875, 0, 3.5, 0, 0, 0},
         {0, 0, 0, -0.4125, 0.00375, 0.0015},
         {0, -0.0006109375, -0.008265625, -0.6703125000000001, 0.00609375, 0.0024375}});
  lp.row(1, 0.05946562499999999, 0.05946562499999999)
      .row(2, -kInf, 13.84375)
      .row(3, -0.9165000000000001, -0.9165000000000001)
      .row(4, -1.660276171875, -1.660276171875);
  lp.col(1, -kInf, kInf).col(2, -kInf, kInf).col(3, -kInf, kInf);
  lp.col(4, -2.75, 2.25).col(5, 2.75, 9.5).col(6, 0.875, 7);
  lp.cost(1, -2.4375).cost(2, 0.0011654296875).cost(3, -1.734232421875);
  lp.cost(4, 0.08378906249999996).cost(5, 4.311738281249999).cost(6, 1.8746953125);
  return lp;
}

class ColumnSingletonCostNoise : public testing::TestWithParam<NoiseCase> {};

TEST_P(ColumnSingletonCostNoise, TheBoundedLpComesBackOptimal) {
  const NoiseCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.scaleSwitch = c.scaleSwitch});
  ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;  // 2: nothing left
  qztest::expectRoundTripOptimal(c.lp, ws, c.scaleSwitch);
}

INSTANTIATE_TEST_SUITE_P(
    RandomLps, ColumnSingletonCostNoise,
    testing::Values(NoiseCase{"CheapDualCheck", cheapDualFixture(), 0},
                    NoiseCase{"CheapDualCheckScaled", cheapDualFixture(), 1},
                    NoiseCase{"EmptyColumn", emptyColumnFixture(), 0},
                    NoiseCase{"EmptyColumnScaled", emptyColumnFixture(), 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
