// Substitution of doubleton rows and free columns, and the aggregator pass
// around it: which pairs go, what the other rows and columns become, the
// records postsolve reads, the memory checks and round trips through
// postsolve.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "aggregator_work.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::kInf;
using qztest::Lp;
using qztest::operator+;
using qztest::Room;
using qztest::Workspace;
using Entries = std::vector<Lp::Entry>;
using Lines = std::vector<std::string>;

// One aggregator pass on the files of a pass that ran no procedure, as the
// driver runs it; returns its message lines.
Lines runPass(Workspace& ws, int procMask = QZ_PROC_AGGREGATE, int boundMode = 0) {
  qztest::AggregatorRun run = qztest::aggregatorReady(ws, {.procMask = procMask, .boundMode = boundMode});
  ws.clearMessages();
  qztest::runAggregatorPass(ws, run);
  return ws.messages();
}

std::string eliminatedLine(long pairs, long fill) {
  char text[128];
  std::snprintf(text, sizeof text, "%7ld%s%7ld%s", pairs, " row/cols eliminated, ", fill,
                " fill-in created.");
  return text;
}

std::string doubletonLine(long pairs) {
  char text[128];
  std::snprintf(text, sizeof text, "%7ld doubleton rows found", pairs);
  return text;
}

// min x1 + x2 - 3 x3; row 1: x1 + 2 x2 - x3 = 6, row 2: x1 + x2 <= 8; x1 free,
// x2 in [0, 1], x3 in [0, 5]. x1 goes through row 1: row 2 becomes
// -x2 + x3 <= 8 - 6 (the entry of x2 changes, x3 is fill), the costs of x2
// and x3 become -1 and -2 and the objective constant 6.
Lp freeColumnLp() {
  Lp lp({{1, 2, -1}, {1, 1, 0}});
  lp.row(1, 6, 6).row(2, -kInf, 8);
  lp.col(1, -kInf, kInf).col(2, 0, 1).col(3, 0, 5);
  lp.cost(1, 1).cost(2, 1).cost(3, -3);
  return lp;
}

TEST(FreeColumnSubstitution, RecordsThePairAndTransformsTheOtherRows) {
  Workspace ws(freeColumnLp());
  EXPECT_EQ(runPass(ws), (Lines{doubletonLine(0), eliminatedLine(1, 1)}));
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.params().aggrEliminated, 1);
  EXPECT_EQ(ws.status(1), -10);
  EXPECT_EQ(ws.rowStatus(1), -10);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 4}));

  // The eliminated column's area is its copy, the pivot entry first; every
  // other column of the pivot row keeps that row's entry right behind its
  // active part.
  EXPECT_EQ(ws.activeColumn(1), (Entries{{1, 1.0}, {2, 1.0}}));
  EXPECT_EQ(ws.activeColumn(2), (Entries{{2, -1.0}}));
  EXPECT_EQ(ws.inactiveColumn(2), (Entries{{1, 2.0}}));
  EXPECT_EQ(ws.activeColumn(3), (Entries{{2, 1.0}}));
  EXPECT_EQ(ws.inactiveColumn(3), (Entries{{1, -1.0}}));
  EXPECT_EQ(ws.colStart.values(), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(ws.params().numNonzeros, 6);

  // The pivot row keeps the right-hand side it was solved with.
  EXPECT_DOUBLE_EQ(ws.rowShift(1), 6);
  EXPECT_DOUBLE_EQ(ws.rowShift(2), -6);
  EXPECT_DOUBLE_EQ(ws.obj(2), -1);
  EXPECT_DOUBLE_EQ(ws.obj(3), -2);
  EXPECT_EQ(ws.obj(1), 1);
  EXPECT_DOUBLE_EQ(ws.objConst, 6);
  EXPECT_EQ(ws.boundCode(1), 0);
}

