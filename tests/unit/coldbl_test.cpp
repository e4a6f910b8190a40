// Duplicate columns: a column parallel to another (entries and cost) is merged
// into it, and postsolve splits the merged value again.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "lp_builder.hpp"
#include "presolve/duplicates.hpp"
#include "presolve/pass.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::RoundTrip;
using qztest::Workspace;
using Entries = std::vector<Lp::Entry>;
using Lines = std::vector<std::string>;

// Runs coldbl alone on the problem as a pass hands it over.
void runColdbl(Workspace& ws, Contexts& c) {
  c.ps.stage = qz::detail::kStageDuplicates;
  coldbl(ws.params(), c.md, c.ps);
}

TEST(DuplicateColumns, MergedColumnLeavesItsRecordAndItsRows) {
  // Column 1 = (1, 2) is half of column 2 = (2, 4), and so is its cost.
  // Column 3 only keeps the two rows from being parallel.
  Lp lp({{1, 2, 1}, {2, 4, 0}});
  lp.row(1, 7, kInf).row(2, -kInf, 100);
  lp.col(1, 0, 3).col(2, 1, 5).col(3, 0, 10).cost(1, 1).cost(2, 2).cost(3, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES});

  ASSERT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.eliminated(), std::vector<int>{1});
  EXPECT_EQ(ws.status(1), -19 - 2);
  EXPECT_EQ(ws.obj(1), 0.5);
  EXPECT_EQ(ws.lo(1), 0);    // the term 0.5 x1 ranges over [0, 1.5]
  EXPECT_EQ(ws.up(1), 1.5);
  EXPECT_EQ(ws.boundCode(1), 0);
  EXPECT_EQ(ws.scale(1), 1.0);
  EXPECT_EQ(ws.mergedLo(1), 1);
  EXPECT_EQ(ws.mergedUp(1), 6.5);
  // Column 2 carries x2 + 0.5 x1 in [1, 6.5]; its bounds are no longer its own.
  EXPECT_EQ(ws.status(2), 0);
  EXPECT_EQ(ws.lo(2), 1);
  EXPECT_EQ(ws.up(2), 6.5);
  EXPECT_EQ(ws.obj(2), 2);
  EXPECT_EQ(ws.work12(2), -kInf);  // savedLo
  EXPECT_EQ(ws.work13(2), kInf);   // savedUp
  // The merged column's entries stay in its own area and leave the rows.
  EXPECT_EQ(ws.activeColumn(1), (Entries{{1, 1}, {2, 2}}));
  Entries row1 = ws.activeRow(1);
  std::sort(row1.begin(), row1.end(), [](auto& a, auto& b) { return a.row < b.row; });
  EXPECT_EQ(row1, (Entries{{2, 2}, {3, 1}}));
  EXPECT_EQ(ws.activeRow(2), (Entries{{2, 4}}));
  EXPECT_EQ(ws.capture().startingWith("COLDBL:"), Lines{"COLDBL:    1 columns removed"});
}

