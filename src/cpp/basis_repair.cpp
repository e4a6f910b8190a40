// A row basic with a dual value leaves the basis in a degenerate dual simplex
// step: the basis B of the original LP (its structural columns and the
// columns -e_i of its basic rows) has, for the basic row i at position p, the
// dual direction z = e_p' B^-1. On the basic rows z is -1 at row i and 0
// elsewhere, so only the rows that are not basic are unknown: with S the basic
// columns and N the other rows, A[N,S]' z_N = A[i,S]' (a square system, as
// many basic columns as rows out of the basis). Moving the duals to y + t z
// keeps the reduced cost of every other basic item at 0, changes row i's by
// -t and that of a nonbasic item k by -t alpha_k (alpha_k = z' of its
// column); t goes as far as the first nonbasic item whose reduced cost
// reaches 0, which takes row i's place. The values stay where they are: row
// i leaves at the value it has, an entering item enters at its own.
#include "cpp/basis_repair.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace qz::detail {

namespace {

constexpr double kDualTol = 1e-9;   // a reduced cost this close to 0 counts as 0
constexpr double kPivotTol = 1e-7;  // smallest |alpha|, relative to the largest

class BasisRepair {
 public:
  BasisRepair(const LP& lp, Solution& s, NonbasicStatusOf nonbasic)
      : lp_(lp), s_(s), nonbasic_(nonbasic), n_(lp.numCols), m_(lp.numRows) {}

  void run(int maxBasicColumns) {
    // Each step takes one row out of the basis for good, so at most m steps.
    for (int step = 0; step < m_; ++step) {
      const int i = nextRow();
      if (i < 0) return;
      if (!settle(i, maxBasicColumns)) skipped_.push_back(i);
    }
  }

 private:
  double dualScale() const {
    double big = 0.0;
    for (const double y : s_.rowDual) big = std::max(big, std::fabs(y));
    return 1.0 + big;
  }

  // The first basic row with a dual value that is not yet given up.
  int nextRow() const {
    const double tol = kDualTol * dualScale();
    for (int i = 0; i < m_; ++i)
      if (s_.rowStatus[i] == BasisStatus::basic && std::fabs(s_.rowDual[i]) > tol &&
          std::find(skipped_.begin(), skipped_.end(), i) == skipped_.end())
        return i;
    return -1;
  }

  // The dual direction z of basic row i; false when the basis is not square
  // over the rows out of it, its block through row i has more than
  // maxBasicColumns columns, or that block is singular. z_N is 0 outside the
  // block of A[N,S] (the basic columns and the rows out of the basis, joined
  // by their entries) that holds the basic columns with an entry in row i: a
  // basis of a nonsingular A[N,S] splits into square blocks, and only that
  // one meets the right-hand side.
  bool direction(int i, int maxBasicColumns) {
    int basicCols = 0, outRows = 0;
    for (int j = 0; j < n_; ++j) basicCols += s_.colStatus[j] == BasisStatus::basic ? 1 : 0;
    for (int r = 0; r < m_; ++r) outRows += s_.rowStatus[r] != BasisStatus::basic ? 1 : 0;
    if (basicCols != outRows) return false;

    // The basic columns' entries by row.
    rowStart_.assign(static_cast<std::size_t>(m_) + 1, 0);
    for (int j = 0; j < n_; ++j) {
      if (s_.colStatus[j] != BasisStatus::basic) continue;
      for (int q = lp_.colStart[j]; q < lp_.colStart[j + 1]; ++q) ++rowStart_[lp_.rowIndex[q] + 1];
    }
    for (int r = 0; r < m_; ++r) rowStart_[r + 1] += rowStart_[r];
    rowCols_.assign(static_cast<std::size_t>(rowStart_[m_]), 0);
    {
      std::vector<int> fill(rowStart_.begin(), rowStart_.end() - 1);
      for (int j = 0; j < n_; ++j) {
        if (s_.colStatus[j] != BasisStatus::basic) continue;
        for (int q = lp_.colStart[j]; q < lp_.colStart[j + 1]; ++q)
          rowCols_[fill[lp_.rowIndex[q]]++] = j;
      }
    }

    // The block: from the basic columns in row i, through the rows out of
    // the basis that they meet, to the basic columns of those rows, and on.
    colPos_.assign(n_, -1);
    rowPos_.assign(m_, -1);
    blockCols_.clear();
    blockRows_.clear();
    auto addColumn = [this](int j) {
      if (colPos_[j] >= 0) return;
      colPos_[j] = static_cast<int>(blockCols_.size());
      blockCols_.push_back(j);
    };
    for (int p = rowStart_[i]; p < rowStart_[i + 1]; ++p) addColumn(rowCols_[p]);
    for (std::size_t c = 0; c < blockCols_.size(); ++c) {
      if (static_cast<int>(blockCols_.size()) > maxBasicColumns) return false;
      const int j = blockCols_[c];
      for (int q = lp_.colStart[j]; q < lp_.colStart[j + 1]; ++q) {
        const int r = lp_.rowIndex[q];
        if (s_.rowStatus[r] == BasisStatus::basic || rowPos_[r] >= 0) continue;
        rowPos_[r] = static_cast<int>(blockRows_.size());
        blockRows_.push_back(r);
        for (int p = rowStart_[r]; p < rowStart_[r + 1]; ++p) addColumn(rowCols_[p]);
      }
    }
    const int k = static_cast<int>(blockCols_.size());
    if (k > maxBasicColumns || k != static_cast<int>(blockRows_.size())) return false;

    if (!solveBlock(i, k)) return false;
    z_.assign(m_, 0.0);
    z_[i] = -1.0;
    for (int u = 0; u < k; ++u) z_[blockRows_[u]] = x_[u];
    return true;
  }