// The reduced problem's optimum and basis, written for the active items, then
// postsolve; the solution must be optimal for the original problem with one
// basic item per row.
void expectRoundTripOptimal(Workspace& ws, const Lp& lp, const std::vector<double>& x,
                            const std::vector<int>& colBasis, const std::vector<double>& y,
                            const std::vector<int>& rowBasis) {
  const int n = lp.n();
  qztest::RoundTrip rt(ws);
  for (int i = 1; i <= lp.m(); ++i) {
    if (ws.rowStatus(i) < -1) continue;
    rt.y(i) = y[i - 1];
    ws.status(n + i) = rowBasis[i - 1];
  }
  for (int j = 1; j <= n; ++j) {
    if (ws.status(j) < -1) continue;
    double d = ws.obj(j);
    for (const auto& e : ws.activeColumn(j)) d -= e.value * rt.y(e.row);
    rt.x(j) = x[j - 1];
    rt.d(j) = d;
  }
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  for (int j = 1; j <= n; ++j)
    if (ws.status(j) >= -1) ws.status(j) = colBasis[j - 1];
  rt.postsolve();
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

TEST(FreeColumnSubstitution, RoundTripComesBackOptimal) {
  // Reduced: min -x2 - 2 x3 (+6) subject to -x2 + x3 <= 2: x2 = 1 at its
  // upper bound, x3 = 3 basic, row 2 binding with dual -2.
  const Lp lp = freeColumnLp();
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_AGGREGATE});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{1, 4}));
  expectRoundTripOptimal(ws, lp, {0, 1, 3}, {0, 0, 1}, {0, -2}, {0, 0});
}

// ---------------------------------------------------------------------------
// Doubleton rows (bound mode not 0): which column goes, and what its partner
// gets.

struct DoubletonCase {
  std::string name;
  double a1, a2, rhs;  // row 1: a1 x1 + a2 x2 = rhs
  int type1, type2;    // colType words
  double lo1, up1;     // x1's bounds (x2 in [0, 10])
  // Expected: the eliminated column (0: none) and the partner's bounds.
  int eliminated;
  double partnerLo, partnerUp;
};

void PrintTo(const DoubletonCase& c, std::ostream* os) { *os << c.name; }

class DoubletonRows : public testing::TestWithParam<DoubletonCase> {};

