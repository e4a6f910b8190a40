// What an aggregator pass works with besides the model: the matrix arrays
// with their capacities, the linked storage order of the two files, and the
// driver's work arrays in the roles the aggregator gives them (the driver's
// table of roles names where each one lives).
#pragma once

#include "common/model.hpp"

namespace qz::detail {

// One of the caller's matrix arrays and the number of entries it holds.
// Positions 1..capacity may be written, nothing beyond.
template <class T>
struct Buffer {
  Vec1<T> data;
  int capacity = 0;
};

// Members of one file (columns or rows) linked in the order of their storage
// positions, so that positions grow along the chain. 0 ends a chain.
struct StorageOrder {
  Vec1<int> next, prev;
  int first = 0;
  int last = 0;
};

struct AggregatorWork {
  // The matrix arrays: the column file (rowIdx, colVal) with room for the
  // stored substitutions, and the row file (colIdx, column numbers only).
  Buffer<int> rowIdx;
  Buffer<double> colVal;
  Buffer<int> colIdx;

  Vec1<int> rowEq;  // over rows: 0 for an equality row, 1 otherwise

  // Over columns: per-column work of the pass (sizes of the rebuilt areas,
  // then the next free position of each) and of the dependent rows.
  Vec1<int> redStart;
  // Count buckets of the free-column phase: next column (over columns) and
  // previous column (candStack); -1 not linked, -2 never a candidate, -3 the
  // column became empty. The heads, indexed by count, are in rowFlag.
  Vec1<int> bucketNext;
  Vec1<int> candStack;  // max(n, m): the stack of doubleton rows, or bucket links
  IntSlots rowFlag;     // over rows: on the stack; bucket heads
  Vec1<int> rowMark;    // over rows: a row of the pivot column not yet matched
  StorageOrder cols;    // colNext/colPrev
  StorageOrder rows;    // rowNext/rowPrev
  Vec1<int> oldCount;   // over columns: entries a pivot-row column keeps
  Vec1<int> fillCount;  // over rows: fill entries - 1, then the fill position
  Vec1<int> aggrCol, aggrRow;  // the eliminated pairs in order
  Vec1<double> multiplier;     // over rows: -a_ic/a_rc, and 1/a_rc for row r
  Vec1<double> actWork;        // over rows: double work of the dependent rows
  // Row activity bounds of the free-column phase, for rows written as
  // a*x - t_i = rowShift[i] (the slack t_i of an inequality row included).
  Activity act;

  int procMask = 0;  // the driver's working mask
  int* resultCode = nullptr;

  // The layout of one pass (see storage.hpp): the first position above the
  // packed removed entries, the usable length of rowIdx/colVal, and the
  // lowest position of the stored substitutions.
  int freePos = 0;
  int usedLen = 0;
  int topPos = 0;
  int fillIn = 0;  // fill entries created by the last aggregate call
};

}  // namespace qz::detail