  // Solves T x = A[i,S]' over the block, T = A[N,S]' (equation c for basic
  // column blockCols_[c], unknown u for row blockRows_[u]), into x_. An
  // equation with one unknown left gives it at once; an unknown left in one
  // equation is given by that equation at the end; what neither peels off
  // (the bump) is solved densely. Entries too small to pivot on stay in the
  // bump.
  bool solveBlock(int i, int k) {
    const std::size_t kk = static_cast<std::size_t>(k);
    eqStart_.assign(kk + 1, 0);
    eqVar_.clear();
    eqVal_.clear();
    rhs_.assign(kk, 0.0);
    double big = 0.0;
    for (int c = 0; c < k; ++c) {
      const int j = blockCols_[c];
      for (int q = lp_.colStart[j]; q < lp_.colStart[j + 1]; ++q) {
        const int r = lp_.rowIndex[q];
        if (r == i) rhs_[c] += lp_.value[q];
        if (rowPos_[r] < 0) continue;
        eqVar_.push_back(rowPos_[r]);
        eqVal_.push_back(lp_.value[q]);
        big = std::max(big, std::fabs(lp_.value[q]));
      }
      eqStart_[c + 1] = static_cast<int>(eqVar_.size());
    }
    // Each unknown's equations.
    varStart_.assign(kk + 1, 0);
    for (const int u : eqVar_) ++varStart_[u + 1];
    for (int u = 0; u < k; ++u) varStart_[u + 1] += varStart_[u];
    varEq_.assign(eqVar_.size(), 0);
    {
      std::vector<int> fill(varStart_.begin(), varStart_.end() - 1);
      for (int c = 0; c < k; ++c)
        for (int p = eqStart_[c]; p < eqStart_[c + 1]; ++p) varEq_[fill[eqVar_[p]]++] = c;
    }
    const double tiny = 1e-9 * big;
    enum : char { kLive = 0, kKnown = 1, kLater = 2 };
    eqState_.assign(kk, kLive);
    varState_.assign(kk, kLive);
    eqLeft_.resize(kk);
    varLeft_.resize(kk);
    x_.assign(kk, 0.0);
    std::vector<int> eqQueue, varQueue, later;
    for (int c = 0; c < k; ++c) {
      eqLeft_[c] = eqStart_[c + 1] - eqStart_[c];
      if (eqLeft_[c] == 1) eqQueue.push_back(c);
    }
    for (int u = 0; u < k; ++u) {
      varLeft_[u] = varStart_[u + 1] - varStart_[u];
      if (varLeft_[u] == 1) varQueue.push_back(u);
    }
    // The entry of equation c whose unknown is still live, -1 if none.
    auto liveEntry = [this](int c) {
      for (int p = eqStart_[c]; p < eqStart_[c + 1]; ++p)
        if (varState_[eqVar_[p]] == kLive) return p;
      return -1;
    };
    bool progress = true;
    while (progress) {
      progress = false;
      while (!eqQueue.empty()) {
        const int c = eqQueue.back();
        eqQueue.pop_back();
        if (eqState_[c] != kLive || eqLeft_[c] != 1) continue;
        const int p = liveEntry(c);
        if (p < 0 || std::fabs(eqVal_[p]) <= tiny) continue;
        const int u = eqVar_[p];
        double v = rhs_[c];
        for (int q = eqStart_[c]; q < eqStart_[c + 1]; ++q)
          if (q != p) v -= eqVal_[q] * x_[eqVar_[q]];
        x_[u] = v / eqVal_[p];
        varState_[u] = kKnown;
        eqState_[c] = kKnown;
        for (int q = varStart_[u]; q < varStart_[u + 1]; ++q) {
          const int c2 = varEq_[q];
          if (eqState_[c2] == kLive && --eqLeft_[c2] == 1) eqQueue.push_back(c2);
        }
        progress = true;
      }
      while (!varQueue.empty()) {
        const int u = varQueue.back();
        varQueue.pop_back();
        if (varState_[u] != kLive || varLeft_[u] != 1) continue;
        int c = -1;
        for (int q = varStart_[u]; q < varStart_[u + 1]; ++q)
          if (eqState_[varEq_[q]] == kLive) c = varEq_[q];
        if (c < 0) continue;
        int p = eqStart_[c];
        while (eqVar_[p] != u) ++p;
        if (std::fabs(eqVal_[p]) <= tiny) continue;
        varState_[u] = kLater;
        eqState_[c] = kLater;
        later.push_back(p);
        later.push_back(c);
        for (int q = eqStart_[c]; q < eqStart_[c + 1]; ++q) {
          const int u2 = eqVar_[q];
          if (varState_[u2] == kLive && --varLeft_[u2] == 1) varQueue.push_back(u2);
        }
        progress = true;
        break;  // equations may have become singletons
      }
    }

    // The bump, with the known unknowns moved to the right-hand side.
    bumpEq_.clear();
    bumpVar_.clear();
    for (int c = 0; c < k; ++c)
      if (eqState_[c] == kLive) bumpEq_.push_back(c);
    std::vector<int>& bumpPos = varLeft_;  // free again: position of a live unknown
    for (int u = 0; u < k; ++u)
      if (varState_[u] == kLive) {
        bumpPos[u] = static_cast<int>(bumpVar_.size());
        bumpVar_.push_back(u);
      }
    const int b = static_cast<int>(bumpEq_.size());
    if (b != static_cast<int>(bumpVar_.size())) return false;
    if (b > 0) {
      const std::size_t bb = static_cast<std::size_t>(b);
      t_.assign(bb * bb, 0.0);
      bumpRhs_.assign(bb, 0.0);
      for (int e = 0; e < b; ++e) {
        const int c = bumpEq_[e];
        double v = rhs_[c];
        for (int q = eqStart_[c]; q < eqStart_[c + 1]; ++q) {
          const int u = eqVar_[q];
          if (varState_[u] == kLive)
            t_[e * bb + bumpPos[u]] += eqVal_[q];
          else
            v -= eqVal_[q] * x_[u];
        }
        bumpRhs_[e] = v;
      }
      if (!solveDense(b, bumpRhs_)) return false;
      for (int e = 0; e < b; ++e) x_[bumpVar_[e]] = bumpRhs_[e];
    }
    // The unknowns left for last, newest first.
    for (std::size_t at = later.size(); at >= 2; at -= 2) {
      const int p = later[at - 2];
      const int c = later[at - 1];
      double v = rhs_[c];
      for (int q = eqStart_[c]; q < eqStart_[c + 1]; ++q)
        if (q != p) v -= eqVal_[q] * x_[eqVar_[q]];
      x_[eqVar_[p]] = v / eqVal_[p];
    }
    return true;
  }

