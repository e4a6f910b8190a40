// Row activity bounds and detaching an item from the opposite file.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/model.hpp"
#include "guarded_array.hpp"
#include "interface/params.hpp"
#include "presolve/activity.hpp"

namespace {

using qz::detail::Activity;
using qz::detail::FileView;
using qz::detail::IntSlots;
using qz::detail::Vec1;
using qztest::GuardedArray;

// Lies above the default infBound of 0.9 * 1e30, so both routines under test treat a bound of this
// size as infinite.
constexpr double kInf = 1e30;

// Value-initialises the struct first, so a field that setPresolveDefaults leaves alone is zero
// rather than indeterminate.
PresolveParams defaults() {
  PresolveParams p{};
  qz::detail::setPresolveDefaults(p);
  return p;
}

// Activities of three rows, starting from non-zero values so that the tests
// see additions rather than assignments.
class ActivityRows {
 public:
  static constexpr int kStartCount = 2;
  static constexpr double kStartSum = 10.0;

  // The counters are doubles in storage but integers in use, so their start value has to go in
  // through view(), whose IntSlots store them the way the presolver reads them. The arrays are
  // already built when the body runs, which makes calling view() here valid.
  ActivityRows() : minInf(3, 0.0), maxInf(3, 0.0), minAct(3, kStartSum), maxAct(3, kStartSum) {
    for (int i = 1; i <= 3; ++i) {
      view().minInf[i] = kStartCount;
      view().maxInf[i] = kStartCount;
    }
  }
  // Writes through the returned Activity land in this object's arrays, so each call sees what
  // earlier ones left, and the view must not outlive the object.
  Activity view() {
    return {IntSlots(minInf.data()), IntSlots(maxInf.data()), Vec1<double>(minAct.data()),
            Vec1<double>(maxAct.data())};
  }
  // Read the counters through here and maxCount, not from the array itself, whose elements are
  // plain doubles.
  int minCount(int i) { return view().minInf[i]; }
  int maxCount(int i) { return view().maxInf[i]; }
  bool guardsIntact() const {
    return minInf.guardsIntact() && maxInf.guardsIntact() && minAct.guardsIntact() &&
           maxAct.guardsIntact();
  }

