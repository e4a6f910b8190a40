// Two steps of the aggregator pass that stand on their own: dependent
// equality rows (first in the pass) and the sparser (last in the pass).
//
// Both read the Model as the pass has it: n, m, colStart, colBeg/colEnd (the
// active part of every column at the front of its area), rowBeg/rowEnd of
// the row file, status/rowStatus and rowShift, where rowShift[i] of an
// equality row is its whole right-hand side (the driver has added lo[n+i]). The matrix arrays are read and written through
// the Buffers of the work structs, which carry the capacities the writes are
// tested against; they name the same storage as md.rowIdx and md.colVal.
//
// The work arrays are the driver's, lent by the pass; "argument k" is the
// position of the array in presolveDriver's argument list. Counters kept in
// a double array are reached through IntSlots. Every array is free again
// when the call returns.
#pragma once

#include "common/buffer.hpp"
#include "common/model.hpp"

namespace qz::detail {

// What dependentRows works on, besides the parameter block and the Model.
// Reads params.numNonzeros (the factor area starts behind it), pivotAbsTol,
// depPivotTol, depDropTol, depRhsTol, feasTol and zeroTol.
struct DependentRowsWork {
  // The matrix arrays (arguments 39 and 24) with their capacity rowIdxCap.
  // The positions behind the stored matrix (behind params.numNonzeros, or
  // behind colStart[n+1] - 1 if that is later) up to the smaller capacity
  // are the factor area: scratch, overwritten by the call (the presolve
  // pass's row values there are lost). The row file is md.colIdx as the presolve pass left it: for every active
  // row, rowBeg..rowEnd lists exactly the active columns in which it has an
  // entry. It is only read.
  Buffer<int> rowIdx;
  Buffer<double> colVal;
  Vec1<const int> rowEq;  // rowEq (argument 26): 0 marks an equality row; m

  Vec1<int> redStart;     // colCount (argument 38); n
  Vec1<int> colEqCnt;     // candMark (argument 32), entries 1..n
  Vec1<int> colState;     // activeCols (argument 33), entries 1..n
  Vec1<int> rowLeft;      // activeCols + n (argument 33 from entry n+1); m
  IntSlots rowState;      // work20 (argument 20) as ints; m
  Vec1<int> colOrder;     // work14 (argument 14); max(n, m)
  Vec1<int> rowNextB;     // colTouched (argument 34), entries 1..m
  Vec1<int> rowPrevB;     // work35 + n (argument 35 from entry n+1); m
  Vec1<int> pivotCols;    // work35 (argument 35), entries 1..n
  Vec1<double> dense;     // work19 (argument 19); m
  Vec1<double> rowCoef;   // work21 (argument 21); m
  int* resultCode = nullptr;  // resultCode (argument 42)
};

// Finds the active equality rows that are linear combinations of other
// active equality rows and removes them: status -11, appended to elimList,
// their entries moved behind colEnd of their columns. Sends "%7ld rows
// dependent". A dependent row whose right-hand side the combination does not
// reproduce is reported, gets status 3 and resultCode 4. resultCode is set
// to 0 first, and to -2, without a message and with nothing removed, when
// the factor area runs out. Reorders entries inside the active parts of
// columns.
void dependentRows(PresolveParams& params, Model& md, DependentRowsWork& work);

// What sparser works on, besides the parameter block and the Model. Reads
// params.fixTol, zeroTol, pivotRelTol and pivotAbsTol.
struct SparserWork {
  // The matrix arrays (arguments 39 and 24) with their capacity rowIdxCap.
  Buffer<int> rowIdx;
  Buffer<double> colVal;
  // The row file with values that the pass builds for the sparser: colIdx
  // (argument 40, capacity colIdxCap) and the row values, which live in the
  // value array behind the stored matrix: data = value array + numNonzeros
  // (rowVal[p] is colVal[numNonzeros + p]), capacity rowIdxCap - numNonzeros.
  // Every active row lists its entries in the active columns, and no column
  // more often than its active part holds entries.
  Buffer<int> colIdx;
  Buffer<double> rowVal;
  Vec1<const int> rowEq;  // rowEq (argument 26): 0 marks an equality row; m
  Vec1<int> colPos;       // candList (argument 31), entries 1..n
  Vec1<int> rowState;     // candList + n (argument 31 from entry n+1); m
  double sweepTol = 1e-4;  // another sweep while eliminated / (left + 1) exceeds it
  int* resultCode = nullptr;  // resultCode (argument 42)
};

// Adds multiples of equality rows to the rows whose pattern contains theirs
// so that entries cancel; right-hand sides move with the rows. Sweeps the
// rows until a sweep eliminates too little, then rebuilds the column file
// from the row file (surviving entries in row order, removed entries behind
// them, all areas moved down to one contiguous sequence) and sends "%7ld
// nonzeros eliminated". Records nothing for postsolve and leaves
// numNonzeros alone (the pass sets it to colStart[n+1] - 1). A row file that
// lies outside its arrays, or names more entries of a column than its active
// part holds, changes nothing and sets resultCode -2.
void sparser(PresolveParams& params, Model& md, SparserWork& work);

}  // namespace qz::detail
