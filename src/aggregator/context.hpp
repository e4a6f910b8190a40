// What an aggregator pass works with besides the model: the matrix arrays
// with their capacities, the linked storage order of the two files, and the
// driver's work arrays in the roles the aggregator gives them (the driver's
// table of roles names where each one lives).
#pragma once

#include "common/buffer.hpp"
#include "common/model.hpp"

namespace qz::detail {

// Members of one file (columns or rows) linked in the order of their storage
// positions, so that positions grow along the chain. 0 ends a chain.
struct StorageOrder {
  Vec1<int> next, prev;
  int first = 0;
  int last = 0;
};

// The roles dependentRows gives the driver's work arrays (the driver's table
// of roles names where each one lives). Every array is free again when the
// call returns.
struct DependentRowsRoles {
  Vec1<int> redStart;    // over columns: start of each column's stored part
  Vec1<int> colEqCnt;    // over columns: its entries in candidate rows, then its stored length
  Vec1<int> colState;    // over columns: 0 free, 1 used, 2 pivot, -1 rejected; then the sort key
  Vec1<int> rowLeft;     // over rows: entries in columns not yet used (not yet loaded)
  // Over rows: 0 candidate without pivot, 1 pivot row or no candidate, -1 a
  // candidate that failed once as the trigger of a column.
  IntSlots rowState;
  // max(n, m): the queue of singleton columns, the bucket heads by row count,
  // the column order of the numeric phase, the columns without pivot.
  Vec1<int> colOrder;
  Vec1<int> rowNextB;    // over rows: next row in a count bucket; the rows of the dense column
  Vec1<int> rowPrevB;    // over rows: previous row in a count bucket; the dense column's marks
  Vec1<int> pivotCols;   // over columns: a copy of colEqCnt, then the pivot columns in order
  Vec1<double> dense;    // over rows: the dense work column, then the residual right-hand sides
  Vec1<double> rowCoef;  // over rows: combination coefficients, then accumulated magnitudes
  Vec1<double> rowSize;  // over rows: the largest entry of each candidate row (1 for the others)
  Vec1<double> termSize;  // over rows: the magnitudes a dense entry was summed from
};

// The roles of the sparser: the row values of the row file with values that
// the pass builds (they live in the value array behind the stored matrix:
// rowVal[p] is colVal[numNonzeros + p], capacity rowIdxCap - numNonzeros),
// and two int arrays of work.
struct SparserRoles {
  Buffer<double> rowVal;
  Vec1<int> colPos;    // over columns: position in the current pivot row, 0 if not in it
  Vec1<int> rowState;  // over rows: 0 may take part, 1 unchanged pivot row, 2 removed
  // The highest position of rowIdx/colVal the sparser works in (the stored
  // entries and the row values behind them); its records go above it.
  long recordFloor = 0;
  double sweepTol = 1e-4;  // another sweep while eliminated / (left + 1) exceeds it
};

struct AggregatorWork {
  // The matrix arrays: the column file (rowIdx, colVal) with room for the
  // stored substitutions, and the row file (colIdx, column numbers only).
  Buffer<int> rowIdx;
  Buffer<double> colVal;
  Buffer<int> colIdx;

  Vec1<int> rowEq;  // over rows: 0 for an equality row, 1 otherwise

  // Over columns: per-column work of the pass (sizes of the rebuilt areas,
  // then the next free position of each).
  Vec1<int> redStart;
  // Over columns, while the substitutions run (the same storage as
  // redStart): the two-entry row through which the bounds of a column that a
  // doubleton row left free went to its partner, 0 for the others.
  Vec1<int> freedRow;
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
  // Over columns: the record of each column a doubleton row left free
  // (boundCode -(4k + f)), 0 for the others, kept across the pass.
  IntSlots freedCode;
  // Over columns: the two-entry equality row through which each such column
  // gave its bounds away, found when the pass starts (before the fill of its
  // substitutions can give another row the same two columns), 0 for the
  // others.
  IntSlots freedPairRow;
  // Columns into which duplicate columns were merged (1), during the doubleton
  // phase.
  IntSlots mergeTarget;
  // Row activity bounds of the free-column phase, for rows written as
  // a*x - t_i = rowShift[i] (the slack t_i of an inequality row included).
  Activity act;
  DependentRowsRoles dep;
  SparserRoles sparse;

  int procMask = 0;  // the driver's working mask
  int* resultCode = nullptr;

  // The layout of one pass (see storage.hpp): the first position above the
  // packed removed entries, the usable length of rowIdx/colVal, and the
  // lowest position of the stored substitutions.
  int freePos = 0;
  int usedLen = 0;
  int topPos = 0;
  int fillIn = 0;  // fill entries created by the last aggregate call
  // The sparser's postsolve records lie at recordEnd .. (the top of the
  // arrays), above the capacity the passes are given; recordEnd is one above
  // the capacity while there is none. Once a run of the sparser has recorded
  // something, the top position of the arrays (recordHead, 0 until then) is
  // held for the records' head, and the records lie at recordEnd ..
  // recordHead - 1.
  int recordEnd = 0;
  int recordHead = 0;
};

}  // namespace qz::detail
