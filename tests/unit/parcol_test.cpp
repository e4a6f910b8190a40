// Dominated parallel columns: of two columns with proportional entries, the
// one that costs more per unit of the common column goes to its bound when
// the cheaper one can take over without end; postsolve gives it back at that
// bound, nonbasic, with a reduced cost of the right sign.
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
using qztest::Workspace;
using Lines = std::vector<std::string>;

constexpr int kDominated = -12;

// Active columns and rows left by a driver run.
int activeColumns(const Workspace& ws, int n) {
  int count = 0;
  for (int j = 1; j <= n; ++j) count += ws.status(j) >= -1 ? 1 : 0;
  return count;
}

int activeRows(const Workspace& ws, int n, int m) {
  int count = 0;
  for (int i = 1; i <= m; ++i) count += ws.status(n + i) >= -1 ? 1 : 0;
  return count;
}

// x1 and x2 with entries (1, 1) in R1 >= 2 and R2 <= 3, costs 1 and 2, and x3
// in R1 at cost 3: x2 costs more than x1 for the same column, and x1 has no
// upper bound, so x2 goes to 0. Without the bit nothing is removed.
TEST(DominatedParallelColumns, SmallCaseLosesTheDearerColumn) {
  Lp lp({{1, 1, 1}, {1, 1, 0}});
  lp.row(1, 2, kInf).row(2, -kInf, 3);
  lp.col(3, 0, 10).cost(1, 1).cost(2, 2).cost(3, 3);
  for (const int scaleSwitch : {0, 1}) {
    SCOPED_TRACE(scaleSwitch);
    Workspace plain(lp);
    plain.runDriver({.scaleSwitch = scaleSwitch});
    ASSERT_EQ(plain.resultCode, 0);
    EXPECT_EQ(activeRows(plain, 3, 2), 2);
    EXPECT_EQ(activeColumns(plain, 3), 3);

    Workspace ws(lp);
    ws.runDriver({.procMask = QZ_PROC_DEFAULT | QZ_PROC_PARCOL, .scaleSwitch = scaleSwitch});
    ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;
    EXPECT_EQ(ws.status(2), kDominated);
    EXPECT_EQ(ws.lo(2), 0);
    EXPECT_EQ(ws.capture().startingWith("PARCOL:"), Lines{"PARCOL:    1 columns fixed"});
    EXPECT_LT(activeColumns(ws, 3), 3);
    qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
  }
}

