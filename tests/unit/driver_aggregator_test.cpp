// The driver's aggregator step: presolve and aggregator passes alternating
// within the budget, the stop rules, the equality right-hand sides moved into
// the shifts and back, and a negative mask that skips only the first pass.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace
