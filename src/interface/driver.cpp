// presolveDriver: settings, bound checks, the driver's own fixed columns and
// free rows, the main loop of passes, and the final report.
#include <algorithm>
#include <cmath>

#include "aggregator/aggregator.hpp"
#include "aggregator/storage.hpp"
#include "common/arguments.hpp"
#include "common/message.hpp"
#include "common/model.hpp"
#include "interface/params.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/pass.hpp"
#include "scaling/scaling.hpp"

namespace qz::detail {
namespace {

// The arrays of one driver call, as the presolve pass sees them.
//
// Roles of the driver's work arrays (entries over items: columns 1..n, then
// rows from n+1). Counters marked "int" are kept in the double slots through
// IntSlots, one counter per slot, so no role needs more entries than its array:
//   work10  columns: upTightCount (int)        rows: minInf (int)
//   work11  columns: loTightCount (int)        rows: maxInf (int)
//   work12  columns: savedLo                   rows: minAct
//   work13  columns: savedUp                   rows: maxAct
//   work14  columns: roundedSides (bound check; the aggregator's stacks are
//           not in use during a pass)
//   work19  rows: dualLo                       work20  rows: dualUp
//   work10  columns, as doubles: columnValues (duplicate rows' scratch, before
//           the bound check zeroes its counters in the same slots; after the
//           bound check, the hash chain of each column in duplicate columns
//           and dominated parallel columns)
//   work19  rows, as doubles: rowValues (the hash chain of each row in
//           duplicate rows, duplicate columns' scratch; the dual bounds are
//           not used after the dual check)
//   The dual check's sums over the columns (dualSums), in the column parts
//   of the same four arrays. It runs in the cycle and sets them up on every
//   call; duplicate rows, the bound check and the procedures after it take the
//   slots over once the cycle is done:
//   work10  columns, as doubles: dualMaxSum    work11  columns, as doubles: dualMinSum
//   work12  columns: dualMinInf (int)          work13  columns: dualMaxInf (int)
//   candList, candMark, activeCols, colTouched: over items, rows from n+1.
//   candList, candMark in the duplicate searches: candList holds one mark per
//           opposite item at its front and one chain link per searched item
//           behind them (duplicate rows: marks 1..n, links n+1..n+m; duplicate
//           columns: marks 1..m, links m+1..m+n), candMark the hash heads
//           1..n+m and then the visited flags of the compaction.
//   candList, candMark  bound check: entries 1..m are its circular queue of
//           rows and the queue mark of row i (indexed by the row number); the
//           column lengths that order the rows are kept in loTightCount first.
//   Duplicate columns, and dominated parallel columns after them, borrow,
//   after the bound check: candList 1..m as the
//   column mark of each row and m+1..m+n as the chain link of each column
//   (n+m entries in all), candMark 1..n+m as the hash heads and then 1..m as
//   a visited flag per row.
//   Redundant rows, between duplicate rows and the bound check (the dual
//   sums, the duplicate rows' scratch and the bound check's counters are all
//   out of use then):
//   work10  columns: impliedUpRow (int)        work11  columns: impliedLoRow (int)
//   work12  columns: impliedLo                 work13  columns: impliedUp
//   mergedLo, mergedUp (columns): output, the merged-into column's new bounds.
//   work15  columns: mergeTarget (int), the columns that carry merged duplicate
//           columns, marked when a pass builds its row file
// In the aggregator pass (between presolve passes; none of the pass's roles
// lives on across it, the next pass builds everything again):
//   candList    columns: bucketNext             rows: rowMark
//   candMark    columns: colNext                rows: rowNext
//   activeCols  columns: colPrev                rows: rowPrev
//   colTouched  columns: oldCount               rows: fillCount
//   work35      columns: aggrCol                rows: aggrRow (the pairs, at
//               most min(n, m) of them)
//   work14      candStack (max(n, m) ints): the stack of doubleton rows, then
//               the previous links of the count buckets
//   work19      rows: multiplier                work20  rows: rowFlag (int)
//   work21      rows: actWork (m doubles)
//   colCount    columns: redStart (the driver writes colCount after the loop);
//               while the substitutions run and their records are settled:
//               freedRow, the two-entry row of each column a doubleton row
//               left free
//   work10..13  rows: minInf (int), maxInf (int), minAct, maxAct of the
//               free-column phase, as in a pass
// Dependent rows, first in the aggregator pass (nothing of the substitutions
// is set up yet, and all of its roles are free again when it returns):
//   colCount    columns: redStart
//   candMark    columns: colEqCnt
//   activeCols  columns: colState               rows: rowLeft
//   work20      rows: rowState (int)
//   work14      colOrder (max(n, m) ints: the queue of singleton columns,
//               bucket heads by row count up to n, the column order)
//   colTouched  entries 1..m: rowNextB (bucket links, then the rows of the
//               dense column, each listed once)
//   work35      columns: pivotCols              rows: rowPrevB
//   work19      rows: dense                     work21  rows: rowCoef
//   work17      rows: rowSize (the largest entry of each equality row; the
//               array has no other role)
//   work15      rows: termSize (the magnitudes each dense entry was summed
//               from; mergeTarget lives in the columns part only)
// The sparser, last in the aggregator pass (the substitutions are done):
//   candList    columns: colPos                 rows: rowState
//   value array behind the stored entries: the row values (rowVal)
//   work12      columns: freedCode (int), the records of the columns a
//               doubleton row left free, kept across the pass
//   work13      columns: freedPairRow (int), the two-entry row of each such
//               column, found when the pass starts
//   work15      columns: mergeTarget (int), the same marks as in a pass,
//               made again for the doubleton phase
// The scaling run, between the first presolve pass and the aggregator pass
// (of the pass's state only the row file's column numbers in colIdx live on
// across it, for the aggregator; the row values behind the stored entries
// are overwritten, and the aggregator builds its own):
//   runScale  over items: the run's factors (log-factors while it iterates)
//   work10    rows 1..m (by row number): row sums, then row maxima
//   work35    over items (int): counted entries of each column and row
//   value     behind the stored entries: one log slot per entry
struct DriverArrays {
  Model md;
  Activity act;
  PassState ps;
  AggregatorWork aw;
  ScalingWork scaling;
};

}  // namespace
}  // namespace qz::detail

