// Dependent equality rows. The active equality rows are factorized column by
// column with a left-looking elimination that gives each independent row one
// pivot column; a row left without a pivot is a combination of the others
// and leaves the problem (status -11, postsolve puts it at its value, basic).
// Its right-hand side must be the one the combination gives, else the
// problem is infeasible.
//
// Factor storage: a pivot column is positions redStart[j] .. redStart[j] +
// colEqCnt[j] - 1 of the matrix arrays, pivot entry first. Pivots found
// without arithmetic keep their entries in their own active part; reduced
// columns go to the scratch area behind the stored matrix. Pivot columns are
// lower triangular in pivot order: a pivot column has no entry in the rows of
// earlier pivots.
//
// No tolerance of the search hangs on the units a row was written in: a pivot
// is judged against the largest entry of its row (rowSize), as if every row
// were divided by it, and whether a reduced entry is there at all against the
// magnitudes of the terms it was summed from (termSize), so that two
// independent rows of entries near 1e-9 stay independent, a row's entries of
// 1e-7 beside entries of 1e5 still count, and a tiny multiple of a row is
// still dependent.
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "aggregator/aggregator.hpp"
#include "common/heapsort.hpp"
#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"

namespace qz::detail {

namespace {

constexpr int kDependentRow = -11;
// A pivot must reach this share of the largest entry of its column.
constexpr double kRelativePivot = 0.01;

// Column states of the symbolic phase.
constexpr int kFree = 0;
constexpr int kUsed = 1;
constexpr int kPivot = 2;
constexpr int kRejected = -1;

class DependentRowSearch {
 public:
  DependentRowSearch(PresolveParams& params, Model& md, AggregatorWork& aw)
      : p_(params),
        md_(md),
        aw_(aw),
        w_(aw.dep),
        n_(md.n),
        m_(md.m),
        usedLen_(std::min(aw.rowIdx.capacity, aw.colVal.capacity)) {}

  void run() {
    *aw_.resultCode = 0;
    prepare();
    peelSingletons();
    if (eqCount_ > 0) {
      reorderAfterPeeling();
      symbolicPhase();
      if (pivots_ < eqCount_) {
        if (!numericPhase()) return;
        if (pivots_ < eqCount_ && !verify()) return;
      }
    }
    const int dependent = eqCount_ - pivots_;
    sendMessage(p_, "%7ld%s", static_cast<long>(dependent), " rows dependent");
    if (dependent > 0) removeDependentRows();
    if (*aw_.resultCode == 4) sendMessage(p_, "Primal infeasibility detected");
  }

 private:
  int row(int q) const { return aw_.rowIdx[q]; }
  double val(int q) const { return aw_.colVal[q]; }
  // |val(q)| in the units of its row divided by its largest entry.
  double relative(int q) const { return std::fabs(val(q)) / w_.rowSize[row(q)]; }
  void swapEntries(int a, int b) {
    std::swap(aw_.rowIdx[a], aw_.rowIdx[b]);
    std::swap(aw_.colVal[a], aw_.colVal[b]);
  }

  // Moves the entries of candidate rows (rowState 0) of positions
  // first..first+count-1 to the front; returns how many there are.
  int candidatesToFront(int first, int count) {
    int last = first + count - 1;
    int q = first;
    while (q <= last) {
      if (w_.rowState[row(q)] == 0) {
        ++q;
      } else {
        swapEntries(q, last);
        --last;
      }
    }
    return last - first + 1;
  }

  // Whether row i is the two-entry row through which a doubleton row's free
  // column moved its bounds onto the other column (aw.freedCode names it).
  // Such a row stays: postsolve hands the partner's reduced cost to it when
  // the partner sits at a bound that came from the free column, and a row
  // removed as dependent keeps a zero dual.
  bool relatesFreedPair(int i) const {
    if (md_.rowEnd[i] != md_.rowBeg[i] + 1) return false;
    const int a = md_.colIdx[md_.rowBeg[i]];
    const int b = md_.colIdx[md_.rowEnd[i]];
    auto names = [&](int j, int k) {
      const int code = -aw_.freedCode[j];
      return code > 0 && code / 4 == k && (code & 3) != 0;
    };
    return names(a, b) || names(b, a);
  }

