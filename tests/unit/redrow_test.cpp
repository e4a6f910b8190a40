// Rows redundant under implied column bounds: a row leaves when the bounds
// that other rows still in the problem imply put its whole activity range
// within its sides. Every row removed must be implied by the rows kept (and
// the column bounds, which do not change); two rows that each look redundant
// through the other's bounds must not both go.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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

constexpr int kRedundant = -5;

std::vector<int> removedRows(const Workspace& ws, int n, int m) {
  std::vector<int> rows;
  for (int i = 1; i <= m; ++i)
    if (ws.status(n + i) < -1) rows.push_back(i);
  return rows;
}

// lp with the given rows made free, and the cost given.
Lp keptPart(const Lp& lp, const std::vector<int>& removed, const std::vector<double>& cost) {
  Lp kept(lp.m(), lp.n());
  for (int j = 1; j <= lp.n(); ++j) {
    for (const auto& e : lp.column(j)) kept.entry(e.row, j, e.value);
    kept.col(j, lp.colLo(j), lp.colUp(j)).cost(j, cost[j - 1]);
  }
  for (int i = 1; i <= lp.m(); ++i) kept.row(i, lp.rowLo(i), lp.rowUp(i)).shift(i, lp.shift(i));
  for (const int i : removed) kept.row(i, -kInf, kInf);
  return kept;
}

// Every removed row of lp holds wherever the rows kept and the column bounds
// do: its largest and smallest activity over them (solved directly) lie within
// its sides. An empty kept part implies everything.
void expectRemovedRowsImplied(const Lp& lp, const std::vector<int>& removed) {
  const int n = lp.n();
  for (const int i : removed) {
    std::vector<double> a(n, 0.0);
    for (int j = 1; j <= n; ++j)
      for (const auto& e : lp.column(j))
        if (e.row == i) a[j - 1] += e.value;
    std::vector<double> minusA(n);
    for (int j = 0; j < n; ++j) minusA[j] = -a[j];
    const std::vector<double> zero(n, 0.0);
    if (!qztest::statedOptimum(keptPart(lp, removed, zero)).has_value()) continue;
    const double tol = 1e-9 * (1 + std::fabs(lp.shift(i)));
    if (lp.rowUp(i) < kInf) {
      const std::optional<double> largest = qztest::statedOptimum(keptPart(lp, removed, minusA));
      ASSERT_TRUE(largest.has_value()) << "row " << i << " is unbounded above without it";
      EXPECT_LE(-*largest - lp.shift(i), lp.rowUp(i) + tol) << "row " << i;
    }
    if (lp.rowLo(i) > -kInf) {
      const std::optional<double> smallest = qztest::statedOptimum(keptPart(lp, removed, a));
      ASSERT_TRUE(smallest.has_value()) << "row " << i << " is unbounded below without it";
      EXPECT_GE(*smallest - lp.shift(i), lp.rowLo(i) - tol) << "row " << i;
    }
  }
}

// The procedure alone, as the pass calls it after duplicate rows.
void runRedrow(Workspace& ws, Contexts& ctx) {
  ctx.ps.stage = qz::detail::kStageDuplicates;
  ctx.ps.activeColCount = 0;
  qz::detail::redrow(ws.params(), ctx.md, ctx.ps, ctx.act);
}

// x1, x2, x3 >= 0, x3 <= 5, x1 and x2 without upper bounds.
//   R1: x1 + x2      <= 4    (implies x1 <= 4, x2 <= 4)
//   R2: x1      + x3 <= 10   (with x1 <= 4 from R1: at most 9)
// R2 is redundant only through R1's bound on x1; R1 is not (nothing bounds
// x2 but R1 itself). The row activity check sees no redundant row.
Lp throughAnotherRow() {
  Lp lp({{1, 1, 0}, {1, 0, 1}});
  lp.row(1, -kInf, 4).row(2, -kInf, 10);
  lp.col(1, 0, kInf).col(2, 0, kInf).col(3, 0, 5).cost(1, -1).cost(2, -2).cost(3, -1);
  return lp;
}

