// The sparser: a multiple of an equality row is added to every row whose
// pattern contains the equality row's, chosen so that at least one entry of
// that row cancels. The right-hand side moves with the multiple, so the
// solution set, the row values and the bounds stay as they were, and nothing
// is recorded for postsolve. Rows only lose entries, so the row file never
// grows and the rebuilt columns fit into their old areas.
#include <cmath>
#include <utility>

#include "aggregator/aggregator.hpp"
#include "common/cancel.hpp"
#include "common/message.hpp"

namespace qz::detail {

namespace {

// Row states: 0 may take part, 1 used as pivot row and unchanged since, 2 removed.
constexpr int kMayTakePart = 0;
constexpr int kUnchangedPivot = 1;
constexpr int kRemovedRow = 2;

class Sparser {
 public:
  Sparser(PresolveParams& params, Model& md, AggregatorWork& aw)
      : p_(params), md_(md), aw_(aw), w_(aw.sparse), n_(md.n), m_(md.m) {}

  void run() {
    if (!rowFileFits()) {
      sendMessage(p_, "Memory error in sparser");
      *aw_.resultCode = -2;
      return;
    }
    long left = 0;
    for (int i = 1; i <= m_; ++i) {
      const bool active = md_.rowActive(i);
      w_.rowState[i] = active ? kMayTakePart : kRemovedRow;
      if (active) left += rowCount(i);
    }
    for (int j = 1; j <= n_; ++j) w_.colPos[j] = 0;
    reserved_ = 1;  // the run's closing record
    const int firstRecord = aw_.recordEnd;
    long eliminated = 0;
    for (;;) {
      const long e = sweep();
      left -= e;
      eliminated += e;
      if (!(static_cast<double>(e) / static_cast<double>(left + 1) > w_.sweepTol)) break;
    }
    if (aw_.recordEnd != firstRecord) writeRecord(0, *md_.elimCount);
    if (eliminated > 0) rebuildColumnFile();
    sendMessage(p_, "%7ld%s", eliminated, " nonzeros eliminated");
  }

 private:
  // Postsolve records of the combinations, written downward from
  // aw.recordEnd in the order they are made, above the positions the sparser
  // works in (recordFloor): (r, lambda) for lambda times row i added to row r,
  // then (-i, 0) once row i's combinations of a sweep are done, and (0, the
  // elimination count) when the call ends. Postsolve reads them newest first
  // and gives row i the dual value share lambda * y_r. A combination is made
  // only when its record and the records it still owes fit.
  bool roomForRecords(int count) const {
    return static_cast<long>(aw_.recordEnd) - 1 - w_.recordFloor - reserved_ >= count;
  }
  void writeRecord(int item, double v) {
    const int at = --aw_.recordEnd;
    aw_.rowIdx[at] = item;
    aw_.colVal[at] = v;
  }

  int rowCount(int i) const { return md_.rowEnd[i] - md_.rowBeg[i] + 1; }
  int colCount(int j) const { return md_.colEnd[j] - md_.colBeg[j] + 1; }

  // Every write of the sweeps stays inside the active ranges of the row file,
  // and the rebuild writes each column's surviving entries over its old
  // active part; both hold when the ranges lie in their arrays, every active
  // part in its column's area, and no column is named by more row entries
  // than its active part has. colPos counts the entries per column here and
  // is left at 0.
  bool rowFileFits() {
    const long stored = md_.colStart[n_ + 1] - 1L;
    if (!aw_.rowIdx.holds(md_.colStart[1], stored) || !aw_.colVal.holds(md_.colStart[1], stored))
      return false;
    for (int j = 1; j <= n_; ++j) {
      w_.colPos[j] = 0;
      if (md_.colStart[j + 1] < md_.colStart[j]) return false;
      if (md_.columnActive(j) &&
          (md_.colBeg[j] < md_.colStart[j] || md_.colEnd[j] >= md_.colStart[j + 1]))
        return false;
    }
    bool fits = true;
    for (int i = 1; i <= m_ && fits; ++i) {
      if (!md_.rowActive(i)) continue;
      const int first = md_.rowBeg[i];
      const int last = md_.rowEnd[i];
      if (!aw_.colIdx.holds(first, last) || !w_.rowVal.holds(first, last)) {
        fits = false;
        break;
      }
      for (int q = first; q <= last; ++q) {
        const int j = aw_.colIdx[q];
        if (j < 1 || j > n_ || !md_.columnActive(j) || ++w_.colPos[j] > colCount(j)) {
          fits = false;
          break;
        }
      }
    }
    for (int j = 1; j <= n_; ++j) w_.colPos[j] = 0;
    return fits;
  }

  // Whether every column of pivot row i (those with a position) is in row r.
  bool containsPattern(int r, int count) const {
    int found = 0;
    for (int q = md_.rowBeg[r]; q <= md_.rowEnd[r]; ++q)
      if (w_.colPos[aw_.colIdx[q]] > 0) ++found;
    return found == count;
  }

  // The multiple of pivot row i that cancels an entry of row r: the smallest
  // |mu| = |a_rk / a_ik| over the columns of row i whose entry there is not
  // tiny, below 1/pivotRelTol; a later column must beat the current one by
  // more than 0.01 %. False when there is none.
  bool multiplier(int r, double& lambda) const {
    double limit = 1.0 / p_.pivotRelTol;
    bool found = false;
    for (int q = md_.rowBeg[r]; q <= md_.rowEnd[r]; ++q) {
      const int pos = w_.colPos[aw_.colIdx[q]];
      if (pos <= 0) continue;
      const double pivot = w_.rowVal[pos];
      if (std::fabs(pivot) <= p_.pivotAbsTol) continue;
      const double mu = -w_.rowVal[q] / pivot;
      if (std::fabs(mu) < limit) {
        lambda = mu;
        limit = 0.9999 * std::fabs(mu);
        found = true;
      }
    }
    return found;
  }

  // The largest value the terms of row r can reach in magnitude over the
  // bounds of their columns: infinite when one of them is unbounded.
  double rowReach(int r) const {
    double reach = 0.0;
    for (int q = md_.rowBeg[r]; q <= md_.rowEnd[r]; ++q) {
      const int j = aw_.colIdx[q];
      const double lo = md_.lo[j];
      const double up = md_.up[j];
      if (lo < -p_.infBound || up > p_.infBound) return HUGE_VAL;
      reach += std::fabs(w_.rowVal[q]) * std::fmax(std::fabs(lo), std::fabs(up));
    }
    return reach;
  }

  // Adds lambda times row i to row r; values that cancel to below fixTol of
  // what they were become 0, and entries below zeroTol leave the row's active
  // part (their value slot set to 0). A right-hand side that cancels to
  // below fixTol of what it was becomes 0 only when the terms left in the
  // row cannot reach it (cutCancelledRhs). Returns the entries that left.
  long combine(int i, int r, double lambda) {
    w_.rowState[r] = kMayTakePart;
    const double oldShift = md_.rowShift[r];
    const double shift = oldShift + lambda * md_.rowShift[i];
    for (int q = md_.rowBeg[r]; q <= md_.rowEnd[r]; ++q) {
      const int pos = w_.colPos[aw_.colIdx[q]];
      if (pos <= 0) continue;
      const double old = w_.rowVal[q];
      double v = old + lambda * w_.rowVal[pos];
      if (std::fabs(v) < p_.fixTol * std::fabs(old)) v = 0.0;
      w_.rowVal[q] = v;
    }
    long dropped = 0;
    int q = md_.rowBeg[r];
    while (q <= md_.rowEnd[r]) {
      if (std::fabs(w_.rowVal[q]) < p_.zeroTol) {
        const int last = md_.rowEnd[r];
        std::swap(aw_.colIdx[q], aw_.colIdx[last]);
        std::swap(w_.rowVal[q], w_.rowVal[last]);
        w_.rowVal[last] = 0.0;
        md_.rowEnd[r] = last - 1;
        ++dropped;
      } else {
        ++q;
      }
    }
    md_.rowShift[r] = cutCancelledRhs(shift, oldShift, p_.fixTol, rowReach(r));
    return dropped;
  }

