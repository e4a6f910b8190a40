// Row singletons: a row with one active entry becomes bounds on its column.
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

struct SingletonCase {
  std::string name;
  // Row 1: rowLo <= a x1 - shift <= rowUp; x1 in [colLo, colUp].
  double a, rowLo, rowUp, shift, colLo, colUp;
  bool integer;
  int boundMode;
  // Expected.
  bool removed, fixed;
  double loAfter, upAfter;
  double markerLo, markerUp;  // the row's bound slots once it is removed
};

void PrintTo(const SingletonCase& c, std::ostream* os) { *os << c.name; }

class RowSingleton : public testing::TestWithParam<SingletonCase> {};

// Row 2 (x1 + x2 + x3 <= 100) shows what happens to the other rows of x1.
TEST_P(RowSingleton, TurnsTheRowIntoBoundsOnItsColumn) {
  const SingletonCase& c = GetParam();
  Lp lp({{c.a, 0, 0}, {1, 1, 1}});
  lp.row(1, c.rowLo, c.rowUp).shift(1, c.shift).row(2, -kInf, 100);
  lp.col(1, c.colLo, c.colUp).col(2, 0, 10).col(3, 0, 10).cost(1, 3);
  if (c.integer) lp.integer(1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWSNG, .boundMode = c.boundMode});

  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowStatus(1), c.removed ? -14 : 0);
  EXPECT_EQ(ws.status(1), c.fixed ? -3 : 0);
  EXPECT_DOUBLE_EQ(ws.lo(1), c.loAfter);
  EXPECT_DOUBLE_EQ(ws.up(1), c.upAfter);
  if (c.removed) {
    EXPECT_EQ(ws.rowLo(1), c.markerLo);
    EXPECT_EQ(ws.rowUp(1), c.markerUp);
  } else {
    EXPECT_EQ(ws.rowLo(1), c.rowLo);
    EXPECT_EQ(ws.rowUp(1), c.rowUp);
  }
  std::vector<int> elim;
  if (c.removed) elim.push_back(4);
  if (c.fixed) elim.push_back(1);
  EXPECT_EQ(ws.eliminated(), elim);
  EXPECT_EQ(ws.rowShift(1), c.shift);

  // A fixed x1 moves into row 2's shift and the objective; otherwise row 2's
  // activities follow x1's final bounds.
  if (c.fixed) {
    EXPECT_DOUBLE_EQ(ws.rowShift(2), -c.loAfter);
    EXPECT_DOUBLE_EQ(ws.objConst, 3 * c.loAfter);
    EXPECT_DOUBLE_EQ(ws.maxAct(2), 20.0);
    EXPECT_DOUBLE_EQ(ws.minAct(2), 0.0);
  } else {
    EXPECT_EQ(ws.rowShift(2), 0.0);
    EXPECT_EQ(ws.objConst, 0.0);
    const bool loInf = c.loAfter <= -9e29;
    EXPECT_EQ(ws.minInf(2), loInf ? 1 : 0);
    EXPECT_DOUBLE_EQ(ws.minAct(2), loInf ? 0.0 : c.loAfter);
    EXPECT_EQ(ws.maxInf(2), 0);
    EXPECT_DOUBLE_EQ(ws.maxAct(2), c.upAfter + 20);
  }

  Lines expectedLog;
  if (c.removed)
    expectedLog.push_back(c.fixed ? "ROWSNG:    1 columns,    1 rows removed"
                                  : "ROWSNG:    0 columns,    1 rows removed");
  EXPECT_EQ(ws.capture().startingWith("ROWSNG:"), expectedLog);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowSingleton,
    testing::Values(
        // 2 <= 3 x1 <= 6 would narrow [0, 10] to [2/3, 2].
        SingletonCase{"TighteningRowStaysInKeepMode", 3, 2, 6, 0, 0, 10, false, 0, false, false,
                      0, 10, 0, 0},
        SingletonCase{"TighteningRowTightensInTightenMode", 3, 2, 6, 0, 0, 10, false, 1, true,
                      false, 2.0 / 3, 2, 3, 3},
        SingletonCase{"TighteningRowTightensInRelaxMode", 3, 2, 6, 0, 0, 10, false, 2, true,
                      false, 2.0 / 3, 2, 3, 3},
        // 0 <= x1 <= 20 implies nothing tighter than [0, 10].
        SingletonCase{"LooseRowGoesInKeepMode", 1, 0, 20, 0, 0, 10, false, 0, true, false, 0, 10,
                      0, 0},
        SingletonCase{"LooseRowGoesInTightenMode", 1, 0, 20, 0, 0, 10, false, 1, true, false, 0,
                      10, 0, 0},
        SingletonCase{"OneSidedLooseRow", 1, 0, kInf, 0, 0, 10, false, 0, true, false, 0, 10, 0,
                      0},
        // -2 x1 >= -4 gives x1 <= 2: the upper slot holds the coefficient.
        SingletonCase{"NegativeCoefficientBoundsFromAbove", -2, -4, kInf, 0, 0, 10, false, 1,
                      true, false, 0, 2, 0, -2},
        // -2 x1 <= 4 gives x1 >= -2.
        SingletonCase{"NegativeCoefficientBoundsFromBelow", -2, -kInf, 4, 0, -10, 10, false, 1,
                      true, false, -2, 10, -2, 0},
        SingletonCase{"IntegerBoundsRoundInward", 1, 0.3, 2.7, 0, 0, 10, true, 1, true, false, 1,
                      2, 1, 1},
        SingletonCase{"IntegerRoundingStillTightensInKeepMode", 1, 0.3, 2.7, 0, 0, 10, true, 0,
                      false, false, 0, 10, 0, 0},
        // Rounding within the feasibility tolerance leaves [1, 1]: fixed.
        SingletonCase{"IntegerFixedByRounding", 1, 0.9999999999, 1.0000000001, 0, 0, 10, true, 0,
                      true, true, 1, 1, 1, 1},
        SingletonCase{"EquationFixesTheColumn", 2, 4, 4, 0, 0, 10, false, 0, true, true, 2, 2, 2,
                      2},
        SingletonCase{"NegativeEquationFixesTheColumn", -1, -3, -3, 0, 0, 10, false, 0, true,
                      true, 3, 3, -1, -1},
        // x1 >= 1 + 5e-9 on [0, 1]: crossed within tolerance, fixed at the
        // new lower bound; the slots stay crossed.
        SingletonCase{"CrossingWithinToleranceFixes", 1, 1 + 5e-9, kInf, 0, 0, 1, false, 0, true,
                      true, 1 + 5e-9, 1, 1, 0},
        // 1e-3 x1 - 1e8 = -1e8 + 0.01000002 on [0, 10]: the row's value, what
        // is left of two numbers of 1e8, holds only to about 1e-8, which
        // makes x1 = 10.00002 crossing its bound by 2e-5, far beyond x1's
        // tolerance but well within the row's (the row misses by 2e-8):
        // closed at x1's own bound, not infeasible.
        SingletonCase{"CrossingWithinTheRowToleranceClosesAtTheBound", 1e-3, -1e8 + 0.01000002,
                      -1e8 + 0.01000002, 1e8, 0, 10, false, 0, true, true, 10, 10, 1e-3, 0},
        // 1 <= x1 - 2 <= 3.
        SingletonCase{"ShiftMovesFiniteBounds", 1, 1, 3, 2, 0, 10, false, 1, true, false, 3, 5,
                      1, 1},
        // A shift of 5e29 must not make the infinite side finite.
        SingletonCase{"ShiftLeavesInfiniteSideInfinite", 1, -kInf, 3, 5e29, -kInf, 10, false, 0,
                      true, false, -kInf, 10, 0, 0}),
    [](const auto& info) { return info.param.name; });

