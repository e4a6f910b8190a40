/*
 * Finds room for columns and rows that grow while the aggregator substitutes. Each file is a
 * linked list kept in order of position, and here colEnd and rowEnd hold entry counts, not last
 * positions. A request for room tries the gap behind the member first, then compacts the file if
 * its tail is short, then moves the member to the tail and to the end of the list. Columns must
 * stay below topPos, where the stored substitutions begin.
 */
#include "aggregator/storage.hpp"

#include "common/message.hpp"

namespace qz::detail {

// The two ranges may overlap, so the direction matters. Moving 4 entries from 3 to 5 copies 6 to 8
// first; starting with 3 would overwrite position 5 before it was read.
void moveEntries(Vec1<int> idx, Vec1<double> val, int from, int to, int count) {
  if (from == to || count <= 0) return;
  if (to < from) {
    for (int t = 0; t < count; ++t) {
      idx[to + t] = idx[from + t];
      val[to + t] = val[from + t];
    }
  } else {
    for (int t = count - 1; t >= 0; --t) {
      idx[to + t] = idx[from + t];
      val[to + t] = val[from + t];
    }
  }
}

// Overwrites both links of k, so a member that is already listed has to be unlinked first. 0 ends
// the list in either direction.
void appendLast(StorageOrder& order, int k) {
  order.next[k] = 0;
  order.prev[k] = order.last;
  if (order.last != 0)
    order.next[order.last] = k;
  else
    order.first = k;
  order.last = k;
}

void unlinkMember(StorageOrder& order, int k) {
  const int before = order.prev[k];
  const int after = order.next[k];
  if (before != 0)
    order.next[before] = after;
  else
    order.first = after;
  if (after != 0)
    order.prev[after] = before;
  else
    order.last = before;
  order.next[k] = 0;
  order.prev[k] = 0;
}

// Counts only the tail: a last column at 40 with 5 entries and topPos 100 leaves 55. Gaps between
// columns count only after ccompress has closed them.
int columnFree(const Model& md, const AggregatorWork& aw) {
  const int last = aw.cols.last;
  const int end = last != 0 ? md.colBeg[last] + md.colEnd[last] : aw.freePos + 1;
  return aw.topPos - end;
}

int rowFree(const PresolveParams& params, const Model& md, const AggregatorWork& aw) {
  const int last = aw.rows.last;
  const int end = last != 0 ? md.rowBeg[last] + md.rowEnd[last] : 1;
  return params.rowFileLen - end;
}

// Storage order lets each column slide down without overwriting one still to be moved. With forced
// set, the file is extended even if closing the gaps gave enough room.
void ccompress(PresolveParams& params, Model& md, AggregatorWork& aw, int need, bool forced) {
  if (params.msgLevel > 7) sendMessage(params, "Compressing column file");
  const Vec1<int> count = md.colEnd;
  int w = aw.freePos + 1;
  for (int j = aw.cols.first; j != 0; j = aw.cols.next[j]) {
    if (md.colBeg[j] > w) {
      moveEntries(md.rowIdx, md.colVal, md.colBeg[j], w, count[j]);
      md.colBeg[j] = w;
    }
    w += count[j];
  }
  *aw.resultCode = 0;
  if (aw.topPos - w - 1 >= need && !forced) return;

  const char* const noRoom = "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS";
  if (params.msgLevel > 3) sendMessage(params, noRoom);
  const long long newLen = aw.usedLen + aw.usedLen / 2 + static_cast<long long>(need);
  if (newLen > aw.colVal.capacity || newLen > aw.rowIdx.capacity) {
    // The file cannot grow: the pass stops, and says why at every level.
    if (params.msgLevel <= 3) sendMessage(params, noRoom);
    *aw.resultCode = -2;
    return;
  }
  // The stored substitutions move up to the new end, and the starts of their
  // copies with them.
  const int shift = static_cast<int>(newLen) - aw.usedLen;
  moveEntries(md.rowIdx, md.colVal, aw.topPos, aw.topPos + shift, aw.usedLen - aw.topPos);
  for (int p = params.aggrEliminated; p >= 1; --p) {
    md.colBeg[aw.aggrCol[p]] += shift;
    md.rowBeg[aw.aggrRow[p]] += shift;
  }
  aw.topPos += shift;
  aw.usedLen = static_cast<int>(newLen);
}

// With forced set this ends in -2 however much room the closed gaps gave.
void rcompress(PresolveParams& params, Model& md, AggregatorWork& aw, int need, bool forced) {
  if (params.msgLevel > 7) sendMessage(params, "Compressing row file");
  const Vec1<int> count = md.rowEnd;
  const Vec1<int> colIdx = md.colIdx;
  int w = 1;
  for (int i = aw.rows.first; i != 0; i = aw.rows.next[i]) {
    const int from = md.rowBeg[i];
    if (from != w) {
      for (int t = 0; t < count[i]; ++t) colIdx[w + t] = colIdx[from + t];
      md.rowBeg[i] = w;
    }
    w += count[i];
  }
  if (params.rowFileLen - w >= need && !forced) {
    *aw.resultCode = 0;
    return;
  }
  // The row file cannot grow: the pass stops, and says why at every level.
  *aw.resultCode = -2;
  sendMessage(params, "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS");
}

// Leaves count[k] to the caller. Any colBeg may change here, so positions computed before the call
// are stale.
bool makeColumnRoom(PresolveParams& params, Model& md, AggregatorWork& aw, int k, int realCount,
                    int need, int& compactions) {
  const Vec1<int> count = md.colEnd;
  const int after = aw.cols.next[k];
  const int limit = after != 0 ? md.colBeg[after] : aw.topPos;
  if (limit - (md.colBeg[k] + realCount) >= need) return true;

  if (columnFree(md, aw) < params.numRows) {
    ccompress(params, md, aw, params.numItems, compactions > 0);
    ++compactions;
    if (*aw.resultCode < 0) return false;
  }
  if (aw.cols.last != k) {
    const int last = aw.cols.last;
    const int to = md.colBeg[last] + count[last];
    moveEntries(md.rowIdx, md.colVal, md.colBeg[k], to, realCount);
    md.colBeg[k] = to;
    unlinkMember(aw.cols, k);
    appendLast(aw.cols, k);
  }
  return true;
}

// On true the count already includes the extra positions, which the caller has yet to fill; on
// false it is unchanged.
bool makeRowRoom(PresolveParams& params, Model& md, AggregatorWork& aw, int i, int extra,
                 int& compactions) {
  const Vec1<int> count = md.rowEnd;
  const int after = aw.rows.next[i];
  const int limit = after != 0 ? md.rowBeg[after] : params.rowFileLen;
  if (limit - (md.rowBeg[i] + count[i]) >= extra) {
    count[i] += extra;
    return true;
  }

  if (rowFree(params, md, aw) < params.numCols) {
    rcompress(params, md, aw, params.numItems, compactions > 0);
    ++compactions;
    if (*aw.resultCode < 0) return false;
  }
  if (aw.rows.last != i) {
    // Read after the compaction, which may have moved both rows.
    const int last = aw.rows.last;
    const int to = md.rowBeg[last] + count[last];
    const int from = md.rowBeg[i];
    for (int t = 0; t < count[i]; ++t) md.colIdx[to + t] = md.colIdx[from + t];
    md.rowBeg[i] = to;
    unlinkMember(aw.rows, i);
    appendLast(aw.rows, i);
  }
  count[i] += extra;
  return true;
}

// Packs the columns directly below the stored substitutions, last one first so that none is
// overwritten before its move. topPos ends at the lowest column's start, and colEnd still holds
// counts.
void finishLayout(Model& md, AggregatorWork& aw) {
  int pos = aw.topPos;
  for (int j = aw.cols.last; j != 0; j = aw.cols.prev[j]) {
    pos -= md.colEnd[j];
    moveEntries(md.rowIdx, md.colVal, md.colBeg[j], pos, md.colEnd[j]);
    md.colBeg[j] = pos;
  }
  aw.topPos = pos;
}

}  // namespace qz::detail
