// Dominated parallel columns. When columns k share the entries of a column r
// up to a factor, A_k = lambda_k A_r, each of them adds z_k = lambda_k x_k to
// one common column A_r at a cost of gamma_k = c_k / lambda_k per unit. Take a
// column q of such a group whose term z_q has no upper bound. From any
// feasible point, a column k with gamma_k >= gamma_q can hand its term down
// to its lower end, q taking over what k gives up: the rows see the same sum,
// q stays within its bounds, and the cost falls or stays. So an optimum has
// z_k at its lower end, and k is fixed there. In the same way, a column whose
// term has no lower bound takes over from every column of lower gamma, which
// is fixed with its term at its upper end. A term without a finite end in the
// direction it is pushed stays (the LP is unbounded if it is feasible: that
// verdict is the solver's).
//
// The dual side needs nothing of its own: the reduced cost of the fixed column
// k is d_k = lambda_k (gamma_k - gamma_q) + (lambda_k / lambda_q) d_q, and d_q
// has the sign of a term that never sits at its missing bound, so d_k has the
// sign of the bound k sits at. k is nonbasic and the basis of the reduced
// problem stays as it is.
//
// Integer columns, columns kept out of the dual checks (colType bit 1) and
// columns that carry merged duplicates or bounds a doubleton row moved take
// no part.
//
// Postsolve record: status[k] = -12, k appended to elimList; lo[k] holds the
// value, and after a fix at the upper bound up[k] the old lower bound
// (crossed slots), as for the other fixed columns.
#include <cmath>

#include "common/message.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/duplicates.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

constexpr int kDominatedCode = -12;

struct ParallelColumns {
  const PresolveParams& params;
  Model& md;
  PassState& ps;
  FileView cols;
  Vec1<int> mark;      // over rows: the column whose entries value holds
  Vec1<int> link;      // over columns: next column of the hash chain, then of the group
  Vec1<int> head;      // over buckets 1..n+m
  Vec1<double> value;  // over rows: the entries of the group's first column

  bool takesPart(int j) const {
    return md.columnActive(j) && md.colType[j] == 0 && md.boundCode[j] >= 0 &&
           !carriesMergedColumns(ps.mergeTarget, j) && cols.end[j] >= cols.beg[j];
  }

  // Column k against the loaded column r: A_k = lambda A_r.
  double ratio(int k) const {
    const int p = cols.beg[k];
    return cols.val[p] / value[cols.idx[p]];
  }

  // The range of z_k = lambda x_k; an infinite end stays infinite.
  void termRange(int k, double lambda, double& lo, double& up) const {
    const double inf = params.infBound;
    const double l = md.lo[k];
    const double u = md.up[k];
    if (lambda > 0) {
      lo = l > -inf ? lambda * l : -params.infValue;
      up = u < inf ? lambda * u : params.infValue;
    } else {
      lo = u < inf ? lambda * u : -params.infValue;
      up = l > -inf ? lambda * l : params.infValue;
    }
  }

  // Fixes column k at the bound that puts its term at its lower (toLow) or
  // upper end.
  void fix(int k, double lambda, bool toLow) {
    const bool atUpper = toLow == (lambda < 0);
    const double v = atUpper ? md.up[k] : md.lo[k];
    fixColumnAt(params, md, k, v, kDominatedCode);
    if (atUpper) md.up[k] = md.lo[k];
    md.lo[k] = v;
  }

  // The columns of group list first (linked through link, r's own ratio 1):
  // the dearer ones hand their terms to the cheapest term without an upper
  // end, the cheaper ones to the dearest term without a lower end.
  int settleGroup(int first) {
    const double inf = params.infBound;
    int cheapOpenUp = 0, dearOpenLow = 0;
    double gammaUp = 0.0, gammaLow = 0.0;
    for (int k = first; k != 0; k = link[k]) {
      const double lambda = ratio(k);
      double lo, up;
      termRange(k, lambda, lo, up);
      const double gamma = md.obj[k] / lambda;
      if (up >= inf && (cheapOpenUp == 0 || gamma < gammaUp)) {
        cheapOpenUp = k;
        gammaUp = gamma;
      }
      if (lo <= -inf && (dearOpenLow == 0 || gamma > gammaLow)) {
        dearOpenLow = k;
        gammaLow = gamma;
      }
    }
    int fixed = 0;
    for (int k = first; k != 0; k = link[k]) {
      if (k == cheapOpenUp || k == dearOpenLow) continue;
      const double lambda = ratio(k);
      double lo, up;
      termRange(k, lambda, lo, up);
      const double gamma = md.obj[k] / lambda;
      if (cheapOpenUp != 0 && gamma >= gammaUp && lo > -inf) {
        fix(k, lambda, true);
        ++fixed;
      } else if (dearOpenLow != 0 && gamma <= gammaLow && up < inf) {
        fix(k, lambda, false);
        ++fixed;
      }
    }
    return fixed;
  }
};

}  // namespace

void parcol(PresolveParams& params, Model& md, PassState& ps) {
  const int n = md.n;
  const int m = md.m;
  // Work storage as for duplicate columns: row marks in candList 1..m, chain
  // links behind them, hash heads in candMark, each column's chain in
  // columnValues, the entries of the group's first column in rowValues.
  ParallelColumns pc{params,          md,          ps,
                     md.columnFile(), ps.candList, ps.candList.offset(m),
                     ps.candMark,     ps.rowValues};

  for (int i = 1; i <= m; ++i) pc.mark[i] = 0;
  Vec1<double> chainOf = ps.columnValues;
  if (ps.columnChainsKept) {
    // Duplicate columns hashed every column of this search just before.
    for (int h = 1; h <= n + m; ++h) pc.head[h] = 0;
    for (int k = n; k >= 1; --k) {
      if (!pc.takesPart(k)) continue;
      const int h = static_cast<int>(chainOf[k]);
      pc.link[k] = pc.head[h];
      pc.head[h] = k;
    }
  } else {
    buildHashChains(
        pc.cols, n, n + m, pc.head, pc.link, [&](int j) { return pc.takesPart(j); },
        [&](int j, int h) { chainOf[j] = h; });
  }
  ps.columnChainsKept = false;

  long fixed = 0;
  for (int r = 1; r <= n; ++r) {
    if (!pc.takesPart(r)) continue;
    const int h = static_cast<int>(chainOf[r]);
    // Columns come in increasing order and every earlier column of the chain
    // has left it, so r heads its chain.
    if (pc.head[h] != r) continue;
    pc.head[h] = pc.link[r];
    pc.link[r] = 0;
    if (pc.head[h] == 0) continue;  // r was alone in its chain
    loadColumnImage(pc.cols, r, params.zeroTol, pc.mark, pc.value);

    // The columns of the chain parallel to r leave it for r's group.
    int groupLast = r;
    int prev = 0;
    int k = pc.head[h];
    while (k != 0) {
      const int next = pc.link[k];
      double lambda = 0.0;
      if (columnMatchesImage(pc.cols, k, r, pc.mark, pc.value, params.zeroTol, ps.tinyTol,
                             lambda)) {
        if (prev == 0)
          pc.head[h] = next;
        else
          pc.link[prev] = next;
        pc.link[k] = 0;
        pc.link[groupLast] = k;
        groupLast = k;
      } else {
        prev = k;
      }
      k = next;
    }
    if (groupLast != r) fixed += pc.settleGroup(r);
  }

  if (fixed == 0) return;
  sendMessage(params, "%s%5ld%s", "PARCOL:", fixed, " columns fixed");
}

}  // namespace qz::detail
