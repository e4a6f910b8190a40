// Slack column singletons: a continuous zero-cost column with one entry folds
// into its row's sides and leaves; postsolve gives it a value within its
// bounds that meets the row as it was, its reduced cost -a*y, and a basis in
// which it is nonbasic at the bound that made the side the reduced row sits
// at, or basic at the value that puts the row at a side.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/slack_record.hpp"
#include "lp_builder.hpp"
#include "presolve/pass.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::Workspace;
using Lines = std::vector<std::string>;

constexpr int kSlack = -13;
constexpr int kRedundantRow = -5;

// One row over x1, x2 (boxed, costs -1 and 1) and the slack x3 (cost 0);
// what the row's sides become when x3 folds in, or that it stays.
struct FoldCase {
  std::string name;
  double a3;            // x3's entry
  double rowLo, rowUp;  // the row's sides
  double shift;
  double lo3, up3;      // x3's bounds
  int type3 = 0;
  double cost3 = 0.0;
  bool folds = true;
  double newLo = 0, newUp = 0;
  bool rowLeaves = false;
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

Lp foldLp(const FoldCase& c) {
  Lp lp({{1, 1, c.a3}});
  lp.row(1, c.rowLo, c.rowUp).shift(1, c.shift);
  lp.col(1, 0, 3).col(2, 0, 4).col(3, c.lo3, c.up3);
  lp.cost(1, -1).cost(2, 1).cost(3, c.cost3).colType(3, c.type3);
  return lp;
}

class SlackFold : public testing::TestWithParam<FoldCase> {};

// The procedure alone, as the pass calls it after the column-singleton sweep.
TEST_P(SlackFold, RowTakesTheSidesTheSlackLeaves) {
  const FoldCase& c = GetParam();
  const Lp lp = foldLp(c);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_SLACK});
  ctx.ps.stage = qz::detail::kStageColumnSingletons;
  qz::detail::slacks(ws.params(), ctx.md, ctx.ps, ctx.act);
  if (!c.folds) {
    EXPECT_EQ(ws.status(3), 0);
    EXPECT_EQ(ws.eliminated(), std::vector<int>{});
    EXPECT_EQ(ws.rowLo(1), c.rowLo);
    EXPECT_EQ(ws.rowUp(1), c.rowUp);
    EXPECT_EQ(ws.capture().startingWith("SLACKS:"), Lines{});
    return;
  }
  EXPECT_EQ(ws.status(3), kSlack);
  EXPECT_EQ(ws.rowShift(1), c.shift);  // the shift stays
  EXPECT_EQ(ws.activeRow(1).size(), 2u);
  if (c.rowLeaves) {
    EXPECT_EQ(ws.eliminated(), (std::vector<int>{3, 3 + 1}));
    EXPECT_EQ(ws.rowStatus(1), kRedundantRow);
    EXPECT_EQ(ws.capture().startingWith("SLACKS:"),
              Lines{"SLACKS:    1 columns,    1 rows removed"});
    return;
  }
  EXPECT_EQ(ws.eliminated(), std::vector<int>{3});
  EXPECT_GE(ws.rowStatus(1), -1);
  if (c.newLo <= -kInf)
    EXPECT_LE(ws.rowLo(1), -0.9 * kInf);
  else
    EXPECT_DOUBLE_EQ(ws.rowLo(1), c.newLo);
  if (c.newUp >= kInf)
    EXPECT_GE(ws.rowUp(1), 0.9 * kInf);
  else
    EXPECT_DOUBLE_EQ(ws.rowUp(1), c.newUp);
  EXPECT_EQ(ws.capture().startingWith("SLACKS:"),
            Lines{"SLACKS:    1 columns,    0 rows removed"});
  // The row's activities lost x3's term: x1 + x2 range over [0, 7].
  EXPECT_EQ(ws.minInf(1), 0);
  EXPECT_EQ(ws.maxInf(1), 0);
  EXPECT_DOUBLE_EQ(ws.minAct(1), 0.0);
  EXPECT_DOUBLE_EQ(ws.maxAct(1), 7.0);
  // The record gives back x3's bounds and the row's sides over a3.
  const qz::detail::SlackValues v = qz::detail::unpackSlack(
      {ws.lo(3), ws.up(3), ws.obj(3), ws.boundCode(3)}, ws.params().infValue);
  EXPECT_EQ(qz::detail::slackRow(ws.boundCode(3)), 1);
  EXPECT_EQ(v.l, c.lo3 <= -kInf ? -ws.params().infValue : c.lo3);
  EXPECT_EQ(v.u, c.up3 >= kInf ? ws.params().infValue : c.up3);
  const double below = c.a3 > 0 ? c.rowLo : c.rowUp;  // the side that bounds x3 below
  const double above = c.a3 > 0 ? c.rowUp : c.rowLo;
  if (std::abs(below) < kInf) EXPECT_DOUBLE_EQ(v.betaLo, below / c.a3);
  else EXPECT_LE(v.betaLo, -0.9 * kInf);
  if (std::abs(above) < kInf) EXPECT_DOUBLE_EQ(v.betaHi, above / c.a3);
  else EXPECT_GE(v.betaHi, 0.9 * kInf);
}