struct PairCase {
  std::string name;
  // Entries of columns 1 and 2 in rows 1..4 (0: no entry), their costs,
  // bounds and colType words.
  double a1[4], a2[4];
  double c1, c2;
  double lo1, up1, lo2, up2;
  int type1, type2;
  // Expected: the merged column (0: none) and, for a merge, the record.
  int merged;
  double ratio;
  int flags;
  double loSlot, upSlot;  // lo/up of the merged column
  double keptLo, keptUp;  // the kept column's new bounds (= mergedLo/mergedUp)
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class DuplicateColumnPair : public testing::TestWithParam<PairCase> {};

TEST_P(DuplicateColumnPair, MergesOnlyWhatMayBeMerged) {
  const PairCase& c = GetParam();
  Lp lp(4, 2);
  for (int i = 1; i <= 4; ++i) {
    if (c.a1[i - 1] != 0) lp.entry(i, 1, c.a1[i - 1]);
    if (c.a2[i - 1] != 0) lp.entry(i, 2, c.a2[i - 1]);
    lp.row(i, -kInf, 100);
  }
  lp.cost(1, c.c1).cost(2, c.c2).col(1, c.lo1, c.up1).col(2, c.lo2, c.up2);
  lp.colType(1, c.type1).colType(2, c.type2);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_DUPLICATES});
  runColdbl(ws, ctx);

  EXPECT_EQ(ws.resultCode, 0);  // coldbl reports nothing
  if (c.merged == 0) {
    EXPECT_EQ(ws.elimCount, 0);
    EXPECT_EQ(ws.status(1), 0);
    EXPECT_EQ(ws.status(2), 0);
    EXPECT_EQ(ws.lo(1), c.lo1);
    EXPECT_EQ(ws.up(2), c.up2);
    EXPECT_EQ(ws.capture().startingWith("COLDBL:"), Lines{});
    return;
  }
  const int j = c.merged;
  const int k = 3 - j;
  EXPECT_EQ(ws.eliminated(), std::vector<int>{j});
  EXPECT_EQ(ws.status(j), -19 - k);
  EXPECT_EQ(ws.status(k), 0);
  EXPECT_DOUBLE_EQ(ws.obj(j), c.ratio);
  EXPECT_EQ(ws.boundCode(j), c.flags);
  EXPECT_DOUBLE_EQ(ws.lo(j), c.loSlot);
  EXPECT_DOUBLE_EQ(ws.up(j), c.upSlot);
  EXPECT_DOUBLE_EQ(ws.lo(k), c.keptLo);
  EXPECT_DOUBLE_EQ(ws.up(k), c.keptUp);
  EXPECT_DOUBLE_EQ(ws.mergedLo(j), c.keptLo);
  EXPECT_DOUBLE_EQ(ws.mergedUp(j), c.keptUp);
  EXPECT_EQ(ws.capture().startingWith("COLDBL:"), Lines{"COLDBL:    1 columns removed"});
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DuplicateColumnPair,
    testing::Values(
        PairCase{"RatioHalf", {1, 2, 0, 0}, {2, 4, 0, 0}, 1, 2, 0, 3, 1, 5, 0, 0,
                 1, 0.5, 0, 0, 1.5, 1, 6.5},
        PairCase{"CostsNotProportional", {1, 2, 0, 0}, {2, 4, 0, 0}, 1, 3, 0, 3, 1, 5, 0, 0,
                 0, 0, 0, 0, 0, 0, 0},
        // -2 x1 with x1 >= 0 ranges over (-inf, 0]: the lower slot keeps
        // column 2's own lower bound 1, and the sum has none.
        PairCase{"NegativeRatioOpenLowerEnd", {-2, -4, 0, 0}, {1, 2, 0, 0}, -4, 2, 0, kInf, 1, 5,
                 0, 0, 1, -2, 4, 1, 0, -kInf, 5},
        PairCase{"FreeColumnOpensBothEnds", {1, 2, 0, 0}, {2, 4, 0, 0}, 1, 2, -kInf, kInf, 1, 5,
                 0, 0, 1, 0.5, 12, 1, 5, -kInf, kInf},
        PairCase{"IntegerPairRatioOne", {1, 2, 0, 0}, {1, 2, 0, 0}, 3, 3, 0, 1, 0, 2, 2, 2,
                 1, 1, 0, 0, 1, 0, 3},
        PairCase{"IntegerPairRatioTwo", {2, 4, 0, 0}, {1, 2, 0, 0}, 2, 1, 0, 1, 0, 2, 2, 2,
                 0, 0, 0, 0, 0, 0, 0},
        PairCase{"IntegerIntoBoundedContinuous", {1, 2, 0, 0}, {1, 2, 0, 0}, 3, 3, 0, 1, 0, 10,
                 2, 0, 0, 0, 0, 0, 0, 0, 0},
        PairCase{"IntegerFixedAtZeroIntoContinuous", {1, 2, 0, 0}, {1, 2, 0, 0}, 3, 3, 0, 0, 0,
                 10, 2, 0, 1, 1, 0, 0, 0, 0, 10},
        PairCase{"IntegerIntoFreeContinuous", {1, 2, 0, 0}, {1, 2, 0, 0}, 3, 3, 0, 1, -kInf,
                 kInf, 2, 0, 1, 1, 0, 0, 1, -kInf, kInf},
        // An integer column merges into a continuous one of either order.
        PairCase{"IntegerIntoEarlierContinuous", {1, 2, 0, 0}, {1, 2, 0, 0}, 3, 3, -kInf, kInf,
                 0, 1, 0, 2, 2, 1, 0, 0, 1, -kInf, kInf},
        PairCase{"ExcludedColumnIsNotMerged", {1, 2, 0, 0}, {2, 4, 0, 0}, 1, 2, 0, 3, 1, 5, 1, 0,
                 0, 0, 0, 0, 0, 0, 0},
        PairCase{"ExcludedPartnerTakesNothing", {1, 2, 0, 0}, {2, 4, 0, 0}, 1, 2, 0, 3, 1, 5, 0,
                 1, 0, 0, 0, 0, 0, 0, 0},
        PairCase{"RatioOffByMoreThanRounding", {1, 2, 0, 0}, {2, 4 * (1 + 1e-13), 0, 0}, 1, 2, 0,
                 3, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // Rows {1, 4} and {2, 3} hash alike; the patterns still differ.
        PairCase{"SameHashOtherRows", {1, 0, 0, 2}, {0, 2, 4, 0}, 1, 2, 0, 3, 1, 5, 0, 0, 0, 0, 0,
                 0, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

// A column file of explicit items for the hash: item k's entries (index,
// value) in order, all of them active.
struct HashFile {
  std::vector<int> idx, beg, end;
  std::vector<double> val;
  explicit HashFile(const std::vector<std::vector<std::pair<int, double>>>& items) {
    for (const auto& item : items) {
      beg.push_back(static_cast<int>(idx.size()) + 1);
      for (const auto& [i, v] : item) {
        idx.push_back(i);
        val.push_back(v);
      }
      end.push_back(static_cast<int>(idx.size()));
    }
  }
  qz::detail::FileView view() {
    using qz::detail::Vec1;
    return {Vec1<int>(idx.data()), Vec1<double>(val.data()), Vec1<int>(beg.data()),
            Vec1<int>(end.data())};
  }
};

TEST(DuplicateColumnHash, ProportionalColumnsShareAChainWhateverTheirOrder) {
  // Items 1..4 are proportional (factors 1, -3, 0.5 and 1 within rounding),
  // listed in different orders; 5 has their rows with other ratios, 6 other
  // rows with their values.
  HashFile f({{{2, 1.0}, {5, 0.75}, {7, -2.0}},
              {{7, 6.0}, {2, -3.0}, {5, -2.25}},
              {{5, 0.375}, {7, -1.0}, {2, 0.5}},
              {{2, 1.0}, {5, 0.75 * (1 - 1e-15)}, {7, -2.0 * (1 + 1e-15)}},
              {{2, 1.0}, {5, 0.5}, {7, -2.0}},
              {{3, 1.0}, {5, 0.75}, {7, -2.0}}});
  const qz::detail::FileView v = f.view();
  const int buckets = 1009;
  const int h = qz::detail::patternHash(v, 1, buckets);
  EXPECT_GE(h, 1);
  EXPECT_LE(h, buckets);
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(qz::detail::patternHash(v, k, buckets), h) << k;
  EXPECT_NE(qz::detail::patternHash(v, 5, buckets), h);
  EXPECT_NE(qz::detail::patternHash(v, 6, buckets), h);
}

TEST(DuplicateColumnHash, ChainsStayShortOverFewRows) {
  // 2000 columns over 3 rows, no two proportional: the sum of the row
  // indices alone would put them into 4 chains.
  std::vector<std::vector<std::pair<int, double>>> items;
  for (int k = 0; k < 2000; ++k) {
    const int pattern = k % 4;  // rows {1, 2}, {1, 3}, {2, 3} or {1, 2, 3}
    std::vector<std::pair<int, double>> item;
    const double second = 1.0 + 0.01 * (k / 4 + 1);
    if (pattern != 2) item.emplace_back(1, 1.0);
    if (pattern != 1) item.emplace_back(2, pattern == 2 ? 1.0 : second);
    if (pattern != 0) item.emplace_back(3, pattern == 3 ? 2.0 * second : second);
    items.push_back(item);
  }
  HashFile f(items);
  const int buckets = 2003;
  std::vector<int> chain(buckets + 1, 0);
  for (int k = 1; k <= 2000; ++k) ++chain[qz::detail::patternHash(f.view(), k, buckets)];
  EXPECT_LE(*std::max_element(chain.begin(), chain.end()), 10);
}

TEST(DuplicateColumns, ThreeParallelColumnsEndInTheLast) {
  // Columns 1, 2, 3 are equal: 1 merges into 2, then 2 (carrying both) into 3.
  Lp lp({{1, 1, 1}, {2, 2, 2}});
  lp.row(1, 1, kInf).row(2, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 2).col(3, 1, 5).cost(1, 1).cost(2, 1).cost(3, 1);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_DUPLICATES});
  runColdbl(ws, ctx);

  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 2}));
  EXPECT_EQ(ws.status(1), -19 - 2);
  EXPECT_EQ(ws.status(2), -19 - 3);
  EXPECT_EQ(ws.up(1), 1);  // the term x1
  EXPECT_EQ(ws.mergedUp(1), 3);
  EXPECT_EQ(ws.up(2), 3);  // the term x2, which then carried x1 too
  EXPECT_EQ(ws.mergedLo(2), 1);
  EXPECT_EQ(ws.mergedUp(2), 8);
  EXPECT_EQ(ws.lo(3), 1);
  EXPECT_EQ(ws.up(3), 8);
  EXPECT_EQ(ws.activeRow(1), (Entries{{3, 1}}));
  EXPECT_EQ(ws.activeRow(2), (Entries{{3, 2}}));
  EXPECT_EQ(ws.capture().startingWith("COLDBL:"), Lines{"COLDBL:    2 columns removed"});
}