  void prepare() {
    eqCount_ = 0;
    for (int i = 1; i <= m_; ++i) {
      w_.rowLeft[i] = 0;
      w_.dense[i] = 0.0;
      w_.rowCoef[i] = 0.0;
      w_.rowSize[i] = 0.0;
      const bool candidate = md_.rowActive(i) && aw_.rowEq[i] == 0 && !relatesFreedPair(i);
      w_.rowState[i] = candidate ? 0 : 1;
      if (candidate) ++eqCount_;
    }
    for (int j = 1; j <= n_; ++j) {
      w_.redStart[j] = md_.colBeg[j];
      w_.colState[j] = kFree;
      if (!md_.columnActive(j)) {
        w_.colEqCnt[j] = 0;
        continue;
      }
      const int count = candidatesToFront(md_.colBeg[j], md_.colEnd[j] - md_.colBeg[j] + 1);
      w_.colEqCnt[j] = count;
      for (int q = md_.colBeg[j]; q < md_.colBeg[j] + count; ++q) {
        w_.rowLeft[row(q)] += 1;
        w_.rowSize[row(q)] = std::max(w_.rowSize[row(q)], std::fabs(val(q)));
      }
    }
    // A row without an entry above zero keeps unit size.
    for (int i = 1; i <= m_; ++i)
      if (!(w_.rowSize[i] > 0.0)) w_.rowSize[i] = 1.0;
  }

  // A column with a single entry among the candidate rows makes that row
  // independent: no combination can cancel the entry. The row is set aside
  // and its columns lose one candidate entry, which may expose more.
  void peelSingletons() {
    int queued = 0;
    for (int j = 1; j <= n_; ++j) {
      w_.pivotCols[j] = w_.colEqCnt[j];
      if (w_.colEqCnt[j] == 1) w_.colOrder[++queued] = j;
    }
    for (int front = 1; front <= queued; ++front) {
      const int j = w_.colOrder[front];
      if (w_.colEqCnt[j] != 1) continue;
      int r = 0;
      for (int q = w_.redStart[j]; q < w_.redStart[j] + w_.pivotCols[j] && r == 0; ++q)
        if (w_.rowState[row(q)] == 0) r = row(q);
      if (r == 0) continue;
      w_.colState[j] = kPivot;
      --eqCount_;
      w_.rowState[r] = 1;
      for (int q = md_.rowBeg[r]; q <= md_.rowEnd[r]; ++q) {
        const int k = md_.colIdx[q];
        if (--w_.colEqCnt[k] == 1) w_.colOrder[++queued] = k;
      }
    }
  }

  // Columns that lost entries to set-aside rows get their remaining
  // candidate entries back at the front; then the rows go into buckets by the
  // number of their free columns.
  void reorderAfterPeeling() {
    for (int j = 1; j <= n_; ++j) {
      if (w_.colState[j] == kFree && w_.colEqCnt[j] != w_.pivotCols[j])
        candidatesToFront(w_.redStart[j], w_.pivotCols[j]);
    }
    for (int b = 1; b <= n_; ++b) w_.colOrder[b] = 0;
    scan_ = n_ + 1;
    for (int i = 1; i <= m_; ++i)
      if (inBucket(i)) pushBucket(i);
  }

  // The buckets: heads in colOrder by rowLeft, links rowNextB/rowPrevB. A
  // candidate row is in a bucket exactly while it has free columns left;
  // rows that leave for good get rowLeft 0.
  bool inBucket(int i) const { return w_.rowState[i] == 0 && w_.rowLeft[i] > 0; }
  void pushBucket(int i) {
    const int b = w_.rowLeft[i];
    const int head = w_.colOrder[b];
    w_.rowNextB[i] = head;
    w_.rowPrevB[i] = 0;
    if (head != 0) w_.rowPrevB[head] = i;
    w_.colOrder[b] = i;
    scan_ = std::min(scan_, b);
  }
  void unlinkBucket(int i) {
    const int next = w_.rowNextB[i];
    const int prev = w_.rowPrevB[i];
    if (prev != 0)
      w_.rowNextB[prev] = next;
    else
      w_.colOrder[w_.rowLeft[i]] = next;
    if (next != 0) w_.rowPrevB[next] = prev;
  }

