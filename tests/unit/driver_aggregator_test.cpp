// The driver's aggregator step: presolve and aggregator passes alternating
// within the budget, the stop rules, the equality right-hand sides moved into
// the shifts and back, and a negative mask that skips only the first pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "capacities.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::kInf;
using qztest::Lp;
using qztest::operator+;
using qztest::reportLines;
using qztest::Workspace;
using Lines = std::vector<std::string>;

std::string eliminatedLine(long pairs, long fill) {
  char text[128];
  std::snprintf(text, sizeof text, "%7ld%s%7ld%s", pairs, " row/cols eliminated, ", fill,
                " fill-in created.");
  return text;
}

const std::string kNoDoubletons = "      0 doubleton rows found";

Lines presolvePass(const Lines& procedureLines = {}) {
  return Lines{" ", "Process: presolv"} + procedureLines + Lines{"Presolve done..."};
}

Lines aggregatorPass(long pairs, long fill) {
  return {" ", "Process: aggregator", kNoDoubletons, eliminatedLine(pairs, fill),
          "Aggregator done..."};
}

// The first aggregator pass of cancellingLp in bound mode 1, and a pass on a
// problem without rows.
const Lines kDoubletonPass{" ", "Process: aggregator", "      1 doubleton rows found",
                           eliminatedLine(1, 0), "Aggregator done..."};
const Lines kEmptyPass{" ", "Process: aggregator", eliminatedLine(0, 0), "Aggregator done..."};

// The singleton procedures with the aggregator: the dual checks and the
// bound check would take these small LPs apart before it sees them.
constexpr int kSingletonsAndAggregation = QZ_PROC_ROWSNG | QZ_PROC_COLSNG | QZ_PROC_AGGREGATE;

// Row 1: x1 + x2 = 4 with x1 free; row 2: x1 + x2 + x3 <= 8. Substituting x1
// cancels x2 in row 2, which is left as the singleton x3 <= 4.
Lp cancellingLp() {
  Lp lp({{1, 1, 0}, {1, 1, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 8).col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 10);
  lp.cost(1, 1).cost(2, 2).cost(3, -1);
  return lp;
}

TEST(DriverAggregator, PassesAlternateWhileEachFindsSomethingNew) {
  // The second presolve pass drops the singleton row the aggregator left, so
  // the second aggregator pass runs; it finds nothing and the budget ends.
  // (Bound mode 1 makes row 1 a doubleton row for the aggregator and lets
  // the row singleton tighten x3.) Once no row is left, the second
  // aggregator pass has nothing to search and reports only its count.
  Workspace ws(cancellingLp());
  ws.runDriver({.procMask = QZ_PROC_ROWSNG | QZ_PROC_AGGREGATE, .boundMode = 1});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowStatus(1), -10);
  EXPECT_EQ(ws.rowStatus(2), -16);
  EXPECT_EQ(ws.messages(), presolvePass() + kDoubletonPass +
                               presolvePass({"ROWSNG:    0 columns,    1 rows removed"}) +
                               kEmptyPass + reportLines(0, 2, 0, 0, 0));
}

TEST(DriverAggregator, StopsWhenTheAggregatorEliminatesNothing) {
  Lp lp({{1, 1}, {1, -1}});
  lp.row(1, -kInf, 4).row(2, -kInf, 1).col(1, 0, 5).col(2, 0, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = kSingletonsAndAggregation});
  EXPECT_EQ(ws.messages(), presolvePass() + aggregatorPass(0, 0) + reportLines(2, 2, 0, 4, 2));
}

TEST(DriverAggregator, EliminatedPairsCountAsRemovalsForTheNextPass) {
  // The aggregator's pair is new to the second pass, which removes nothing
  // itself: the loop stops there, without a second aggregator pass.
  Workspace ws(cancellingLp());
  ws.runDriver({.procMask = QZ_PROC_AGGREGATE});
  EXPECT_EQ(ws.messages(),
            presolvePass() + aggregatorPass(1, 0) + presolvePass() + reportLines(1, 2, 0, 1, 1));
}