  // Gaussian elimination with partial pivoting on t_ (k x k), solving t_ x =
  // rhs in place.
  bool solveDense(int k, std::vector<double>& rhs) {
    const std::size_t kk = static_cast<std::size_t>(k);
    double big = 0.0;
    for (const double v : t_) big = std::max(big, std::fabs(v));
    const double tiny = 1e-13 * (1.0 + big);
    for (std::size_t col = 0; col < kk; ++col) {
      std::size_t pivot = col;
      for (std::size_t r = col + 1; r < kk; ++r)
        if (std::fabs(t_[r * kk + col]) > std::fabs(t_[pivot * kk + col])) pivot = r;
      if (std::fabs(t_[pivot * kk + col]) <= tiny) return false;
      if (pivot != col) {
        std::swap_ranges(t_.begin() + static_cast<std::ptrdiff_t>(col * kk),
                         t_.begin() + static_cast<std::ptrdiff_t>((col + 1) * kk),
                         t_.begin() + static_cast<std::ptrdiff_t>(pivot * kk));
        std::swap(rhs[col], rhs[pivot]);
      }
      const double* prow = &t_[col * kk];
      for (std::size_t r = col + 1; r < kk; ++r) {
        double* row = &t_[r * kk];
        const double f = row[col] / prow[col];
        if (f == 0.0) continue;
        for (std::size_t c = col; c < kk; ++c) row[c] -= f * prow[c];
        rhs[r] -= f * rhs[col];
      }
    }
    for (std::size_t r = kk; r-- > 0;) {
      double v = rhs[r];
      const double* row = &t_[r * kk];
      for (std::size_t c = r + 1; c < kk; ++c) v -= row[c] * rhs[c];
      rhs[r] = v / row[r];
    }
    return true;
  }