TEST_P(DoubletonRows, EliminateOneColumnAndMoveItsBoundsOntoTheOther) {
  const DoubletonCase& c = GetParam();
  Lp lp({{c.a1, c.a2}});
  lp.row(1, c.rhs, c.rhs).col(1, c.lo1, c.up1).col(2, 0, 10);
  lp.colType(1, c.type1).colType(2, c.type2);
  Workspace ws(lp);
  const Lines lines = runPass(ws, QZ_PROC_AGGREGATE, 1);
  const bool gone = c.eliminated != 0;
  EXPECT_EQ(lines.at(0), doubletonLine(gone ? 1 : 0));
  EXPECT_EQ(ws.rowStatus(1), gone ? -10 : 0);
  for (int j = 1; j <= 2; ++j) EXPECT_EQ(ws.status(j), j == c.eliminated ? -10 : 0) << j;
  if (!gone) return;
  const int partner = 3 - c.eliminated;
  EXPECT_DOUBLE_EQ(ws.lo(partner), c.partnerLo);
  EXPECT_DOUBLE_EQ(ws.up(partner), c.partnerUp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubletonRows,
    testing::Values(
        // x1 = x2 with x1 in [0.3, 4.7]: a continuous partner keeps the
        // transferred bounds, an integer one rounds them inwards.
        DoubletonCase{"EqualMagnitudesEliminateTheFirst", 1, -1, 0, 0, 0, 0.3, 4.7, 1, 0.3, 4.7},
        DoubletonCase{"IntegerPartnerGetsIntegralBounds", 1, -1, 0, 0, 2, 0.3, 4.7, 1, 1, 4},
        DoubletonCase{"LargerMagnitudeGoes", 1, -2, 0, 0, 0, 0, 10, 2, 0, 10},
        // x2 = x1/2 with x1 in [0, 10]: the integer x2 gets [0, 5].
        DoubletonCase{"TheContinuousColumnGoes", 1, -2, 0, 0, 2, 0, 10, 1, 0, 5},
        // Two integer columns: x2 = 4 - 2 x1 keeps x1 integral, x1 = 2 - x2/2 not.
        DoubletonCase{"IntegerPairThroughTheIntegralQuotients", 2, 1, 4, 2, 2, 0, 10, 2, 0, 2},
        DoubletonCase{"IntegerPairWithoutIntegralQuotient", 2, 2, 5, 2, 2, 0, 10, 0, 0, 0},
        // 2.0000000001 counts as integral; x2 <= 2.0000000001 rounds to 2.
        DoubletonCase{"QuotientWithinTheIntegralityTolerance", 1, 1, 2.0000000001, 2, 2, 0, 10,
                      1, 0, 2},
        DoubletonCase{"HalfIsNotIntegral", 1, 1, 2.5, 2, 2, 0, 10, 0, 0, 0},
        DoubletonCase{"IntegerPairWithoutTheIntegerBit", 1, 1, 2, 1, 1, 0, 10, 0, 0, 0},
        DoubletonCase{"AColumnKeptOutIsNeverTheOneThatGoes", 1, 1, 3, 3, 2, 0, 10, 2, 0, 3}),
    [](const auto& info) { return info.param.name; });

// x1 + x2 = 1 with x1 in [0, 10] and x2 in [0, 10], each column with further
// entries in rows of its own (x1 <= 100, x2 <= 100).
Lp doubletonWithLongColumns(int entries1, int entries2) {
  Lp lp(1 + (entries1 - 1) + (entries2 - 1), 2);
  lp.entry(1, 1, 1).entry(1, 2, 1).row(1, 1, 1);
  int i = 1;
  for (int e = 1; e < entries1; ++e) {
    ++i;
    lp.entry(i, 1, 1).row(i, -kInf, 100);
  }
  for (int e = 1; e < entries2; ++e) {
    ++i;
    lp.entry(i, 2, 1).row(i, -kInf, 100);
  }
  lp.col(1, 0, 10).col(2, 0, 10);
  return lp;
}

TEST(DoubletonRows, AColumnOfMoreThan250EntriesKeepsItsRow) {
  for (const auto& [entries1, entries2, aggregated] :
       {std::tuple{250, 250, true}, std::tuple{251, 2, false}, std::tuple{2, 251, false}}) {
    Workspace ws(doubletonWithLongColumns(entries1, entries2));
    const Lines lines = runPass(ws, QZ_PROC_AGGREGATE, 1);
    EXPECT_EQ(lines.at(0), doubletonLine(aggregated ? 1 : 0)) << entries1 << ", " << entries2;
    EXPECT_EQ(ws.rowStatus(1), aggregated ? -10 : 0) << entries1 << ", " << entries2;
  }
}

TEST(DoubletonRows, BoundModeZeroLeavesThemToTheFreeColumns) {
  // x1 = x2 + 1 with both columns bounded: no free column, nothing goes.
  Lp lp({{1, -1}});
  lp.row(1, 1, 1).col(1, 0, 3).col(2, 0, 10);
  Workspace ws(lp);
  EXPECT_EQ(runPass(ws, QZ_PROC_AGGREGATE, 0), (Lines{doubletonLine(0), eliminatedLine(0, 0)}));
  EXPECT_EQ(ws.rowStatus(1), 0);
}

// min -x1 + x3; row 1: x1 - x2 = 1, row 2: x2 + x3 >= 1; x1 in [0, 3], x2 and
// x3 in [0, 10]. x1 goes through row 1 and gives x2 the upper bound 2; the
// reduced problem puts x2 there, so in the original problem x1 sits at its
// upper bound and x2 is basic.
Lp doubletonLp() {
  Lp lp({{1, -1, 0}, {0, 1, 1}});
  lp.row(1, 1, 1).row(2, 1, kInf);
  lp.col(1, 0, 3).col(2, 0, 10).col(3, 0, 10).cost(1, -1).cost(3, 1);
  return lp;
}

TEST(DoubletonRows, PartnerRecordAndRoundTrip) {
  const Lp lp = doubletonLp();
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_AGGREGATE, .boundMode = 1});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{1, 4}));
  EXPECT_EQ(ws.boundCode(1), 4 * 2 + 2);  // x2's upper bound came from x1
  EXPECT_DOUBLE_EQ(ws.up(2), 2);
  EXPECT_DOUBLE_EQ(ws.obj(2), -1);
  EXPECT_DOUBLE_EQ(ws.objConst, -1);
  // Reduced: min -x2 + x3 (-1), x2 + x3 >= 1, x2 in [0, 2]: x2 = 2, row 2 basic.
  expectRoundTripOptimal(ws, lp, {0, 2, 0}, {0, 0, 0}, {0, 0}, {0, 1});
}

