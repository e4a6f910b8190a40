// The storage under the substitutions: compaction of the column and row
// files, growth of the usable length with the stored substitutions moving up,
// forced calls, the room rules and the final layout. Layouts are written by
// hand into a workspace's arrays, whose guards catch any write past them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aggregator/storage.hpp"
#include "aggregator_work.hpp"
#include "lp_builder.hpp"

namespace {

using qztest::Lp;
using qztest::operator+;
using qztest::Room;
using qztest::Workspace;
using Entries = std::vector<Lp::Entry>;
using Lines = std::vector<std::string>;

// An empty m x n problem whose matrix arrays have the given capacities, with
// the aggregator's layout set up by hand: usedLen = topPos = the capacity,
// freePos 1, no stored substitution, colEnd and rowEnd holding counts.
class Layout {
 public:
  Layout(int m, int n, int capacity, int rowFileCapacity)
      : ws(Lp(m, n), Room{capacity, rowFileCapacity}) {
    ws.applySettings();
    ws.resultCode = 0;
    md = ws.contexts().md;
    aw = qztest::aggregatorWork(ws, QZ_PROC_AGGREGATE);
    aw.usedLen = capacity;
    aw.topPos = capacity;
    aw.freePos = 1;
    params().rowFileLen = rowFileCapacity;
    params().aggrEliminated = 0;
  }

  PresolveParams& params() { return ws.params(); }

  // Appends column j to the storage order with its entries from position at.
  void column(int j, int at, const Entries& entries) {
    md.colBeg[j] = at;
    md.colEnd[j] = static_cast<int>(entries.size());
    put(at, entries);
    qz::detail::appendLast(aw.cols, j);
  }
  // Appends row i to the storage order with its column list from position at.
  void row(int i, int at, const std::vector<int>& cols) {
    md.rowBeg[i] = at;
    md.rowEnd[i] = static_cast<int>(cols.size());
    for (std::size_t t = 0; t < cols.size(); ++t) ws.colIdx(at + static_cast<int>(t)) = cols[t];
    qz::detail::appendLast(aw.rows, i);
  }
  // A stored substitution of column c through row r, its copies from at:
  // the rest of row r (column, value), then column c.
  void stored(int c, int r, int at, const Entries& rowCopy, const Entries& colCopy) {
    const int p = ++params().aggrEliminated;
    aw.aggrCol[p] = c;
    aw.aggrRow[p] = r;
    md.rowBeg[r] = at;
    md.rowEnd[r] = static_cast<int>(rowCopy.size());
    put(at, rowCopy);
    md.colBeg[c] = at + static_cast<int>(rowCopy.size());
    md.colEnd[c] = static_cast<int>(colCopy.size());
    put(md.colBeg[c], colCopy);
    aw.topPos = at;
  }

  void put(int at, const Entries& entries) {
    for (std::size_t t = 0; t < entries.size(); ++t) {
      ws.rowIdx(at + static_cast<int>(t)) = entries[t].row;
      ws.value(at + static_cast<int>(t)) = entries[t].value;
    }
  }
  Entries entries(int at, int count) const {
    Entries e;
    for (int p = at; p < at + count; ++p) e.push_back({ws.rowIdx(p), ws.value(p)});
    return e;
  }
  Entries columnEntries(int j) const { return entries(md.colBeg[j], md.colEnd[j]); }
  std::vector<int> rowList(int i) const {
    std::vector<int> cols;
    for (int p = md.rowBeg[i]; p < md.rowBeg[i] + md.rowEnd[i]; ++p) cols.push_back(ws.colIdx(p));
    return cols;
  }
  static std::vector<int> order(const qz::detail::StorageOrder& o) {
    std::vector<int> members;
    for (int k = o.first; k != 0; k = o.next[k]) members.push_back(k);
    return members;
  }

  void ccompress(int need, bool forced) { qz::detail::ccompress(params(), md, aw, need, forced); }
  void rcompress(int need, bool forced) { qz::detail::rcompress(params(), md, aw, need, forced); }

