// One presolve pass: the files and activities it builds, its worklists and
// stamps, candidate collection, and its exit on infeasibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cpp_lp.hpp"
#include "lp_builder.hpp"
#include "presolve/pass.hpp"
#include "qzpresolve.h"
#include "random_lp.hpp"

namespace {

using qz::detail::collectCandidates;
using qz::detail::presolvePass;
using qz::detail::sweepColumnSingletons;
using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::operator+;
using qztest::reportLines;
using qztest::Workspace;
using Entries = std::vector<Lp::Entry>;
using Lines = std::vector<std::string>;

constexpr int kPassOnly = QZ_PROC_DUAL_ROWS;  // the pass runs, no procedure does

Entries sorted(Entries e) {
  std::sort(e.begin(), e.end(), [](const Lp::Entry& a, const Lp::Entry& b) {
    return a.row != b.row ? a.row < b.row : a.value < b.value;
  });
  return e;
}

// Row 3 is free (removed by the driver) and x4 fixed; x1 has a negligible
// entry in row 2 and x2 an explicit zero in row 1; x3 stores its entries
// against row order.
Lp mixedStorage() {
  Lp lp(3, 4);
  lp.entry(1, 1, 2).entry(2, 1, 1e-40).entry(3, 1, 5);
  lp.entry(1, 2, 0).entry(2, 2, 3);
  lp.entry(2, 3, -1).entry(1, 3, 4);
  lp.entry(1, 4, 7);
  lp.row(1, 0, 50).row(2, -10, 10).row(3, -kInf, kInf);
  lp.col(1, 0, 10).col(2, 1, kInf).col(3, -2, 3).col(4, 1, 1);
  return lp;
}

TEST(PassSetup, RowFileHoldsExactlyTheActiveEntriesOfActiveRows) {
  Workspace ws(mixedStorage());
  ws.runDriver({.procMask = kPassOnly});

  for (int j = 1; j <= 3; ++j) EXPECT_EQ(ws.colBeg(j), ws.colStart(j)) << "column " << j;
  EXPECT_EQ(ws.activeColumn(1), (Entries{{1, 2}}));
  EXPECT_EQ(sorted(ws.inactiveColumn(1)), (Entries{{2, 1e-40}, {3, 5}}));
  EXPECT_EQ(ws.activeColumn(2), (Entries{{2, 3}}));
  EXPECT_EQ(ws.inactiveColumn(2), (Entries{{1, 0}}));
  EXPECT_EQ(sorted(ws.activeColumn(3)), (Entries{{1, 4}, {2, -1}}));
  // A removed column has no active part.
  EXPECT_EQ(ws.colBeg(4), 0);
  EXPECT_EQ(ws.colEnd(4), 0);

  // Rows one after the other from position 1, columns in increasing order.
  EXPECT_EQ(ws.rowBeg(1), 1);
  EXPECT_EQ(ws.rowEnd(1), 2);
  EXPECT_EQ(ws.rowBeg(2), 3);
  EXPECT_EQ(ws.rowEnd(2), 4);
  EXPECT_EQ(ws.activeRow(1), (Entries{{1, 2}, {3, 4}}));
  EXPECT_EQ(ws.activeRow(2), (Entries{{2, 3}, {3, -1}}));

  // Row 1: 2 x1 + 4 x3 over x1 in [0, 10], x3 in [-2, 3]; the zero entry of
  // x2 (whose upper bound is infinite) counts nowhere.
  EXPECT_EQ(ws.maxAct(1), 32.0);
  EXPECT_EQ(ws.minAct(1), -8.0);
  EXPECT_EQ(ws.maxInf(1), 0);
  EXPECT_EQ(ws.minInf(1), 0);
  // Row 2: 3 x2 - x3 with x2 in [1, inf).
  EXPECT_EQ(ws.maxInf(2), 1);
  EXPECT_EQ(ws.maxAct(2), 2.0);
  EXPECT_EQ(ws.minInf(2), 0);
  EXPECT_EQ(ws.minAct(2), 0.0);

  // Nothing changed anything: every active item was dropped from its
  // worklist at the end of the first cycle.
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(ws.colTouched(j), -1) << "column " << j;
  EXPECT_EQ(ws.rowTouched(1), -1);
  EXPECT_EQ(ws.rowTouched(2), -1);

  EXPECT_EQ(ws.colCount.values(), (std::vector<int>{1, 1, 2, 0}));
  EXPECT_EQ(ws.messages(), (Lines{" ", "Process: presolv", "Presolve done..."} +
                            reportLines(2, 3, 0, 4, 2)));
}

TEST(PassSetup, ActiveItemsGetStatusZeroAndRemovedOnesKeepTheirs) {
  Workspace ws(mixedStorage());
  Contexts c = ws.passReady({.procMask = 0});
  // x1..x4, then rows 1..3: x3 and row 2 removed, the others active with
  // whatever active value they carry (3 marks an infeasible item).
  const int before[] = {-1, 1, -3, 3, 0, -5, 3};
  for (int k = 1; k <= 7; ++k) ws.status(k) = before[k - 1];
  presolvePass(ws.params(), c.md, c.ps, c.act);

  EXPECT_EQ(ws.status.values(), (std::vector<int>{0, 0, -3, 0, 0, -5, 0}));
  EXPECT_EQ(ws.colBeg(3), 0);
  EXPECT_EQ(ws.colEnd(3), 0);
  EXPECT_EQ(sorted(ws.activeColumn(1)), (Entries{{1, 2}, {3, 5}}));
  EXPECT_EQ(ws.activeColumn(2), Entries{});  // its rows are removed or its entry zero
  EXPECT_EQ(ws.activeColumn(4), (Entries{{1, 7}}));
  EXPECT_EQ(ws.rowBeg(1), 1);
  EXPECT_EQ(ws.activeRow(1), (Entries{{1, 2}, {4, 7}}));
  EXPECT_EQ(ws.rowBeg(3), 3);
  EXPECT_EQ(ws.activeRow(3), (Entries{{1, 5}}));
  // Nothing changed, so the end of the first cycle empties both worklists and
  // the first collection of the second cycle ends the pass.
  EXPECT_EQ(c.ps.activeColCount + c.ps.activeRowCount, 0);
  EXPECT_EQ(c.ps.collections, 6);
}

// The chain x1 - x2 - x3 over four rows; rows 1 and 4 are singletons:
//   row 1: x1,  row 2: x1 + x2,  row 3: x2 + x3,  row 4: x3.
// n = 3 < m = 4, so a row's candidate mark and the dual-check mark of a
// lower-numbered row share storage.
Lp chain() {
  Lp lp({{1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {0, 0, 1}});
  for (int i = 1; i <= 4; ++i) lp.row(i, 0, 10);
  for (int j = 1; j <= 3; ++j) lp.col(j, 0, 10);
  return lp;
}

// Candidate collection over a workspace whose LP a fixture chooses, with
// helpers that set the worklists and read the candidates back.
class CollectionOn : public testing::Test {
 protected:
  explicit CollectionOn(const Lp& lp) : n(lp.n()), ws(lp), c(ws.passReady({.procMask = 0})) {}

  // Puts items into the row worklist with the given stamps.
  void rowWorklist(const std::vector<std::pair<int, int>>& rowsAndStamps) {
    c.ps.activeRowCount = 0;
    for (const auto& [i, stamp] : rowsAndStamps) {
      ws.activeCols(n + ++c.ps.activeRowCount) = i;
      ws.colTouched(n + i) = stamp;
    }
  }
  void columnWorklist(const std::vector<std::pair<int, int>>& colsAndStamps) {
    c.ps.activeColCount = 0;
    for (const auto& [j, stamp] : colsAndStamps) {
      ws.activeCols(++c.ps.activeColCount) = j;
      ws.colTouched(j) = stamp;
    }
  }
  void collect(int stage) {
    c.ps.stage = stage;
    collectCandidates(c.md, c.ps);
  }
  std::vector<int> candidates() const {
    std::vector<int> list;
    for (int t = 1; t <= c.ps.candCount; ++t) list.push_back(ws.candList(t));
    return list;
  }
  std::vector<int> rowCandidates() const {
    std::vector<int> list;
    for (int t = 1; t <= c.ps.rowCandCount; ++t) list.push_back(ws.candList(n + t));
    return list;
  }
  std::vector<int> rowWorklistNow() const {
    std::vector<int> list;
    for (int t = 1; t <= c.ps.activeRowCount; ++t) list.push_back(ws.activeCols(n + t));
    return list;
  }
  std::vector<int> columnWorklistNow() const {
    std::vector<int> list;
    for (int t = 1; t <= c.ps.activeColCount; ++t) list.push_back(ws.activeCols(t));
    return list;
  }

  const int n;
  Workspace ws;
  Contexts c;
};

class Collection : public CollectionOn {
 protected:
  Collection() : CollectionOn(chain()) {}
};

TEST_F(Collection, RowSingletonsFromTheRowListAndFromChangedColumns) {
  rowWorklist({{1, 0}, {2, 1}, {3, 2}});
  columnWorklist({{3, 0}});
  c.ps.collections = 10;
  collect(1);
  // Row 2 carries this stage's stamp and leaves the list; row 3 stays but is
  // no singleton; row 4 comes in as the singleton of the changed column x3.
  EXPECT_EQ(candidates(), (std::vector<int>{1, 4}));
  EXPECT_EQ(ws.candMark(1), 11);  // from the worklist: the collection counter
  EXPECT_EQ(ws.candMark(4), 1);   // through a column: the stage
  EXPECT_EQ(rowWorklistNow(), (std::vector<int>{1, 3}));
  EXPECT_EQ(ws.rowTouched(2), -1);
  EXPECT_EQ(columnWorklistNow(), (std::vector<int>{3}));
  EXPECT_EQ(c.ps.collections, 11);
}

TEST_F(Collection, LaterStagesCollectEveryRowAndDropTheirOwnStamp) {
  rowWorklist({{2, 0}, {4, 3}, {3, 0}});
  columnWorklist({{1, 0}});
  c.ps.collections = 10;
  collect(3);
  EXPECT_EQ(candidates(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(ws.candMark(2), 11);
  EXPECT_EQ(ws.candMark(3), 11);
  EXPECT_EQ(ws.candMark(1), 3);
  EXPECT_EQ(rowWorklistNow(), (std::vector<int>{2, 3}));
  EXPECT_EQ(ws.rowTouched(4), -3);
}

TEST_F(Collection, RemovedColumnsLeaveTheWorklist) {
  columnWorklist({{1, 0}, {2, 0}, {3, 0}});
  rowWorklist({{4, 0}});
  ws.status(2) = -5;
  collect(4);
  EXPECT_EQ(candidates(), (std::vector<int>{1, 3}));
  EXPECT_EQ(columnWorklistNow(), (std::vector<int>{1, 3}));
  EXPECT_EQ(ws.colTouched(2), -4);
}

TEST_F(Collection, DualCheckRowsGoToTheRowHalf) {
  rowWorklist({{1, 0}, {2, 0}});
  columnWorklist({{3, 0}});
  c.ps.collections = 4;
  collect(5);
  EXPECT_EQ(rowCandidates(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ws.candMark(n + 1), 5);
  EXPECT_EQ(ws.candMark(n + 2), 5);
  EXPECT_EQ(ws.candMark(n + 3), 5);
  EXPECT_EQ(ws.candMark(n + 4), 5);
  EXPECT_TRUE(candidates().empty());
}

// Candidates that no procedure consumed (its bit is off) are not listed any
// more at the next collection, so their marks must not keep them out. Stage 3
// lists row 3 from the row worklist and rows 1 and 2 through x1; stage 4 then
// reaches x2 and x3 through row 3, in the slots that rows 2 and 3 marked, one
// mark from each way of collecting (x1 comes from the column worklist, which
// ignores marks).
TEST_F(Collection, UnusedCandidatesDoNotBlockTheNextCollection) {
  rowWorklist({{3, 0}});
  columnWorklist({{1, 0}});
  collect(3);
  ASSERT_EQ(candidates(), (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(ws.candMark(2), 3);  // through a column: the stage
  ASSERT_GT(ws.candMark(3), 0);  // from the worklist: the collection counter
  collect(4);
  EXPECT_EQ(candidates(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ws.candMark(1), c.ps.collections);
  EXPECT_EQ(ws.candMark(2), 4);
  EXPECT_EQ(ws.candMark(3), 4);
}

// Column singletons (stage 2) come from the column worklist and through the
// rows of the row worklist, and only columns with exactly one active entry:
//   x1: row 1,  x2: rows 1 and 2,  x3: row 2,  x4: row 3.
Lp star() {
  Lp lp(3, 4);
  lp.entry(1, 1, 1).entry(1, 2, 1).entry(2, 2, 1).entry(2, 3, 1).entry(3, 4, 1);
  for (int i = 1; i <= 3; ++i) lp.row(i, 0, 10);
  for (int j = 1; j <= 4; ++j) lp.col(j, 0, 10);
  return lp;
}

class ColumnCollection : public CollectionOn {
 protected:
  ColumnCollection() : CollectionOn(star()) {}
};

TEST_F(ColumnCollection, ColumnSingletonsFromTheColumnListAndFromChangedRows) {
  columnWorklist({{1, 0}, {2, 0}, {4, 2}});
  rowWorklist({{2, 0}, {1, 2}});
  c.ps.collections = 7;
  collect(2);
  // x1 is a singleton of the list; x2 has two entries and stays listed
  // without being collected; x4 carries this stage's stamp and leaves. Row 2
  // brings x3 (a singleton) but not x2; row 1 leaves on its stamp.
  EXPECT_EQ(candidates(), (std::vector<int>{1, 3}));
  EXPECT_EQ(ws.candMark(1), 8);
  EXPECT_EQ(ws.candMark(3), 2);
  EXPECT_LT(ws.candMark(2), 0);
  EXPECT_EQ(columnWorklistNow(), (std::vector<int>{1, 2}));
  EXPECT_EQ(ws.colTouched(4), -2);
  EXPECT_EQ(rowWorklistNow(), (std::vector<int>{2}));
  EXPECT_EQ(ws.rowTouched(1), -2);
  EXPECT_TRUE(rowCandidates().empty());
}

// The dual-check candidates of rows 1..4 sit in the row half; row 4's own
// mark for the row-singleton stage shares its slot with row 1's dual mark.
// Collecting row singletons must still find row 4.
TEST_F(Collection, DualCheckMarksDoNotHideRowSingletons) {
  rowWorklist({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
  columnWorklist({});
  collect(5);
  ASSERT_EQ(rowCandidates(), (std::vector<int>{1, 2, 3, 4}));
  rowWorklist({});
  columnWorklist({{3, 0}});
  collect(1);
  EXPECT_EQ(candidates(), (std::vector<int>{4}));
  EXPECT_EQ(ws.candMark(4), 1);
}

// x1 is a free singleton in row 1; colsng removes it with row 1 and changes
// the cost of x2, which it also lists again; x3 and row 2 change nothing.
// Each item leaves its worklist with minus the stage that dropped it: the
// removed pair at stage 3, x2 at the next colsng collection, the untouched
// items at the end of the first cycle.
TEST(PassWorklists, StampsRecordWhereEachItemLeftTheWorklist) {
  Lp lp({{1, 1, 0}, {0, 1, 1}});
  lp.row(1, 1, kInf).row(2, -kInf, 8);
  lp.col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 10).cost(1, 1).cost(2, 3);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_COLSNG});
  EXPECT_EQ(ws.status(1), -4);
  EXPECT_EQ(ws.rowStatus(1), -4);
  EXPECT_EQ(ws.colTouched(1), -3);
  EXPECT_EQ(ws.colTouched(2), -2);
  EXPECT_EQ(ws.colTouched(3), -1);
  EXPECT_EQ(ws.rowTouched(1), -3);
  EXPECT_EQ(ws.rowTouched(2), -1);
  EXPECT_EQ(ws.messages(), (Lines{" ", "Process: presolv", "COLSNG:    1 columns,    1 rows removed",
                                  "Presolve done..."} +
                            reportLines(1, 2, 0, 2, 1)));
}

struct InfeasibleCase {
  std::string name;
  Lp lp;
  int procMask;
  int boundMode;
  int resultCode;
  int itemAtFault;
  Lines messages;
};

void PrintTo(const InfeasibleCase& c, std::ostream* os) { *os << c.name; }

class PassInfeasibility : public testing::TestWithParam<InfeasibleCase> {};

TEST_P(PassInfeasibility, StopsThePassNamesTheItemAndTheStage) {
  const InfeasibleCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = c.procMask, .boundMode = c.boundMode});
  EXPECT_EQ(ws.resultCode, c.resultCode);
  EXPECT_EQ(ws.status(c.itemAtFault), 3);
  EXPECT_EQ(ws.messages(), c.messages);
}

// x1 in [0, 10] and the row x1 >= 20: the row fixes x1 at 20 and is removed
// with it before the crossing is found.
Lp rowAboveColumn() {
  Lp lp({{1}});
  lp.row(1, 20, kInf).col(1, 0, 10);
  return lp;
}

// A free x1 with positive cost in x1 + x2 <= 5 could go to minus infinity.
Lp unboundedFreeColumn() {
  Lp lp({{1, 1}});
  lp.row(1, -kInf, 5).col(1, -kInf, kInf).col(2, 0, 10).cost(1, 1);
  return lp;
}

// x1 + x2 = 4 with both in [0, 1].
Lp unreachableEquation() {
  Lp lp({{1, 1}});
  lp.row(1, 4, 4).col(1, 0, 1).col(2, 0, 1);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Procedures, PassInfeasibility,
    testing::Values(
        InfeasibleCase{"RowSingleton", rowAboveColumn(), QZ_PROC_ROWSNG, 0, 4, 2,
                       Lines{" ", "Process: presolv", "ROWSNG:    1 columns,    1 rows removed",
                             "Primal infeasibility detected in presolve",
                             "Presolve stopped in row        1",
                             "Presolve process: Row singleton check", "Presolve done..."} +
                           reportLines(1, 0, 0, 0, 0)},
        InfeasibleCase{"ColumnSingletonUnbounded", unboundedFreeColumn(), QZ_PROC_COLSNG, 0, 3, 1,
                       Lines{" ", "Process: presolv", "Dual infeasibility detected in presolve",
                             "Presolve stopped in column        1",
                             "Presolve process: Column singleton check", "Presolve done..."} +
                           reportLines(1, 2, 1, 2, 1)},
        InfeasibleCase{"ColumnSingletonDoubleton", unreachableEquation(), QZ_PROC_COLSNG, 1, 4, 3,
                       Lines{" ", "Process: presolv", "Primal infeasibility detected in presolve",
                             "Presolve stopped in row        1",
                             "Presolve process: Column singleton check", "Presolve done..."} +
                           reportLines(1, 2, 0, 2, 1)}),
    [](const auto& info) { return info.param.name; });

TEST(PassInfeasibilityRecord, WhatWasRemovedBeforeStaysRemoved) {
  Workspace ws(rowAboveColumn());
  ws.runDriver({.procMask = QZ_PROC_ROWSNG});
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{2, 1}));
  EXPECT_EQ(ws.status(1), -3);
  EXPECT_EQ(ws.lo(1), 20.0);
  EXPECT_EQ(ws.up(1), 10.0);
  EXPECT_EQ(ws.rowsRemoved, 0);  // the row carries the infeasibility marker
}

// After duplicate rows the pass hands the columns in its worklist to colsng.
// Stale marks from earlier stages must neither keep a column that becomes a
// singleton out of the list nor let a column in twice.
TEST(PassSweep, ColumnSingletonSweepListsTheWorklistColumnsOnce) {
  // x1 free in x1 + x2 >= 1; x2 then a singleton of x2 + x3 = 4, implied free.
  Lp lp({{1, 1, 0}, {0, 1, 1}});
  lp.row(1, 1, kInf).row(2, 4, 4);
  lp.col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 1).cost(1, 1);
  Workspace ws(lp);
  Contexts c = ws.passReady({.procMask = QZ_PROC_COLSNG});
  ws.activeCols(1) = 1;
  ws.activeCols(2) = 1;
  c.ps.activeColCount = 2;
  ws.candMark(1) = 5;
  ws.candMark(2) = 7;
  sweepColumnSingletons(ws.params(), c.md, c.ps, c.act);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{1, 4, 2, 5}));
  EXPECT_EQ(c.ps.stage, 2);
  EXPECT_EQ(ws.messages(), Lines{"COLSNG:    2 columns,    2 rows removed"});
}