using namespace qz::detail;

namespace {

bool isFixed(double lo, double up, double tol) {
  return std::fabs(up - lo) <= (std::fabs(lo) + 1) * tol;
}

// Where a pass puts its row file: the row values start at entry base + 2 of
// the value array, behind the nnz stored column values (2*nnz + 1 entries in
// all), and colIdx holds one column number per entry. The row file holds the
// entries of the storage areas, so a first area that starts late or a count
// below what the areas hold moves the row values further back and needs more
// room, rather than letting them overwrite column values or run past colIdx.
struct RowFilePlace {
  long base;     // the row values are entries base + 1 + p, p = 1, 2, ...
  long entries;  // at most this many
};

RowFilePlace rowFilePlace(const Model& md, int nnz) {
  const long storedEnd = md.colStart[md.n + 1] - 1L;
  const long stored = md.colStart[md.n + 1] - static_cast<long>(md.colStart[1]);
  return {std::max<long>(nnz, storedEnd), std::max<long>(0, stored)};
}

bool roomForPass(const RowFilePlace& rf, int nnz, int rowIdxCap, int colIdxCap) {
  return nnz <= rowIdxCap && rf.base + 1 + rf.entries <= rowIdxCap && rf.entries <= colIdxCap;
}

// Places a pass's row file: the row values behind the column values, and,
// for a presolve pass (withMaps) where colIdx has room for two more copies of
// the entries, the position maps behind the row file's column numbers (the
// column-file map, then the row-file map). Without them a removed entry is
// searched for in its opposite item; the aggregator never reads them.
void placeRowFile(Model& md, const RowFilePlace& rf, double* value, int colIdxCap,
                  bool withMaps) {
  md.rowVal = Vec1<double>(value + rf.base + 1);
  const long first = md.colStart[1];
  if (withMaps && 3 * rf.entries <= colIdxCap && first - 1 <= rf.entries) {
    md.rowPosOf = Vec1<int>(md.colIdx.data() + (rf.entries - first + 1));
    md.colPosOf = Vec1<int>(md.colIdx.data() + 2 * rf.entries);
  } else {
    md.rowPosOf = Vec1<int>();
    md.colPosOf = Vec1<int>();
  }
}

// A presolve pass lays out the active parts of the column file from the
// statuses; without one, the driver does it, so that the report, colCount and
// the caller read the entries of the active rows only, whatever colBeg and
// colEnd held on entry.
void layOutActiveParts(const PresolveParams& p, Model& md) {
  for (int j = 1; j <= md.n; ++j) layOutColumn(p, md, j, [](int) {});
}

// The working-mask bits that call for an aggregator pass: doubleton
// aggregation, dependent rows, sparser.
constexpr int kAggregatorSteps = QZ_PROC_AGGREGATE | QZ_PROC_DEPROWS | QZ_PROC_SPARSER;

// A column whose bounds meet within fixTol leaves the problem at one value,
// its upper bound: the shifts of its rows still in the problem and the
// objective constant take that value, and both bound slots hold it, so that
// postsolve gives the column the very value the reduced problem was built with.
void shiftOutFixedColumn(Model& md, int j) {
  const double v = md.up[j];
  md.lo[j] = v;
  for (int q = md.colStart[j]; q < md.colStart[j + 1]; ++q) {
    const int i = md.rowIdx[q];
    if (md.rowActive(i)) md.rowShift[i] -= v * md.colVal[q];
  }
  *md.objConst += v * md.obj[j];
}

long countRemoved(const Model& md) {
  long count = 0;
  for (int k = 1; k <= md.n + md.m; ++k)
    if (md.status[k] < -1) ++count;
  return count;
}

// Presolve passes (and, in the first cycle, the scaling run) alternate with
// aggregator passes within the budget maxPasses. The loop stops when the
// budget is used up, when a pass removes nothing new, when the aggregator
// eliminates nothing, or when a result code is set.
void runMainLoop(PresolveParams& p, DriverArrays& arrays, double* value, int& rowIdxCap,
                 int colIdxCap) {
  Model& md = arrays.md;
  PassState& ps = arrays.ps;
  const Activity& act = arrays.act;
  AggregatorWork& aw = arrays.aw;
  long removed = 0;
  bool filesBuilt = false;  // whether a pass has laid out the row file yet
  for (int r = 0;; r += 2) {
    // A mask of 0 or below skips the first presolve pass.
    if (r > 0 || ps.procMask > 0) {
      const RowFilePlace rf = rowFilePlace(md, p.numNonzeros);
      if (!roomForPass(rf, p.numNonzeros, rowIdxCap, colIdxCap)) {
        sendMessage(p, "Not enough memory, presolve skipped");
      } else {
        sendMessage(p, " ");
        sendMessage(p, "Process: presolv");
        placeRowFile(md, rf, value, colIdxCap, true);
        ps.freedForSubstitution = 0;
        ps.substitutionFollows = (ps.procMask & QZ_PROC_AGGREGATE) != 0 &&
                                 p.maxPasses > r + 1 && aggregatorHasRoom(p, md, aw);
        presolvePass(p, md, ps, act);
        filesBuilt = true;
        sendMessage(p, "Presolve done...");
        if (*ps.resultCode != 0) return;
        const long count = countRemoved(md);
        // A pass whose doubleton rows only freed columns for the substitution
        // is followed by it still, where it has room: left in the problem,
        // such a column can meet a basis that no record maps back to the
        // partner's own bounds.
        const bool substitutionWaits = ps.freedForSubstitution > 0 && p.maxPasses > r + 1 &&
                                       aggregatorHasRoom(p, md, aw);
        if (r > 0 && count == removed && !substitutionWaits) return;
        removed = count;
      }
    }
    // The scaling run lays the active parts of the columns out again in the
    // new units, so the row file the pass left may name entries the columns
    // no longer hold: the aggregator's step rebuilds it then.
    if (r == 0 && runScaling(p, md, arrays.scaling, rowIdxCap)) filesBuilt = false;
    if (p.maxPasses <= r + 1 || (ps.procMask & kAggregatorSteps) == 0) return;
    sendMessage(p, " ");
    sendMessage(p, "Process: aggregator");
    if (!filesBuilt) {
      // No pass has run, or the scaling run changed the columns' active
      // parts: the aggregator needs the row file, laid out the way a pass
      // starts.
      const RowFilePlace rf = rowFilePlace(md, p.numNonzeros);
      if (roomForPass(rf, p.numNonzeros, rowIdxCap, colIdxCap)) {
        placeRowFile(md, rf, value, colIdxCap, false);
        buildFiles(p, md, ps, act, false);
        filesBuilt = true;
      }
    }
    if (filesBuilt) {
      aw.procMask = ps.procMask;
      prepareAggregatorPass(p, md, aw);
      aggregatorPass(p, md, aw);
      restoreEqualityShifts(p, md, aw);
      // The sparser's records (and the position held for their head) stay
      // at the top of the arrays: the passes after it work below them.
      rowIdxCap = aw.recordEnd - 1;
      aw.rowIdx.capacity = rowIdxCap;
      aw.colVal.capacity = rowIdxCap;
    } else {
      aggregatorSkipped(p, aw);
    }
    sendMessage(p, "Aggregator done...");
    if (*ps.resultCode != 0) return;
    // Dependent rows and the bound check run in the first cycle only.
    ps.procMask &= ~(QZ_PROC_BNDCHK | QZ_PROC_DEPROWS);
    removed += 2L * p.aggrEliminated;
    if (p.aggrEliminated < 1) return;
    if (r + 2 >= p.maxPasses) return;
  }
}

// The sparser's postsolve records grow down from the top of rowIdx/value
// while the passes run below them; until the first record is made the
// passes have the arrays whole (see holdRecordHead).
void startWithoutSparserRecords(AggregatorWork& aw, int rowIdxCap) {
  aw.recordEnd = rowIdxCap + 1;
  aw.recordHead = 0;
}

// The sparser's records, moved from the top of the arrays to the positions
// behind the stored matrix: position colStart[n+1] holds their number L (in
// rowIdx), the records follow at colStart[n+1] + 1 .. + L, newest first.
void placeSparserRecords(PresolveParams& p, const Model& md, const AggregatorWork& aw,
                         int rowIdxCap) {
  if ((p.procMask & QZ_PROC_SPARSER) == 0) return;
  const int head = md.colStart[md.n + 1];
  const int count = aw.recordHead != 0 ? aw.recordHead - aw.recordEnd : 0;
  if (head < 1 || static_cast<long>(head) + count > rowIdxCap) {
    p.procMask &= ~QZ_PROC_SPARSER;
    return;
  }
  md.rowIdx[head] = count;
  md.colVal[head] = 0.0;
  moveEntries(md.rowIdx, md.colVal, aw.recordEnd, head + 1, count);
}

void finalReport(PresolveParams& p, const Model& md, int* colCount, int* rowsRemoved,
                 int* resultCode) {
  const int n = md.n;
  const int m = md.m;
  const double inf = p.infBound;
  long colsRemoved = 0;
  long freeCols = 0;
  long nonzeros = 0;
  long largest = 0;
  for (int j = 1; j <= n; ++j) {
    if (md.status[j] < -1) {
      ++colsRemoved;
      continue;
    }
    const long count = md.colEnd[j] - md.colBeg[j] + 1;
    nonzeros += count;
    if (count > largest) largest = count;
    if (md.up[j] > inf && md.lo[j] < -inf) ++freeCols;
  }
  long rowsGone = 0;
  for (int i = 1; i <= m; ++i)
    if (md.rowStatus[i] < -1) ++rowsGone;
  *rowsRemoved = static_cast<int>(rowsGone);
  const long rowsLeft = m - rowsGone;
  const long colsLeft = n - colsRemoved;

  sendMessage(p, " ");
  sendMessage(p, "%22.22s%8ld", "Number of rows       :", rowsLeft);
  sendMessage(p, "%22.22s%8ld", "Number of columns    :", colsLeft);
  sendMessage(p, "%22.22s%8ld", "Free variables       :", freeCols);
  sendMessage(p, "%22.22s%8ld", "No. of A nonzeros    :", nonzeros);
  sendMessage(p, "%22.22s%8ld", "Largest column count :", largest);

  if (*resultCode == 0 && rowsLeft == 0 && colsLeft == 0) *resultCode = 2;

  Vec1<int> cc(colCount);
  for (int j = 1; j <= n; ++j) cc[j] = md.columnActive(j) ? md.colEnd[j] - md.colBeg[j] + 1 : 0;

  // Bounds crossed by no more than the feasibility tolerance are closed on the
  // one of smaller magnitude. An item reported infeasible keeps the bounds that
  // prove it.
  for (int k = 1; k <= n + m; ++k) {
    if (md.status[k] < -1 || md.status[k] == 3) continue;
    const double lo = md.lo[k];
    const double up = md.up[k];
    if (lo > up && lo - up < (std::fmin(std::fabs(lo), std::fabs(up)) + 1) * p.feasTol) {
      const double v = std::fabs(up) < std::fabs(lo) ? up : lo;
      md.lo[k] = v;
      md.up[k] = v;
    }
  }
}

}  // namespace