  // The column of row i that becomes its pivot, or 0: among the free columns
  // the one with the fewest candidate entries, whose entry in row i is not
  // small against the column's largest. The entry goes to the column's front.
  int choosePivotColumn(int i) {
    for (;;) {
      int k = 0;
      int fewest = INT_MAX;
      for (int q = md_.rowBeg[i]; q <= md_.rowEnd[i]; ++q) {
        const int c = md_.colIdx[q];
        if (w_.colState[c] == kFree && w_.colEqCnt[c] < fewest) {
          k = c;
          fewest = w_.colEqCnt[c];
        }
      }
      if (k == 0) return 0;
      const int first = w_.redStart[k];
      double largest = 0.0;
      int at = 0;
      for (int q = first; q < first + w_.colEqCnt[k]; ++q) {
        largest = std::max(largest, relative(q));
        if (row(q) == i) at = q;
      }
      const double tol = std::max(p_.pivotAbsTol, kRelativePivot * largest);
      if (at != 0 && relative(at) >= tol) {
        swapEntries(first, at);
        return k;
      }
      w_.colState[k] = kRejected;
    }
  }

  // Rows with the fewest free columns first: each takes a pivot among its
  // free columns, and all its free columns become used, so later pivots have
  // no entry in this row.
  void symbolicPhase() {
    while (scan_ <= n_) {
      const int i = w_.colOrder[scan_];
      if (i == 0) {
        ++scan_;
        continue;
      }
      const int k = choosePivotColumn(i);
      for (int q = md_.rowBeg[i]; q <= md_.rowEnd[i]; ++q) {
        const int c = md_.colIdx[q];
        if (w_.colState[c] > kFree) continue;
        w_.colState[c] = kUsed;
        for (int e = w_.redStart[c]; e < w_.redStart[c] + w_.colEqCnt[c]; ++e) {
          const int i2 = row(e);
          if (i2 == i || !inBucket(i2)) continue;
          unlinkBucket(i2);
          --w_.rowLeft[i2];
          if (w_.rowLeft[i2] > 0) pushBucket(i2);
        }
      }
      if (k != 0) {
        ++pivots_;
        w_.pivotCols[pivots_] = k;
        w_.colState[k] = kPivot;
      }
      unlinkBucket(i);
      w_.rowLeft[i] = 0;
      if (k != 0) w_.rowState[i] = 1;
    }
  }

  // Loads column j into dense, eliminates it with every pivot column in pivot
  // order and stores the reduced entries of rows without a pivot in the
  // factor area at write_. False (resultCode -2) when the area has no room.
  bool loadAndReduce(int j, double& maxAbs) {
    int listed = 0;
    const int first = w_.redStart[j];
    for (int q = first; q < first + w_.colEqCnt[j]; ++q) {
      const int i = row(q);
      w_.dense[i] = val(q);
      w_.termSize[i] = std::fabs(val(q));
      w_.rowPrevB[i] = 1;
      w_.rowNextB[++listed] = i;
      --w_.rowLeft[i];
    }
    for (int t = 1; t <= pivots_; ++t) {
      const int c = w_.pivotCols[t];
      const int head = w_.redStart[c];
      const int s = row(head);
      if (w_.rowPrevB[s] == 0) continue;
      const double f = w_.dense[s] / val(head);
      for (int q = head + 1; q < head + w_.colEqCnt[c]; ++q) {
        const int i = row(q);
        if (w_.rowPrevB[i] != 0) {
          w_.dense[i] -= val(q) * f;
          w_.termSize[i] += std::fabs(val(q) * f);
        } else {
          w_.dense[i] = -val(q) * f;
          w_.termSize[i] = std::fabs(val(q) * f);
          w_.rowPrevB[i] = 1;
          w_.rowNextB[++listed] = i;
        }
      }
    }
    // A reduced column holds at most one entry per row.
    if (static_cast<long>(write_) + m_ > usedLen_) {
      sendMessage(p_, "Not enough memory for the factors of dependent rows");
      *aw_.resultCode = -2;
      return false;
    }
    w_.redStart[j] = write_;
    int stored = 0;
    maxAbs = 0.0;
    significant_ = false;
    for (int t = 1; t <= listed; ++t) {
      const int i = w_.rowNextB[t];
      w_.rowPrevB[i] = 0;
      if (w_.rowState[i] <= 0 && std::fabs(w_.dense[i]) > p_.zeroTol) {
        aw_.rowIdx[write_ + stored] = i;
        aw_.colVal[write_ + stored] = w_.dense[i];
        maxAbs = std::max(maxAbs, relative(write_ + stored));
        // More than the rounding of the terms it was summed from.
        if (std::fabs(w_.dense[i]) > p_.depPivotTol * w_.termSize[i]) significant_ = true;
        ++stored;
      }
    }
    w_.colEqCnt[j] = stored;
    for (int q = write_; q < write_ + stored; ++q)
      if (relative(q) < maxAbs * p_.depDropTol) aw_.colVal[q] = 0.0;
    return true;
  }

