// Dependent equality rows: a row that is a combination of other equality
// rows leaves with status -11 when its right-hand side is the combination's,
// and makes the problem infeasible when it is not; the factor area is
// bounded by the matrix capacity handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "aggregator/aggregator.hpp"
#include "aggregator_steps.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::Workspace;
using Lines = std::vector<std::string>;
using Matrix = std::vector<std::vector<double>>;

constexpr int kDependent = -11;

// Runs dependentRows on the files a presolve pass built, with the equality
// right-hand sides in rowShift as the driver puts them there for the
// aggregator pass. matrixCap 0 hands over the whole matrix arrays.
Contexts runDependentRows(Workspace& ws, int matrixCap = 0) {
  Contexts c = ws.passReady({.procMask = 0});
  qztest::enterAggregator(ws);
  ws.clearMessages();
  qz::detail::AggregatorWork work = qztest::dependentRowsWork(ws, matrixCap);
  qz::detail::dependentRows(ws.params(), c.md, work);
  std::string damaged;
  EXPECT_TRUE(ws.guardsIntact(&damaged)) << "written outside " << damaged;
  return c;
}

std::string dependentLine(long count) {
  char text[64];
  std::snprintf(text, sizeof text, "%7ld%s", count, " rows dependent");
  return text;
}

// An LP over dense rows: kinds[i] 'E' makes row i an equality at rhs[i], 'I'
// the inequality row <= rhs[i]. Columns in [-10, 10].
Lp denseLp(const Matrix& rows, const std::string& kinds, const std::vector<double>& rhs) {
  const int m = static_cast<int>(rows.size());
  const int n = static_cast<int>(rows.front().size());
  Lp lp(m, n);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) {
      const double a = rows[i - 1][j - 1];
      if (a != 0) lp.entry(i, j, a);
    }
    const double b = rhs[i - 1];
    if (kinds[i - 1] == 'E')
      lp.row(i, b, b);
    else
      lp.row(i, -kInf, b);
  }
  for (int j = 1; j <= n; ++j) lp.col(j, -10, 10);
  return lp;
}

// The rank of the rows picked from a dense matrix (Gaussian elimination with
// partial pivoting; the test matrices have small integer entries).
int rankOf(const Matrix& rows, const std::vector<int>& pick) {
  Matrix a;
  for (int i : pick) a.push_back(rows[static_cast<std::size_t>(i - 1)]);
  if (a.empty()) return 0;
  const std::size_t n = a.front().size();
  int rank = 0;
  for (std::size_t col = 0; col < n && rank < static_cast<int>(a.size()); ++col) {
    std::size_t best = static_cast<std::size_t>(rank);
    for (std::size_t r = best; r < a.size(); ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[best][col])) best = r;
    if (std::fabs(a[best][col]) < 1e-9) continue;
    std::swap(a[best], a[static_cast<std::size_t>(rank)]);
    const auto& p = a[static_cast<std::size_t>(rank)];
    for (std::size_t r = 0; r < a.size(); ++r) {
      if (r == static_cast<std::size_t>(rank)) continue;
      const double f = a[r][col] / p[col];
      for (std::size_t c = 0; c < n; ++c) a[r][c] -= f * p[c];
    }
    ++rank;
  }
  return rank;
}

bool activeIn(const Workspace& ws, int j, int i) {
  for (const auto& e : ws.activeColumn(j))
    if (e.row == i) return true;
  return false;
}

// What every consistent run must leave: the rows without pivot removed with
// -11, in row order in elimList, their entries behind the active parts; the
// equality rows kept independent and spanning the removed ones; the count line.
void expectDependentRowsRemoved(const Workspace& ws, const Matrix& rows, const std::string& kinds) {
  const int n = ws.n();
  const int m = ws.m();
  std::vector<int> equalities, kept, removed;
  for (int i = 1; i <= m; ++i) {
    if (kinds[i - 1] != 'E') {
      EXPECT_EQ(ws.rowStatus(i), 0) << "inequality row " << i;
      continue;
    }
    equalities.push_back(i);
    if (ws.rowStatus(i) == kDependent) {
      removed.push_back(n + i);
    } else {
      EXPECT_EQ(ws.rowStatus(i), 0) << "row " << i;
      kept.push_back(i);
    }
  }
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.eliminated(), removed);
  EXPECT_EQ(static_cast<int>(removed.size()),
            static_cast<int>(equalities.size()) - rankOf(rows, equalities));
  EXPECT_EQ(rankOf(rows, kept), static_cast<int>(kept.size())) << "kept rows independent";
  EXPECT_EQ(ws.messages(), Lines{dependentLine(static_cast<long>(removed.size()))});
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= m; ++i) {
      const bool entry = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] != 0;
      EXPECT_EQ(activeIn(ws, j, i), entry && ws.rowStatus(i) == 0)
          << "row " << i << " in column " << j;
    }
    // The entries that left are behind the active part, in the column's area.
    EXPECT_EQ(ws.activeColumn(j).size() + ws.inactiveColumn(j).size(),
              static_cast<std::size_t>(ws.colStart(j + 1) - ws.colStart(j)));
  }
}

