// The sparser: multiples of equality rows cancel entries of the rows that
// contain their pattern, the right-hand sides move with them, and the column
// file is rebuilt from the row file once, after the sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "aggregator/aggregator.hpp"
#include "aggregator_steps.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::Workspace;
using Lines = std::vector<std::string>;
using Matrix = std::vector<std::vector<double>>;
using RowMap = std::map<int, double>;  // column -> value

std::string eliminatedLine(long count) {
  char text[64];
  std::snprintf(text, sizeof text, "%7ld%s", count, " nonzeros eliminated");
  return text;
}

// Runs the sparser on the row file with values a presolve pass built, with
// the equality right-hand sides in rowShift as during an aggregator pass.
void runSparser(Workspace& ws, Contexts& c, double sweepTol = 1e-4) {
  qztest::enterAggregator(ws);
  ws.clearMessages();
  qz::detail::AggregatorWork work = qztest::sparserWork(ws);
  work.sparse.sweepTol = sweepTol;
  qz::detail::sparser(ws.params(), c.md, work);
  std::string damaged;
  EXPECT_TRUE(ws.guardsIntact(&damaged)) << "written outside " << damaged;
}

Contexts runSparser(Workspace& ws, double sweepTol = 1e-4) {
  Contexts c = ws.passReady({.procMask = 0});
  runSparser(ws, c, sweepTol);
  return c;
}

// kinds[i] 'E': row i equals rhs[i]; 'I': row i <= rhs[i]. Columns in [-10, 10].
Lp denseLp(const Matrix& rows, const std::string& kinds, const std::vector<double>& rhs) {
  const int m = static_cast<int>(rows.size());
  int n = 0;
  for (const auto& r : rows) n = std::max(n, static_cast<int>(r.size()));
  Lp lp(m, n);
  for (int i = 1; i <= m; ++i) {
    const auto& r = rows[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= static_cast<int>(r.size()); ++j)
      if (r[static_cast<std::size_t>(j - 1)] != 0) lp.entry(i, j, r[static_cast<std::size_t>(j - 1)]);
    const double b = rhs[static_cast<std::size_t>(i - 1)];
    if (kinds[static_cast<std::size_t>(i - 1)] == 'E')
      lp.row(i, b, b);
    else
      lp.row(i, -kInf, b);
  }
  for (int j = 1; j <= n; ++j) lp.col(j, -10, 10);
  return lp;
}

RowMap rowMap(const Workspace& ws, int i) {
  RowMap map;
  for (const auto& e : ws.activeRow(i)) map[e.row] = e.value;
  return map;
}

void expectRow(const Workspace& ws, int i, const RowMap& expected) {
  const RowMap got = rowMap(ws, i);
  ASSERT_EQ(got.size(), expected.size()) << "entries of row " << i;
  for (const auto& [j, a] : expected) {
    ASSERT_TRUE(got.count(j)) << "row " << i << " lost column " << j;
    EXPECT_NEAR(got.at(j), a, 1e-12) << "row " << i << ", column " << j;
  }
}

// The column file holds, in every active column's active part, exactly the
// active row-file entries of that column in row order, and behind them the
// entries the column had behind its active part before (in the same order);
// a removed column's area is unchanged; the areas are contiguous from
// position 1.
struct ColumnAreas {
  std::vector<std::vector<Lp::Entry>> behind;  // active columns: behind colEnd
  std::vector<std::vector<Lp::Entry>> whole;   // removed columns: the area
};

ColumnAreas areasOf(const Workspace& ws) {
  ColumnAreas a;
  for (int j = 1; j <= ws.n(); ++j) {
    a.behind.push_back(ws.status(j) >= -1 ? ws.inactiveColumn(j) : std::vector<Lp::Entry>{});
    std::vector<Lp::Entry> area;
    for (int p = ws.colStart(j); p < ws.colStart(j + 1); ++p) area.push_back({ws.rowIdx(p), ws.value(p)});
    a.whole.push_back(ws.status(j) >= -1 ? std::vector<Lp::Entry>{} : area);
  }
  return a;
}

void expectColumnFileFromRowFile(const Workspace& ws, const ColumnAreas& before) {
  EXPECT_EQ(ws.colStart(1), 1);
  for (int j = 1; j <= ws.n(); ++j) {
    const auto idx = static_cast<std::size_t>(j - 1);
    if (ws.status(j) < -1) {
      std::vector<Lp::Entry> area;
      for (int p = ws.colStart(j); p < ws.colStart(j + 1); ++p)
        area.push_back({ws.rowIdx(p), ws.value(p)});
      EXPECT_EQ(area, before.whole[idx]) << "removed column " << j;
      continue;
    }
    std::vector<Lp::Entry> fromRows;
    for (int i = 1; i <= ws.m(); ++i) {
      if (ws.rowStatus(i) < -1) continue;
      for (const auto& e : ws.activeRow(i))
        if (e.row == j) fromRows.push_back({i, e.value});
    }
    EXPECT_EQ(ws.colBeg(j), ws.colStart(j)) << "column " << j;
    EXPECT_EQ(ws.activeColumn(j), fromRows) << "column " << j;
    EXPECT_EQ(ws.inactiveColumn(j), before.behind[idx]) << "column " << j;
  }
}