  // Takes a pivot in the reduced column j just stored: an entry above the
  // threshold in the row with the fewest entries not yet loaded, the larger
  // one on a tie (maxAbs and the threshold relative to the rows' sizes).
  // None when no entry is more than the rounding of its terms. Returns its
  // row, or 0.
  int takePivot(int j, double maxAbs, double floor) {
    if (!significant_) return 0;
    const double thr = std::max(floor, kRelativePivot * maxAbs);
    const int first = w_.redStart[j];
    int at = 0;
    int fewest = INT_MAX;
    double taken = 0.0;
    for (int q = first; q < first + w_.colEqCnt[j]; ++q) {
      const double v = relative(q);
      const int left = w_.rowLeft[row(q)];
      if ((left < fewest && v > thr) || (left == fewest && v > taken)) {
        at = q;
        fewest = left;
        taken = v;
      }
    }
    if (at == 0) return 0;
    ++pivots_;
    w_.pivotCols[pivots_] = j;
    w_.rowState[row(at)] = 1;
    swapEntries(first, at);
    write_ += w_.colEqCnt[j];
    return row(first);
  }

  void appendWithoutPivot(int j) { w_.colOrder[++listEnd_] = j; }

  // Columns in increasing count of candidate entries, each loaded while it
  // still meets a candidate row without pivot. The list of columns without
  // pivot grows at the front of colOrder, behind the positions already read.
  bool numericPhase() {
    for (int j = 1; j <= n_; ++j) w_.colState[j] = w_.colState[j] == kPivot ? 0 : w_.colEqCnt[j];
    for (int q = 1; q <= n_; ++q) w_.colOrder[q] = q;
    heapSortByKey(n_, w_.colOrder, w_.colState);
    int pos = 1;
    while (pos <= n_ && w_.colState[w_.colOrder[pos]] == 0) ++pos;
    for (int i = 1; i <= m_; ++i) {
      w_.rowLeft[i] = md_.rowActive(i) ? md_.rowEnd[i] - md_.rowBeg[i] + 1 : 0;
      w_.rowPrevB[i] = 0;
    }
    // The factor area starts behind the stored matrix: behind numNonzeros
    // entries, or behind the last column's area should that end later.
    write_ = std::max(p_.numNonzeros, md_.colStart[n_ + 1] - 1) + 1;
    int budget = eqCount_ - pivots_;
    listFront_ = 1;
    listEnd_ = 0;
    for (; pos <= n_ && budget >= 1 && pivots_ < eqCount_; ++pos) {
      const int j = w_.colOrder[pos];
      const int first = w_.redStart[j];
      const int count = w_.colEqCnt[j];
      int trigger = 0;
      for (int q = first; q < first + count && trigger == 0; ++q)
        if (w_.rowState[row(q)] == 0) trigger = row(q);
      if (trigger == 0) {
        appendWithoutPivot(j);
        continue;
      }
      --budget;
      double maxAbs = 0.0;
      if (!loadAndReduce(j, maxAbs)) return false;
      if (takePivot(j, maxAbs, p_.pivotAbsTol) != 0) continue;
      // No pivot: the trigger row is not tried again, the stored column is
      // given up, and the column keeps its own entries for the verification
      // (a column whose reduced entries are merely small is not in the span
      // of the pivots, so a row is only dependent if it passes this column).
      w_.rowState[trigger] = -1;
      write_ = w_.redStart[j];
      w_.redStart[j] = first;
      w_.colEqCnt[j] = count;
      appendWithoutPivot(j);
    }
    for (; pos <= n_; ++pos) appendWithoutPivot(w_.colOrder[pos]);
    return true;
  }