// Fixing x1 leaves row 2 with the single entry 2 x2; the same call examines
// it (one log line): 2 x2 <= 30 - 1 does not narrow x2 in [0, 10], so row 2
// goes too.
TEST(RowSingletonChain, RowLeftWithOneEntryIsHandledInTheSameCall) {
  Lp lp({{1, 0}, {1, 2}});
  lp.row(1, 0.9999999999, 1.0000000001).row(2, -kInf, 30).col(1, 0, 10).col(2, 0, 10);
  lp.integer(1).cost(1, 4);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWSNG});
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(ws.rowStatus(1), -14);
  EXPECT_EQ(ws.status(1), -3);
  EXPECT_EQ(ws.rowStatus(2), -15);
  EXPECT_EQ(ws.rowShift(2), -1.0);
  EXPECT_EQ(ws.objConst, 4.0);
  EXPECT_EQ(ws.rowLo(2), 0.0);
  EXPECT_EQ(ws.rowUp(2), 0.0);
  EXPECT_EQ(ws.lo(2), 0.0);
  EXPECT_EQ(ws.up(2), 10.0);
  EXPECT_EQ(ws.capture().startingWith("ROWSNG:"),
            Lines{"ROWSNG:    1 columns,    2 rows removed"});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowsRemoved, 2);
}

TEST(RowSingletonChain, WiderCrossingIsPrimalInfeasibility) {
  Lp lp({{1}});
  lp.row(1, 1.1, kInf).col(1, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWSNG});
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.rowStatus(1), 3);
  EXPECT_EQ(ws.status(1), -3);
  EXPECT_TRUE(ws.capture().has("Presolve stopped in row        1"));
}

struct MarkerCase {
  std::string name;
  double scale;
  double marker;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class RowSingletonMarker : public testing::TestWithParam<MarkerCase> {};

// The coefficient markers are in the column's scaled units when it carries a
// positive scale factor; a negative factor (scaling taken back) is ignored.
TEST_P(RowSingletonMarker, UsesThePositiveScaleOfTheColumn) {
  const MarkerCase& c = GetParam();
  Lp lp({{3}});
  lp.row(1, 2, 6).col(1, 0, 10);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_ROWSNG, .boundMode = 1});
  ws.scale(1) = c.scale;
  ctx.ps.stage = 1;
  ctx.ps.candCount = 1;
  ws.candList(1) = 1;
  ws.candMark(1) = 1;
  qz::detail::rowsng(ws.params(), ctx.md, ctx.ps, ctx.act);
  EXPECT_EQ(ws.rowStatus(1), -14);
  EXPECT_EQ(ws.rowLo(1), c.marker);
  EXPECT_EQ(ws.rowUp(1), c.marker);
  EXPECT_DOUBLE_EQ(ws.lo(1), 2.0 / 3);
  EXPECT_DOUBLE_EQ(ws.up(1), 2.0);
  EXPECT_EQ(ctx.ps.candCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, RowSingletonMarker,
                         testing::Values(MarkerCase{"Unscaled", 1, 3},
                                         MarkerCase{"Scaled", 2, 6},
                                         MarkerCase{"ScaledDown", 0.5, 1.5},
                                         MarkerCase{"ScalingTakenBack", -2, 3}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