TEST(DuplicateColumns, RecordIsInTheUnitsOfTheOriginalProblem) {
  // The pair of MergedColumnLeavesItsRecordAndItsRows held scaled: column 1
  // by 2, column 2 by 4 (entries and costs divided, bounds multiplied).
  Lp lp({{0.5, 0.5}, {1, 1}});
  lp.row(1, 7, kInf).row(2, -kInf, 100);
  lp.col(1, 0, 6).col(2, 4, 20).cost(1, 0.5).cost(2, 0.5);
  Workspace ws(lp);
  Contexts ctx = ws.passReady({.procMask = QZ_PROC_DUPLICATES});
  ws.scale(1) = 2;
  ws.scale(2) = 4;
  runColdbl(ws, ctx);

  ASSERT_EQ(ws.status(1), -19 - 2);
  EXPECT_DOUBLE_EQ(ws.obj(1), 0.5);
  EXPECT_DOUBLE_EQ(ws.lo(1), 0);
  EXPECT_DOUBLE_EQ(ws.up(1), 1.5);
  EXPECT_EQ(ws.scale(1), 1.0);
  EXPECT_EQ(ws.activeColumn(1), (Entries{{1, 1}, {2, 2}}));
  EXPECT_DOUBLE_EQ(ws.lo(2), 4);   // [1, 6.5] scaled by 4
  EXPECT_DOUBLE_EQ(ws.up(2), 26);
  EXPECT_DOUBLE_EQ(ws.mergedLo(1), 1);
  EXPECT_DOUBLE_EQ(ws.mergedUp(1), 6.5);
  EXPECT_EQ(ws.scale(2), 4);
}