// Columns 1 and 2 in rows 1..3 (0: no entry) with their costs and bounds; a
// third column keeps the rows from being parallel to each other. Expected:
// the fixed column (0: none) and the value it is fixed at.
struct PairCase {
  std::string name;
  double a1[3], a2[3];
  double c1, c2;
  double lo1, up1, lo2, up2;
  int type1, type2;
  int fixed;
  double value;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class DominatedParallelPair : public testing::TestWithParam<PairCase> {};

TEST_P(DominatedParallelPair, FixesOnlyADominatedColumn) {
  const PairCase& c = GetParam();
  Lp lp(3, 3);
  for (int i = 1; i <= 3; ++i) {
    if (c.a1[i - 1] != 0) lp.entry(i, 1, c.a1[i - 1]);
    if (c.a2[i - 1] != 0) lp.entry(i, 2, c.a2[i - 1]);
    lp.row(i, -kInf, 100);
  }
  lp.entry(1, 3, 1).entry(3, 3, -2);
  lp.cost(1, c.c1).cost(2, c.c2).col(1, c.lo1, c.up1).col(2, c.lo2, c.up2);
  lp.colType(1, c.type1).colType(2, c.type2);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_PARCOL});
  ctx.ps.stage = qz::detail::kStageDuplicates;
  parcol(ws.params(), ctx.md, ctx.ps);

  if (c.fixed == 0) {
    EXPECT_EQ(ws.elimCount, 0);
    EXPECT_EQ(ws.capture().startingWith("PARCOL:"), Lines{});
    return;
  }
  const int j = c.fixed;
  const int k = 3 - j;
  EXPECT_EQ(ws.eliminated(), std::vector<int>{j});
  EXPECT_EQ(ws.status(j), kDominated);
  EXPECT_EQ(ws.status(k), 0);
  EXPECT_EQ(ws.lo(j), c.value);
  // After a fix at the upper bound the slots are crossed: up holds the lower bound.
  const double otherBound = c.value == (j == 1 ? c.lo1 : c.lo2) ? (j == 1 ? c.up1 : c.up2)
                                                                 : (j == 1 ? c.lo1 : c.lo2);
  EXPECT_EQ(ws.up(j), otherBound);
  EXPECT_EQ(ws.capture().startingWith("PARCOL:"), Lines{"PARCOL:    1 columns fixed"});
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DominatedParallelPair,
    testing::Values(
        // Column 2 = 2 * column 1 costs 3 per unit of column 1 against 1.
        PairCase{"DearerGoesToItsLowerBound", {1, 2, 0}, {2, 4, 0}, 1, 6, 0, kInf, 1, 5, 0, 0, 2,
                 1},
        PairCase{"DearerFirstColumn", {2, 4, 0}, {1, 2, 0}, 6, 1, 1, 5, 0, kInf, 0, 0, 1, 1},
        // Column 1 is cheaper per unit but bounded above: no one takes over.
        PairCase{"CheaperBoundedAbove", {1, 2, 0}, {2, 4, 0}, 1, 6, 0, 8, 1, 5, 0, 0, 0, 0},
        // Column 2's term has no lower bound and costs more per unit: the
        // cheaper column 1 hands its term up to its upper end.
        PairCase{"CheaperGoesToItsUpperBound", {1, 2, 0}, {1, 2, 0}, 1, 3, 0, 4, -kInf, 0, 0, 0,
                 1, 4},
        // -1 x2 has no upper end when x2 has no lower bound: x1 (cost 2 per
        // unit against 1) goes to its lower bound 1.
        PairCase{"NegativeRatio", {1, 2, 0}, {-1, -2, 0}, 2, -1, 1, 3, -kInf, 0, 0, 0, 1, 1},
        // The dearer column has no bound in the direction it is pushed.
        PairCase{"DearerWithoutThatBound", {1, 2, 0}, {2, 4, 0}, 1, 6, 0, kInf, -kInf, 5, 0, 0,
                 0, 0},
        // Equal costs per unit: either order gives the same optimum.
        PairCase{"EqualCostPerUnit", {1, 2, 0}, {2, 4, 0}, 1, 2, 0, kInf, 1, 5, 0, 0, 2, 1},
        PairCase{"NotParallel", {1, 2, 0}, {2, 3, 0}, 1, 6, 0, kInf, 1, 5, 0, 0, 0, 0},
        PairCase{"OtherRows", {1, 2, 0}, {2, 0, 4}, 1, 6, 0, kInf, 1, 5, 0, 0, 0, 0},
        PairCase{"IntegerDearer", {1, 2, 0}, {2, 4, 0}, 1, 6, 0, kInf, 1, 5, 0, 2, 0, 0},
        PairCase{"IntegerCheaper", {1, 2, 0}, {2, 4, 0}, 1, 6, 0, kInf, 1, 5, 2, 0, 0, 0},
        PairCase{"ExcludedCheaper", {1, 2, 0}, {2, 4, 0}, 1, 6, 0, kInf, 1, 5, 1, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

// Many parallel columns of different costs over a few rows, as in set
// partitioning: the cheapest open column per unit takes over from the others.
// Columns 1..6 are multiples of (1, 1, 1) with costs per unit 5, 3, 4, 2.5,
// 6, 2; column 6 (ratio 2, no upper bound) is the cheapest and every other
// one with a finite lower end goes there. Columns 7 and 8 keep the rows apart.
TEST(DominatedParallelColumns, GroupEndsInItsCheapestOpenColumn) {
  const double ratio[6] = {1, 0.5, 2, -1, 1, 2};
  const double perUnit[6] = {5, 3, 4, 2.5, 6, 2};
  Lp lp(3, 8);
  for (int j = 1; j <= 6; ++j) {
    for (int i = 1; i <= 3; ++i) lp.entry(i, j, ratio[j - 1]);
    lp.cost(j, ratio[j - 1] * perUnit[j - 1]);
  }
  lp.col(1, 0, 4).col(2, 0, 6).col(3, 0, 2).col(4, -3, 0).col(5, 0, 1).col(6, 0, kInf);
  lp.entry(1, 7, 1).entry(2, 7, 3).entry(2, 8, 1).entry(3, 8, -1);
  lp.col(7, 0, 5).col(8, 0, 5).cost(7, 1).cost(8, 1);
  lp.row(1, 4, kInf).row(2, -kInf, 20).row(3, 1, 12);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_PARCOL});
  ctx.ps.stage = qz::detail::kStageDuplicates;
  parcol(ws.params(), ctx.md, ctx.ps);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 2, 3, 4, 5}));
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(ws.status(j), kDominated) << j;
  EXPECT_EQ(ws.lo(4), 0);  // -x4 at its lower end means x4 at its upper bound 0
  EXPECT_EQ(ws.up(4), -3);
  EXPECT_EQ(ws.status(6), 0);
  EXPECT_EQ(ws.capture().startingWith("PARCOL:"), Lines{"PARCOL:    5 columns fixed"});
}