// Every case through the driver (the defaults and the slack bit) and postsolve
// against the original LP: values, duals, reduced costs and the basis.
TEST_P(SlackFold, RoundTripInEveryBoundModeScaledAndNot) {
  const FoldCase& c = GetParam();
  const Lp lp = foldLp(c);
  ASSERT_TRUE(qztest::statedOptimum(lp).has_value());
  for (const int mode : {0, 1, 2}) {
    for (const int scaleSwitch : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "bound mode " << mode << ", scaling " << scaleSwitch);
      Workspace ws(lp);
      ws.runDriver({.procMask = QZ_PROC_ROWSNG | QZ_PROC_SLACK,
                    .boundMode = mode,
                    .scaleSwitch = scaleSwitch});
      ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;
      EXPECT_EQ(ws.status(3) == kSlack, c.folds);
      qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
    }
  }
}

// Two rows sharing x1 and x2 with a slack each, through the defaults and
// every reduction with the slack bit.
TEST(SlackColumns, TwoRowsThroughEveryReduction) {
  Lp lp({{1, 2, 1, 0}, {3, -1, 0, -2}});
  lp.row(1, 5, 5).row(2, -kInf, 4);
  lp.col(1, 0, 3).col(2, 0, 4).col(3, 0, kInf).col(4, 0, 1.5);
  lp.cost(1, -2).cost(2, -1);
  ASSERT_TRUE(qztest::statedOptimum(lp).has_value());
  for (const int mask : {QZ_PROC_DEFAULT | QZ_PROC_SLACK, 6143 | 8192 | 16384 | QZ_PROC_SLACK}) {
    for (const int mode : {0, 1, 2}) {
      for (const int scaleSwitch : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mask " << mask << ", bound mode " << mode
                                        << ", scaling " << scaleSwitch);
        Workspace ws(lp);
        ws.runDriver({.procMask = mask, .boundMode = mode, .scaleSwitch = scaleSwitch});
        ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;
        qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
      }
    }
  }
}

// Without the bit the slack stays.
TEST(SlackColumns, OnlyWithItsBit) {
  const Lp lp = foldLp({"EqualityWithNonnegativeSlack", 1, 4, 4, 0, 0, kInf});
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DEFAULT});
  ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;
  EXPECT_NE(ws.status(3), kSlack);
  EXPECT_EQ(ws.capture().startingWith("SLACKS:"), Lines{});
}

// x1 in [0, 3] and x2 in [0, 4] make 0..7; the slack's bounds and entry
// shift that range. Costs -1 and 1 put x1 at 3 and x2 at 0 unless the row
// asks for more.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlackFold,
    testing::Values(
        // x1 + x2 + x3 = 4, x3 >= 0: x1 + x2 <= 4; x3 = 1, basic.
        FoldCase{"EqualityWithNonnegativeSlack", 1, 4, 4, 0, 0, kInf, 0, 0, true, -kInf, 4},
        // x1 + x2 + x3 = 2, x3 >= 0: x1 + x2 <= 2 holds x1 at 2; x3 = 0 at its bound.
        FoldCase{"EqualityWithSlackAtItsBound", 1, 2, 2, 0, 0, kInf, 0, 0, true, -kInf, 2},
        // x1 + x2 + x3 <= 6, x3 in [1, 3]: x1 + x2 <= 5.
        FoldCase{"UpperRowWithBoundedSlack", 1, -kInf, 6, 0, 1, 3, 0, 0, true, -kInf, 5},
        // x1 + x2 + x3 >= 6, x3 in [1, 3]: x1 + x2 >= 3; x2 must rise.
        FoldCase{"LowerRowWithBoundedSlack", 1, 6, kInf, 0, 1, 3, 0, 0, true, 3, kInf},
        // x1 + x2 - 2 x3 = 1, x3 in [0, 2]: 1 <= x1 + x2 <= 5.
        FoldCase{"NegativeEntry", -2, 1, 1, 0, 0, 2, 0, 0, true, 1, 5},
        // 2 <= x1 + x2 + x3 <= 8, x3 >= 1 only: x1 + x2 <= 7.
        FoldCase{"RangedRowSlackBoundedBelow", 1, 2, 8, 0, 1, kInf, 0, 0, true, -kInf, 7},
        // 2 <= x1 + x2 + x3 <= 8, x3 <= 5 only: x1 + x2 >= -3.
        FoldCase{"RangedRowSlackBoundedAbove", 1, 2, 8, 0, -kInf, 5, 0, 0, true, -3, kInf},
        // 2 <= x1 + x2 - x3 - 1 <= 8 (shift 1), x3 >= -5 only: x1 + x2 - 1 >= -3.
        FoldCase{"NegativeEntryWithShift", -1, 2, 8, 1, -5, kInf, 0, 0, true, -3, kInf},
        // x1 + x2 + 0.5 x3 <= 4 with x3 <= 2 only: x3 always makes room, and
        // the row leaves with it.
        FoldCase{"RowLeftWithoutSides", 0.5, -kInf, 4, 0, -kInf, 2, 0, 0, true, 0, 0, true},
        // Four finite values: x3 in [0, 1] in 2 <= ... <= 8.
        FoldCase{"BoxedSlackInRangedRowStays", 1, 2, 8, 0, 0, 1, 0, 0, false},
        FoldCase{"IntegerSlackStays", 1, 4, 4, 0, 0, kInf, 2, 0, false},
        FoldCase{"CostlySlackStays", 1, 4, 4, 0, 0, kInf, 0, 0.5, false},
        FoldCase{"FreeColumnStays", 1, 4, 4, 0, -kInf, kInf, 0, 0, false}),
    [](const auto& info) { return info.param.name; });

// The record packs what it can and says so.
TEST(SlackRecord, PacksAndUnpacksEveryShape) {
  using qz::detail::SlackSlots;
  using qz::detail::SlackValues;
  const double inf = 1e30, big = 1e30, infBound = 0.9e30;
  const SlackValues shapes[] = {
      {0, big, 4, 4},         // equality, one bound
      {0, 2, 4, 4},           // equality, both bounds
      {1, 3, -big, 5},        // upper side only
      {1, 3, 3, big},         // lower side only
      {1, big, 2, 8},         // two sides, no upper bound
      {-big, 5, -3, 1},       // two sides, no lower bound
  };
  for (const SlackValues& v : shapes) {
    SlackSlots s{};
    ASSERT_TRUE(qz::detail::packSlack(v, 7, infBound, s));
    EXPECT_EQ(qz::detail::slackRow(s.code), 7);
    const SlackValues back = qz::detail::unpackSlack(s, inf);
    EXPECT_EQ(back.l, v.l);
    EXPECT_EQ(back.u, v.u);
    EXPECT_EQ(back.betaLo, v.betaLo);
    EXPECT_EQ(back.betaHi, v.betaHi);
  }
  SlackSlots s{};
  EXPECT_FALSE(qz::detail::packSlack({0, 1, 2, 8}, 7, infBound, s));     // four values
  EXPECT_FALSE(qz::detail::packSlack({0, 1, -big, big}, 7, infBound, s));  // free row
  EXPECT_FALSE(qz::detail::packSlack({0, big, 4, 4}, qz::detail::kSlackMaxRow + 1, infBound, s));
}

}  // namespace