// ---------------------------------------------------------------------------
// Round trips: row 1 reads ratio*(2 x1) + 2 x2 + x3 >= b, row 2
// ratio*(4 x1) + 4 x2 <= 100; costs ratio*2, 2 and 5; x2 in [1, 5], x3 in
// [0, 10]. Column 1 merges into column 2, and the reduced problem
// min 2 y + 5 x3 over 2 y + x3 >= b, 4 y <= 100 has y = b/2 basic, row 1 at
// its bound with dual 1, x3 at 0 with d3 = 4 and row 2 basic.

struct TripCase {
  std::string name;
  double ratio, lo1, up1, b;
  // Expected after postsolve.
  double x1, x2;
  int basis1, basis2;
};

void PrintTo(const TripCase& c, std::ostream* os) { *os << c.name; }

class DuplicateColumnTrip : public testing::TestWithParam<TripCase> {};

TEST_P(DuplicateColumnTrip, MergedValueIsSplitWithinTheOriginalBounds) {
  const TripCase& c = GetParam();
  Lp lp({{2 * c.ratio, 2, 1}, {4 * c.ratio, 4, 0}});
  lp.row(1, c.b, kInf).row(2, -kInf, 100);
  lp.col(1, c.lo1, c.up1).col(2, 1, 5).col(3, 0, 10);
  lp.cost(1, 2 * c.ratio).cost(2, 2).cost(3, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.status(1), -19 - 2);
  const double y = c.b / 2;
  ASSERT_GE(y, ws.lo(2));
  ASSERT_LE(y, ws.up(2));
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  rt.x(2) = y;
  rt.d(2) = 0;
  rt.x(3) = 0;
  rt.d(3) = 4;
  rt.y(1) = 1;
  rt.y(2) = 0;
  ws.status(2) = 1;
  ws.status(3) = 0;
  ws.status(3 + 1) = 0;
  ws.status(3 + 2) = 1;
  rt.postsolve();

  EXPECT_DOUBLE_EQ(rt.x(1), c.x1);
  EXPECT_DOUBLE_EQ(rt.x(2), c.x2);
  EXPECT_EQ(rt.basis(1), c.basis1);
  EXPECT_EQ(rt.basis(2), c.basis2);
  EXPECT_DOUBLE_EQ(ws.obj(1), 2 * c.ratio);  // the cost is back
  EXPECT_EQ(ws.lo(1), c.lo1);                // and so are the bounds
  EXPECT_EQ(ws.up(1), c.up1);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

INSTANTIATE_TEST_SUITE_P(
    Splits, DuplicateColumnTrip,
    testing::Values(
        // y = 3.5 in [1, 6.5]: the term takes its lower end 0.
        TripCase{"TermAtAFiniteEnd", 0.5, 0, 3, 7, 0, 3.5, 0, 1},
        // y = 6: with the term at 0, x2 would pass its bound 5; x2 goes onto
        // it and x1 = 2 takes the basic place.
        TripCase{"PartnerPushedOntoItsBound", 0.5, 0, 3, 12, 2, 5, 1, 0},
        // -2 x1 over x1 >= 0: the term's finite end is its upper one, 0.
        TripCase{"NegativeRatioOpenLowerEnd", -2, 0, kInf, 7, 0, 3.5, 0, 1},
        // x1 free: y is free too, x2 goes to its lower bound 1 and x1 = 5.
        TripCase{"BothEndsOpen", 0.5, -kInf, kInf, 7, 5, 1, 1, 0}),
    [](const auto& info) { return info.param.name; });

TEST(DuplicateColumnTrip, ThreeParallelColumnsAreSplitFromTheLastMerge) {
  // x1 in [0, 1], x2 in [0, 2], x3 in [1, 5], equal columns (2, 4) and costs
  // 2; column 4 keeps the rows apart. y = x1 + x2 + x3 in [1, 8]; with
  // 2 y + x4 >= 15, y = 7.5: x3 takes 5, x2 then 2, and x1 the rest.
  Lp lp({{2, 2, 2, 1}, {4, 4, 4, 0}});
  lp.row(1, 15, kInf).row(2, -kInf, 100);
  lp.col(1, 0, 1).col(2, 0, 2).col(3, 1, 5).col(4, 0, 10);
  lp.cost(1, 2).cost(2, 2).cost(3, 2).cost(4, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUPLICATES});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{1, 2}));
  ASSERT_EQ(ws.up(3), 8);
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  rt.x(3) = 7.5;
  rt.x(4) = 0;
  rt.d(4) = 4;
  rt.y(1) = 1;
  ws.status(3) = 1;
  ws.status(4) = 0;
  ws.status(4 + 1) = 0;
  ws.status(4 + 2) = 1;
  rt.postsolve();

  EXPECT_EQ(rt.columnValues(), (std::vector<double>{0.5, 2, 5, 0}));
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 0, 0, 0, 0, 1}));
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
}