// Round trips in every bound mode, scaled and not, with both cost orders and
// both directions: the postsolved answer is optimal for the LP as given and
// its basis fits.
struct TripCase {
  std::string name;
  double c1, c2;
  double lo1, up1, lo2, up2;
  double b1, b2;  // row 1 >= b1, row 2 <= b2
};

void PrintTo(const TripCase& c, std::ostream* os) { *os << c.name; }

class DominatedParallelTrip : public testing::TestWithParam<TripCase> {};

TEST_P(DominatedParallelTrip, PostsolvedAnswerIsOptimal) {
  const TripCase& c = GetParam();
  // x2 = 3 x1 in rows 1 and 2; x3 and x4 keep the rows apart, x5 gives row 3.
  //        x1  x2  x3 x4 x5
  Lp lp({{1, 3, 1, 0, 0},
         {2, 6, 0, 1, 1},
         {0, 0, 1, 0, 2}});
  lp.row(1, c.b1, kInf).row(2, -kInf, c.b2).row(3, 1, 8);
  lp.col(1, c.lo1, c.up1).col(2, c.lo2, c.up2).col(3, 0, 4).col(4, -2, 6).col(5, 0, 3);
  lp.cost(1, c.c1).cost(2, c.c2).cost(3, 2).cost(4, -1).cost(5, 0.5);
  for (const int mode : {0, 1, 2}) {
    for (const int scaleSwitch : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "bound mode " << mode << ", scaling " << scaleSwitch);
      Workspace ws(lp);
      ws.runDriver({.procMask = QZ_PROC_DEFAULT | QZ_PROC_PARCOL,
                    .boundMode = mode,
                    .scaleSwitch = scaleSwitch});
      ASSERT_EQ(ws.resultCode, 0);
      EXPECT_EQ(ws.status(1) == kDominated || ws.status(2) == kDominated, true);
      qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DominatedParallelTrip,
    testing::Values(
        // x2 costs 4 per unit of x1's column against 1: x2 to its lower bound.
        TripCase{"SecondDearer", 1, 12, 0, kInf, 1, 5, 6, 40},
        // x1 costs 5 per unit against 2 for x2: x1 to its lower bound 0.5.
        TripCase{"FirstDearer", 5, 6, 0.5, 4, 0, kInf, 6, 40},
        // x2 free and dearer per unit: x1 goes to its upper bound 3.
        TripCase{"CheaperToItsUpperBound", -1, 3, -1, 3, -kInf, kInf, -4, 40},
        // Negative costs: x1 at -2 per unit beats x2 at -1 per unit; x1 has
        // no upper bound, so x2 goes to its lower bound.
        TripCase{"NegativeCosts", -2, -3, 0, kInf, 0, 2, 3, 30}),
    [](const auto& info) { return info.param.name; });

}  // namespace