// ---------------------------------------------------------------------------

struct DependencyCase {
  std::string name;
  Matrix rows;
  std::string kinds;
  std::vector<double> rhs;  // consistent with the dependencies
  int dependent;
};

void PrintTo(const DependencyCase& c, std::ostream* os) { *os << c.name; }

class DependentRowsFound : public testing::TestWithParam<DependencyCase> {};

TEST_P(DependentRowsFound, RowsWithoutPivotLeaveAndTheRestStayIndependent) {
  const DependencyCase& c = GetParam();
  Workspace ws(denseLp(c.rows, c.kinds, c.rhs));
  runDependentRows(ws);
  int removed = 0;
  for (int i = 1; i <= ws.m(); ++i)
    if (ws.rowStatus(i) == kDependent) ++removed;
  EXPECT_EQ(removed, c.dependent);
  expectDependentRowsRemoved(ws, c.rows, c.kinds);
  // Right-hand sides and bounds are left alone (the driver's lower bound
  // stays in the shift of every equality row).
  for (int i = 1; i <= ws.m(); ++i) {
    EXPECT_EQ(ws.rowShift(i), c.kinds[i - 1] == 'E' ? c.rhs[i - 1] : 0.0) << "row " << i;
    EXPECT_EQ(ws.rowUp(i), c.rhs[i - 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DependentRowsFound,
    testing::Values(
        DependencyCase{"IdenticalRows", {{1, 1}, {1, 1}}, "EE", {2, 2}, 1},
        DependencyCase{"ThreeIdenticalRows", {{1, 2, 0}, {1, 2, 0}, {1, 2, 0}}, "EEE", {3, 3, 3},
                       2},
        DependencyCase{"ScaledCopy", {{1, -2, 0, 4}, {0, 1, 1, 0}, {3, -6, 0, 12}}, "EEE",
                       {1, 2, 3}, 1},
        // Row 3 is row 1 plus twice row 2: no column singleton, and the
        // dependency shows only in the numeric phase's verification.
        DependencyCase{"CombinationOfTwoRows",
                       {{1, 2, 0, 1}, {0, 1, 1, 1}, {1, 4, 2, 3}}, "EEE", {1, 2, 5}, 1},
        DependencyCase{"CombinationWithCancellingSigns",
                       {{1, 1, 0, 0, 0}, {0, 1, -1, 0, 0}, {0, 0, 1, 1, 0}, {1, 0, 0, -1, 0},
                        {0, 2, 0, 0, 1}},
                       "EEEEE", {1, 0, 1, 0, 2}, 1},
        DependencyCase{"IndependentCycle", {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "EEE", {1, 1, 1},
                       0},
        // Column 1 has one entry: row 1 is set aside, then row 2 alone.
        DependencyCase{"SingletonColumnsPeelEveryRow", {{1, 1, 0}, {0, 1, 1}}, "EE", {1, 1}, 0},
        // The inequality row equals an equality row but takes no part.
        DependencyCase{"InequalityRowIsNoCandidate", {{1, 1}, {1, 1}, {1, -1}}, "EIE", {2, 2, 0},
                       0},
        // Entries far below the absolute pivot tolerance: no pivot is found
        // without arithmetic, and the reduced columns are small but not zero,
        // so both rows are independent.
        DependencyCase{"SmallCoefficients", {{1e-5, 2e-5}, {2e-5, 1e-5}}, "EE", {1e-5, 1e-5}, 0},
        DependencyCase{"SmallCoefficientsDependent", {{1e-5, 2e-5}, {2e-5, 4e-5}}, "EE",
                       {1e-5, 2e-5}, 1},
        // Pivots and dependence are judged on each row against its own
        // largest entry: rows of entries near 1e-9 behave like rows near 1,
        // whatever the sizes of the other rows.
        DependencyCase{"TinyIndependentRows", {{1e-9, 1e-9, 1e-9}, {1e-9, 2e-9, 3e-9}}, "EE",
                       {1e-6, 1.5e-6}, 0},
        DependencyCase{"TinyCombination",
                       {{1e-9, 1e-9, 1e-9}, {1e-9, 2e-9, 3e-9}, {2e-9, 3e-9, 4e-9}}, "EEE",
                       {1e-6, 1.5e-6, 2.5e-6}, 1},
        DependencyCase{"TinyRowBesideLargeRows",
                       {{1e-9, 1e-9, 1e-9}, {1e3, 2e3, 3e3}, {2e3, 3e3, 5e3}}, "EEE",
                       {1e-6, 1.5e6, 2.5e6}, 0},
        // Column 1's entries are 1e-12 of their rows' largest, but no
        // rounding: the combination that cancels column 2 leaves -4.25e-7.
        DependencyCase{"SmallEntriesBesideLargeOnes", {{4.25e-7, 2e5}, {-2.125e-6, -8e5}}, "EE",
                       {1, 1}, 0},
        DependencyCase{"TinyMultipleOfALargeRow",
                       {{1e-9, 2e-9, 3e-9}, {1e3, 1e3, 1e3}, {1e3, 2e3, 3e3}}, "EEE",
                       {1.5e-6, 1e6, 1.5e6}, 1}),
    [](const testing::TestParamInfo<DependencyCase>& info) { return info.param.name; });

// Random sparse systems with integer entries: some rows are combinations of
// others; exactly the rank deficiency is removed, and what is left is
// independent.
TEST(DependentRows, RandomRankDeficientSystems) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coef(-3, 3), col(0, 9), pick(0, 5);
    Matrix rows;
    for (int r = 0; r < 6; ++r) {
      std::vector<double> row(10, 0.0);
      for (int e = 0; e < 3; ++e) row[static_cast<std::size_t>(col(rng))] = coef(rng);
      rows.push_back(row);
    }
    for (int r = 0; r < 3; ++r) {
      std::vector<double> row(10, 0.0);
      for (int t = 0; t < 2; ++t) {
        const auto& base = rows[static_cast<std::size_t>(pick(rng))];
        const int f = coef(rng);
        for (std::size_t j = 0; j < 10; ++j) row[j] += f * base[j];
      }
      rows.push_back(row);
    }
    std::shuffle(rows.begin(), rows.end(), rng);
    // Drop rows left empty; the right-hand sides come from one point.
    Matrix kept;
    for (const auto& r : rows) {
      bool any = false;
      for (double a : r) any = any || a != 0;
      if (any) kept.push_back(r);
    }
    std::vector<double> rhs;
    for (const auto& r : kept) {
      double b = 0;
      for (std::size_t j = 0; j < 10; ++j) b += r[j] * (static_cast<double>(j) - 4.5);
      rhs.push_back(b);
    }
    const std::string kinds(kept.size(), 'E');
    Workspace ws(denseLp(kept, kinds, rhs));
    runDependentRows(ws);
    SCOPED_TRACE("seed " + std::to_string(seed));
    expectDependentRowsRemoved(ws, kept, kinds);
  }
}

// ---------------------------------------------------------------------------
// The right-hand side of a dependent row against the combination's.

struct RhsCase {
  std::string name;
  double b1, b2;  // two identical rows x1 + x2 = b
  bool consistent;
};

void PrintTo(const RhsCase& c, std::ostream* os) { *os << c.name; }

class DependentRowRhs : public testing::TestWithParam<RhsCase> {};

TEST_P(DependentRowRhs, DifferenceBeyondTheToleranceIsInfeasible) {
  const RhsCase& c = GetParam();
  const Matrix rows{{1, 1}, {1, 1}};
  Workspace ws(denseLp(rows, "EE", {c.b1, c.b2}));
  runDependentRows(ws);
  const int n = ws.n();
  // Row 2 takes the pivot of column 1, row 1 is left without one.
  EXPECT_EQ(ws.rowStatus(2), 0);
  EXPECT_EQ(ws.eliminated(), std::vector<int>{n + 1});
  EXPECT_FALSE(activeIn(ws, 1, 1));
  EXPECT_FALSE(activeIn(ws, 2, 1));
  if (c.consistent) {
    EXPECT_EQ(ws.rowStatus(1), kDependent);
    EXPECT_EQ(ws.resultCode, 0);
    EXPECT_EQ(ws.messages(), Lines{dependentLine(1)});
    return;
  }
  EXPECT_EQ(ws.rowStatus(1), 3);
  EXPECT_EQ(ws.resultCode, 4);
  char text[128];
  std::snprintf(text, sizeof text, "Inconsistent row: %8ld   RHS: %12.5e   Expected RHS: %12.5e",
                1L, c.b1, c.b2);
  EXPECT_EQ(ws.messages(), (Lines{dependentLine(1), text, "Primal infeasibility detected"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DependentRowRhs,
    testing::Values(RhsCase{"Equal", 1, 1, true}, RhsCase{"OneAgainstOnePointOne", 1, 1.1, false},
                    // Tolerance (|b| + 1) * feasTol = 1.001e-5 for b = 1000.
                    RhsCase{"HalfTheToleranceApart", 1000, 1000 + 5e-6, true},
                    RhsCase{"TwiceTheToleranceApart", 1000, 1000 + 2e-5, false},
                    RhsCase{"NegativeValues", -3, -3 - 1e-9, true}),
    [](const testing::TestParamInfo<RhsCase>& info) { return info.param.name; });

// Every dependent row is removed and listed even when one of them is
// inconsistent.
TEST(DependentRows, AllDependentRowsLeaveWhenOneIsInconsistent) {
  const Matrix rows{{1, 1}, {1, 1}, {1, 1}};
  Workspace ws(denseLp(rows, "EEE", {1, 2, 2}));
  runDependentRows(ws);
  const int n = ws.n();
  EXPECT_EQ(ws.resultCode, 4);
  EXPECT_EQ(ws.eliminated().size(), 2u);
  int inconsistent = 0, removed = 0;
  for (int i = 1; i <= 3; ++i) {
    if (ws.rowStatus(i) == 3) ++inconsistent;
    if (ws.rowStatus(i) == kDependent) ++removed;
  }
  EXPECT_EQ(inconsistent, 1);
  EXPECT_EQ(removed, 1);
  for (int item : ws.eliminated()) {
    const int i = item - n;
    EXPECT_FALSE(activeIn(ws, 1, i));
    EXPECT_FALSE(activeIn(ws, 2, i));
  }
  EXPECT_EQ(ws.capture().startingWith("Inconsistent row:").size(), 1u);
  EXPECT_EQ(ws.messages().back(), "Primal infeasibility detected");
}

// ---------------------------------------------------------------------------
// The factor area: positions numNonzeros + 1 .. capacity.

struct RoomCase {
  std::string name;
  Matrix rows;
  std::vector<double> rhs;
  int room;  // capacity beyond the stored entries
  bool enough;
  int dependent;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class FactorArea : public testing::TestWithParam<RoomCase> {};

TEST_P(FactorArea, ReducedColumnsStayWithinTheCapacity) {
  const RoomCase& c = GetParam();
  const std::string kinds(c.rows.size(), 'E');
  Workspace ws(denseLp(c.rows, kinds, c.rhs));
  const int cap = ws.nnzAtStart() + c.room;
  ASSERT_LT(cap, ws.rowIdxCap);
  Contexts ctx = ws.passReady({.procMask = 0});
  qztest::enterAggregator(ws);
  ws.clearMessages();
  for (int q = cap + 1; q <= ws.rowIdxCap; ++q) {
    ws.rowIdx(q) = -7;
    ws.value(q) = -7.5;
  }
  qz::detail::AggregatorWork work = qztest::dependentRowsWork(ws, cap);
  qz::detail::dependentRows(ws.params(), ctx.md, work);
  for (int q = cap + 1; q <= ws.rowIdxCap; ++q) {
    ASSERT_EQ(ws.rowIdx(q), -7) << "position " << q;
    ASSERT_EQ(ws.value(q), -7.5) << "position " << q;
  }
  if (!c.enough) {
    EXPECT_EQ(ws.resultCode, -2);
    EXPECT_EQ(ws.messages(), Lines{"Not enough memory for the factors of dependent rows"});
    EXPECT_EQ(ws.elimCount, 0);
    for (int i = 1; i <= ws.m(); ++i) EXPECT_EQ(ws.rowStatus(i), 0);
    return;
  }
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.elimCount, c.dependent);
  EXPECT_EQ(ws.messages(), Lines{dependentLine(c.dependent)});
}

// A reduced column is stored only while the area holds one entry per row
// from the write position on and one position more: identical rows store
// one column at nnz + 1 (room m + 1). In the second system rows 2 and 3 are
// row 1 plus an entry far below the pivot tolerance (against the row's
// largest), so the symbolic phase gives them no pivot and the numeric phase
// none either; the verification then stores a reduced column of two entries
// and one of one entry behind it (room m + 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, FactorArea,
    testing::Values(RoomCase{"IdenticalRowsOneShort", {{1, 1}, {1, 1}}, {2, 2}, 2, false, 0},
                    RoomCase{"IdenticalRowsJustEnough", {{1, 1}, {1, 1}}, {2, 2}, 3, true, 1},
                    RoomCase{"SecondColumnOneShort",
                             {{1, 1, 0, 0}, {1, 1, 1e-5, 1e-5}, {1, 1, 1e-5, 2e-5}}, {0, 0, 0}, 5,
                             false, 0},
                    RoomCase{"SecondColumnJustEnough",
                             {{1, 1, 0, 0}, {1, 1, 1e-5, 1e-5}, {1, 1, 1e-5, 2e-5}}, {0, 0, 0}, 6,
                             true, 0}),
    [](const testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

// A count of stored entries below what the column areas hold does not put
// the factor area over the columns (rows 2 and 3 get no pivot in the
// symbolic phase, so the numeric phase stores reduced columns).
TEST(DependentRows, FactorAreaStartsBehindTheStoredColumns) {
  const Matrix rows{{1e-5, 2e-5}, {2e-5, 1e-5}, {3e-5, 3e-5}};
  Workspace ws(denseLp(rows, "EEE", {0, 0, 0}));
  Contexts ctx = ws.passReady({.procMask = 0});
  qztest::enterAggregator(ws);
  ws.params().numNonzeros = 1;
  qz::detail::AggregatorWork work = qztest::dependentRowsWork(ws);
  qz::detail::dependentRows(ws.params(), ctx.md, work);
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.elimCount, 1);
  for (int j = 1; j <= 2; ++j) {
    std::vector<double> column(3, 0.0);
    for (int p = ws.colStart(j); p < ws.colStart(j + 1); ++p)
      column[static_cast<std::size_t>(ws.rowIdx(p) - 1)] += ws.value(p);
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(column[static_cast<std::size_t>(i - 1)],
                rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)])
          << "row " << i << ", column " << j;
  }
}

// No candidate row at all: the count line says 0 and nothing changes.
TEST(DependentRows, NoEqualityRowsChangeNothing) {
  Workspace ws(denseLp({{1, 1}, {1, 1}}, "II", {2, 2}));
  runDependentRows(ws);
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.elimCount, 0);
  EXPECT_EQ(ws.messages(), Lines{dependentLine(0)});
}

// ---------------------------------------------------------------------------
// Round trip: the dependent row comes back at its value, basic, dual 0.

TEST(DependentRows, RemovedRowComesBackThroughPostsolve) {
  // min x1 + 2 x2 + 3 x3 with x1 + x2 + x3 = 3, x1 - x2 - 1 = -1 and
  // 2 x1 + x3 - 1 = 2, the sum of the first two; columns in [0, 10].
  Lp lp({{1, 1, 1}, {1, -1, 0}, {2, 0, 1}});
  lp.row(1, 3, 3).row(2, -1, -1).shift(2, 1).row(3, 2, 2).shift(3, 1);
  for (int j = 1; j <= 3; ++j) lp.col(j, 0, 10).cost(j, j);
  Workspace ws(lp);
  runDependentRows(ws);
  qztest::leaveAggregator(ws);
  ASSERT_EQ(ws.elimCount, 1);
  const int removed = ws.eliminated().front() - ws.n();
  EXPECT_EQ(ws.rowStatus(removed), kDependent);
  // The removed row keeps its equality value in its shift.
  EXPECT_EQ(ws.rowShift(removed), lp.shift(removed) + lp.rowLo(removed));
  for (int i = 1; i <= 3; ++i) {
    if (i != removed) {
      EXPECT_EQ(ws.rowShift(i), lp.shift(i));
    }
  }

  qztest::fillColumnCounts(ws);
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeRows, 2);
  const auto reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  rt.postsolve();
  EXPECT_NEAR(*reduced, *qztest::statedOptimum(lp), 1e-9);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
  EXPECT_DOUBLE_EQ(rt.x(ws.n() + removed), lp.rowLo(removed));
  EXPECT_EQ(rt.basis(ws.n() + removed), 1);
  EXPECT_EQ(rt.y(removed), 0.0);
}

}  // namespace
