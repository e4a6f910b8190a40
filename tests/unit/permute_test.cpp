// The inactive-row permutation: compaction of the column file, the last bound
// check, empty active columns and the row numbering.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "guarded_array.hpp"
#include "interface/params.hpp"
#include "lp_builder.hpp"
#include "messages.hpp"
#include "qzpresolve.h"

namespace {

using qztest::GuardedArray;
using qztest::kInf;
using Entries = std::vector<qztest::Lp::Entry>;
using Lines = std::vector<std::string>;

// Fills the outputs before the call. No expected result equals 999, so a slot that still holds it
// was not written.
constexpr int kJunk = 999;
// Serves as both the drop tolerance for entries and the slack allowed between crossed bounds; the
// cases place their numbers just around it.
constexpr double kTol = 1e-12;

// The arrays permuteInactiveRows works on, each exactly as long as the caller
// would make it, with guards on both sides.
class Permutation {
 public:
  // Lays the areas end to end in one column file with 1-based positions. The first
  // activeCounts[j-1] entries of area j are the active ones, the rest lie behind them. Outputs
  // start as junk, while bounds default to [0, kInf] and costs to 0, so a test sets only what it
  // is about.
  Permutation(int n, int m, std::vector<Entries> areas, std::vector<int> activeCounts)
      : n_(n),
        m_(m),
        obj(n, 0.0),
        lo(n, 0.0),
        up(n, kInf),
        colStart(n + 1, 0),
        colCount(n, 0),
        status(n + m, 0),
        rowPerm(m, kJunk) {
    // The entry arrays are sized only here because their length is the sum over all areas; an
    // exact fit lets the guards catch a write one past the end.
    int nnz = 0;
    for (const auto& a : areas) nnz += static_cast<int>(a.size());
    rowIdx = GuardedArray<int>(nnz, 0);
    value = GuardedArray<double>(nnz, 0.0);
    int q = 1;
    for (int j = 1; j <= n; ++j) {
      colStart(j) = q;
      // at() throws when a test passes fewer counts or areas than n.
      colCount(j) = activeCounts.at(static_cast<std::size_t>(j - 1));
      for (const auto& e : areas.at(static_cast<std::size_t>(j - 1))) {
        rowIdx(q) = e.row;
        value(q) = e.value;
        ++q;
      }
    }
    // The extra start closes the last area. Areas of 5, 2 and 3 entries give starts 1, 6, 8 and
    // 11.
    colStart(n + 1) = q;
    qz::detail::setPresolveDefaults(params);
    capture.attach(params);
  }

  // Column and row statuses share one array with the rows after the n columns: with n = 3, row 2
  // is status(5).
  int& rowStatus(int i) { return status(n_ + i); }

  // nullParams passes a null parameter block in place of the prepared one.
  void run(bool nullParams = false) {
    permuteInactiveRows(m_, n_, &nnzEnd, obj.data(), lo.data(), up.data(), value.data(),
                        colStart.data(), rowIdx.data(), colCount.data(), status.data(), &resultCode,
                        &activeRows, &activeCols, rowPerm.data(), nullParams ? nullptr : &params,
                        kTol, 0.9 * kInf);
    // Checked after each call, whatever its result. EXPECT rather than ASSERT lets the test go on
    // to its own checks.
    EXPECT_TRUE(obj.guardsIntact() && lo.guardsIntact() && up.guardsIntact());
    EXPECT_TRUE(value.guardsIntact() && rowIdx.guardsIntact() && colStart.guardsIntact());
    EXPECT_TRUE(colCount.guardsIntact() && status.guardsIntact() && rowPerm.guardsIntact());
  }

  // Column j's area as the compaction left it.
  Entries area(int j) {
    Entries out;
    // The end is the next column's start, so this reads correctly only while the areas lie next to
    // each other without gaps.
    for (int q = colStart(j); q < colStart(j + 1); ++q) out.push_back({rowIdx(q), value(q)});
    return out;
  }

 private:
  int n_;
  int m_;