namespace {

// Singletons whose cost holds their row at a side (bit 131072).

// The small case of the peers: LINK: X - 4Y <= 0 and DEMAND: X + V >= 1,
// costs V 2, Y 1, X 0, bounds X <= 4, V <= 0.5, Y <= 1. Y's cost holds LINK
// at 0 (Y >= 0 is what X >= 0 gives it there): Y leaves and X costs 1/4;
// then X holds DEMAND at 1 (V <= 0.5 cannot reach it alone) and leaves too.
// Optimum 0.25 at X = 1, Y = 0.25, V = 0; nothing is left.
qztest::Lp linkDemand() {
  Lp lp({{1, -4, 0}, {1, 0, 1}});  // columns X, Y, V
  lp.row(1, -kInf, 0).row(2, 1, kInf);
  lp.col(1, 0, 4).col(2, 0, 1).col(3, 0, 0.5);
  lp.cost(1, 0).cost(2, 1).cost(3, 2);
  return lp;
}

TEST(ForcedSlacks, SmallCaseReducesToNothing) {
  const Lp lp = linkDemand();
  ASSERT_EQ(qztest::statedOptimum(lp), 0.25);
  for (const int mask : {int{QZ_PROC_DEFAULT}, QZ_PROC_DEFAULT | 8192 | 16384 | QZ_PROC_SLACK}) {
    for (const int mode : {0, 1, 2}) {
      for (const int scaleSwitch : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mask " << mask << ", bound mode " << mode
                                        << ", scaling " << scaleSwitch);
        Workspace plain(lp);
        plain.runDriver({.procMask = mask, .boundMode = mode, .scaleSwitch = scaleSwitch});
        ASSERT_EQ(plain.resultCode, 0);  // without the bit LINK and DEMAND stay

        Workspace ws(lp);
        ws.runDriver({.procMask = mask | QZ_PROC_FORCED_SLACK,
                      .boundMode = mode,
                      .scaleSwitch = scaleSwitch});
        ASSERT_EQ(ws.resultCode, 2);  // nothing left
        EXPECT_EQ(ws.status(2), kSlack);
        EXPECT_EQ(ws.capture().startingWith("FRCSNG:").size(), 2u);
        qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
      }
    }
  }
}

// A row over x1 (boxed, cost -1) and x2 in [0, 4] (cost 1), and x3 with a
// cost of its own; whether x3 leaves and the side the row keeps.
struct ForcedCase {
  std::string name;
  double a3;
  double rowLo, rowUp;
  double lo3, up3, cost3;
  bool leaves;
  double newLo = 0, newUp = 0;
};

void PrintTo(const ForcedCase& c, std::ostream* os) { *os << c.name; }

Lp forcedLp(const ForcedCase& c) {
  // Row 2 keeps x1 and x2 from being singletons themselves.
  Lp lp({{1, 1, c.a3}, {1, 1, 0}});
  lp.row(1, c.rowLo, c.rowUp).shift(1, 0.5).row(2, -kInf, 100);
  lp.col(1, 0, 3).col(2, 0, 4).col(3, c.lo3, c.up3);
  lp.cost(1, -1).cost(2, 1).cost(3, c.cost3);
  return lp;
}

class ForcedSlack : public testing::TestWithParam<ForcedCase> {};