// ---------------------------------------------------------------------------
// Free columns: the pivot row, the fill-in budget, cancellation and implied
// bounds.

// A free x1 in cnt rows: row 1 is x1 + x2 + ... + x_len = 1 (len entries), the
// other rows x1 <= 5 each; x2.. in [0, 10].
Lp freeColumnWithPivotRow(int cnt, int len) {
  Lp lp(cnt, len);
  lp.entry(1, 1, 1).row(1, 1, 1);
  for (int j = 2; j <= len; ++j) lp.entry(1, j, 1).col(j, 0, 10);
  for (int i = 2; i <= cnt; ++i) lp.entry(i, 1, 1).row(i, -kInf, 5);
  lp.col(1, -kInf, kInf);
  return lp;
}

TEST(FreeColumnSubstitution, PivotRowLengthIsBoundedByTheFillInBudget) {
  // With the budget 40, a column of 3 entries takes a pivot row of at most
  // trunc(40/2 + 2) = 22 entries, one of 2 entries at most 42; a single entry
  // takes any row and creates no fill.
  for (const auto& [cnt, len, eliminated] :
       {std::tuple{3, 22, true}, std::tuple{3, 23, false}, std::tuple{2, 42, true},
        std::tuple{2, 43, false}, std::tuple{1, 60, true}}) {
    Workspace ws(freeColumnWithPivotRow(cnt, len), Room{10 * (len + cnt), 10 * (len + cnt)});
    const Lines lines = runPass(ws);
    const long fill = eliminated ? static_cast<long>(cnt - 1) * (len - 1) : 0;
    EXPECT_EQ(lines.at(1), eliminatedLine(eliminated ? 1 : 0, fill)) << cnt << ", " << len;
    EXPECT_EQ(ws.status(1), eliminated ? -10 : 0) << cnt << ", " << len;
  }
}

TEST(FreeColumnSubstitution, PicksTheEqualityRowWithFewestEntriesThenTheLargerPivot) {
  // x1 free in rows 1 (3 entries), 2 (2 entries, inequality), 3 and 4 (2
  // entries each): row 4 wins over row 3 by its larger pivot.
  Lp lp({{1, 1, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}, {-3, 0, 1, 0}});
  lp.row(1, 1, 1).row(2, -kInf, 4).row(3, 2, 2).row(4, 3, 3);
  lp.col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 10).col(4, 0, 10);
  Workspace ws(lp);
  runPass(ws);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 4 + 4}));
}

struct CancellationCase {
  std::string name;
  double a22;  // x2's entry in row 2
  // Expected: row 2's active part after the substitution.
  Entries row2;
};

void PrintTo(const CancellationCase& c, std::ostream* os) { *os << c.name; }

class Cancellation : public testing::TestWithParam<CancellationCase> {};