  BasisStatus statusOf(int item) const {
    return item < n_ ? s_.colStatus[item] : s_.rowStatus[item - n_];
  }
  double reducedCost(int item) const {
    return item < n_ ? s_.reducedCost[item] : s_.rowDual[item - n_];
  }
  double lowerOf(int item) const {
    return item < n_ ? lp_.colLower[item] : lp_.rowLower[item - n_];
  }
  double upperOf(int item) const {
    return item < n_ ? lp_.colUpper[item] : lp_.rowUpper[item - n_];
  }
  // alpha of item: z' times its column (A_j for a column, -e_r for a row).
  double alphaOf(int item) const {
    if (item >= n_) return -z_[item - n_];
    double a = 0.0;
    for (int q = lp_.colStart[item]; q < lp_.colStart[item + 1]; ++q)
      a += z_[lp_.rowIndex[q]] * lp_.value[q];
    return a;
  }

  // Row i out of the basis; false when no step can take it out.
  bool settle(int i, int maxBasicColumns) {
    if (!direction(i, maxBasicColumns)) return false;
    alpha_.assign(static_cast<std::size_t>(n_) + m_, 0.0);
    double bigAlpha = 0.0;
    for (int k = 0; k < n_ + m_; ++k) {
      if (statusOf(k) == BasisStatus::basic) continue;
      alpha_[k] = alphaOf(k);
      bigAlpha = std::max(bigAlpha, std::fabs(alpha_[k]));
    }
    const double pivotTol = std::max(1e-11, kPivotTol * bigAlpha);
    const double dualTol = kDualTol * dualScale();

    // Row i's reduced cost after the step is y_i - t; where the row sits
    // says which sign it may have.
    const double yi = s_.rowDual[i];
    const double lo = lp_.rowLower[i], up = lp_.rowUpper[i], v = s_.rowActivity[i];
    const bool fixed = lo == up;
    const bool atLo = std::isfinite(lo) && std::fabs(v - lo) <= 1e-9 * (1 + std::fabs(lo));
    const bool atUp = std::isfinite(up) && std::fabs(v - up) <= 1e-9 * (1 + std::fabs(up));
    if (!fixed && !atLo && !atUp) return false;

    int bestItem = -1;
    double bestStep = 0.0, bestTheta = 0.0;
    for (const double dir : {1.0, -1.0}) {
      double step = 0.0;
      const int item = ratioTest(dir, pivotTol, dualTol, step);
      if (item < 0) continue;
      const double theta = dir * step;
      const double after = yi - theta;
      const bool signOk =
          fixed || (atLo && after >= -dualTol) || (atUp && after <= dualTol);
      if (!signOk) continue;
      if (bestItem < 0 || step < bestStep) {
        bestItem = item;
        bestStep = step;
        bestTheta = theta;
      }
    }
    if (bestItem < 0) return false;

    const double theta = bestTheta;
    for (int r = 0; r < m_; ++r) s_.rowDual[r] += theta * z_[r];
    for (int j = 0; j < n_; ++j)
      if (s_.colStatus[j] != BasisStatus::basic) s_.reducedCost[j] -= theta * alpha_[j];
    // The entering item's reduced cost is 0 by the step; the other basic
    // items' stay 0 (z is orthogonal to their columns).
    if (bestItem < n_) {
      s_.reducedCost[bestItem] = 0.0;
      s_.colStatus[bestItem] = BasisStatus::basic;
    } else {
      s_.rowDual[bestItem - n_] = 0.0;
      s_.rowStatus[bestItem - n_] = BasisStatus::basic;
    }
    s_.rowStatus[i] = nonbasic_(v, lo, up, s_.rowDual[i]);
    return true;
  }