TEST(DriverAggregator, EqualityRowsGetTheirBoundBackAndAPivotRowKeepsIt) {
  // Row 1 (x1 + x2 = 4, shift 1) is the pivot row; row 3 (x2 + x3 = 5, shift
  // 2) stays, and so does its shift, while the inequality row 2 takes the
  // multiple of row 1's right-hand side 4 + 1.
  Lp lp({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}});
  lp.row(1, 4, 4).shift(1, 1).row(2, -kInf, 8).row(3, 5, 5).shift(3, 2);
  lp.col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 10);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_AGGREGATE});
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{1, 4}));
  EXPECT_DOUBLE_EQ(ws.rowShift(1), 5);
  EXPECT_DOUBLE_EQ(ws.rowShift(2), -5);
  EXPECT_DOUBLE_EQ(ws.rowShift(3), 2);
  EXPECT_EQ(ws.rowEq(1), 0);
  EXPECT_EQ(ws.rowEq(2), 1);
  EXPECT_EQ(ws.rowEq(3), 0);
}

TEST(DriverAggregator, NegativeMaskSkipsOnlyTheFirstPresolvePass) {
  // The aggregator runs first, on the files the driver lays out for it; the
  // second cycle's pass then drops the singleton row it left.
  Workspace ws(cancellingLp());
  ws.runDriver({.procMask = INT_MIN | QZ_PROC_ROWSNG | QZ_PROC_AGGREGATE, .boundMode = 1});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowStatus(1), -10);
  EXPECT_EQ(ws.rowStatus(2), -16);
  EXPECT_EQ(ws.messages(), kDoubletonPass +
                               presolvePass({"ROWSNG:    0 columns,    1 rows removed"}) +
                               kEmptyPass + reportLines(0, 2, 0, 0, 0));
}

TEST(DriverAggregator, RoundTripThroughTheWholeLoop) {
  // min x1 + 2 x2 - x3: x1 = 4 - x2 leaves x2 without entries (cost 1) and
  // the reduced problem min -x3 subject to x3 <= 4 (row 2, shift -4): x3 = 4
  // basic with row 2 binding (dual -1); x2 is taken out at its lower bound.
  const Lp lp = cancellingLp();
  Workspace ws(lp);
  ws.runDriver({.procMask = kSingletonsAndAggregation});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{1, 4}));
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  ASSERT_EQ(ws.status(2), QZ_STATUS_EMPTY_COLUMN);
  EXPECT_DOUBLE_EQ(ws.obj(2), 1);
  EXPECT_DOUBLE_EQ(ws.rowShift(2), -4);
  rt.x(2) = 0;
  rt.d(2) = ws.obj(2);
  ws.status(2) = 0;
  rt.x(3) = 4;
  rt.d(3) = 0;
  ws.status(3) = 1;
  rt.y(2) = -1;
  ws.status(3 + 2) = 0;
  rt.postsolve();
  const std::vector<double> x = rt.columnValues();
  EXPECT_DOUBLE_EQ(x[0], 4);
  EXPECT_DOUBLE_EQ(rt.y(1), 2);  // x1's cost 1 less row 2's share -1
  qztest::expectOptimal(lp, x, rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

// Rows 1 and 2 say x1 + x2 + x3 = 4 and 2 x1 + 2 x2 + 2 x3 = rhs2, row 3
// x1 - x2 <= 1; min -x1 - 2 x2 - 3 x3 over [0, 3] each.
Lp twiceTheSameRow(double rhs2) {
  Lp lp({{1, 1, 1}, {2, 2, 2}, {1, -1, 0}});
  lp.row(1, 4, 4).row(2, rhs2, rhs2).row(3, -kInf, 1);
  lp.col(1, 0, 3).col(2, 0, 3).col(3, 0, 3);
  lp.cost(1, -1).cost(2, -2).cost(3, -3);
  return lp;
}

std::string dependentLine(long count) {
  char text[64];
  std::snprintf(text, sizeof text, "%7ld%s", count, " rows dependent");
  return text;
}

TEST(DriverAggregator, ADependentRowLeavesAndComesBackAtItsValue) {
  // Only dependent rows: the first aggregator pass removes one of the two
  // rows and eliminates no pair, so the loop ends there.
  const Lp lp = twiceTheSameRow(8);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DEPROWS});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.messages(), (presolvePass() +
                               Lines{" ", "Process: aggregator", dependentLine(1),
                                     "Aggregator done..."} +
                               reportLines(2, 3, 0, 5, 2)));
  const int gone = ws.rowStatus(1) == -11 ? 1 : 2;
  EXPECT_EQ(ws.rowStatus(gone), -11);
  EXPECT_EQ(ws.rowStatus(3 - gone), 0);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{3 + gone}));

  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeRows, 2);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_EQ(reduced, qztest::statedOptimum(lp));
  rt.postsolve();
  // The dependent row is basic at its right-hand side with dual value 0.
  EXPECT_DOUBLE_EQ(rt.x(3 + gone), gone == 1 ? 4 : 8);
  EXPECT_EQ(rt.y(gone), 0);
  EXPECT_EQ(rt.basis(3 + gone), 1);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