TEST_P(Cancellation, AnEntryBelowTheToleranceLeavesBothFilesATinyFillEntryStays) {
  // x1 free through row 1: x1 + x2 + 1e-12 x3 = 1; row 2: x1 + a22 x2 <= 5.
  // x2's entry in row 2 becomes a22 - 1; x3 gets the fill -1e-12.
  const CancellationCase& c = GetParam();
  Lp lp({{1, 1, 1e-12}, {1, c.a22, 0}});
  lp.row(1, 1, 1).row(2, -kInf, 5).col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 10);
  Workspace ws(lp);
  EXPECT_EQ(runPass(ws).at(1), eliminatedLine(1, 1));
  Entries row2;
  for (int j = 2; j <= 3; ++j)
    for (const auto& e : ws.activeColumn(j))
      if (e.row == 2) row2.push_back({j, e.value});
  ASSERT_EQ(row2.size(), c.row2.size());
  for (std::size_t t = 0; t < row2.size(); ++t) {
    EXPECT_EQ(row2[t].row, c.row2[t].row);
    EXPECT_NEAR(row2[t].value, c.row2[t].value, 1e-18);
  }
  // The row file (rows 2 only, after the final compaction) lists the same columns.
  EXPECT_EQ(ws.rowEnd(2) - ws.rowBeg(2) + 1, static_cast<int>(c.row2.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cancellation,
    testing::Values(CancellationCase{"Cancels", 1.0, {{3, -1e-12}}},
                    CancellationCase{"JustAboveTheTolerance", 1 + 1e-9,
                                     {{2, (1 + 1e-9) - 1.0}, {3, -1e-12}}}),
    [](const auto& info) { return info.param.name; });

TEST(FreeColumnSubstitution, BoundsTheRowsImplyMakeAColumnFree) {
  // x1 in [0, 10] with x1 = x2 + x3, x2 in [0, 4] and x3 in [0, up3]: the row
  // implies both bounds of x1 when up3 is 6, not when it is 7.
  for (const auto& [up3, eliminated] : {std::pair{6.0, true}, std::pair{7.0, false}}) {
    Lp lp({{1, -1, -1}});
    lp.row(1, 0, 0).col(1, 0, 10).col(2, 0, 4).col(3, 0, up3);
    Workspace ws(lp);
    runPass(ws);
    EXPECT_EQ(ws.status(1), eliminated ? -10 : 0) << up3;
    EXPECT_EQ(ws.status(2), 0) << up3;
    EXPECT_EQ(ws.status(3), 0) << up3;
  }
}

TEST(FreeColumnSubstitution, AColumnKeptOutOfSubstitutionsStays) {
  Lp lp = freeColumnLp();
  lp.colType(1, 1);
  Workspace ws(lp);
  runPass(ws);
  EXPECT_EQ(ws.status(1), 0);
  EXPECT_EQ(ws.params().aggrEliminated, 0);
}

// ---------------------------------------------------------------------------
// The pass: memory checks, the rebuilt layout, small capacities.

// 10 x 10 with all 100 entries: x_j in [0, 1], rows <= 5 (nothing to eliminate).
Lp dense10() {
  Lp lp(10, 10);
  for (int j = 1; j <= 10; ++j) {
    for (int i = 1; i <= 10; ++i) lp.entry(i, j, i + j);
    lp.col(j, 0, 1);
  }
  for (int i = 1; i <= 10; ++i) lp.row(i, -kInf, 5);
  return lp;
}

TEST(AggregatorPass, NeedsThreeTimesTheNonzerosInTheMatrixArraysAndTwiceInColIdx) {
  for (const auto& [rowIdxCap, colIdxCap, runs] :
       {std::tuple{299, 200, false}, std::tuple{300, 200, true}, std::tuple{300, 199, false}}) {
    Workspace ws(dense10(), Room{rowIdxCap, colIdxCap});
    qztest::AggregatorRun run = qztest::aggregatorReady(ws, {.procMask = QZ_PROC_AGGREGATE});
    ws.clearMessages();
    const auto before = ws.snapshot();
    qztest::runAggregatorPass(ws, run);
    EXPECT_EQ(ws.resultCode, 0);
    EXPECT_EQ(ws.params().aggrEliminated, 0);
    if (runs) {
      EXPECT_EQ(ws.messages(), (Lines{doubletonLine(0), eliminatedLine(0, 0)}));
    } else {
      EXPECT_EQ(ws.messages(), Lines{"Aggregator skipped due to memory limit"});
      EXPECT_EQ(ws.snapshot(), before) << "a skipped pass changes nothing";
    }
  }
}

TEST(AggregatorPass, WithNothingEliminatedTheAreasAreStillRebuilt) {
  // Row 3 (x2 <= 20) is a singleton the first pass drops; the aggregator finds
  // nothing, packs and rebuilds: every area is its active part, then its
  // removed entries.
  Lp lp({{1, 1}, {1, -1}, {0, 1}});
  lp.row(1, -kInf, 4).row(2, -kInf, 1).row(3, -kInf, 20).col(1, 0, 5).col(2, 0, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_ROWSNG | QZ_PROC_AGGREGATE});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowStatus(3), -15);
  EXPECT_EQ(ws.capture().count(eliminatedLine(0, 0)), 1);
  EXPECT_EQ(ws.colStart.values(), (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(ws.activeColumn(1), (Entries{{1, 1.0}, {2, 1.0}}));
  EXPECT_EQ(ws.activeColumn(2), (Entries{{1, 1.0}, {2, -1.0}}));
  EXPECT_EQ(ws.inactiveColumn(2), (Entries{{3, 1.0}}));
  EXPECT_EQ(ws.nnz, 5);
}

TEST(AggregatorPass, OnlyTheSparserBitBuildsTheRowFileWithValuesWithoutPacking) {
  Workspace ws(freeColumnLp());
  const std::vector<int> colStart = ws.colStart.values();
  // Row 2 (x1 + x2) does not hold the pattern of the equality row 1.
  EXPECT_EQ(runPass(ws, QZ_PROC_SPARSER), Lines{"      0 nonzeros eliminated"});
  EXPECT_EQ(ws.colStart.values(), colStart);
  EXPECT_EQ(ws.status(1), 0);
  // Row i's columns in increasing order, the values behind the nnz column values.
  const int nnz = ws.params().numNonzeros;
  for (const auto& [i, cols, vals] : {std::tuple{1, std::vector<int>{1, 2, 3}, std::vector<double>{1, 2, -1}},
                                      std::tuple{2, std::vector<int>{1, 2}, std::vector<double>{1, 1}}}) {
    std::vector<int> gotCols;
    std::vector<double> gotVals;
    for (int p = ws.rowBeg(i); p <= ws.rowEnd(i); ++p) {
      gotCols.push_back(ws.colIdx(p));
      gotVals.push_back(ws.value(nnz + p));
    }
    EXPECT_EQ(gotCols, cols) << "row " << i;
    EXPECT_EQ(gotVals, vals) << "row " << i;
  }
}

// A free x1 in row 1 (x1 + x2 + ... + x_{k+1} = 3) and row 2 (x1 <= 5): the
// substitution gives row 2 every other column as fill. singles rows x2 <= 20
// are dropped by the first pass (their entries stay, removed). empty columns
// without entries follow.
Lp fillHeavy(int k, int singles = 0, int empty = 0) {
  Lp lp(2 + singles, k + 1 + empty);
  lp.entry(1, 1, 1).entry(2, 1, 1);
  for (int j = 2; j <= k + 1; ++j) lp.entry(1, j, 1).col(j, 0, 10);
  for (int s = 1; s <= singles; ++s) lp.entry(2 + s, 2, 1).row(2 + s, -kInf, 20);
  lp.col(1, -kInf, kInf).row(1, 3, 3).row(2, -kInf, 5);
  return lp;
}

// A free x1 through row 1 (x1 + x2 + ... + x7 = 3) with rows 2 and 3 (x1 <= 5,
// x1 <= 6) taking the other six columns as fill, and ten empty columns.
Lp twoFillRowsAndEmptyColumns() {
  Lp lp(3, 17);
  lp.entry(1, 1, 1).entry(2, 1, 1).entry(3, 1, 1);
  for (int j = 2; j <= 7; ++j) lp.entry(1, j, 1).col(j, 0, 10);
  lp.col(1, -kInf, kInf).row(1, 3, 3).row(2, -kInf, 5).row(3, -kInf, 6);
  return lp;
}

// Two copies of the equality row x1 + x2 = 1 and eight empty rows: 4 entries
// and ten rows, so a reduced column of dependent rows needs positions 5 .. 14
// of the matrix arrays.
Lp twinRowsAmongEmptyRows() {
  Lp lp(10, 2);
  lp.entry(1, 1, 1).entry(1, 2, 1).entry(2, 1, 1).entry(2, 2, 1);
  lp.row(1, 1, 1).row(2, 1, 1).col(1, 0, 5).col(2, 0, 5);
  for (int i = 3; i <= 10; ++i) lp.row(i, -kInf, 1);
  return lp;
}

struct RoomCase {
  std::string name;
  Lp lp;
  int procMask, rowIdxCap, colIdxCap, msgLevel;
  // Expected: the result code and the line that tells.
  int resultCode;
  std::string line;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class AggregatorRoom : public testing::TestWithParam<RoomCase> {};

TEST_P(AggregatorRoom, EndsInItsMessageAndResultCodeWithinTheArrays) {
  const RoomCase& c = GetParam();
  Workspace ws(c.lp, Room{c.rowIdxCap, c.colIdxCap});
  ws.params().msgLevel = c.msgLevel;
  ws.runDriver({.procMask = c.procMask});
  EXPECT_EQ(ws.resultCode, c.resultCode);
  EXPECT_TRUE(ws.capture().has(c.line)) << c.line;
  // A negative result code ends the driver without its report.
  EXPECT_EQ(ws.capture().startingWith("Number of rows").size(), c.resultCode < 0 ? 0u : 1u);
  if (c.resultCode < 0) {
    // The pass says why it stopped, at every message level, right before
    // it hands back.
    ASSERT_GE(ws.messages().size(), 2u);
    EXPECT_EQ(ws.messages().back(), "Aggregator done...");
    EXPECT_EQ(ws.messages()[ws.messages().size() - 2], c.line);
  }
}

constexpr int kSubstitute = QZ_PROC_AGGREGATE | QZ_PROC_SPARSER;

INSTANTIATE_TEST_SUITE_P(
    Capacities, AggregatorRoom,
    testing::Values(
        // The position the sparser's records keep for their head is taken
        // only once the sparser runs, so the substitutions before it have
        // the arrays whole, with bit 1024 as without it.
        // 7 entries, 5 of fill: the rebuilt layout needs 25 positions in all.
        RoomCase{"LayoutJustFits", fillHeavy(5), kSubstitute, 25, 28, 0, 0, eliminatedLine(1, 5)},
        RoomCase{"LayoutOneShort", fillHeavy(5), kSubstitute, 24, 28, 0, -2,
                 "Ran out of REAL memory"},
        // Ten empty columns: the column file's tail must hold n + m = 14
        // positions, and 9 positions for 3 entries cannot grow that far.
        RoomCase{"ColumnFileCannotGrow", fillHeavy(1, 0, 10), kSubstitute, 10, 6, 4, -2,
                 "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS"},
        RoomCase{"ColumnFileCannotGrowAtLevelZero", fillHeavy(1, 0, 10), kSubstitute, 10, 6, 0,
                 -2, "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS"},
        // Row 2's fill does not fit before row 3, and compacting the row file
        // leaves less than n + m = 20 free positions.
        RoomCase{"RowFileCannotGrow", twoFillRowsAndEmptyColumns(), kSubstitute, 200, 18, 5, -2,
                 "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS"},
        RoomCase{"RowFileCannotGrowAtLevelZero", twoFillRowsAndEmptyColumns(), kSubstitute, 200,
                 18, 0, -2, "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS"},
        // The stored substitutions and fill take the count from 12 to 19: the
        // 36 positions left cannot take the row values behind them.
        // The pass has its 3 * 4 positions, the factor area behind them not
        // the 10 of one reduced column.
        RoomCase{"NoRoomForADependentRowsFactorColumn", twinRowsAmongEmptyRows(),
                 QZ_PROC_DEPROWS, 14, 8, 0, -2,
                 "Not enough memory for the factors of dependent rows"},
        RoomCase{"ADependentRowsFactorColumnJustFits", twinRowsAmongEmptyRows(),
                 QZ_PROC_DEPROWS, 15, 8, 0, 0, "      1 rows dependent"},
        RoomCase{"NoRoomForTheSparsersRowValues", fillHeavy(7, 3), QZ_PROC_ROWSNG | kSubstitute,
                 37, 24, 0, 0, "Sparser skipped due to memory limit"}),
    [](const auto& info) { return info.param.name; });

TEST(AggregatorRoom, MoreStoredEntriesThanTheArraysHoldIsAMemoryError) {
  // The caller counts 21 entries in arrays of 20: no pass can run, and the
  // aggregator reports the count it cannot hold.
  Workspace ws(fillHeavy(5), Room{20, 40});
  ws.nnz = 21;
  ws.runDriver({.procMask = QZ_PROC_DEFAULT});
  EXPECT_EQ(ws.resultCode, -2);
  EXPECT_EQ(ws.messages(),
            (Lines{"Not enough memory, presolve skipped", " ", "Process: aggregator",
                   "Aggregator skipped due to memory limit", "Memory error in aggregator",
                   "Aggregator done..."}));
  EXPECT_EQ(ws.nnz, 21);
}

}  // namespace