TEST(RedundantRows, RowGoesThroughTheBoundAnotherRowImplies) {
  const Lp lp = throughAnotherRow();
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_REDROW});
  runRedrow(ws, ctx);
  EXPECT_EQ(ws.eliminated(), std::vector<int>{3 + 2});
  EXPECT_EQ(ws.status(3 + 2), kRedundant);
  EXPECT_EQ(ws.status(3 + 1), 0);
  // The row keeps its bounds; no column bound moves.
  EXPECT_EQ(ws.up(3 + 2), 10);
  EXPECT_EQ(ws.up(1), kInf);
  EXPECT_EQ(ws.up(3), 5);
  EXPECT_EQ(ws.colEnd(3) - ws.colBeg(3) + 1, 0);  // x3 has lost its only row
  EXPECT_EQ(ws.colEnd(1) - ws.colBeg(1) + 1, 1);
  EXPECT_EQ(ws.capture().startingWith("REDROW:"), Lines{"REDROW:    0 columns,    1 rows removed"});
  expectRemovedRowsImplied(lp, removedRows(ws, 3, 2));
}

TEST(RedundantRows, TheRowActivityCheckKeepsTheRow) {
  const Lp lp = throughAnotherRow();
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWACT});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_GE(ws.status(3 + 2), -1);
  EXPECT_EQ(ws.capture().startingWith("REDROW:"), Lines{});
}

TEST(RedundantRows, RoundTripInEveryBoundModeScaledAndNot) {
  const Lp lp = throughAnotherRow();
  for (const int mode : {0, 1, 2}) {
    for (const int scaleSwitch : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "bound mode " << mode << ", scaling " << scaleSwitch);
      Workspace ws(lp);
      ws.runDriver({.procMask = QZ_PROC_DEFAULT | QZ_PROC_REDROW,
                    .boundMode = mode,
                    .scaleSwitch = scaleSwitch});
      ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;
      qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
    }
  }
}

// Rows that each imply the bounds under which the others are redundant:
// x1, x2 in [0, 5] and rows whose upper side 0 holds both at 0. Each row
// implies x1 <= 0 and x2 <= 0, and with those bounds every other row is
// redundant; dropping all of them would let x1 and x2 reach 5 (cost -1 each:
// optimum 0 with the rows, -10 without). At least one row stays, and the ones
// that go are implied by the ones kept.
struct CircleCase {
  std::string name;
  std::vector<std::vector<double>> rows;  // entries of x1, x2 in each row, upper side 0
};

void PrintTo(const CircleCase& c, std::ostream* os) { *os << c.name; }

Lp circleLp(const CircleCase& c) {
  const int m = static_cast<int>(c.rows.size());
  Lp lp(m, 2);
  for (int i = 1; i <= m; ++i) {
    lp.entry(i, 1, c.rows[i - 1][0]).entry(i, 2, c.rows[i - 1][1]);
    lp.row(i, -kInf, 0);
  }
  lp.col(1, 0, 5).col(2, 0, 5).cost(1, -1).cost(2, -1);
  return lp;
}

class RedundantRowCircle : public testing::TestWithParam<CircleCase> {};

TEST_P(RedundantRowCircle, NeverBothRowsOfACircle) {
  const Lp lp = circleLp(GetParam());
  const int m = lp.m();
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_REDROW});
  runRedrow(ws, ctx);
  const std::vector<int> removed = removedRows(ws, 2, m);
  EXPECT_LT(static_cast<int>(removed.size()), m);
  expectRemovedRowsImplied(lp, removed);
}