TEST(DriverAggregator, InconsistentDependentRowsMakeTheProblemInfeasible) {
  // 2 (x1 + x2 + x3) = 8.5 against x1 + x2 + x3 = 4: the loop ends after the
  // aggregator pass, and the report still follows.
  Workspace ws(twiceTheSameRow(8.5));
  ws.runDriver({.procMask = QZ_PROC_DEPROWS | QZ_PROC_AGGREGATE});
  EXPECT_EQ(ws.resultCode, 4);
  const int bad = ws.rowStatus(1) == 3 ? 1 : 2;
  EXPECT_EQ(ws.rowStatus(bad), 3);
  char line[128];
  std::snprintf(line, sizeof line, "Inconsistent row: %8ld   RHS: %12.5e   Expected RHS: %12.5e",
                static_cast<long>(bad), bad == 1 ? 4.0 : 8.5, bad == 1 ? 4.25 : 8.0);
  EXPECT_EQ(ws.messages(), (presolvePass() +
                               Lines{" ", "Process: aggregator", dependentLine(1), line,
                                     "Primal infeasibility detected", "Aggregator done..."} +
                               reportLines(3, 3, 0, 5, 2)));
}

TEST(DriverAggregator, AnInfeasibilityAfterTheScalingRunGivesIntegerColumnsTheirScalingBack) {
  // The scaling run holds the integer columns x2 and x3 in their own units
  // (negative factors) while the passes run; the inconsistent dependent row
  // of the aggregator pass ends the loop, and the exit still restores them:
  // positive factors, bounds and costs in scaled units like the others.
  Lp lp({{1, 40, 1}, {2, 80, 2}, {1, -1, 0}});
  lp.row(1, 4, 4).row(2, 8.5, 8.5).row(3, -kInf, 1);
  lp.col(1, 0, 3).col(2, 0, 3).col(3, 0, 3).cost(1, -1).cost(2, -2).cost(3, -3);
  lp.integer(2).integer(3);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DEPROWS, .scaleSwitch = 1});
  ASSERT_EQ(ws.resultCode, 4);
  for (int k = 1; k <= ws.n() + ws.m(); ++k) EXPECT_GT(ws.scale(k), 0) << "item " << k;
  EXPECT_NE(ws.scale(2), 1.0) << "column 2 was not scaled";
  for (const int j : {2, 3}) {
    EXPECT_DOUBLE_EQ(ws.up(j), 3 * ws.scale(j)) << "column " << j;
    EXPECT_DOUBLE_EQ(ws.obj(j), lp.cost(j) / ws.scale(j)) << "column " << j;
  }
}

TEST(DriverAggregator, IndependentRowsOfTinyEntriesStayInTheUnscaledProblem) {
  // 1e-9 (x + y + z) = 1e-6 and 1e-9 (x + 2 y + 3 z) = 1.5e-6 are
  // independent; judged by absolute pivot tolerances both would be taken
  // for dependent, and then inconsistent. Every procedure, no scaling.
  Lp lp({{1e-9, 1e-9, 1e-9}, {1e-9, 2e-9, 3e-9}});
  lp.row(1, 1e-6, 1e-6).row(2, 1.5e-6, 1.5e-6);
  for (int j = 1; j <= 3; ++j) lp.col(j, 0, 1e4).cost(j, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = 6143});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.capture().count("      0 rows dependent"), 1);
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_NEAR(*reduced, 1000, 1e-6);
  rt.postsolve();
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

TEST(DriverAggregator, DependentRowsRunInTheFirstAggregatorPassOnly) {
  // The loop of PassesAlternateWhileEachFindsSomethingNew, with dependent
  // rows: only the first of its two aggregator passes searches for them.
  Workspace ws(cancellingLp());
  ws.runDriver(
      {.procMask = QZ_PROC_ROWSNG | QZ_PROC_AGGREGATE | QZ_PROC_DEPROWS, .boundMode = 1});
  ASSERT_EQ(ws.resultCode, 0);
  const Lines lines = ws.messages();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), dependentLine(0)), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Process: aggregator"), 2);
}

TEST(DriverAggregator, TheSparserCancelsAProportionalRowInTheReducedProblem) {
  // Row 2 is 3 times the equality row 1: the sparser leaves it without
  // entries, 0 <= 13 - 12. The solution is the same, and postsolve maps it
  // back (the empty row's dual is 0, so row 1 keeps its own).
  Lp lp({{1, 2}, {3, 6}});
  lp.row(1, 4, 4).row(2, -kInf, 13).col(1, 0, 5).col(2, 0, 5).cost(1, 1).cost(2, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_SPARSER});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.messages(), (presolvePass() +
                            Lines{" ", "Process: aggregator", "      2 nonzeros eliminated",
                                  "Aggregator done..."} +
                            reportLines(2, 2, 0, 2, 1)));
  EXPECT_EQ(ws.activeColumn(1), (std::vector<Lp::Entry>{{1, 1.0}}));
  EXPECT_EQ(ws.activeColumn(2), (std::vector<Lp::Entry>{{1, 2.0}}));
  EXPECT_DOUBLE_EQ(ws.rowShift(2), -12);
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_DOUBLE_EQ(*reduced, *qztest::statedOptimum(lp));
  rt.postsolve();
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