// x1 and x2 (both in [0, 5], costs 1) are duplicates: the first pass merges
// x1 into x2, which then carries y = x1 + x2 in [0, 10], and postsolve splits
// y with those bounds. Rows 2 and 3 (x3 + x4 = 3 with x3 free, x3 + 2 x4 <= 10)
// give the aggregator something to eliminate, so that a second pass follows.
// There row 1 meets x2 with its merged bounds; a procedure that tightened or
// dropped them would leave the split bounds that do not fit, and a value
// outside [0, 5] for x1 or x2. Row 4 (x1 + x2 <= 100) keeps x2 from being a
// column singleton.
struct MergedCase {
  std::string name;
  // Row 1: rowLo <= x1 + x2 + a5 x5 <= rowUp, x5 in [0, up5] with cost 1.
  double a5, up5, rowLo, rowUp;
  int procMask;
  int boundMode;
};

void PrintTo(const MergedCase& c, std::ostream* os) { *os << c.name; }

class MergedColumnBounds : public testing::TestWithParam<MergedCase> {};

TEST_P(MergedColumnBounds, StayAsTheMergeLeftThemInTheNextPass) {
  const MergedCase& c = GetParam();
  //          x1 x2 x3 x4 x5
  Lp lp({{1, 1, 0, 0, c.a5},
         {0, 0, 1, 1, 0},
         {0, 0, 1, 2, 0},
         {1, 1, 0, 0, 0}});
  lp.row(1, c.rowLo, c.rowUp).row(2, 3, 3).row(3, -kInf, 10).row(4, -kInf, 100);
  lp.col(1, 0, 5).col(2, 0, 5).col(3, -kInf, kInf).col(4, 0, 10).col(5, 0, c.up5);
  lp.cost(1, 1).cost(2, 1).cost(4, 1).cost(5, c.a5 != 0 ? 1 : 0);
  Workspace ws(lp);
  ws.runDriver({.procMask = c.procMask | QZ_PROC_DUPLICATES | QZ_PROC_AGGREGATE,
                .boundMode = c.boundMode});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.status(1), -19 - 2);
  ASSERT_EQ(ws.capture().count("Process: presolv"), 2);
  if (ws.status(2) >= -1) {
    EXPECT_EQ(ws.lo(2), 0);
    EXPECT_EQ(ws.up(2), 10);
  }
  qztest::expectRoundTripOptimal(lp, ws);
}

