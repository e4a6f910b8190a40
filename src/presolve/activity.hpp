// Row activity bounds and the two item-local changes of the matrix files.
#pragma once

#include <cmath>
#include <utility>

#include "common/model.hpp"

namespace qz::detail {

// Lays out the storage area of column j: an active column keeps its entries
// in active rows with |a| > zeroTol at the front, colBeg[j] = colStart[j] ..
// colEnd[j], and every other entry behind them; onActive(i) is called for the
// row of each entry left in front. A removed column gets colBeg = colEnd = 0.
template <class OnActive>
void layOutColumn(const PresolveParams& params, Model& md, int j, OnActive onActive) {
  if (!md.columnActive(j)) {
    md.colBeg[j] = 0;
    md.colEnd[j] = 0;
    return;
  }
  const int first = md.colStart[j];
  int end = md.colStart[j + 1] - 1;
  for (int p = end; p >= first; --p) {
    const int i = md.rowIdx[p];
    if (md.rowActive(i) && std::fabs(md.colVal[p]) > params.zeroTol) {
      onActive(i);
    } else {
      std::swap(md.rowIdx[p], md.rowIdx[end]);
      std::swap(md.colVal[p], md.colVal[end]);
      --end;
    }
  }
  md.colBeg[j] = first;
  md.colEnd[j] = end;
}

// Adds (sign +1) or takes out (sign -1) the contribution of one column, whose
// entries are positions first..last of idx/val, to the activity bounds of its
// rows. An upper bound >= infBound or a lower bound <= -infBound is counted in
// the infinity counters instead of the sums.
void accumulateActivity(const PresolveParams& params, int first, int last, Vec1<const int> idx,
                        Vec1<const double> val, const Activity& act, int sign, double upper,
                        double lower);

// Recomputes the activity bounds of every row from scratch: all four arrays of
// rows 1..m zeroed, then every active column added over its active part with
// its current bounds. Drift from many incremental updates is gone afterwards.
void rebuildActivities(const PresolveParams& params, const Model& md, const Activity& act);

// The slack form of the activity bounds, in which the bound check works: the
// bounds of row i are moved into its sums, which then describe
// sum_j a_ij x_j - t over the row's slack t in [rowLo, rowUp], a value that has
// to equal rowShift[i]. An infinite row bound counts as one more infinite term.
void moveRowBoundsIn(const PresolveParams& params, const Model& md, const Activity& act, int i);

// rebuildActivities, then every row's bounds moved in.
void rebuildSlackActivity(const PresolveParams& params, const Model& md, const Activity& act);

// Recomputes the slack-form activity bounds of the rows rows[first..last] (a
// column's active part) from their row-file entries and the current bounds.
void refreshSlackActivity(const PresolveParams& params, const Model& md, const Activity& act,
                          int first, int last, Vec1<const int> rows);

// Replaces one bound of a column (entries first..last) by newBound in the
// activity bounds of its rows. side is +1 for the upper bound, -1 for the lower
// one; it is overwritten with the sign of an infinite old or new bound.
void updateActivityBound(const PresolveParams& params, int first, int last, double oldBound,
                         double newBound, Vec1<const int> idx, Vec1<const double> val,
                         const Activity& act, int& side);

// Swaps positions a and b of one file; where the pass keeps position maps,
// the two entries' maps and the opposite file's map of them follow.
inline void swapEntries(const FileView& file, const FileView& opposite, int a, int b) {
  std::swap(file.idx[a], file.idx[b]);
  std::swap(file.val[a], file.val[b]);
  if (file.cross.data() == nullptr) return;
  std::swap(file.cross[a], file.cross[b]);
  opposite.cross[file.cross[a]] = a;
  opposite.cross[file.cross[b]] = b;
}

// The tolerances of the tests of row i's smallest and largest values against
// its bounds. There are two scales to a row: its own, feasTol relative to
// what makes up each sum (the largest magnitude among the terms that enter
// it, each entry over the column's bound that gives it while finite, and the
// row's finite right-hand sides, its bounds with the shift taken off, plus a
// few hundred roundings of the shift); and that of its shift, which holds the
// terms of the columns fixed so far and the gaps their fixing was allowed.
// Either may mislead: a large right-hand side held in the row's bounds leaves
// the shift at 0, and a large shift may cancel against the bounds (a
// right-hand side substituted away) in a row of small terms.
//
// A sum reaches a bound (the row forces its columns, or is redundant) only
// within both: fixing columns at bounds their row does not force would move
// every other row of theirs by the gap. A sum misses a bound so that the row
// cannot be met only beyond both.
struct RowTolerance {
  double minSum, maxSum;    // a sum this near a bound reaches it
  double minMiss, maxMiss;  // a sum that misses a bound by more leaves the row unmeetable
};
RowTolerance rowTolerance(const PresolveParams& params, const Model& md, int i);

// The tolerance of row i's shift alone, which bounds the others: each sum
// tolerance of rowTolerance is at most this, each miss tolerance at least this.
// A row whose extremes stand this far inside its bounds neither reaches nor
// misses them, whatever its own scale, so its own scale need not be found.
inline double shiftTolerance(const PresolveParams& params, const Model& md, int i) {
  return (std::fabs(md.rowShift[i]) + 1) * params.feasTol;
}

// Moves the entries of item k out of the active part of every opposite item it
// meets (each opposite item loses its last active position): the entry is
// found through the position map where the pass keeps one, else by a search
// of the opposite item's active part. With doShift,
// shift[i] -= value * a for each entry (i, a) of k's active part.
void detachEntries(const PresolveParams& params, int k, const FileView& own, const FileView& other,
                   Vec1<double> shift, double value, bool doShift);

}  // namespace qz::detail