TEST(DriverAggregator, AColumnCarryingMergedColumnsKeepsItsBoundsInADoubletonRow) {
  // x2 and x3 are duplicates: x3 carries x2 + x3 in [0, 10], and row 1 is
  // left as the doubleton x1 + x3 = 4. Moving x1's bounds [0, 3] onto x3
  // would leave postsolve no way to split x3's value into x2 and x3 again.
  Lp lp({{1, 1, 1}, {0, 1, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 10).col(1, 0, 3).col(2, 0, 5).col(3, 0, 5);
  lp.cost(1, -1).cost(2, 1).cost(3, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES | QZ_PROC_AGGREGATE, .boundMode = 1});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.status(2), -22);
  if (ws.status(3) >= -1) {
    EXPECT_EQ(ws.lo(3), 0);
    EXPECT_EQ(ws.up(3), 10);
  }
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_DOUBLE_EQ(*reduced, -2);
  rt.postsolve();
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

TEST(DriverAggregator, TheSparsersCombinationsComeBackOnTheDualValues) {
  // Row 2 (3 x1 + 6 x2 + x3 <= 13) takes -3 times the equality row 1
  // (x1 + 2 x2 = 4) and is left as x3 <= 1. The reduced problem's dual
  // values, 0.5 and -1, belong to the combined rows: row 1 of the problem as
  // given has 0.5 + 3 = 3.5. The records follow the column file, headed by
  // their number, before and after permuteInactiveRows.
  Lp lp({{1, 2, 0}, {3, 6, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 13).col(1, 0, 5).col(2, 0, 5).col(3, 0, 5);
  lp.cost(1, 1).cost(2, 1).cost(3, -1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_SPARSER});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.capture().count("      2 nonzeros eliminated"), 1);
  ASSERT_NE(ws.params().procMask & QZ_PROC_SPARSER, 0);
  // One combination: (2, -3), row 1's mark (-1, 0) and the call's (0, 0).
  const int head = ws.colStart(4);
  ASSERT_EQ(ws.rowIdx(head), 3);
  EXPECT_EQ(ws.rowIdx(head + 1), 0);
  EXPECT_EQ(ws.rowIdx(head + 2), -1);
  EXPECT_EQ(ws.rowIdx(head + 3), 2);
  EXPECT_DOUBLE_EQ(ws.value(head + 3), -3);
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(ws.rowIdx(ws.colStart(4)), 3);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_DOUBLE_EQ(*reduced, *qztest::statedOptimum(lp));
  rt.postsolve();
  EXPECT_DOUBLE_EQ(rt.y(1), 3.5);
  EXPECT_DOUBLE_EQ(rt.y(2), -1);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

// x1 in [1, 3] with entries 5e-6 and -3e-5, a free x2 with 5e4 and -2e5 in
// two equality rows (150000.00001 and -600000.00006): 4 times row 1 takes
// x2 out of row 2 and leaves -1e-5 x1 = -2e-5, so x1 = 2 and x2 = 3; rows 3
// and 4 do the same to a free x3 alone, and cancel whole. Minimise -x1.
Lp smallCancelledRhsLp() {
  Lp lp(4, 3);
  lp.entry(1, 1, 5e-6).entry(2, 1, -3e-5).entry(1, 2, 5e4).entry(2, 2, -2e5);
  lp.entry(3, 3, 5e4).entry(4, 3, -2e5);
  lp.row(1, 150000.00001, 150000.00001).row(2, -600000.00006, -600000.00006);
  lp.row(3, 150000, 150000).row(4, -600000.00004, -600000.00004);
  lp.col(1, 1, 3).col(2, -kInf, kInf).col(3, -kInf, kInf).cost(1, -1);
  return lp;
}

// The reduced problem of smallCancelledRhsLp solves to its optimum, -2 at
// x1 = 2 (up to the rounding of the right-hand sides as doubles).
void expectSolvedAtTwo(Workspace& ws) {
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_NEAR(*reduced, -2, 1e-4);
  rt.postsolve();
  EXPECT_NEAR(rt.columnValues()[0], 2, 1e-4);
}

TEST(DriverAggregator, ASmallRightHandSideLeftByTheSubstitutionStaysInARowThatKeepsTerms) {
  // Substituting x2 through row 1 leaves row 2 as -1e-5 x1 = -2e-5, which
  // x1 balances; taken for rounding, it would ask x1 = 0 and make the LP
  // infeasible.
  const Lp lp = smallCancelledRhsLp();
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_AGGREGATE});
  ASSERT_EQ(ws.resultCode, 0);
  expectSolvedAtTwo(ws);
}

TEST(DriverAggregator, ASmallRightHandSideLeftByTheCancellationStaysWhenTheRowsTermsReachIt) {
  // The cancellation leaves row 2 a right-hand side far below fixTol of the
  // old one that the term of x1 still balances; zeroed, the row would ask
  // x1 = 0 and make the LP infeasible. Beside it, an empty row's leftover of
  // the same size (rows 3 and 4 cancel whole) is rounding and becomes 0.
  const Lp lp = smallCancelledRhsLp();
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_SPARSER});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.capture().count("      2 nonzeros eliminated"), 1);
  EXPECT_NEAR(ws.rowShift(2) + ws.rowLo(2), -2e-5, 1e-9);
  EXPECT_EQ(ws.rowShift(4) + ws.rowLo(4), 0.0);
  expectSolvedAtTwo(ws);
}

// Row 1: x1 + 2 x2 + x3 = 4 (x1 free); row 2: 3 x1 + 6 x2 + 3 x3 + x4 <= 13,
// which holds row 1's pattern; row 3: x2 - x4 >= -2; x2..x4 in [0, 5].
Lp leastRoomLp() {
  Lp lp({{1, 2, 1, 0}, {3, 6, 3, 1}, {0, 1, 0, -1}});
  lp.row(1, 4, 4).row(2, -kInf, 13).row(3, -2, kInf);
  lp.col(1, -kInf, kInf).col(2, 0, 5).col(3, 0, 5).col(4, 0, 5);
  lp.cost(1, 1).cost(2, 1).cost(3, 3).cost(4, -1);
  return lp;
}

// The line that follows the first occurrence of `line`, or "" when none does.
std::string lineAfter(const Lines& lines, const std::string& line) {
  const auto at = std::find(lines.begin(), lines.end(), line);
  return at == lines.end() || at + 1 == lines.end() ? std::string() : *(at + 1);
}