TEST_P(RedundantRowCircle, AnswerStaysInEveryBoundMode) {
  const Lp lp = circleLp(GetParam());
  ASSERT_EQ(qztest::statedOptimum(lp), 0.0);
  for (const int mode : {0, 1, 2}) {
    for (const int scaleSwitch : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "bound mode " << mode << ", scaling " << scaleSwitch);
      // The redundant rows alone, so that no forcing row takes the LP first.
      Workspace ws(lp);
      ws.runDriver({.procMask = QZ_PROC_REDROW, .boundMode = mode, .scaleSwitch = scaleSwitch});
      ASSERT_EQ(ws.resultCode, 0);
      EXPECT_LT(static_cast<int>(removedRows(ws, 2, lp.m()).size()), lp.m());
      qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Circles, RedundantRowCircle,
    testing::Values(CircleCase{"TwoRows", {{1, 1}, {1, 2}}},
                    CircleCase{"TwoRowsOtherOrder", {{2, 1}, {1, 1}}},
                    CircleCase{"ThreeRows", {{1, 2}, {2, 1}, {1, 1}}},
                    CircleCase{"EqualRows", {{1, 1}, {1, 1}}}),
    [](const auto& info) { return info.param.name; });

// Rows that must stay, each with a second row that would imply what the
// first one needs were it allowed to. Columns x1, x2, x3; row 1 is the one
// under test, row 2 the source of the bound on x1.
struct KeptCase {
  std::string name;
  double r1lo, r1up;         // row 1: x1 + x3 in [r1lo, r1up]
  double r2lo, r2up;         // row 2: x1 + x2 in [r2lo, r2up]
  double lo1, up1;           // x1
  int type1;                 // colType of x1
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class RedundantRowKept : public testing::TestWithParam<KeptCase> {};

TEST_P(RedundantRowKept, RowStays) {
  const KeptCase& c = GetParam();
  Lp lp({{1, 0, 1}, {1, 1, 0}});
  lp.row(1, c.r1lo, c.r1up).row(2, c.r2lo, c.r2up);
  lp.col(1, c.lo1, c.up1).col(2, 0, kInf).col(3, 0, 5).colType(1, c.type1);
  lp.cost(1, -1).cost(2, -2).cost(3, -1);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_REDROW});
  runRedrow(ws, ctx);
  EXPECT_GE(ws.status(3 + 1), -1);
  expectRemovedRowsImplied(lp, removedRows(ws, 3, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedundantRowKept,
    testing::Values(
        // Row 2 gives x1 <= 4.5, so row 1 could reach 9.5 > 9.
        KeptCase{"JustOutside", -kInf, 9, -kInf, 4.5, 0, kInf, 0},
        // Integer x1: its implied bound is not used (its own is infinite).
        KeptCase{"IntegerColumn", -kInf, 10, -kInf, 4, 0, kInf, 2},
        // An equality stays whatever the bounds.
        KeptCase{"Equality", 3, 3, -kInf, 4, 0, kInf, 0},
        // Row 2 bounds x1 below only; row 1 needs an upper bound.
        KeptCase{"WrongSide", -kInf, 10, 1, kInf, 0, kInf, 0},
        // Row 2 implies x1 <= 4 and row 1's lower side needs x1 + x3 >= -1
        // with x1 free below: no row bounds x1 from below.
        KeptCase{"OtherSideOpen", -1, 10, -kInf, 4, -kInf, kInf, 0},
        // Row 2 implies x1 <= -1, below x1's lower bound 0: the LP is
        // infeasible and that is left to the solver.
        KeptCase{"CrossedBounds", -kInf, 10, -kInf, -1, 0, kInf, 0}),
    [](const auto& info) { return info.param.name; });

// Two rows go through the bounds of two rows that stay:
//   R1: x1 + x4 <= 2           x1 <= 2
//   R2: x1 + x2 <= 10          with x1 <= 2 and x2 <= 3: at most 5
//   R3: x2 + x3 <= 8           with x2 <= 3 and x3 <= 4: at most 7
//   R4: x2 + x5 <= 3           x2 <= 3
TEST(RedundantRows, RowsGoThroughTheBoundsOfRowsThatStay) {
  Lp lp({{1, 0, 0, 1, 0}, {1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 1, 0, 0, 1}});
  lp.row(1, -kInf, 2).row(2, -kInf, 10).row(3, -kInf, 8).row(4, -kInf, 3);
  lp.col(1, 0, kInf).col(2, 0, kInf).col(3, 0, 4).col(4, 0, kInf).col(5, 0, kInf);
  for (int j = 1; j <= 5; ++j) lp.cost(j, -1);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_REDROW});
  runRedrow(ws, ctx);
  EXPECT_EQ(removedRows(ws, 5, 4), (std::vector<int>{2, 3}));
  expectRemovedRowsImplied(lp, removedRows(ws, 5, 4));
  Workspace trip(lp);
  trip.runDriver({.procMask = QZ_PROC_DEFAULT | QZ_PROC_REDROW});
  ASSERT_TRUE(trip.resultCode == 0 || trip.resultCode == 2) << trip.resultCode;
  qztest::expectRoundTripOptimal(lp, trip);
}