  // One sweep over the equality rows as pivot rows; returns the entries that
  // left the row file. Rows are found through the shortest column of the
  // pivot row, in the column file as it was when the sparser started.
  long sweep() {
    long dropped = 0;
    for (int i = 1; i <= m_; ++i) {
      if (w_.rowState[i] >= kRemovedRow || aw_.rowEq[i] != 0) continue;
      const int count = rowCount(i);
      if (count <= 0) {
        w_.rowState[i] = kUnchangedPivot;
        continue;
      }
      int k = 0;
      for (int q = md_.rowBeg[i]; q <= md_.rowEnd[i]; ++q) {
        const int j = aw_.colIdx[q];
        w_.colPos[j] = q;
        if (k == 0 || colCount(j) < colCount(k)) k = j;
      }
      bool recorded = false;  // whether row i owes its closing record
      for (int e = md_.colBeg[k]; e <= md_.colEnd[k]; ++e) {
        const int r = aw_.rowIdx[e];
        if (r == i || rowCount(r) < count) continue;
        if (w_.rowState[i] + w_.rowState[r] > 1) continue;
        if (!containsPattern(r, count)) continue;
        double lambda = 0.0;
        if (!multiplier(r, lambda) || !roomForRecords(recorded ? 1 : 2)) continue;
        if (!recorded) ++reserved_;
        recorded = true;
        writeRecord(r, lambda);
        dropped += combine(i, r, lambda);
      }
      if (recorded) {
        --reserved_;
        writeRecord(-i, 0.0);
      }
      for (int q = md_.rowBeg[i]; q <= md_.rowEnd[i]; ++q) w_.colPos[aw_.colIdx[q]] = 0;
      w_.rowState[i] = kUnchangedPivot;
    }
    return dropped;
  }

  // The column file from the row file: each active column's surviving
  // entries in row order over the front of its old active part (colPos is
  // the fill pointer), then every area moved down into one contiguous
  // sequence, an active column's cancelled positions dropped.
  void rebuildColumnFile() {
    for (int j = 1; j <= n_; ++j) w_.colPos[j] = md_.colBeg[j] - 1;
    for (int i = 1; i <= m_; ++i) {
      if (!md_.rowActive(i)) continue;
      for (int q = md_.rowBeg[i]; q <= md_.rowEnd[i]; ++q) {
        const int fill = ++w_.colPos[aw_.colIdx[q]];
        aw_.rowIdx[fill] = i;
        aw_.colVal[fill] = w_.rowVal[q];
      }
    }
    int next = md_.colStart[1];
    const auto moveDown = [this, &next](int from, int to) {
      for (int q = from; q <= to; ++q, ++next) {
        aw_.rowIdx[next] = aw_.rowIdx[q];
        aw_.colVal[next] = aw_.colVal[q];
      }
    };
    for (int j = 1; j <= n_; ++j) {
      const int areaEnd = md_.colStart[j + 1] - 1;
      const int areaStart = md_.colStart[j];
      md_.colStart[j] = next;
      if (!md_.columnActive(j)) {
        moveDown(areaStart, areaEnd);
        w_.colPos[j] = 0;
        continue;
      }
      const int oldBeg = md_.colBeg[j];
      const int oldEnd = md_.colEnd[j];
      const int fill = w_.colPos[j];
      md_.colBeg[j] = next;
      moveDown(oldBeg, fill);
      md_.colEnd[j] = next - 1;
      moveDown(oldEnd + 1, areaEnd);
      w_.colPos[j] = 0;
    }
    md_.colStart[n_ + 1] = next;
  }

  PresolveParams& p_;
  Model& md_;
  AggregatorWork& aw_;
  SparserRoles& w_;
  const int n_;
  const int m_;
  int reserved_ = 0;  // records owed by the combinations made so far
};

}  // namespace

void sparser(PresolveParams& params, Model& md, AggregatorWork& aw) {
  Sparser(params, md, aw).run();
}

}  // namespace qz::detail