  GuardedArray<double> minInf, maxInf, minAct, maxAct;
};

// One matrix entry a with its column's bounds, then the expected changes from the start values,
// the maximum side first. On each side an entry adds either 1 to the infinity count or a finite
// product to the sum, never both. For a = -2 with bounds (-inf, 4], the maximum gains one infinity
// and the minimum gains -2 * 4 = -8.
struct AccumulateCase {
  std::string name;
  double a, lower, upper;
  int maxInf;
  double maxAct;
  int minInf;
  double minAct;
};

// GoogleTest picks this overload up by argument-dependent lookup and prints the case name instead
// of the raw parameter.
void PrintTo(const AccumulateCase& c, std::ostream* os) { *os << c.name; }

class AccumulateActivity : public testing::TestWithParam<AccumulateCase> {};

TEST_P(AccumulateActivity, AddsTheContributionAndTakesItOutAgain) {
  const AccumulateCase& c = GetParam();
  const PresolveParams p = defaults();
  ActivityRows rows;
  // Element 0 is position 1 for Vec1, so the range 1..1 below names exactly this entry, which sits
  // in row 2.
  const int idx[] = {2};
  const double val[] = {c.a};

  // The argument after the view is the sign, 1 to add and -1 to take out. The upper bound goes
  // before the lower one, the reverse of their order in AccumulateCase.
  accumulateActivity(p, 1, 1, Vec1<const int>(idx), Vec1<const double>(val), rows.view(), 1,
                     c.upper, c.lower);
  EXPECT_EQ(rows.maxCount(2), ActivityRows::kStartCount + c.maxInf);
  // Exact comparison works even for 8.9e29, because the expected value goes through the same
  // single rounded addition to 10.
  EXPECT_EQ(rows.maxAct(2), ActivityRows::kStartSum + c.maxAct);
  EXPECT_EQ(rows.minCount(2), ActivityRows::kStartCount + c.minInf);
  EXPECT_EQ(rows.minAct(2), ActivityRows::kStartSum + c.minAct);
  for (int other : {1, 3}) {
    EXPECT_EQ(rows.maxCount(other), ActivityRows::kStartCount);
    EXPECT_EQ(rows.minCount(other), ActivityRows::kStartCount);
    EXPECT_EQ(rows.maxAct(other), ActivityRows::kStartSum);
    EXPECT_EQ(rows.minAct(other), ActivityRows::kStartSum);
  }

  accumulateActivity(p, 1, 1, Vec1<const int>(idx), Vec1<const double>(val), rows.view(), -1,
                     c.upper, c.lower);
  EXPECT_EQ(rows.maxCount(2), ActivityRows::kStartCount);
  EXPECT_EQ(rows.minCount(2), ActivityRows::kStartCount);
  // The sum need not return exactly: 10 + 8.9e29 rounds to 8.9e29, and subtracting that again
  // leaves 0, not 10. The tolerance therefore grows with the contribution, while the counts above
  // must match exactly.
  EXPECT_NEAR(rows.maxAct(2), ActivityRows::kStartSum, 1e-9 * (1 + std::abs(c.maxAct)));
  EXPECT_NEAR(rows.minAct(2), ActivityRows::kStartSum, 1e-9 * (1 + std::abs(c.minAct)));
  EXPECT_TRUE(rows.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AccumulateActivity,
    testing::Values(
        AccumulateCase{"PositiveFinite", 2, 1, 3, 0, 6, 0, 2},
        AccumulateCase{"PositiveInfiniteUpper", 2, 1, kInf, 1, 0, 0, 2},
        AccumulateCase{"NegativeInfiniteUpper", -2, 1, kInf, 0, -2, 1, 0},
        AccumulateCase{"NegativeInfiniteLower", -2, -kInf, 4, 1, 0, 0, -8},
        AccumulateCase{"FreeColumnPositive", 5, -kInf, kInf, 1, 0, 1, 0},
        // A zero entry counts like a negative one: each infinite bound lands
        // on the side a negative entry would put it.
        AccumulateCase{"ZeroEntryInfiniteUpperOnly", 0, 1, kInf, 0, 0, 1, 0},
        AccumulateCase{"ZeroEntryInfiniteLowerOnly", 0, -kInf, 1, 1, 0, 0, 0},
        // Bounds exactly at infBound (0.9 * 1e30) are infinite here.
        AccumulateCase{"BoundsAtInfBound", 3, -9e29, 9e29, 1, 0, 1, 0},
        AccumulateCase{"UpperJustInsideInfBound", 1, 0, 8.9e29, 0, 8.9e29, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(AccumulateActivityRange, TouchesOnlyTheRowsOfTheGivenPositions) {
  const PresolveParams p = defaults();
  ActivityRows rows;
  // Positions 1..3 name rows 2, 1, 3; only positions 2..3 are passed.
  const int idx[] = {2, 1, 3};
  // The 7 belongs to the skipped position 1; were it included, row 2's maximum would rise by 7 * 4
  // = 28.
  const double val[] = {7, 1, -1};
  accumulateActivity(p, 2, 3, Vec1<const int>(idx), Vec1<const double>(val), rows.view(), 1, 4,
                     -kInf);
  EXPECT_EQ(rows.maxAct(1), 14.0);          // 1 * 4
  EXPECT_EQ(rows.minCount(1), 3);           // 1 * (-inf)
  EXPECT_EQ(rows.minAct(3), 6.0);           // -1 * 4
  EXPECT_EQ(rows.maxCount(3), 3);           // -1 * (-inf)
  EXPECT_EQ(rows.maxAct(2), 10.0);
  EXPECT_EQ(rows.minAct(2), 10.0);
  EXPECT_EQ(rows.maxCount(2), 2);
  EXPECT_EQ(rows.minCount(2), 2);

  // An empty range changes nothing.
  accumulateActivity(p, 3, 2, Vec1<const int>(idx), Vec1<const double>(val), rows.view(), 1, 4,
                     -kInf);
  EXPECT_EQ(rows.maxAct(1), 14.0);
  EXPECT_EQ(rows.minCount(1), 3);
  EXPECT_TRUE(rows.guardsIntact());
}

// One entry whose column bound moves from oldBound to newBound, with the expected changes in row
// 3's counts and sums.
struct UpdateCase {
  std::string name;
  double a, oldBound, newBound;
  // The side is 1 for an upper bound and -1 for a lower one. When both bounds are infinite with
  // opposite signs, the old one is taken out on its own side, the new one is added on the other,
  // and sideOut is the side of the new one.
  int sideIn, sideOut;
  int dMaxInf;
  double dMaxAct;
  int dMinInf;
  double dMinAct;
};

void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class UpdateActivityBound : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateActivityBound, MovesTheRightSideOfTheRow) {
  const UpdateCase& c = GetParam();
  const PresolveParams p = defaults();
  ActivityRows rows;
  const int idx[] = {3};
  const double val[] = {c.a};
  // Passed by reference and possibly rewritten, so it needs a local copy; the case itself is
  // const.
  int side = c.sideIn;
  updateActivityBound(p, 1, 1, c.oldBound, c.newBound, Vec1<const int>(idx),
                      Vec1<const double>(val), rows.view(), side);
  EXPECT_EQ(side, c.sideOut);
  EXPECT_EQ(rows.maxCount(3), ActivityRows::kStartCount + c.dMaxInf);
  // Allows a few units in the last place, since the order in which the old product leaves and the
  // new one enters can change the rounding.
  EXPECT_DOUBLE_EQ(rows.maxAct(3), ActivityRows::kStartSum + c.dMaxAct);
  EXPECT_EQ(rows.minCount(3), ActivityRows::kStartCount + c.dMinInf);
  EXPECT_DOUBLE_EQ(rows.minAct(3), ActivityRows::kStartSum + c.dMinAct);
  EXPECT_EQ(rows.maxAct(1), ActivityRows::kStartSum);
  EXPECT_EQ(rows.minCount(2), ActivityRows::kStartCount);
  EXPECT_TRUE(rows.guardsIntact());
}

// With a positive entry an upper bound feeds the maximum and a lower bound the minimum; a negative
// entry swaps them. A finite move shifts the sum by a * (new - old): -2 * (7 - 5) = -4 on the
// minimum for UpperFiniteNegativeEntry. Leaving infinity lowers the count by 1 and adds the whole
// product, 3 * 5 = 15.
INSTANTIATE_TEST_SUITE_P(
    Bounds, UpdateActivityBound,
    testing::Values(
        UpdateCase{"UpperFromInfinityToFive", 3, kInf, 5, 1, 1, -1, 15, 0, 0},
        UpdateCase{"UpperFromFiveToInfinity", 3, 5, kInf, 1, 1, 1, -15, 0, 0},
        UpdateCase{"UpperFiniteNegativeEntry", -2, 5, 7, 1, 1, 0, 0, 0, -4},
        UpdateCase{"UpperFinitePositiveEntry", 2, 5, 7, 1, 1, 0, 4, 0, 0},
        UpdateCase{"LowerFinitePositiveEntry", 3, 1, 4, -1, -1, 0, 0, 0, 9},
        UpdateCase{"LowerFiniteNegativeEntry", -3, 1, 4, -1, -1, 0, -9, 0, 0},
        UpdateCase{"LowerFromMinusInfinityPositive", 3, -kInf, 2, -1, -1, 0, 0, -1, 6},
        UpdateCase{"LowerFromMinusInfinityNegative", -3, -kInf, 2, -1, -1, -1, -6, 0, 0},
        // An infinite bound names its side itself, whatever side was passed.
        UpdateCase{"InfiniteOldBoundDecidesTheSide", 3, kInf, 5, -1, 1, -1, 15, 0, 0},
        // Both infinite: only the counters move.
        UpdateCase{"BothInfiniteSameSide", 3, kInf, 2 * kInf, 1, 1, 0, 0, 0, 0},
        UpdateCase{"BothInfiniteOppositeSides", 3, -kInf, kInf, -1, 1, 1, 0, -1, 0},
        // Here only a magnitude strictly above infBound is infinite.
        UpdateCase{"UpperAtInfBoundIsFinite", 1, 9e29, 5, 1, 1, 0, -9e29 + 5, 0, 0}),
    [](const auto& info) { return info.param.name; });

// A 2 x 3 matrix in both files:
//   row 1:  11 x1 + 12 x2 + 13 x3
//   row 2:  21 x1         + 23 x3
// Items 1..3 are the columns, 4..5 the rows (begin/end arrays over items).
class TwoFiles : public testing::Test {
 protected:
  static constexpr int n = 3;

  TwoFiles()
      : rowIdx(5, 0), colVal(5, 0.0), colIdx(5, 0), rowVal(5, 0.0), beg(5, 0), end(5, 0),
        rowShift(2, 0.0), obj(3, 0.0) {
    // Column file: the rows of column 1, then column 2, then column 3. Each value is 10 * row +
    // column, so an entry separated from its index shows up at once.
    const int ri[] = {1, 2, 1, 1, 2};
    const double cv[] = {11, 21, 12, 13, 23};
    // Row file: the same five entries listed by row, in arrays of their own.
    const int ci[] = {1, 2, 3, 1, 3};
    const double rv[] = {11, 12, 13, 21, 23};
    for (int p = 1; p <= 5; ++p) {
      rowIdx(p) = ri[p - 1];
      colVal(p) = cv[p - 1];
      colIdx(p) = ci[p - 1];
      rowVal(p) = rv[p - 1];
    }
    // Both files count positions from 1, so the begins restart at item 4, the first row. Ends are
    // inclusive, and an empty range has end = beg - 1.
    const int b[] = {1, 3, 4, 1, 4};
    const int e[] = {2, 3, 5, 3, 5};
    for (int k = 1; k <= 5; ++k) {
      beg(k) = b[k - 1];
      end(k) = e[k - 1];
    }
  }

  FileView columns() {
    return {Vec1<int>(rowIdx.data()), Vec1<double>(colVal.data()), Vec1<int>(beg.data()),
            Vec1<int>(end.data())};
  }
  // The offset lets the view be indexed by row number: its row i is item n + i of the shared beg
  // and end arrays.
  FileView rows() {
    return {Vec1<int>(colIdx.data()), Vec1<double>(rowVal.data()), Vec1<int>(beg.data()).offset(n),
            Vec1<int>(end.data()).offset(n)};
  }
  // The item's own file comes first and only says where its entries are; the second, opposite file
  // is the one rearranged. With doShift, each row's shift drops by entry * v.
  void detachColumn(int j, double v, bool doShift) {
    detachEntries(p, j, columns(), rows(), Vec1<double>(rowShift.data()), v, doShift);
  }
  // The same routine with the two files swapped: the row leaves the column file, and each cost
  // drops by entry * y.
  void detachRow(int i, double y) {
    detachEntries(p, i, rows(), columns(), Vec1<double>(obj.data()), y, true);
  }
  // Positions first..last of the row file as (column, value).
  std::vector<std::pair<int, double>> rowFile(int first, int last) {
    std::vector<std::pair<int, double>> out;
    // Walks raw positions without looking at end, so detached entries behind the active part are
    // visible too.
    for (int q = first; q <= last; ++q) out.emplace_back(colIdx(q), rowVal(q));
    return out;
  }
  std::vector<std::pair<int, double>> colFile(int first, int last) {
    std::vector<std::pair<int, double>> out;
    for (int q = first; q <= last; ++q) out.emplace_back(rowIdx(q), colVal(q));
    return out;
  }
  // Has to cover every array of the fixture; one added below must be added here as well.
  bool guardsIntact() const {
    return rowIdx.guardsIntact() && colVal.guardsIntact() && colIdx.guardsIntact() &&
           rowVal.guardsIntact() && beg.guardsIntact() && end.guardsIntact() &&
           rowShift.guardsIntact() && obj.guardsIntact();
  }

  const PresolveParams p = defaults();
  // rowIdx and colVal form the column file, colIdx and rowVal the row file; an index and its value
  // have to move together.
  GuardedArray<int> rowIdx;
  GuardedArray<double> colVal;
  GuardedArray<int> colIdx;
  GuardedArray<double> rowVal;
  GuardedArray<int> beg, end;
  // The arrays the shifts go to: rowShift has one element per row, obj one per column.
  GuardedArray<double> rowShift, obj;
};

using Entries = std::vector<std::pair<int, double>>;

TEST_F(TwoFiles, DetachedColumnMovesBehindEachRowAndShiftsIt) {
  detachColumn(1, 2.0, true);
  // Row 1: x1 found in front and swapped with the last active entry.
  EXPECT_EQ(end(n + 1), 2);
  EXPECT_EQ(rowFile(1, 3), (Entries{{3, 13}, {2, 12}, {1, 11}}));
  // Row 2: the same with its only other entry.
  EXPECT_EQ(end(n + 2), 4);
  EXPECT_EQ(rowFile(4, 5), (Entries{{3, 23}, {1, 21}}));
  // From 0, row 1 gets -11 * 2 and row 2 gets -21 * 2.
  EXPECT_EQ(rowShift(1), -22.0);
  EXPECT_EQ(rowShift(2), -42.0);
  // The column's own range and file are untouched.
  EXPECT_EQ(beg(1), 1);
  EXPECT_EQ(end(1), 2);
  EXPECT_EQ(colFile(1, 5), (Entries{{1, 11}, {2, 21}, {1, 12}, {1, 13}, {2, 23}}));
  EXPECT_TRUE(guardsIntact());
}

TEST_F(TwoFiles, EntryAlreadyLastOnlyShortensTheRow) {
  detachColumn(3, 5.0, false);
  EXPECT_EQ(end(n + 1), 2);
  EXPECT_EQ(rowFile(1, 3), (Entries{{1, 11}, {2, 12}, {3, 13}}));
  EXPECT_EQ(end(n + 2), 4);
  EXPECT_EQ(rowFile(4, 5), (Entries{{1, 21}, {3, 23}}));
  // Without doShift the shifts stay.
  EXPECT_EQ(rowShift(1), 0.0);
  EXPECT_EQ(rowShift(2), 0.0);
  EXPECT_TRUE(guardsIntact());
}

TEST_F(TwoFiles, RowThatLosesEveryEntryEndsEmptyWithAllEntriesKept) {
  // Row 2 has no x2, so this changes row 1 alone: x2 swaps with x3 and the active part becomes
  // positions 1..2.
  detachColumn(2, 0.0, false);
  EXPECT_EQ(rowFile(1, 3), (Entries{{1, 11}, {3, 13}, {2, 12}}));
  detachColumn(1, 0.0, false);
  // The swap partner is the last active entry, x3 at position 2, not the last stored one. Detached
  // entries thus pile up with the latest in front, and x2 stays at position 3.
  EXPECT_EQ(rowFile(1, 3), (Entries{{3, 13}, {1, 11}, {2, 12}}));
  detachColumn(3, 0.0, false);
  // Row 1 ends at 0 with begin 1, row 2 at 3 with begin 4. Only the ends moved, so the entries
  // remain stored for a later reader.
  EXPECT_EQ(end(n + 1), beg(n + 1) - 1);
  EXPECT_EQ(end(n + 2), beg(n + 2) - 1);
  EXPECT_EQ(rowFile(1, 3), (Entries{{3, 13}, {1, 11}, {2, 12}}));
  EXPECT_EQ(rowFile(4, 5), (Entries{{3, 23}, {1, 21}}));
  EXPECT_TRUE(guardsIntact());
}

TEST_F(TwoFiles, DetachedRowLeavesItsColumnsAndMovesItsDualIntoTheCosts) {
  detachRow(1, 0.5);
  // Each cost becomes 0 - entry * 0.5, so -5.5 comes from 11. These products are exact in binary,
  // which permits EXPECT_EQ.
  EXPECT_EQ(obj(1), -5.5);
  EXPECT_EQ(obj(2), -6.0);
  EXPECT_EQ(obj(3), -6.5);
  EXPECT_EQ(end(1), 1);
  EXPECT_EQ(colFile(1, 2), (Entries{{2, 21}, {1, 11}}));
  EXPECT_EQ(end(2), beg(2) - 1);  // x2 had only row 1
  EXPECT_EQ(end(3), 4);
  EXPECT_EQ(colFile(4, 5), (Entries{{2, 23}, {1, 13}}));
  // The detached row's own range still spans all three of its entries; only the columns' ends have
  // shrunk.
  EXPECT_EQ(beg(n + 1), 1);
  EXPECT_EQ(end(n + 1), 3);
  EXPECT_TRUE(guardsIntact());
}

}  // namespace