  // Every candidate row without pivot: the combination of pivot rows that
  // cancels it on all pivot columns (rowCoef) must cancel it on every column
  // without pivot too. A column where it does not is loaded and yields a new
  // pivot; if that pivot's row is another one, the row is examined again.
  bool verify() {
    for (int r = 1; r <= m_; ++r) {
      while (w_.rowState[r] <= 0) {
        w_.rowCoef[r] = 1.0;
        for (int t = pivots_; t >= 1; --t) {
          const int c = w_.pivotCols[t];
          const int head = w_.redStart[c];
          double sum = 0.0;
          for (int q = head + 1; q < head + w_.colEqCnt[c]; ++q) sum += val(q) * w_.rowCoef[row(q)];
          w_.rowCoef[row(head)] = -sum / val(head);
        }
        int newPivotRow = 0;
        for (int pos = listFront_; pos <= listEnd_ && newPivotRow == 0; ++pos) {
          const int j = w_.colOrder[pos];
          const int first = w_.redStart[j];
          double sum = 0.0;
          double terms = 0.0;
          for (int q = first; q < first + w_.colEqCnt[j]; ++q) {
            sum += val(q) * w_.rowCoef[row(q)];
            terms += std::fabs(val(q) * w_.rowCoef[row(q)]);
          }
          // sum is row r's reduced entry in column j: the combination
          // cancels it when it is no more than the rounding of its terms.
          if (std::fabs(sum) <= p_.depPivotTol * terms) continue;
          w_.colOrder[pos] = w_.colOrder[listFront_];
          ++listFront_;
          double maxAbs = 0.0;
          if (!loadAndReduce(j, maxAbs)) return false;
          newPivotRow = takePivot(j, maxAbs, 0.0);
          // Rounding left no pivot: the column is dropped and the search
          // goes on with the next column of the list.
          if (newPivotRow == 0) write_ = w_.redStart[j];
        }
        w_.rowCoef[r] = 0.0;
        if (newPivotRow == 0 || newPivotRow == r) break;
      }
    }
    return true;
  }

  // Takes the right-hand sides through the pivots (dense: the residual of
  // each row, rowCoef: the magnitudes that went into it), then removes every
  // row without pivot and checks its residual.
  void removeDependentRows() {
    for (int i = 1; i <= m_; ++i) {
      w_.dense[i] = md_.rowShift[i];
      w_.rowCoef[i] = std::fabs(md_.rowShift[i]);
    }
    for (int t = 1; t <= pivots_; ++t) {
      const int c = w_.pivotCols[t];
      const int head = w_.redStart[c];
      const int s = row(head);
      if (std::fabs(w_.dense[s]) <= p_.zeroTol) continue;
      const double f = w_.dense[s] / val(head);
      for (int q = head + 1; q < head + w_.colEqCnt[c]; ++q) {
        w_.dense[row(q)] -= val(q) * f;
        w_.rowCoef[row(q)] += std::fabs(val(q) * f);
      }
    }
    const FileView rows{md_.colIdx, Vec1<double>(), md_.rowBeg, md_.rowEnd};
    const FileView columns{aw_.rowIdx.data, aw_.colVal.data, md_.colBeg, md_.colEnd};
    for (int i = 1; i <= m_; ++i) {
      if (w_.rowState[i] > 0) continue;
      recordRemoval(md_, n_ + i, kDependentRow);
      const double rhs = md_.rowShift[i];
      const double tol = std::max((std::fabs(rhs) + 1) * p_.feasTol,
                                  0.5 * p_.depRhsTol * w_.rowCoef[i]);
      if (std::fabs(w_.dense[i]) > tol) {
        sendMessage(p_, "Inconsistent row: %8ld   RHS: %12.5e   Expected RHS: %12.5e",
                    static_cast<long>(i), rhs, rhs - w_.dense[i]);
        md_.rowStatus[i] = 3;
        *aw_.resultCode = 4;
      }
      detachEntries(p_, i, rows, columns, Vec1<double>(), 0.0, false);
    }
  }

  PresolveParams& p_;
  Model& md_;
  AggregatorWork& aw_;
  DependentRowsRoles& w_;
  const int n_;
  const int m_;
  const int usedLen_;
  int eqCount_ = 0;
  int pivots_ = 0;
  int scan_ = 0;
  int write_ = 0;
  int listFront_ = 1;
  int listEnd_ = 0;
  bool significant_ = false;  // the last reduced column has an entry above rounding
};

}  // namespace

void dependentRows(PresolveParams& params, Model& md, AggregatorWork& aw) {
  DependentRowSearch(params, md, aw).run();
}

}  // namespace qz::detail