  void expectGuards() {
    std::string damaged;
    EXPECT_TRUE(ws.guardsIntact(&damaged)) << "written outside " << damaged;
  }

  Workspace ws;
  qz::detail::Model md;
  qz::detail::AggregatorWork aw;
};

const Entries kCol1{{3, 3.0}};
const Entries kCol2{{1, 1.0}, {2, 2.0}};
const Entries kCol3{{1, 4.0}, {2, 5.0}, {3, 6.0}};

// Columns 2, 1, 3 in storage order with gaps, above freePos 3; a stored
// substitution at 55..59.
void scatteredColumns(Layout& l) {
  l.aw.freePos = 3;
  l.column(2, 10, kCol2);
  l.column(1, 15, kCol1);
  l.column(3, 20, kCol3);
  l.stored(4, 2, 55, {{1, 7.0}, {2, 8.0}}, {{2, 9.0}, {1, 10.0}, {3, 11.0}});
}

// ---------------------------------------------------------------------------
// ccompress

TEST(ColumnCompaction, ClosesTheGapsInStorageOrderFromAboveFreePos) {
  Layout l(3, 4, 60, 20);
  scatteredColumns(l);
  l.ccompress(10, false);
  EXPECT_EQ(l.ws.resultCode, 0);
  EXPECT_EQ(l.md.colBeg[2], 4);
  EXPECT_EQ(l.md.colBeg[1], 6);
  EXPECT_EQ(l.md.colBeg[3], 7);
  EXPECT_EQ(l.columnEntries(2), kCol2);
  EXPECT_EQ(l.columnEntries(1), kCol1);
  EXPECT_EQ(l.columnEntries(3), kCol3);
  EXPECT_EQ(Layout::order(l.aw.cols), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(qz::detail::columnFree(l.md, l.aw), 55 - 10);
  // The stored substitution stays where it is.
  EXPECT_EQ(l.aw.topPos, 55);
  EXPECT_EQ(l.aw.usedLen, 60);
  EXPECT_EQ(l.entries(55, 5), (Entries{{1, 7.0}, {2, 8.0}, {2, 9.0}, {1, 10.0}, {3, 11.0}}));
  l.expectGuards();
}

struct GrowthCase {
  std::string name;
  int usedLen;  // the capacity is 100
  int need;
  bool forced;
  int msgLevel;
  // Expected
  int resultCode;
  int usedLenAfter;
  Lines messages;
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class ColumnGrowth : public testing::TestWithParam<GrowthCase> {};

TEST_P(ColumnGrowth, MovesTheStoredSubstitutionsUpOrFails) {
  const GrowthCase& c = GetParam();
  Layout l(3, 4, 100, 20);
  l.params().msgLevel = c.msgLevel;
  l.aw.usedLen = c.usedLen;
  l.aw.freePos = 3;
  l.column(2, 10, kCol2);
  l.column(1, 15, kCol1);
  l.column(3, 20, kCol3);
  const int at = c.usedLen - 5;
  l.stored(4, 2, at, {{1, 7.0}, {2, 8.0}}, {{2, 9.0}, {1, 10.0}, {3, 11.0}});
  l.ccompress(c.need, c.forced);

  EXPECT_EQ(l.ws.resultCode, c.resultCode);
  EXPECT_EQ(l.aw.usedLen, c.usedLenAfter);
  const int shift = c.usedLenAfter - c.usedLen;
  EXPECT_EQ(l.aw.topPos, at + shift);
  EXPECT_EQ(l.md.rowBeg[2], at + shift);
  EXPECT_EQ(l.md.colBeg[4], at + 2 + shift);
  EXPECT_EQ(l.entries(at + shift, 5),
            (Entries{{1, 7.0}, {2, 8.0}, {2, 9.0}, {1, 10.0}, {3, 11.0}}));
  // The compaction happens in every case.
  EXPECT_EQ(l.md.colBeg[3], 7);
  EXPECT_EQ(l.columnEntries(3), kCol3);
  EXPECT_EQ(l.ws.messages(), c.messages);
  l.expectGuards();
}

const Lines kNoColumnRoom{"NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnGrowth,
    testing::Values(
        // After compaction the columns end at 9 and the stored area starts at
        // 35: 35 - 10 - 1 = 24 positions count as free.
        GrowthCase{"EnoughRoomAfterCompaction", 40, 24, false, 8, 0, 40,
                   {"Compressing column file"}},
        // 25 > 24: usedLen grows to 1.5 * 40 + 25 = 85, the stored area with it.
        GrowthCase{"GrowsByHalfAndTheNeed", 40, 25, false, 4, 0, 85, kNoColumnRoom},
        GrowthCase{"QuietBelowLevelFour", 40, 25, false, 3, 0, 85, {}},
        // 1.5 * 66 + 2 = 101 exceeds the capacity of 100.
        GrowthCase{"GrowthPastTheCapacityFails", 66, 2, true, 4, -2, 66, kNoColumnRoom},
        // A failure says why at every level, once.
        GrowthCase{"GrowthPastTheCapacityFailsAtLevelZero", 66, 2, true, 0, -2, 66,
                   kNoColumnRoom},
        // A forced call goes to growth however much room there is.
        GrowthCase{"ForcedCallGrows", 40, 0, true, 0, 0, 60, {}},
        GrowthCase{"ForcedCallAtTheCapacityFails", 100, 0, true, 7, -2, 100, kNoColumnRoom}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// rcompress

struct RowCompactionCase {
  std::string name;
  int need;
  bool forced;
  int msgLevel;
  int resultCode;
  Lines messages;
};

void PrintTo(const RowCompactionCase& c, std::ostream* os) { *os << c.name; }

class RowCompaction : public testing::TestWithParam<RowCompactionCase> {};

TEST_P(RowCompaction, PacksTheRowsFromPositionOneAndNeverGrows) {
  const RowCompactionCase& c = GetParam();
  Layout l(3, 4, 20, 12);
  l.params().msgLevel = c.msgLevel;
  l.row(3, 4, {1, 2});
  l.row(1, 8, {4});
  l.row(2, 10, {1, 3, 4});
  l.rcompress(c.need, c.forced);
  EXPECT_EQ(l.ws.resultCode, c.resultCode);
  EXPECT_EQ(l.md.rowBeg[3], 1);
  EXPECT_EQ(l.md.rowBeg[1], 3);
  EXPECT_EQ(l.md.rowBeg[2], 4);
  EXPECT_EQ(l.rowList(3), (std::vector<int>{1, 2}));
  EXPECT_EQ(l.rowList(1), (std::vector<int>{4}));
  EXPECT_EQ(l.rowList(2), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(Layout::order(l.aw.rows), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(qz::detail::rowFree(l.params(), l.md, l.aw), 12 - 7);
  EXPECT_EQ(l.ws.messages(), c.messages);
  l.expectGuards();
}

const Lines kNoRowRoom{"NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS"};

INSTANTIATE_TEST_SUITE_P(
    Cases, RowCompaction,
    testing::Values(RowCompactionCase{"EnoughRoom", 5, false, 8, 0, {"Compressing row file"}},
                    RowCompactionCase{"QuietAtLevelSeven", 5, false, 7, 0, {}},
                    RowCompactionCase{"OneShort", 6, false, 5, -2, kNoRowRoom},
                    // A failure says why at every level.
                    RowCompactionCase{"OneShortAtLevelZero", 6, false, 0, -2, kNoRowRoom},
                    // A forced call fails even with room to spare.
                    RowCompactionCase{"ForcedCallFails", 0, true, 5, -2, kNoRowRoom}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The column room rule: fill for column k behind its last real entry.

TEST(ColumnRoom, AGapLargeEnoughMovesNothing) {
  Layout l(3, 4, 60, 20);
  scatteredColumns(l);
  int compactions = 0;
  // Column 2 ends at 11; column 1 starts at 15.
  EXPECT_TRUE(qz::detail::makeColumnRoom(l.params(), l.md, l.aw, 2, 2, 3, compactions));
  EXPECT_EQ(l.md.colBeg[2], 10);
  EXPECT_EQ(compactions, 0);
  EXPECT_EQ(Layout::order(l.aw.cols), (std::vector<int>{2, 1, 3}));
}

TEST(ColumnRoom, AColumnWithoutRoomMovesBehindTheLastColumn) {
  Layout l(3, 4, 60, 20);
  scatteredColumns(l);
  int compactions = 0;
  EXPECT_TRUE(qz::detail::makeColumnRoom(l.params(), l.md, l.aw, 2, 2, 4, compactions));
  EXPECT_EQ(l.md.colBeg[2], 23);
  EXPECT_EQ(l.columnEntries(2), kCol2);
  EXPECT_EQ(Layout::order(l.aw.cols), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(compactions, 0);
  l.expectGuards();
}

TEST(ColumnRoom, TheLastColumnIsNeverMovedItsFillGoesIntoTheFreeTail) {
  Layout l(3, 4, 60, 20);
  scatteredColumns(l);
  int compactions = 0;
  EXPECT_TRUE(qz::detail::makeColumnRoom(l.params(), l.md, l.aw, 3, 3, 20, compactions));
  EXPECT_EQ(l.md.colBeg[3], 20);
  EXPECT_EQ(Layout::order(l.aw.cols), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(compactions, 0);
}

TEST(ColumnRoom, ShortFreeTailIsCompactedFirstAndASecondCompactionIsForced) {
  // Capacity 20, stored area from 17: the free tail behind column 3 (ends at
  // 15) is one position, less than numRows = 3, so the first request compacts
  // (freePos 1: columns from 2) and then moves column 2 behind column 3.
  Layout l(3, 4, 20, 20);
  l.params().msgLevel = 8;
  l.column(2, 8, kCol2);
  l.column(1, 10, kCol1);
  l.column(3, 13, kCol3);
  l.stored(4, 2, 17, {{1, 7.0}}, {{2, 9.0}, {1, 10.0}});
  int compactions = 0;
  EXPECT_TRUE(qz::detail::makeColumnRoom(l.params(), l.md, l.aw, 2, 2, 1, compactions));
  EXPECT_EQ(compactions, 1);
  EXPECT_EQ(l.ws.resultCode, 0);
  EXPECT_EQ(l.md.colBeg[1], 4);
  EXPECT_EQ(l.md.colBeg[3], 5);
  EXPECT_EQ(l.md.colBeg[2], 8);
  EXPECT_EQ(l.columnEntries(2), kCol2);
  EXPECT_EQ(Layout::order(l.aw.cols), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(l.ws.messages(), Lines{"Compressing column file"});

  // Column 2 takes its fill and more, up to position 14, which leaves the
  // tail short again: column 1's request compacts once more, forced, and the
  // arrays cannot grow.
  l.md.colEnd[2] = 7;
  l.ws.clearMessages();
  EXPECT_FALSE(qz::detail::makeColumnRoom(l.params(), l.md, l.aw, 1, 1, 2, compactions));
  EXPECT_EQ(l.ws.resultCode, -2);
  EXPECT_EQ(l.ws.messages(), (Lines{"Compressing column file"} + kNoColumnRoom));
  EXPECT_EQ(l.aw.usedLen, 20);
  EXPECT_EQ(l.aw.topPos, 17);
  EXPECT_EQ(l.entries(17, 3), (Entries{{1, 7.0}, {2, 9.0}, {1, 10.0}}));
  l.expectGuards();
}

// ---------------------------------------------------------------------------
// The row room rule: extra positions at the end of row i's list.

TEST(RowRoom, AGapLargeEnoughOnlyChangesTheCount) {
  Layout l(3, 4, 20, 12);
  l.row(3, 1, {1, 2});
  l.row(1, 5, {4});
  int compactions = 0;
  EXPECT_TRUE(qz::detail::makeRowRoom(l.params(), l.md, l.aw, 3, 2, compactions));
  EXPECT_EQ(l.md.rowBeg[3], 1);
  EXPECT_EQ(l.md.rowEnd[3], 4);
  // A row may give back the stale slot it kept.
  EXPECT_TRUE(qz::detail::makeRowRoom(l.params(), l.md, l.aw, 3, -1, compactions));
  EXPECT_EQ(l.md.rowEnd[3], 3);
  EXPECT_EQ(compactions, 0);
}

TEST(RowRoom, ARowWithoutRoomMovesBehindTheLastRow) {
  Layout l(3, 4, 20, 12);
  l.row(3, 1, {1, 2});
  l.row(1, 4, {4});
  int compactions = 0;
  EXPECT_TRUE(qz::detail::makeRowRoom(l.params(), l.md, l.aw, 3, 2, compactions));
  EXPECT_EQ(l.md.rowBeg[3], 5);
  EXPECT_EQ(l.md.rowEnd[3], 4);
  EXPECT_EQ((std::vector<int>{l.ws.colIdx(5), l.ws.colIdx(6)}), (std::vector<int>{1, 2}));
  EXPECT_EQ(Layout::order(l.aw.rows), (std::vector<int>{1, 3}));
  EXPECT_EQ(compactions, 0);
}

TEST(RowRoom, ShortFreeTailIsCompactedAndASecondCompactionFails) {
  // rowFileLen 14: the rows end at 12, so one position counts as free, less
  // than numCols = 4. The first request compacts the file and moves row 3 to
  // the end; that leaves the tail short, and the second request in the same
  // step is forced and fails.
  Layout l(3, 4, 20, 14);
  l.row(3, 6, {1, 2});
  l.row(1, 8, {4});
  l.row(2, 11, {3, 4});
  int compactions = 0;
  EXPECT_TRUE(qz::detail::makeRowRoom(l.params(), l.md, l.aw, 3, 4, compactions));
  EXPECT_EQ(compactions, 1);
  EXPECT_EQ(l.md.rowBeg[1], 3);
  EXPECT_EQ(l.md.rowBeg[2], 4);
  EXPECT_EQ(l.md.rowBeg[3], 6);
  EXPECT_EQ(l.md.rowEnd[3], 6);
  EXPECT_EQ((std::vector<int>{l.ws.colIdx(6), l.ws.colIdx(7)}), (std::vector<int>{1, 2}));
  EXPECT_EQ(Layout::order(l.aw.rows), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(l.ws.resultCode, 0);

  EXPECT_FALSE(qz::detail::makeRowRoom(l.params(), l.md, l.aw, 1, 3, compactions));
  EXPECT_EQ(l.ws.resultCode, -2);
  l.expectGuards();
}

// ---------------------------------------------------------------------------
// The final layout.

TEST(FinishLayout, PutsTheColumnsContiguouslyJustBelowTheStoredSubstitutions) {
  Layout l(3, 4, 60, 20);
  scatteredColumns(l);
  qz::detail::finishLayout(l.md, l.aw);
  EXPECT_EQ(l.aw.topPos, 55 - 6);
  EXPECT_EQ(l.md.colBeg[2], 49);
  EXPECT_EQ(l.md.colBeg[1], 51);
  EXPECT_EQ(l.md.colBeg[3], 52);
  EXPECT_EQ(l.columnEntries(2), kCol2);
  EXPECT_EQ(l.columnEntries(1), kCol1);
  EXPECT_EQ(l.columnEntries(3), kCol3);
  EXPECT_EQ(l.entries(55, 5), (Entries{{1, 7.0}, {2, 8.0}, {2, 9.0}, {1, 10.0}, {3, 11.0}}));
  l.expectGuards();
}

}  // namespace