  // Harris's two passes over the nonbasic items for the step t >= 0 in
  // direction dir (duals y + dir t z): the largest step that keeps every
  // reduced cost within dualTol of its sign, then, among the items whose
  // reduced cost reaches 0 at a step up to it, the one with the largest
  // |alpha|. A fixed item never limits the step but may enter. -1 when no
  // item can enter.
  int ratioTest(double dir, double pivotTol, double dualTol, double& step) const {
    double limit = HUGE_VAL;
    for (int k = 0; k < n_ + m_; ++k) {
      const double rate = dir * alpha_[k];  // reduced cost falls by rate * t
      if (std::fabs(rate) <= pivotTol || !bounds(k, rate)) continue;
      const double d = reducedCost(k);
      const double room = rate > 0 ? std::max(d, 0.0) + dualTol : std::min(d, 0.0) - dualTol;
      limit = std::min(limit, room / rate);
    }
    int best = -1;
    double bestStep = 0.0;
    for (int k = 0; k < n_ + m_; ++k) {
      const double rate = dir * alpha_[k];
      if (std::fabs(rate) <= pivotTol || statusOf(k) == BasisStatus::basic) continue;
      // An item whose reduced cost already lies past 0 on the side the
      // step drives it to (beyond the tolerance) cannot enter at a step >= 0.
      const double d = reducedCost(k);
      double t = d / rate;
      if (t < 0.0) {
        if (std::fabs(d) > dualTol) continue;
        t = 0.0;
      }
      if (!bounds(k, rate) && !fixedItem(k)) continue;
      if (t <= limit && (best < 0 || std::fabs(alpha_[k]) > std::fabs(alpha_[best]))) {
        best = k;
        bestStep = t;
      }
    }
    step = bestStep;
    return best;
  }

  bool fixedItem(int k) const { return lowerOf(k) == upperOf(k); }

  // Whether nonbasic item k limits a step along which its reduced cost
  // falls at this rate: one at its lower bound needs d >= 0, at its upper
  // d <= 0, between its bounds (or free) d = 0; a fixed item takes any.
  bool bounds(int k, double rate) const {
    const BasisStatus st = statusOf(k);
    if (st == BasisStatus::basic) return false;
    if (fixedItem(k)) return false;
    if (st == BasisStatus::superbasic) return true;
    return st == BasisStatus::atLower ? rate > 0 : rate < 0;
  }

  const LP& lp_;
  Solution& s_;
  NonbasicStatusOf nonbasic_;
  const int n_, m_;
  std::vector<int> rowStart_, rowCols_, colPos_, rowPos_, blockCols_, blockRows_, skipped_;
  std::vector<int> eqStart_, eqVar_, varStart_, varEq_, eqLeft_, varLeft_, bumpEq_, bumpVar_;
  std::vector<char> eqState_, varState_;
  std::vector<double> eqVal_, t_, rhs_, bumpRhs_, x_, z_, alpha_;
};

}  // namespace

void settleBasicRowDuals(const LP& lp, Solution& s, NonbasicStatusOf nonbasic,
                         int maxBasicColumns) {
  if (s.colStatus.size() != static_cast<std::size_t>(lp.numCols) ||
      s.rowStatus.size() != static_cast<std::size_t>(lp.numRows))
    return;
  BasisRepair(lp, s, nonbasic).run(maxBasicColumns);
}

}  // namespace qz::detail