extern "C" QZ_EXPORT void presolveDriver(
    int m, int n, int* nnz, int rowIdxCap, int colIdxCap, double* obj, double* rowShift,
    double* lo, double* up, double* work10, double* work11, double* work12, double* work13,
    int* work14, double* work15, double* mergedUp, double* work17, double* mergedLo,
    double* work19, double* work20, double* work21, double* runScale, double* scale,
    double* value, int* boundCode, int* rowEq, int* colStart, int* colBeg, int* colEnd,
    int* status, int* candList, int* candMark, int* activeCols, int* colTouched, int* work35,
    int* elimList, const int* colType, int* colCount, int* rowIdx, int* colIdx, int* elimCount,
    int* resultCode, double* objConst, int* rowsRemoved, int procMask, int boundMode,
    int scaleSwitch, PresolveParams* params, double infinity) {
  if (elimCount != nullptr) *elimCount = 0;
  if (resultCode != nullptr) *resultCode = 0;
  if (params == nullptr) {
    if (resultCode != nullptr) *resultCode = -2;
    return;
  }
  PresolveParams& p = *params;
  // Arguments no valid call has: one message, result code -2, nothing else
  // read or written.
  {
    const long items = static_cast<long>(n) + m;
    bool valid = sizesValid(p, m, n);
    if (valid) {
      const long sides = m > n ? m : n;
      valid = arraysPresent(
          p, {{"nnz", nnz, 1},                {"obj", obj, n},
              {"rowShift", rowShift, m},      {"lo", lo, items},
              {"up", up, items},              {"work10", work10, items},
              {"work11", work11, items},      {"work12", work12, items},
              {"work13", work13, items},      {"work14", work14, sides},
              {"work15", work15, items},      {"mergedUp", mergedUp, n},
              {"work17", work17, items},      {"mergedLo", mergedLo, n},
              {"work19", work19, m},          {"work20", work20, m},
              {"work21", work21, m},          {"runScale", runScale, items},
              {"scale", scale, items},        {"value", value, rowIdxCap},
              {"boundCode", boundCode, n},    {"rowEq", rowEq, m},
              {"colStart", colStart, n + 1L}, {"colBeg", colBeg, items},
              {"colEnd", colEnd, items},      {"status", status, items},
              {"candList", candList, items},  {"candMark", candMark, items},
              {"activeCols", activeCols, items}, {"colTouched", colTouched, items},
              {"work35", work35, items},      {"elimList", elimList, items},
              {"colType", colType, items},    {"colCount", colCount, n},
              {"rowIdx", rowIdx, rowIdxCap},  {"colIdx", colIdx, colIdxCap},
              {"elimCount", elimCount, 1},    {"resultCode", resultCode, 1},
              {"objConst", objConst, 1},      {"rowsRemoved", rowsRemoved, 1}});
    }
    if (valid && (*nnz < 0 || rowIdxCap < 0 || colIdxCap < 0)) {
      sendMessage(p, "Invalid argument: nnz = %ld, rowIdxCap = %ld, colIdxCap = %ld",
                  static_cast<long>(*nnz), static_cast<long>(rowIdxCap),
                  static_cast<long>(colIdxCap));
      valid = false;
    }
    if (valid) valid = columnFileValid(p, m, n, colStart, rowIdx, rowIdxCap);
    if (!valid) {
      if (resultCode != nullptr) *resultCode = -2;
      return;
    }
  }

  setPresolveDefaults(p);
  p.infValue = infinity;
  p.boundMode = boundMode;
  p.procMask = procMask;
  p.infBound = 0.9 * p.infValue;
  if (p.boundMode == 1) p.boundRelaxCap = p.infBound / 10;
  if (scaleSwitch < 1) {
    p.scalePassOpt = 0;
    p.scaleMethodOpt = 0;
  }

  p.numRows = m;
  p.numCols = n;
  p.maxPasses = 4;
  p.numItems = n + m;
  p.numNonzeros = *nnz;
  p.nonzerosIn = *nnz;

  DriverArrays arrays;
  Model& md = arrays.md;
  md.n = n;
  md.m = m;
  md.colStart = Vec1<int>(colStart);
  md.colBeg = Vec1<int>(colBeg);
  md.colEnd = Vec1<int>(colEnd);
  md.rowBeg = md.colBeg.offset(n);
  md.rowEnd = md.colEnd.offset(n);
  md.rowIdx = Vec1<int>(rowIdx);
  md.colVal = Vec1<double>(value);
  md.colIdx = Vec1<int>(colIdx);
  md.lo = Vec1<double>(lo);
  md.up = Vec1<double>(up);
  md.rowLo = md.lo.offset(n);
  md.rowUp = md.up.offset(n);
  md.rowShift = Vec1<double>(rowShift);
  md.obj = Vec1<double>(obj);
  md.objConst = objConst;
  md.status = Vec1<int>(status);
  md.rowStatus = md.status.offset(n);
  md.colType = Vec1<const int>(colType);
  md.scale = Vec1<double>(scale);
  md.boundCode = Vec1<int>(boundCode);
  md.elimList = Vec1<int>(elimList);
  md.elimCount = elimCount;

  Activity& act = arrays.act;
  act.minInf = IntSlots(work10).offset(n);
  act.maxInf = IntSlots(work11).offset(n);
  act.minAct = Vec1<double>(work12).offset(n);
  act.maxAct = Vec1<double>(work13).offset(n);

  PassState& ps = arrays.ps;
  ps.candList = Vec1<int>(candList);
  ps.candMark = Vec1<int>(candMark);
  ps.activeCols = Vec1<int>(activeCols);
  ps.activeRows = ps.activeCols.offset(n);
  ps.colTouched = Vec1<int>(colTouched);
  ps.rowTouched = ps.colTouched.offset(n);
  ps.resultCode = resultCode;
  ps.upTightCount = IntSlots(work10);
  ps.loTightCount = IntSlots(work11);
  ps.savedLo = Vec1<double>(work12);
  ps.savedUp = Vec1<double>(work13);
  ps.roundedSides = Vec1<int>(work14);
  ps.dualLo = Vec1<double>(work19);
  ps.dualUp = Vec1<double>(work20);
  ps.dualSums.maxAct = Vec1<double>(work10);
  ps.dualSums.minAct = Vec1<double>(work11);
  ps.dualSums.minInf = IntSlots(work12);
  ps.dualSums.maxInf = IntSlots(work13);
  ps.columnValues = Vec1<double>(work10);
  ps.rowValues = Vec1<double>(work19);
  ps.mergedLo = Vec1<double>(mergedLo);
  ps.mergedUp = Vec1<double>(mergedUp);
  ps.mergeTarget = IntSlots(work15);
  ps.impliedUpRow = IntSlots(work10);
  ps.impliedLoRow = IntSlots(work11);
  ps.impliedLo = Vec1<double>(work12);
  ps.impliedUp = Vec1<double>(work13);

  AggregatorWork& aw = arrays.aw;
  aw.rowIdx = {md.rowIdx, rowIdxCap};
  aw.colVal = {md.colVal, rowIdxCap};
  aw.colIdx = {md.colIdx, colIdxCap};
  aw.rowEq = Vec1<int>(rowEq);
  aw.redStart = Vec1<int>(colCount);
  aw.freedRow = aw.redStart;
  aw.bucketNext = ps.candList;
  aw.rowMark = ps.candList.offset(n);
  aw.cols.next = ps.candMark;
  aw.rows.next = ps.candMark.offset(n);
  aw.cols.prev = ps.activeCols;
  aw.rows.prev = ps.activeCols.offset(n);
  aw.oldCount = ps.colTouched;
  aw.fillCount = ps.colTouched.offset(n);
  aw.aggrCol = Vec1<int>(work35);
  aw.aggrRow = aw.aggrCol.offset(n);
  aw.candStack = Vec1<int>(work14);
  aw.multiplier = Vec1<double>(work19);
  aw.rowFlag = IntSlots(work20);
  aw.actWork = Vec1<double>(work21);
  aw.freedCode = IntSlots(work12);
  aw.freedPairRow = IntSlots(work13);
  aw.mergeTarget = ps.mergeTarget;
  aw.act = act;
  aw.resultCode = resultCode;
  aw.dep.redStart = aw.redStart;
  aw.dep.colEqCnt = ps.candMark;
  aw.dep.colState = ps.activeCols;
  aw.dep.rowLeft = ps.activeCols.offset(n);
  aw.dep.rowState = IntSlots(work20);
  aw.dep.colOrder = Vec1<int>(work14);
  aw.dep.rowNextB = ps.colTouched;
  aw.dep.pivotCols = Vec1<int>(work35);
  aw.dep.rowPrevB = aw.dep.pivotCols.offset(n);
  aw.dep.dense = Vec1<double>(work19);
  aw.dep.rowCoef = Vec1<double>(work21);
  aw.dep.rowSize = Vec1<double>(work17).offset(n);
  aw.dep.termSize = Vec1<double>(work15).offset(n);
  aw.sparse.colPos = ps.candList;
  aw.sparse.rowState = ps.candList.offset(n);

  ScalingWork& sw = arrays.scaling;
  sw.runScale = Vec1<double>(runScale);
  sw.rowWork = Vec1<double>(work10);
  sw.counts = Vec1<int>(work35);

  for (int k = 1; k <= n + m; ++k) {
    md.scale[k] = 1.0;
    md.status[k] = 0;
  }

  bool consistent = true;
  for (int j = 1; j <= n && consistent; ++j) {
    md.boundCode[j] = 0;
    if (md.lo[j] - md.up[j] > p.feasTol) {
      sendMessage(p, "Inconsistent bounds on variable %ld", static_cast<long>(j));
      md.status[j] = 3;
      *resultCode = 4;
      consistent = false;
    } else if (isFixed(md.lo[j], md.up[j], p.fixTol)) {
      // Every row is still in the problem here, so the whole area is shifted.
      md.boundCode[j] = 1;
      md.status[j] = -3;
      shiftOutFixedColumn(md, j);
    }
  }
  Vec1<int> eq(rowEq);
  for (int i = 1; i <= m && consistent; ++i) {
    eq[i] = 0;
    if (md.rowUp[i] > p.infBound && md.rowLo[i] < -p.infBound) md.rowStatus[i] = -3;
    if (md.rowLo[i] - md.rowUp[i] > p.feasTol) {
      sendMessage(p, "Inconsistent bounds on constraint %ld", static_cast<long>(i));
      md.rowStatus[i] = 3;
      *resultCode = 4;
      consistent = false;
    }
  }

  // The first cycle runs no presolve pass with a mask of 0 or below or without
  // room for its row file, and none at all after inconsistent bounds.
  const int fullCap = rowIdxCap;
  startWithoutSparserRecords(aw, rowIdxCap);
  const bool firstPassRuns =
      consistent && procMask > 0 &&
      roomForPass(rowFilePlace(md, p.numNonzeros), p.numNonzeros, rowIdxCap, colIdxCap);
  if (!firstPassRuns) layOutActiveParts(p, md);

  if (consistent) {
    ps.procMask = procMask;  // the passes work on this private copy
    if ((p.procMask & QZ_PROC_SPARSER) == 0) ps.procMask &= ~QZ_PROC_SPARSER;
    runMainLoop(p, arrays, value, rowIdxCap, colIdxCap);

    if (*resultCode == 0 && p.procMask > 0) {
      // Columns the passes left with no room are removed.
      for (int j = 1; j <= n; ++j) {
        if (!md.columnActive(j) || !isFixed(md.lo[j], md.up[j], p.fixTol)) continue;
        recordRemoval(md, j, -8);
        shiftOutFixedColumn(md, j);
      }
    }
    if (*resultCode >= 0) {
      // Scaled columns whose scaling was taken back for the passes get it
      // again, also when a pass proved the problem infeasible or unbounded:
      // the caller reads the bounds and factors of a verdict in the units of
      // the others. (Out of room, the column file may be half rearranged and
      // is not to be used.)
      for (int j = 1; j <= n; ++j) {
        if (md.colType[j] <= 0) continue;
        if (md.status[j] < -1) {
          md.scale[j] = 1.0;
        } else if (md.scale[j] < 0) {
          const double s = -md.scale[j];
          md.scale[j] = s;
          if (md.up[j] < p.infBound) md.up[j] *= s;
          if (md.lo[j] > -p.infBound) md.lo[j] *= s;
          for (int q = md.colStart[j]; q < md.colStart[j + 1]; ++q) md.colVal[q] /= s;
          md.obj[j] /= s;
        }
      }
    }
    if (*resultCode < 0) {
      // The reduced problem is not to be used, and no records follow it.
      p.procMask &= ~QZ_PROC_SPARSER;
      *nnz = p.numNonzeros;
      return;
    }
  }

  placeSparserRecords(p, md, aw, fullCap);
  finalReport(p, md, colCount, rowsRemoved, resultCode);
  *nnz = p.numNonzeros;
}