TEST_P(ForcedSlack, CostMovesAndTheRowKeepsOneSide) {
  const ForcedCase& c = GetParam();
  const Lp lp = forcedLp(c);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_FORCED_SLACK});
  ctx.ps.stage = qz::detail::kStageColumnSingletons;
  qz::detail::frcsng(ws.params(), ctx.md, ctx.ps, ctx.act);
  if (!c.leaves) {
    EXPECT_EQ(ws.status(3), 0);
    EXPECT_EQ(ws.rowLo(1), c.rowLo);
    EXPECT_EQ(ws.rowUp(1), c.rowUp);
    EXPECT_EQ(ws.obj(1), -1);
    EXPECT_EQ(ws.capture().startingWith("FRCSNG:"), Lines{});
    return;
  }
  EXPECT_EQ(ws.status(3), kSlack);
  EXPECT_TRUE(qz::detail::isCostedSlack(ws.boundCode(3)));
  EXPECT_EQ(ws.obj(3), c.cost3);
  // y = c3 / a3 moved onto x1 and x2 (entries 1 in row 1), the held side
  // (with the shift 0.5) into the constant.
  const double y = c.cost3 / c.a3;
  EXPECT_DOUBLE_EQ(ws.obj(1), -1 - y);
  EXPECT_DOUBLE_EQ(ws.obj(2), 1 - y);
  EXPECT_DOUBLE_EQ(ws.objConst, y * ((y < 0 ? c.rowUp : c.rowLo) + 0.5));
  if (c.newLo <= -kInf)
    EXPECT_LE(ws.rowLo(1), -0.9 * kInf);
  else
    EXPECT_DOUBLE_EQ(ws.rowLo(1), c.newLo);
  if (c.newUp >= kInf)
    EXPECT_GE(ws.rowUp(1), 0.9 * kInf);
  else
    EXPECT_DOUBLE_EQ(ws.rowUp(1), c.newUp);
  EXPECT_EQ(ws.capture().startingWith("FRCSNG:"), Lines{"FRCSNG:    1 columns,    0 rows removed"});
}

TEST_P(ForcedSlack, RoundTripInEveryBoundModeScaledAndNot) {
  const ForcedCase& c = GetParam();
  const Lp lp = forcedLp(c);
  ASSERT_TRUE(qztest::statedOptimum(lp).has_value());
  for (const int mode : {0, 1, 2}) {
    for (const int scaleSwitch : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "bound mode " << mode << ", scaling " << scaleSwitch);
      Workspace ws(lp);
      ws.runDriver({.procMask = QZ_PROC_ROWSNG | QZ_PROC_FORCED_SLACK,
                    .boundMode = mode,
                    .scaleSwitch = scaleSwitch});
      ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;
      EXPECT_EQ(ws.status(3) == kSlack, c.leaves);
      qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
    }
  }
}

// The row reads x1 + x2 + a3 x3 - 0.5 within its sides; x1 + x2 ranges over
// [0, 7].
INSTANTIATE_TEST_SUITE_P(
    Cases, ForcedSlack,
    testing::Values(
        // x3 <= 2 at cost 1 would fall without end: the row is held at 4,
        // and x3's upper bound leaves x1 + x2 - 0.5 >= 2.
        ForcedCase{"EqualityHeldBelow", 1, 4, 4, -kInf, 2, 1, true, 2, kInf},
        // Cost -2 pushes x3 >= 1 up to the upper side 6: x1 + x2 - 0.5 <= 5.
        ForcedCase{"UpperRowHeld", 1, -kInf, 6, 1, kInf, -2, true, -kInf, 5},
        // A negative entry: -x3 with x3 >= -1 at cost -1 pushes the term down
        // to the lower side 2, and x3's lower bound leaves x1 + x2 - 0.5 >= 1.
        ForcedCase{"NegativeEntry", -1, 2, 6, -1, kInf, -1, true, 1, kInf},
        // x3 in [0, 3] at cost 1 in x1 + x2 + x3 - 0.5 >= 7.5: its 0 is
        // implied with the row held at 7.5 (x1 + x2 - 0.5 <= 6.5), so the row
        // keeps x1 + x2 - 0.5 >= 4.5.
        ForcedCase{"ZeroBoundImplied", 1, 7.5, kInf, 0, 3, 1, true, 4.5, kInf},
        // The same with the row at 2: x3 = 0 may leave the row above 2.
        ForcedCase{"ZeroBoundNotImplied", 1, 2, kInf, 0, 3, 1, false},
        // A finite bound other than 0 has no slot in the record.
        ForcedCase{"OtherFiniteBoundStays", 1, 7.5, kInf, 0.5, 3, 1, false},
        ForcedCase{"ZeroCostIsTheSlackFolds", 1, 4, 4, -kInf, 2, 0, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
