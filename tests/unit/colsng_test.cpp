// Column singletons: a free or implied-free column leaves with its row.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lp_builder.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"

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

}  // namespace