class LeastRoom : public testing::TestWithParam<int> {};

TEST_P(LeastRoom, TheFirstPassOfEachKindRunsAtTheLeastCapacitiesTheHeaderAllows) {
  const int mask = GetParam();
  const Lp lp = leastRoomLp();
  const qztest::LeastCapacities least = qztest::leastCapacities(mask, lp.nnz());
  const bool aggregates = (mask & (QZ_PROC_AGGREGATE | QZ_PROC_DEPROWS | QZ_PROC_SPARSER)) != 0;
  {
    Workspace ws(lp, qztest::Room{least.rowIdxCap, least.colIdxCap});
    ws.runDriver({.procMask = mask});
    ASSERT_EQ(ws.resultCode, 0);
    EXPECT_EQ(ws.messages().at(1), "Process: presolv");
    if (aggregates) {
      EXPECT_NE(lineAfter(ws.messages(), "Process: aggregator"),
                "Aggregator skipped due to memory limit");
    }
    qztest::RoundTrip rt(ws);
    rt.permute();
    ASSERT_EQ(rt.resultCode, 0);
    ASSERT_TRUE(rt.solveReduced().has_value());
    rt.postsolve();
    qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  }
  // One position less in either array skips the pass that needs it.
  const std::string skipped = aggregates ? "Aggregator skipped due to memory limit"
                                         : "Not enough memory, presolve skipped";
  for (const qztest::Room room : {qztest::Room{least.rowIdxCap - 1, least.colIdxCap},
                                  qztest::Room{least.rowIdxCap, least.colIdxCap - 1}}) {
    Workspace ws(lp, room);
    ws.runDriver({.procMask = mask});
    EXPECT_EQ(ws.capture().count(skipped), 1)
        << "rowIdxCap " << *room.rowIdxCap << ", colIdxCap " << *room.colIdxCap;
  }
}

INSTANTIATE_TEST_SUITE_P(Masks, LeastRoom,
                         testing::Values(QZ_PROC_DEFAULT, 127, QZ_PROC_SPARSER,
                                         QZ_PROC_ROWSNG | QZ_PROC_SPARSER,
                                         QZ_PROC_AGGREGATE | QZ_PROC_SPARSER,
                                         QZ_PROC_DEPROWS | QZ_PROC_SPARSER, 6143),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Mask" + std::to_string(info.param);
                         });

TEST(DriverAggregator, WithoutAPositionBehindTheMatrixNoSparserRuns) {
  // Arrays that hold the stored entries and no more leave the sparser's
  // records no room: bit 1024 leaves the parameter block, so that
  // postsolve reads no records, and nothing is written past the arrays.
  Lp lp({{1, 2, 0}, {3, 6, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 13).col(1, 0, 5).col(2, 0, 5).col(3, 0, 5);
  Workspace ws(lp, qztest::Room{5, 5});
  ws.runDriver({.procMask = QZ_PROC_SPARSER | QZ_PROC_ROWSNG});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.params().procMask, QZ_PROC_ROWSNG);
  EXPECT_EQ(ws.capture().count("      2 nonzeros eliminated"), 0);
  std::string damaged;
  EXPECT_TRUE(ws.guardsIntact(&damaged)) << "written outside " << damaged;
}

TEST(DriverAggregator, TheRecordsHeadMovesWithTheColumnFileWhenNothingWasCancelled) {
  // No equality row, so no combination: the records are their head alone.
  // permuteInactiveRows drops the entry 1e-13 and closes the gap, and the
  // head comes along, so postsolve reads no stale entry as a record.
  Lp lp({{1, 1e-13}, {1, 1}});
  lp.row(1, -kInf, 4).row(2, 1, kInf).col(1, 0, 5).col(2, 0, 5).cost(1, 1).cost(2, 2);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_SPARSER});
  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.rowIdx(ws.colStart(3)), 0);
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  ASSERT_EQ(ws.colStart(3), 4);
  EXPECT_EQ(ws.rowIdx(4), 0);
  ASSERT_TRUE(rt.solveReduced().has_value());
  rt.postsolve();
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

}  // namespace