INSTANTIATE_TEST_SUITE_P(
    Procedures, MergedColumnBounds,
    testing::Values(
        // Row 1 is left as the singleton row 2 <= x2 <= 4.
        MergedCase{"RowSingletonTightens", 0, 0, 2, 4, QZ_PROC_ROWSNG, 1},
        MergedCase{"RowSingletonTightensRelaxing", 0, 0, 2, 4, QZ_PROC_ROWSNG, 2},
        // Row 1 is left as x2 + 2 x5 = 4 (x5 in [0, 3]), which implies
        // neither column's bounds: the aggregator keeps it, since x5's bounds
        // would move onto x2, and so would x5 in a column singleton or a
        // doubleton row, as x2 <= 4.
        MergedCase{"ColumnSingletonMovesItsBounds", 2, 3, 4, 4, QZ_PROC_COLSNG, 1},
        MergedCase{"DoubletonRowMovesBounds", 2, 3, 4, 4, QZ_PROC_DBLROW, 1}),
    [](const auto& info) { return info.param.name; });

// A random LP (maximised, here with the costs negated) on which bound mode 1
// gave x4 a value 0.42 below its lower bound: x1 and x4 (zero costs, row 3
// only) are merged, and the next pass met row 3 as a singleton row of x4.
TEST(MergedColumnBounds, RandomLpComesBackFeasibleInBoundMode1) {
  //        x1      x2   x3       x4     x5     x6    x7
  Lp lp({{0, 0, 0.01, 0, 3.125, 0, 0},
         {0, 4.5, 0.04875, 0, 0, 3.25, 0},
         {-3.125, 0, 0, 2.375, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 3.25}});
  lp.row(1, 49.08950634765625 - 20.8521796875, 49.08950634765625)
      .row(2, 61.24488281249999, 61.24488281249999)
      .row(3, 10.419375 - 6.624999999999999, 10.419375)
      .row(4, 4.421875, 4.421875);
  lp.col(1, -2.5, 0.125).col(2, 2.75, 4.5).col(3, -kInf, kInf).col(4, 2.625, kInf);
  lp.col(5, 2.5, 7.75).col(6, 4.5, 11.625).col(7, -kInf, kInf);
  lp.cost(2, -5.90625).cost(3, -0.04984375).cost(5, -33.171875).cost(6, -7.5625);
  lp.cost(7, -4.46875);
  for (const int scaleSwitch : {0, 1}) {
    SCOPED_TRACE(scaleSwitch);
    Workspace ws(lp);
    ws.runDriver({.boundMode = 1, .scaleSwitch = scaleSwitch});
    ASSERT_EQ(ws.resultCode, 0);
    ASSERT_EQ(ws.status(1), -19 - 4);
    qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
  }
}

}  // namespace