// An infeasible LP (R2 and R3 cannot both hold) and an unbounded one (x4
// falls without end) keep their verdict: the row that goes is implied by the
// rows kept, so the LP without it has no optimum either.
TEST(RedundantRows, InfeasibleAndUnboundedStaySo) {
  // R1: x1 + x2 <= 4; R2: x1 + x3 <= 10 (redundant through R1);
  // R3: x2 + x3 >= 20 with x2 <= 4 (from R1) and x3 <= 5: infeasible.
  Lp infeasible({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}});
  infeasible.row(1, -kInf, 4).row(2, -kInf, 10).row(3, 20, kInf);
  infeasible.col(1, 0, kInf).col(2, 0, kInf).col(3, 0, 5).cost(1, 1);
  // The LP of the first test with x4 >= 0 of cost -1 in R2, entry -1: x4
  // only loosens R2, which is still redundant through R1 and goes; x4 then
  // falls without end in no row at all.
  Lp unbounded({{1, 1, 0, 0}, {1, 0, 1, -1}});
  unbounded.row(1, -kInf, 4).row(2, -kInf, 10);
  unbounded.col(1, 0, kInf).col(2, 0, kInf).col(3, 0, 5).col(4, 0, kInf).cost(4, -1);
  for (const Lp* lp : {&infeasible, &unbounded}) {
    ASSERT_FALSE(qztest::statedOptimum(*lp).has_value());
    Workspace ws(*lp);
    Contexts ctx = ws.passReady({.procMask = QZ_PROC_REDROW});
    runRedrow(ws, ctx);
    const std::vector<int> removed = removedRows(ws, lp->n(), lp->m());
    const std::vector<double> cost = [&] {
      std::vector<double> c(lp->n());
      for (int j = 1; j <= lp->n(); ++j) c[j - 1] = lp->cost(j);
      return c;
    }();
    EXPECT_FALSE(qztest::statedOptimum(keptPart(*lp, removed, cost)).has_value());
  }
  {
    Workspace ws(infeasible);
    Contexts ctx = ws.passReady({.procMask = QZ_PROC_REDROW});
    runRedrow(ws, ctx);
    EXPECT_EQ(removedRows(ws, 3, 3), std::vector<int>{2});
  }
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    for (const Lp* lp : {&infeasible, &unbounded}) {
      Workspace plain(*lp), ws(*lp);
      plain.runDriver({.procMask = QZ_PROC_DEFAULT, .boundMode = mode});
      ws.runDriver({.procMask = QZ_PROC_DEFAULT | QZ_PROC_REDROW, .boundMode = mode});
      EXPECT_EQ(ws.resultCode, plain.resultCode);
    }
  }
}

}  // namespace
