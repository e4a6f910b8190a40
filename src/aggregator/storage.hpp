// The storage under the substitutions, inside the caller's fixed arrays.
//
// While aggregate runs, rowIdx/colVal are laid out from low to high as
//   1 .. freePos-1        the removed entries of all columns, packed
//   above freePos         the column file: the active columns in storage
//                         order, column j holding colCnt[j] entries from
//                         colBeg[j], gaps allowed; then its free tail
//   topPos .. usedLen-1   the stored substitutions, the newest lowest: the
//                         copy of the eliminated column (pivot entry first)
//                         and below it the rest of the pivot row (column
//                         index in rowIdx, value in colVal)
// and colIdx[1..rowFileLen] holds the row file (column numbers only), row i
// holding rowCnt[i] entries from rowBeg[i], then its free tail. colEnd and
// rowEnd hold the counts colCnt and rowCnt meanwhile. A member only ever
// moves to the end of its file, so positions grow along the storage order.
//
// A file is compacted only when its free tail is shorter than one full
// column (numRows) or row (numCols), and then for numItems positions at
// once; otherwise a growing member moves to the end of its file in one copy.
#pragma once

#include "aggregator/context.hpp"

namespace qz::detail {

// Moves count entries (index and value) from position from to position to;
// the two ranges may overlap.
void moveEntries(Vec1<int> idx, Vec1<double> val, int from, int to, int count);

void appendLast(StorageOrder& order, int k);
void unlinkMember(StorageOrder& order, int k);

// Free positions behind the last column, below topPos; and behind the last
// row, up to rowFileLen.
int columnFree(const Model& md, const AggregatorWork& aw);
int rowFree(const PresolveParams& params, const Model& md, const AggregatorWork& aw);

// Compacts the column file down to freePos + 1. When the free tail is then
// shorter than need, or the call is forced, tries to grow usedLen (the
// stored area moves up, the starts of the stored copies with it). Leaves
// *aw.resultCode 0, or -2 when the arrays cannot grow that far.
void ccompress(PresolveParams& params, Model& md, AggregatorWork& aw, int need, bool forced);

// Compacts the row file from position 1; it cannot grow. Leaves
// *aw.resultCode 0, or -2 when the free tail is shorter than need or the
// call is forced.
void rcompress(PresolveParams& params, Model& md, AggregatorWork& aw, int need, bool forced);

// Room for need more entries behind the first realCount entries of column k
// (its last real entry). May compact the column file (forced when
// compactions, counted by the caller within one step, is above 0) and move
// column k to the end of the file. False when the storage ran out.
bool makeColumnRoom(PresolveParams& params, Model& md, AggregatorWork& aw, int k, int realCount,
                    int need, int& compactions);

// Row i takes extra more positions at the end of its list (extra may be -1
// to give back a slot). May compact the row file (forced when compactions is
// above 0) and move row i to the end of the file. False when the storage ran
// out.
bool makeRowRoom(PresolveParams& params, Model& md, AggregatorWork& aw, int i, int extra,
                 int& compactions);

// Places the columns of the column file contiguously just below topPos, in
// storage order, and lowers topPos to the first of them.
void finishLayout(Model& md, AggregatorWork& aw);

}  // namespace qz::detail