 public:
  GuardedArray<double> obj, lo, up;
  GuardedArray<int> colStart, colCount, status, rowPerm;
  GuardedArray<int> rowIdx;
  GuardedArray<double> value;
  PresolveParams params{};
  qztest::MessageCapture capture;
  int nnzEnd = kJunk, resultCode = kJunk, activeRows = kJunk, activeCols = kJunk;
};

TEST(PermuteInactiveRows, DropsNegligibleEntriesAndKeepsActiveOnesInFront) {
  // Column 1: three active entries (one exactly at the tolerance), two behind.
  // Column 2 was removed (crossed bounds are not its concern any more).
  // Column 3: its only active entry is negligible, so it is taken out.
  Permutation p(3, 3,
                {{{1, 1.0}, {3, kTol}, {2, -2.0}, {2, 3e-13}, {3, 4.0}},
                 {{1, 1e-20}, {2, 7.0}},
                 {{3, -kTol}, {1, 0.0}, {2, 2.5}}},
                {3, 0, 1});
  p.status(2) = -4;
  p.lo(2) = 5;
  p.up(2) = 1;
  p.rowStatus(2) = -4;
  // Status -1 still counts as active, unlike the -4 of row 2.
  p.rowStatus(3) = -1;
  p.run();

  EXPECT_EQ(p.resultCode, 0);
  EXPECT_EQ(p.area(1), (Entries{{1, 1.0}, {2, -2.0}, {3, 4.0}}));
  EXPECT_EQ(p.area(2), (Entries{{2, 7.0}}));
  EXPECT_EQ(p.area(3), (Entries{{2, 2.5}}));
  // Three, one and one entries survive, so the starts close up from 1, 6, 8, 11 to 1, 4, 5, 6.
  EXPECT_EQ(p.colStart.values(), (std::vector<int>{1, 4, 5, 6}));
  EXPECT_EQ(p.nnzEnd, 6);
  // Counts cover active entries only: column 1 loses the one at the tolerance and goes from 3 to
  // 2, while column 3 drops to 0 although an entry remains behind.
  EXPECT_EQ(p.colCount.values(), (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(p.status(1), 0);
  EXPECT_EQ(p.status(2), -4);
  EXPECT_EQ(p.status(3), QZ_STATUS_EMPTY_COLUMN);
  EXPECT_EQ(p.activeCols, 1);
  // Indexed by the old row number and holding the new position: row 3 moves up to 2 and the
  // removed row 2 goes to 3.
  EXPECT_EQ(p.rowPerm.values(), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(p.activeRows, 2);
  EXPECT_TRUE(p.capture.lines().empty());
}

TEST(PermuteInactiveRows, ActiveRowsComeFirstAndRemovedRowsFillTheTailFromTheBack) {
  Permutation p(0, 5, {}, {});
  p.rowStatus(2) = -5;
  p.rowStatus(4) = -13 - 1;
  p.run();

  EXPECT_EQ(p.resultCode, 0);
  // Active rows 1, 3 and 5 get positions 1, 2 and 3 in order; removed row 2 takes the last
  // position, 5, and row 4 the one before it.
  EXPECT_EQ(p.rowPerm.values(), (std::vector<int>{1, 5, 2, 4, 3}));
  EXPECT_EQ(p.activeRows, 3);
  EXPECT_EQ(p.activeCols, 0);
  // The end is one past the last entry, hence 1 for an empty column file.
  EXPECT_EQ(p.nnzEnd, 1);
}

// Sets the cost and bounds of a column that the compaction empties; unbounded says whether the
// call must stop there.
struct EmptyColumnCase {
  const char* name;
  double cost, lo, up;
  bool unbounded;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages,
// so it has to stay in the namespace of the type.
void PrintTo(const EmptyColumnCase& c, std::ostream* os) { *os << c.name; }

class PermuteEmptyColumns : public ::testing::TestWithParam<EmptyColumnCase> {};

TEST_P(PermuteEmptyColumns, AreTakenOutUnlessTheirCostDrivesThemToAnInfiniteBound) {
  const EmptyColumnCase& c = GetParam();
  // Column 1 keeps only a negligible active entry; column 2 comes after it.
  Permutation p(2, 1, {{{1, 1e-14}}, {{1, 1e-13}, {1, 3.0}}}, {1, 2});
  p.obj(1) = c.cost;
  p.lo(1) = c.lo;
  p.up(1) = c.up;
  p.run();

  // The status is set in both outcomes, even when the call then stops as unbounded.
  EXPECT_EQ(p.status(1), QZ_STATUS_EMPTY_COLUMN);
  // The emptied column is not counted; the 1 is column 2, which is reached only if the call goes
  // on.
  EXPECT_EQ(p.activeCols, c.unbounded ? 0 : 1);
  if (c.unbounded) {
    EXPECT_EQ(p.resultCode, QZ_RESULT_UNBOUNDED_EMPTY);
    EXPECT_EQ(p.capture.lines(), Lines{"Unbounded variable with all-zero column"});
    // It stops at once: column 2 is left as it was and no rows are numbered.
    EXPECT_EQ(p.colStart(3), 4);
    EXPECT_EQ(p.nnzEnd, kJunk);
    EXPECT_EQ(p.colCount(2), 2);
    EXPECT_EQ(p.rowPerm(1), kJunk);
  } else {
    EXPECT_EQ(p.resultCode, 0);
    EXPECT_TRUE(p.capture.lines().empty());
    EXPECT_EQ(p.area(2), (Entries{{1, 3.0}}));
    EXPECT_EQ(p.colCount(2), 1);
    // Column 1 ends up with no entries and column 2 with one, so the end moves from 4 to 2.
    EXPECT_EQ(p.nnzEnd, 2);
    EXPECT_EQ(p.rowPerm(1), 1);
  }
}

// A bound of exactly -0.9 * kInf counts as infinite, since run() passes 0.9 * kInf as the limit.
// The case names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Costs, PermuteEmptyColumns,
    ::testing::Values(EmptyColumnCase{"PositiveCostNoLowerBound", 1, -kInf, 5, true},
                      EmptyColumnCase{"PositiveCostLowerBoundAtTheLimit", 1, -0.9 * kInf, 5, true},
                      EmptyColumnCase{"NegativeCostNoUpperBound", -1, 0, kInf, true},
                      EmptyColumnCase{"PositiveCostFiniteLowerBound", 1, 0, kInf, false},
                      EmptyColumnCase{"NegativeCostFiniteUpperBound", -1, -kInf, 5, false},
                      EmptyColumnCase{"ZeroCostFree", 0, -kInf, kInf, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoundCase {
  const char* name;
  double lo, up;
  bool inconsistent;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class PermuteBoundCheck : public ::testing::TestWithParam<BoundCase> {};

TEST_P(PermuteBoundCheck, CrossedBoundsBeyondTheToleranceStopTheCall) {
  const BoundCase& c = GetParam();
  Permutation p(3, 1, {{{1, 1.0}}, {{1, 2.0}}, {{1, 1e-13}, {1, 3.0}}}, {1, 1, 2});
  p.lo(2) = c.lo;
  p.up(2) = c.up;
  p.run();

  if (c.inconsistent) {
    EXPECT_EQ(p.resultCode, QZ_RESULT_PRIMAL_INFEAS);
    EXPECT_EQ(p.capture.lines(), Lines{"Inconsistent bounds on variable 2"});
    // Column 1 was counted before column 2 stopped the call.
    EXPECT_EQ(p.activeCols, 1);
    EXPECT_EQ(p.colCount(3), 2);  // column 3 is not reached
    // Still the start set up for 1 + 1 + 2 entries; the negligible one in column 3 was not taken
    // out.
    EXPECT_EQ(p.colStart(4), 5);
    EXPECT_EQ(p.nnzEnd, kJunk);
    EXPECT_EQ(p.rowPerm(1), kJunk);
  } else {
    EXPECT_EQ(p.resultCode, 0);
    EXPECT_TRUE(p.capture.lines().empty());
    EXPECT_EQ(p.activeCols, 3);
    EXPECT_EQ(p.colCount(3), 1);
    EXPECT_EQ(p.nnzEnd, 4);
  }
}

// The first two cases bracket the tolerance: a crossing of 3e-12 stops the call, one of 0.5e-12
// passes.
INSTANTIATE_TEST_SUITE_P(Bounds, PermuteBoundCheck,
                         ::testing::Values(BoundCase{"CrossedByMore", 1 + 3 * kTol, 1, true},
                                           BoundCase{"CrossedWithinTolerance", 1 + 0.5 * kTol, 1,
                                                     false},
                                           BoundCase{"InOrder", 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PermuteInactiveRows, WithoutParameterBlockOnlyTheCountersAreWritten) {
  Permutation p(1, 2, {{{1, 1e-20}, {2, 1.0}}}, {2});
  p.run(/*nullParams=*/true);

  EXPECT_EQ(p.resultCode, QZ_RESULT_NO_ROOM);
  // The row counter holds m and the column counter 0, even though the call fails.
  EXPECT_EQ(p.activeRows, 2);
  EXPECT_EQ(p.activeCols, 0);
  // The 1e-20 entry would have been dropped by the compaction, so its presence shows that none
  // took place.
  EXPECT_EQ(p.area(1), (Entries{{1, 1e-20}, {2, 1.0}}));
  EXPECT_EQ(p.colCount(1), 2);
  EXPECT_EQ(p.nnzEnd, kJunk);
  EXPECT_EQ(p.rowPerm.values(), (std::vector<int>{kJunk, kJunk}));
}

}  // namespace