// The column file, the row file and the right-hand sides, for "nothing changed".
struct Files {
  std::vector<int> colStart, colBeg, colEnd, rowIdx, colIdx;
  std::vector<double> value, rowShift;
  bool operator==(const Files&) const = default;
};

Files filesOf(const Workspace& ws) {
  return {ws.colStart.values(), ws.colBeg.values(), ws.colEnd.values(), ws.rowIdx.values(),
          ws.colIdx.values(),   ws.value.values(),  ws.rowShift.values()};
}

int activeColumnEntries(const Workspace& ws) {
  int count = 0;
  for (int j = 1; j <= ws.n(); ++j)
    if (ws.status(j) >= -1) count += ws.colEnd(j) - ws.colBeg(j) + 1;
  return count;
}

// ---------------------------------------------------------------------------
// Row 2 is twice row 1: whichever of them is an equality row cancels the
// other completely; two inequality rows are left alone.

struct ProportionalCase {
  std::string kinds;
  int emptied;        // the row that loses every entry, 0 for none
  double shiftAfter;  // its rowShift afterwards
};

void PrintTo(const ProportionalCase& c, std::ostream* os) { *os << c.kinds; }

class ProportionalRows : public testing::TestWithParam<ProportionalCase> {};

TEST_P(ProportionalRows, EqualityRowCancelsItsMultiple) {
  const ProportionalCase& c = GetParam();
  const Matrix rows{{1, 2, 3}, {2, 4, 6}};
  Workspace ws(denseLp(rows, c.kinds, {6, 12}));
  Contexts ctx = ws.passReady({.procMask = 0});
  const ColumnAreas before = areasOf(ws);
  const Files files = filesOf(ws);
  const int nnz = ws.params().numNonzeros;
  runSparser(ws, ctx);
  EXPECT_EQ(ws.params().numNonzeros, nnz);
  EXPECT_EQ(ws.elimCount, 0);
  for (int k = 1; k <= ws.n() + ws.m(); ++k) EXPECT_EQ(ws.status(k), 0);
  if (c.emptied == 0) {
    EXPECT_EQ(ws.messages(), Lines{eliminatedLine(0)});
    EXPECT_TRUE(filesOf(ws) == files) << "the files are left as they were";
    return;
  }
  EXPECT_EQ(ws.messages(), Lines{eliminatedLine(3)});
  const int kept = 3 - c.emptied;
  EXPECT_TRUE(rowMap(ws, c.emptied).empty());
  expectRow(ws, kept, {{1, rows[kept - 1][0]}, {2, rows[kept - 1][1]}, {3, rows[kept - 1][2]}});
  EXPECT_EQ(ws.rowShift(c.emptied), c.shiftAfter);
  EXPECT_EQ(ws.rowShift(kept), c.kinds[kept - 1] == 'E' ? 6.0 * kept : 0.0);
  expectColumnFileFromRowFile(ws, before);
  EXPECT_EQ(ws.colStart(ws.n() + 1), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProportionalRows,
    testing::Values(
        // 12 - 2 * 6: the equality value cancels too.
        ProportionalCase{"EE", 2, 0.0},
        // An inequality row takes the multiple: 0 - 2 * 6, so it still reads 12 <= 12.
        ProportionalCase{"EI", 2, -12.0},
        // The inequality row 1 receives -1/2 times the equality row 2.
        ProportionalCase{"IE", 1, -6.0}, ProportionalCase{"II", 0, 0.0}),
    [](const testing::TestParamInfo<ProportionalCase>& info) { return info.param.kinds; });

// ---------------------------------------------------------------------------
// The multiplier: the smallest |a_rk / a_ik| below 1/pivotRelTol = 100, over
// pivot-row entries above pivotAbsTol = 1e-4, a later one winning only by
// more than 0.01 %.

struct MultiplierCase {
  std::string name;
  std::vector<double> pivotRow, otherRow;  // row 1 = 1 (equality), row 2 <= 2
  RowMap otherAfter;
  double lambda;  // the multiple added (0: none)
};

void PrintTo(const MultiplierCase& c, std::ostream* os) { *os << c.name; }

class Multiplier : public testing::TestWithParam<MultiplierCase> {};

TEST_P(Multiplier, PicksTheSmallestAllowedMultiple) {
  const MultiplierCase& c = GetParam();
  Workspace ws(denseLp({c.pivotRow, c.otherRow}, "EI", {1, 2}));
  runSparser(ws);
  const long eliminated = static_cast<long>(c.otherRow.size() - c.otherAfter.size());
  EXPECT_EQ(ws.messages(), Lines{eliminatedLine(eliminated)});
  RowMap pivot;
  for (std::size_t j = 0; j < c.pivotRow.size(); ++j) pivot[static_cast<int>(j) + 1] = c.pivotRow[j];
  expectRow(ws, 1, pivot);
  expectRow(ws, 2, c.otherAfter);
  EXPECT_DOUBLE_EQ(ws.rowShift(2), c.lambda * 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Multiplier,
    testing::Values(
        MultiplierCase{"AtTheLimit", {1, 1}, {100, 100}, {{1, 100}, {2, 100}}, 0},
        MultiplierCase{"BelowTheLimit", {1, 1}, {99, 99}, {}, -99},
        MultiplierCase{"PivotEntriesAtTheAbsoluteTolerance", {1e-4, 1e-4}, {1e-4, 1e-4},
                       {{1, 1e-4}, {2, 1e-4}}, 0},
        MultiplierCase{"PivotEntriesAboveTheAbsoluteTolerance", {2e-4, 2e-4}, {2e-4, 2e-4}, {},
                       -1},
        // Only column 2's pivot entry counts: -3e-3 / 2e-4 = -15.
        MultiplierCase{"SmallPivotEntrySkipped", {1e-4, 2e-4}, {1, 3e-3}, {{1, 1 - 15e-4}}, -15},
        MultiplierCase{"SmallestMultiplierWins", {1, 1, 1}, {3, 2, 5}, {{1, 1}, {3, 3}}, -2},
        // |mu| 1.9999 does not beat 2 by more than 0.01 %, 1.9997 does.
        MultiplierCase{"LaterOneWithinAHundredthOfAPercent", {1, 1}, {2, 1.9999}, {{2, -1e-4}},
                       -2},
        MultiplierCase{"LaterOneBeyondAHundredthOfAPercent", {1, 1}, {2, 1.9997}, {{1, 3e-4}},
                       -1.9997}),
    [](const testing::TestParamInfo<MultiplierCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Sweeps: row 1 (equality, columns 1-3) only fits into row 3 (inequality,
// columns 1, 2, 4) after row 2 (equality, column 3) has cancelled row 1's
// third entry. The first sweep removes 1 of 7 entries (1/7 = 0.143 of what
// is left plus one); another sweep follows only while that share exceeds
// the threshold.

struct SweepCase {
  double threshold;
  long eliminated;
};

class Sweeps : public testing::TestWithParam<SweepCase> {};

TEST_P(Sweeps, AnotherSweepWhileEnoughEntriesLeft) {
  const SweepCase& c = GetParam();
  Workspace ws(denseLp({{1, 1, 1, 0}, {0, 0, 1, 0}, {1, 1, 0, 1}}, "EEI", {3, 1, 4}));
  runSparser(ws, c.threshold);
  EXPECT_EQ(ws.messages(), Lines{eliminatedLine(c.eliminated)});
  expectRow(ws, 1, {{1, 1}, {2, 1}});
  EXPECT_EQ(ws.rowShift(1), 2.0);
  if (c.eliminated == 1) {
    expectRow(ws, 3, {{1, 1}, {2, 1}, {4, 1}});
    EXPECT_EQ(ws.rowShift(3), 0.0);
  } else {
    expectRow(ws, 3, {{4, 1}});
    EXPECT_EQ(ws.rowShift(3), -2.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, Sweeps,
                         testing::Values(SweepCase{1e-4, 3}, SweepCase{0.14, 3},
                                         SweepCase{0.15, 1}));

// ---------------------------------------------------------------------------
// The rebuilt column file, with a removed row and a removed column in it.

TEST(Sparser, RebuiltColumnFileMatchesTheRowFile) {
  // Column 5 is fixed at 1 and leaves at the driver's start; row 3 is a
  // singleton row of column 4 that its bounds imply and leaves in the pass.
  Lp lp({{1, 2, 3, 0, 1}, {2, 4, 6, 1, 2}, {0, 0, 0, 1, 0}});
  lp.row(1, 7, 7).row(2, 15, 15).row(3, -kInf, 20);
  for (int j = 1; j <= 4; ++j) lp.col(j, -10, 10);
  lp.col(5, 1, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWSNG});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.status(5), -3);
  ASSERT_EQ(ws.rowStatus(3), -13 - 4);
  ASSERT_EQ(ws.inactiveColumn(4), (std::vector<Lp::Entry>{{3, 1}}));
  Contexts c = ws.contexts();
  const ColumnAreas before = areasOf(ws);
  runSparser(ws, c);
  EXPECT_EQ(ws.messages(), Lines{eliminatedLine(3)});
  expectRow(ws, 2, {{4, 1}});
  // 15 - 1*2 (column 5 at 1) - 2 * (7 - 1).
  EXPECT_EQ(ws.rowShift(2), 1.0);
  expectColumnFileFromRowFile(ws, before);
  EXPECT_EQ(ws.colStart(ws.n() + 1), ws.nnzAtStart() - 3 + 1);
  EXPECT_EQ(ws.inactiveColumn(4), (std::vector<Lp::Entry>{{3, 1}}));
}

// Random rows with nested patterns: every row value at a fixed point stays
// what it was, the count equals the entries that left, and the column file
// matches the row file.
TEST(Sparser, RowValuesStayAndTheCountIsTheEntriesThatLeft) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coef(-4, 4), col(0, 7), kind(0, 2), base(0, 3);
    const int n = 8;
    Matrix rows;
    std::string kinds;
    for (int r = 0; r < 4; ++r) {
      std::vector<double> row(n, 0.0);
      for (int e = 0; e < 2; ++e) row[static_cast<std::size_t>(col(rng))] = coef(rng) + 0.5;
      rows.push_back(row);
      kinds += 'E';
    }
    // Rows that hold a multiple of an earlier row's pattern, and more.
    for (int r = 0; r < 6; ++r) {
      std::vector<double> row = rows[static_cast<std::size_t>(base(rng))];
      const double f = coef(rng) + 0.25;
      for (double& a : row) a *= f;
      row[static_cast<std::size_t>(col(rng))] += coef(rng);
      rows.push_back(row);
      kinds += kind(rng) == 0 ? 'E' : 'I';
    }
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[static_cast<std::size_t>(j)] = j - 3.5;
    std::vector<double> value;
    for (const auto& r : rows) {
      double v = 0;
      for (int j = 0; j < n; ++j) v += r[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
      value.push_back(v);
    }
    Workspace ws(denseLp(rows, kinds, value));
    Contexts c = ws.passReady({.procMask = 0});
    const ColumnAreas before = areasOf(ws);
    const int entriesBefore = activeColumnEntries(ws);
    runSparser(ws, c);
    expectColumnFileFromRowFile(ws, before);
    const int left = entriesBefore - activeColumnEntries(ws);
    EXPECT_EQ(ws.messages(), Lines{eliminatedLine(left)});
    EXPECT_EQ(ws.colStart(n + 1) - 1, ws.nnzAtStart() - left);
    // Row value sum_j a_ij x_j - rowShift[i]: 0 for an equality row (its
    // right-hand side is in the shift), the row's own value otherwise.
    std::vector<double> act(rows.size(), 0.0);
    for (int j = 1; j <= n; ++j)
      for (const auto& e : ws.activeColumn(j))
        act[static_cast<std::size_t>(e.row - 1)] += e.value * x[static_cast<std::size_t>(j - 1)];
    for (int i = 1; i <= ws.m(); ++i) {
      const auto idx = static_cast<std::size_t>(i - 1);
      const double expected = kinds[idx] == 'E' ? 0.0 : value[idx];
      EXPECT_NEAR(act[idx] - ws.rowShift(i), expected, 1e-9 * (1 + std::fabs(value[idx])))
          << "row " << i;
    }
  }
}

// A row file that does not lie in the arrays handed over changes nothing.
TEST(Sparser, RowFileOutsideItsArraysChangesNothing) {
  for (const bool shortValues : {true, false}) {
    SCOPED_TRACE(shortValues ? "row values" : "column numbers");
    Workspace ws(denseLp({{1, 2, 3}, {2, 4, 6}}, "EE", {6, 12}));
    Contexts c = ws.passReady({.procMask = 0});
    qztest::enterAggregator(ws);
    ws.clearMessages();
    const Files files = filesOf(ws);
    qz::detail::AggregatorWork work = qztest::sparserWork(ws);
    const int lastEntry = ws.rowEnd(2);
    if (shortValues)
      work.sparse.rowVal.capacity = lastEntry - 1;
    else
      work.colIdx.capacity = lastEntry - 1;
    qz::detail::sparser(ws.params(), c.md, work);
    EXPECT_EQ(ws.resultCode, -2);
    EXPECT_EQ(ws.messages(), Lines{"Memory error in sparser"});
    EXPECT_TRUE(filesOf(ws) == files);
  }
}

}  // namespace