// Where colIdx has room for two more copies of the entries, a pass keeps the
// position of every entry in the opposite file and removes an entry from its
// row or column without a search; with room for the row file alone it
// searches. Both must move the same entries to the same places, so that the
// records, the reduced LP and the order of every row and column come out
// alike: on random LPs with forcing, duplicate and singleton rows planted,
// with the bound check (which reorders the rows) and without it.
TEST(PassPositionMaps, RemovalsAreTheSameWithAndWithoutThem) {
  qzrandom::Shape shape;
  shape.minRows = 20;
  shape.maxRows = 60;
  shape.minCols = 30;
  shape.maxCols = 90;
  long removals = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const Lp lp = qztest::fromCppLp(qzrandom::generate(seed, qzrandom::Kind::feasible, shape).lp);
    const int nz = lp.nnz();
    const int m = lp.m(), n = lp.n();
    const int noBoundCheck = 255 & ~QZ_PROC_BNDCHK;
    for (const int mask : {255, noBoundCheck, noBoundCheck | QZ_PROC_DUAL_ROWS}) {
      for (const int boundMode : {0, 1, 2}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", mask " + std::to_string(mask) +
                     ", bound mode " + std::to_string(boundMode));
        Workspace mapped(lp, qztest::Room{{}, 3 * nz});
        Workspace searched(lp, qztest::Room{{}, nz});
        qztest::RunOptions options;
        options.procMask = mask;
        options.boundMode = boundMode;
        mapped.runDriver(options);
        searched.runDriver(options);
        ASSERT_EQ(mapped.resultCode, searched.resultCode);
        ASSERT_EQ(mapped.messages(), searched.messages());
        ASSERT_EQ(mapped.eliminated(), searched.eliminated());
        removals += mapped.elimCount;
        EXPECT_EQ(mapped.objConst, searched.objConst);
        for (int k = 1; k <= n + m; ++k) {
          EXPECT_EQ(mapped.status(k), searched.status(k)) << "item " << k;
          EXPECT_EQ(mapped.lo(k), searched.lo(k)) << "item " << k;
          EXPECT_EQ(mapped.up(k), searched.up(k)) << "item " << k;
        }
        for (int j = 1; j <= n; ++j) {
          EXPECT_EQ(mapped.obj(j), searched.obj(j)) << "column " << j;
          if (mapped.status(j) < -1) continue;
          EXPECT_EQ(mapped.activeColumn(j), searched.activeColumn(j)) << "column " << j;
          EXPECT_EQ(mapped.inactiveColumn(j), searched.inactiveColumn(j)) << "column " << j;
        }
        for (int i = 1; i <= m; ++i) {
          EXPECT_EQ(mapped.rowShift(i), searched.rowShift(i)) << "row " << i;
          if (mapped.rowStatus(i) < -1) continue;
          EXPECT_EQ(mapped.activeRow(i), searched.activeRow(i)) << "row " << i;
        }
      }
    }
  }
  EXPECT_GT(removals, 1000);  // the LPs do reduce
}

}  // namespace
