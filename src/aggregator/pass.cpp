// The aggregator pass: memory checks, dependent rows, the substitutions with
// the column file packed before and rebuilt after them, the postsolve records
// of the eliminated pairs, and the sparser.
#include <algorithm>
#include <climits>
#include <cmath>

#include "aggregator/aggregator.hpp"
#include "aggregator/storage.hpp"
#include "common/message.hpp"

namespace qz::detail {

namespace {

// Dependent equality rows (bit 512): removed with status -11, or reported
// with resultCode 4 when their right-hand sides disagree. The factor columns
// use the positions of rowIdx/colVal behind the stored matrix.
void runDependentRows(PresolveParams& params, Model& md, AggregatorWork& aw) {
  dependentRows(params, md, aw);
}

// The sparser (bit 1024), on the row file with values that the pass has just
// built: row i lists its active columns in increasing order at rowBeg[i] ..
// rowEnd[i] of colIdx, with the values in md.rowVal (colVal behind the
// stored entries). The pass sets numNonzeros from colStart afterwards.
void runSparser(PresolveParams& params, Model& md, AggregatorWork& aw, int stored,
                long extent) {
  aw.sparse.rowVal = {md.rowVal, aw.colVal.capacity - stored};
  aw.sparse.recordFloor = stored + extent;
  sparser(params, md, aw);
}

// The removed entries of every column packed from position 1, and the active
// parts of the active columns copied behind the stored matrix (from nnz + 1),
// in column order. freePos is the first position above the packed entries.
void packColumns(Model& md, AggregatorWork& aw, int nnz) {
  int w = 1;
  int a = nnz + 1;
  for (int j = 1; j <= md.n; ++j) {
    const int areaEnd = md.colStart[j + 1] - 1;
    int removedFrom = md.colStart[j];
    if (md.status[j] >= -1) {
      const int count = md.colEnd[j] - md.colBeg[j] + 1;
      moveEntries(md.rowIdx, md.colVal, md.colBeg[j], a, count);
      removedFrom = md.colEnd[j] + 1;
      md.colBeg[j] = a;
      a += count;
      md.colEnd[j] = a - 1;
    }
    md.colStart[j] = w;
    const int removed = areaEnd - removedFrom + 1;
    moveEntries(md.rowIdx, md.colVal, removedFrom, w, removed);
    w += removed;
  }
  md.colStart[md.n + 1] = w;
  aw.freePos = w;
}

// After the substitutions: every column's area becomes its active entries,
// then one entry for each stored pivot row that held it, then its packed
// removed entries. False when that does not fit below the stored layout.
bool rebuildColumns(PresolveParams& params, Model& md, AggregatorWork& aw) {
  const int n = md.n;
  Vec1<int> size = aw.redStart;
  long long total = 0;
  for (int j = 1; j <= n; ++j) {
    size[j] = md.colStart[j + 1] - md.colStart[j];
    if (md.status[j] >= -1) size[j] += md.colEnd[j] - md.colBeg[j] + 1;
  }
  for (int p = 1; p <= params.aggrEliminated; ++p) {
    const int r = aw.aggrRow[p];
    for (int q = md.rowBeg[r]; q <= md.rowEnd[r]; ++q) size[md.rowIdx[q]] += 1;
  }
  for (int j = 1; j <= n; ++j) total += size[j];
  if (total + 1 > aw.topPos) {
    sendMessage(params, "Ran out of REAL memory");
    *aw.resultCode = -2;
    return false;
  }

  // From the last column to the first: the packed removed entries only move
  // up, so none is overwritten before it is copied; the active entries come
  // from above the new layout. redStart[j] becomes the next free position of
  // column j behind its active entries.
  int end = static_cast<int>(total);
  for (int j = n; j >= 1; --j) {
    const int start = end - size[j] + 1;
    const int removedFrom = md.colStart[j];
    const int removed = md.colStart[j + 1] - removedFrom;
    moveEntries(md.rowIdx, md.colVal, removedFrom, end - removed + 1, removed);
    int next = start;
    if (md.status[j] >= -1) {
      const int count = md.colEnd[j] - md.colBeg[j] + 1;
      moveEntries(md.rowIdx, md.colVal, md.colBeg[j], start, count);
      next = start + count;
    }
    md.colBeg[j] = start;
    md.colEnd[j] = next - 1;
    size[j] = next;
    md.colStart[j + 1] = end + 1;
    end = start - 1;
  }
  md.colStart[1] = 1;

  // Each column of a pivot row keeps that row's entry right behind its
  // active part, for postsolve.
  for (int p = 1; p <= params.aggrEliminated; ++p) {
    const int r = aw.aggrRow[p];
    for (int q = md.rowBeg[r]; q <= md.rowEnd[r]; ++q) {
      const int k = md.rowIdx[q];
      const int at = size[k]++;
      md.rowIdx[at] = r;
      md.colVal[at] = md.colVal[q];
    }
  }
  return true;
}

// The row file with values for the sparser, rebuilt from the active parts of
// the active columns from each active row's rowBeg, with the values behind
// the numNonzeros column values.
void buildValuedRowFile(Model& md) {
  for (int i = 1; i <= md.m; ++i)
    if (md.rowActive(i)) md.rowEnd[i] = md.rowBeg[i] - 1;
  for (int j = 1; j <= md.n; ++j) {
    if (!md.columnActive(j)) continue;
    for (int q = md.colBeg[j]; q <= md.colEnd[j]; ++q) {
      const int i = md.rowIdx[q];
      const int at = ++md.rowEnd[i];
      md.colIdx[at] = j;
      md.rowVal[at] = md.colVal[q];
    }
  }
}

// The furthest position of the row file now, over the active rows.
long long rowFileExtent(const Model& md) {
  long long extent = 0;
  for (int i = 1; i <= md.m; ++i)
    if (md.rowActive(i)) extent = std::max<long long>(extent, md.rowEnd[i]);
  return extent;
}

void substitute(PresolveParams& params, Model& md, AggregatorWork& aw, int nnz) {
  const int n = md.n;
  packColumns(md, aw, nnz);
  for (int j = 1; j <= n; ++j)
    if (md.columnActive(j)) md.boundCode[j] = (md.boundCode[j] & 3) + 4 * md.colType[j];

  aggregate(params, md, aw);
  if (*aw.resultCode != 0) return;
  settleEliminatedFreedColumns(params, md, aw);
  if (!rebuildColumns(params, md, aw)) return;

  for (int p = 1; p <= params.aggrEliminated; ++p) {
    const int c = aw.aggrCol[p];
    const int r = aw.aggrRow[p];
    ++*md.elimCount;
    md.elimList[*md.elimCount] = c;
    md.status[c] = -10;
    ++*md.elimCount;
    md.elimList[*md.elimCount] = n + r;
    md.rowStatus[r] = -10;
  }
  sendMessage(params, "%7ld%s%7ld%s", static_cast<long>(params.aggrEliminated),
              " row/cols eliminated, ", static_cast<long>(aw.fillIn), " fill-in created.");
  params.numNonzeros = md.colStart[n + 1] - 1;
}

// The sparser's records move behind the stored matrix at the end of the
// driver, where one more position heads them; the top position of
// rowIdx/value is kept for that head from the first run of the sparser on
// (until then every pass has the arrays whole). A run that records nothing
// gives the position back.
void holdRecordHead(AggregatorWork& aw) {
  if (aw.recordHead != 0) return;
  aw.recordHead = aw.rowIdx.capacity;
  aw.recordEnd = aw.recordHead;
  aw.rowIdx.capacity -= 1;
  aw.colVal.capacity -= 1;
}

void releaseUnusedRecordHead(AggregatorWork& aw) {
  if (aw.recordHead == 0 || aw.recordEnd != aw.recordHead) return;
  aw.recordHead = 0;
  aw.rowIdx.capacity += 1;
  aw.colVal.capacity += 1;
  aw.recordEnd = aw.rowIdx.capacity + 1;
}

void sparsify(PresolveParams& params, Model& md, AggregatorWork& aw) {
  // The row values go behind the stored matrix.
  const int stored = std::max(params.numNonzeros, md.colStart[md.n + 1] - 1);
  const long long nnz = stored;
  const long long extent = rowFileExtent(md);
  holdRecordHead(aw);
  if (aw.colVal.capacity < 2 * nnz || nnz + extent > aw.colVal.capacity ||
      extent > aw.colIdx.capacity) {
    releaseUnusedRecordHead(aw);
    sendMessage(params, "Sparser skipped due to memory limit");
    return;
  }
  md.rowVal = md.colVal.offset(stored);
  buildValuedRowFile(md);
  runSparser(params, md, aw, stored, static_cast<long>(extent));
  releaseUnusedRecordHead(aw);
  params.numNonzeros = md.colStart[md.n + 1] - 1;
}

// The last check of every pass: the stored entries fit the matrix arrays.
void checkStoredEntries(PresolveParams& params, AggregatorWork& aw) {
  if (aw.rowIdx.capacity < params.numNonzeros || aw.colVal.capacity < params.numNonzeros) {
    sendMessage(params, "Memory error in aggregator");
    *aw.resultCode = -2;
  }
}

}  // namespace

void prepareAggregatorPass(const PresolveParams& params, Model& md, AggregatorWork& aw) {
  const double inf = params.infBound;
  keepFreedColumnRecords(params, md, aw);
  for (int j = 1; j <= md.n; ++j)
    if (md.columnActive(j)) md.boundCode[j] = (md.lo[j] > -inf ? 1 : 0) + (md.up[j] < inf ? 2 : 0);
  for (int i = 1; i <= md.m; ++i) {
    const double lo = md.rowLo[i];
    if (md.rowUp[i] - lo < (std::fabs(lo) + 1) * params.fixTol) {
      aw.rowEq[i] = 0;
      if (md.rowActive(i)) md.rowShift[i] += lo;
    } else {
      aw.rowEq[i] = 1;
    }
  }
}

void restoreEqualityShifts(const PresolveParams& /*params*/, Model& md, const AggregatorWork& aw) {
  for (int i = 1; i <= md.m; ++i)
    if (md.rowActive(i) && aw.rowEq[i] == 0) md.rowShift[i] -= md.rowLo[i];
}

void aggregatorSkipped(PresolveParams& params, AggregatorWork& aw) {
  params.aggrEliminated = 0;
  sendMessage(params, "Aggregator skipped due to memory limit");
  checkStoredEntries(params, aw);
}

namespace {

// What the column file stores: numNonzeros entries, or more when the
// caller's areas reach further.
int storedEntries(const PresolveParams& params, const Model& md) {
  return std::max(params.numNonzeros, md.colStart[md.n + 1] - 1);
}

}  // namespace

bool aggregatorHasRoom(const PresolveParams& params, const Model& md, const AggregatorWork& aw) {
  const long long nnz = storedEntries(params, md);
  return 3 * nnz <= aw.rowIdx.capacity && 3 * nnz <= aw.colVal.capacity &&
         2 * nnz <= aw.colIdx.capacity;
}

// The columns a doubleton row left free, after the substitutions (or in their
// place): their records back, and their bounds too where they stay with
// entries in other rows; before the sparser, which may combine their rows.
void settleFreedColumns(const PresolveParams& params, Model& md, AggregatorWork& aw) {
  restoreFreedColumnRecords(md, aw);
  if (*aw.resultCode == 0) returnFreedBounds(params, md, aw);
}

void aggregatorPass(PresolveParams& params, Model& md, AggregatorWork& aw) {
  const int nnz = storedEntries(params, md);
  params.rowFileLen = static_cast<int>(std::min<long long>(2LL * nnz, INT_MAX));
  if (!aggregatorHasRoom(params, md, aw)) {
    aggregatorSkipped(params, aw);
    settleFreedColumns(params, md, aw);
    return;
  }

  params.aggrEliminated = 0;
  aw.usedLen = std::min(aw.rowIdx.capacity, aw.colVal.capacity);
  params.rowFileLen = aw.colIdx.capacity;
  bool go = true;
  if (aw.procMask & QZ_PROC_DEPROWS) {
    runDependentRows(params, md, aw);
    go = *aw.resultCode == 0;
  }
  if (go && (aw.procMask & QZ_PROC_AGGREGATE)) {
    substitute(params, md, aw, nnz);
    go = *aw.resultCode == 0;
  }
  settleFreedColumns(params, md, aw);
  if (go && (aw.procMask & QZ_PROC_SPARSER)) sparsify(params, md, aw);
  checkStoredEntries(params, aw);
}

}  // namespace qz::detail
