// Duplicate columns. When column j has the rows of column k with entries and
// cost lambda times those of k, then x_k A_k + x_j A_j = (x_k + lambda x_j) A_k:
// column k stands for the sum y = x_k + lambda x_j, its bounds widen to the
// range of that sum, and column j leaves. Columns are grouped by a hash of
// their row pattern, so only columns of one chain are compared.
//
// Record of column j merged into k (read by postsolve, which splits y again):
//   status[j] = -19 - k, j appended to elimList;
//   obj[j] = lambda;
//   lo[j], up[j] = the ends of the range of the term lambda x_j; an infinite end
//     is flagged in boundCode[j] (4 lower, 8 upper) and its slot holds k's own
//     bound on that side from before the merge instead;
//   mergedLo[j], mergedUp[j] = the new bounds of k; lo[k], up[k] the same, in
//     k's scaled units; savedLo[k], savedUp[k] cleared (k's bounds are no
//     longer its own) and k marked in mergeTarget: postsolve splits k's value
//     with these bounds, so they stay as they are. A forcing row may still
//     fix k at one of them; its record replaces them, and postsolve then puts
//     both parts at the end of their ranges that the row chose.
// Everything of j is in the units of the original problem: its entries, cost
// and bounds are unscaled and scale[j] = 1.
#include <cmath>

#include "common/message.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/duplicates.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

struct ColumnDuplicates {
  const PresolveParams& params;
  Model& md;
  PassState& ps;
  FileView cols;
  Vec1<int> mark;      // over rows: the column whose entries value holds
  Vec1<int> link;      // over columns: next column of the hash chain
  Vec1<int> head;      // over buckets 1..n+m
  Vec1<double> value;  // over rows: the entries of the column being matched

  bool isInteger(int j) const { return (md.colType[j] & 2) != 0; }
  // A column a doubleton row left free with its bounds on the partner (its
  // boundCode is that row's record) stays out: merged, it would give up the
  // record that postsolve needs when the partner sits at one of those bounds.
  bool takesPart(int j) const {
    return md.status[j] >= -1 && (md.colType[j] & 1) == 0 && cols.end[j] >= cols.beg[j] &&
           md.boundCode[j] >= 0;
  }

  // Whether candidate k has column j's pattern with entries and cost in one
  // ratio; the ratio (k's entries times it give j's) goes to lambda.
  bool parallel(int j, int k, double& lambda) const {
    if (md.status[k] < -1 || (md.colType[k] & 1) != 0) return false;
    if (isInteger(k) && !isInteger(j)) return false;
    if (isInteger(j) == isInteger(k) && k <= j) return false;
    if (!columnMatchesImage(cols, k, j, mark, value, params.zeroTol, ps.tinyTol, lambda))
      return false;
    const double costGap = std::fabs(md.obj[j] - lambda * md.obj[k]);
    return !(costGap > (std::fabs(md.obj[j]) + 1) * params.feasTol);
  }

  // Column j back in the units of the original problem (entries, cost and
  // bounds), so that its record needs no scale factor.
  void unscale(int j) {
    const double s = md.scale[j];
    if (s > 0) {
      md.obj[j] *= s;
      if (md.up[j] < params.infBound) md.up[j] /= s;
      if (md.lo[j] > -params.infBound) md.lo[j] /= s;
      for (int p = md.colStart[j]; p < md.colStart[j + 1]; ++p) md.colVal[p] *= s;
    }
    md.scale[j] = 1.0;
  }

  // Tries to merge column j into candidate k; false leaves the walk going.
  bool tryMerge(int j, int k) {
    double lambda = 0.0;
    if (!parallel(j, k, lambda)) return false;

    const double inf = params.infBound;
    const double sj = md.scale[j];
    unscale(j);
    if (sj > 0) lambda *= sj;
    const double sk = md.scale[k];
    double Lk = md.lo[k];
    double Uk = md.up[k];
    if (sk > 0) {
      if (Uk < inf) Uk /= sk;
      if (Lk > -inf) Lk /= sk;
      lambda /= sk;
    }

    // The range of the term lambda x_j; an infinite end keeps its sign.
    const double lo = md.lo[j];
    const double up = md.up[j];
    double lowEnd, highEnd;
    if (lambda > 0) {
      lowEnd = lo >= -inf ? lambda * lo : lo;
      highEnd = up <= inf ? lambda * up : up;
    } else {
      lowEnd = up <= inf ? lambda * up : -up;
      highEnd = lo >= -inf ? lambda * lo : -lo;
    }

    // An integer column keeps integer values only when the split can be
    // made without fractions.
    if (isInteger(k)) {
      if (std::fabs(std::fabs(lambda) - 1) > 1e-8) return false;
    } else if (isInteger(j)) {
      if (!(Lk <= -inf || std::fabs(lowEnd) <= params.zeroTol)) return false;
      if (!(Uk >= inf || std::fabs(highEnd) <= params.zeroTol)) return false;
    }

    ps.savedLo[k] = -params.infValue;
    ps.savedUp[k] = params.infValue;
    ps.mergeTarget[k] = 1;
    md.obj[j] = lambda;
    md.boundCode[j] = 0;
    if (lowEnd >= -inf) {
      md.lo[j] = lowEnd;
    } else {
      md.boundCode[j] = 4;
      md.lo[j] = Lk;
    }
    if (highEnd <= inf) {
      md.up[j] = highEnd;
    } else {
      md.boundCode[j] += 8;
      md.up[j] = Uk;
    }
    double newLo = -params.infValue;
    if (Lk > -inf && lowEnd > -inf) newLo = sk > 0 ? (lowEnd + Lk) * sk : lowEnd + Lk;
    double newUp = params.infValue;
    if (Uk < inf && highEnd < inf) newUp = sk > 0 ? (highEnd + Uk) * sk : highEnd + Uk;
    md.lo[k] = newLo;
    md.up[k] = newUp;
    const bool unscaleK = sk > 0;
    ps.mergedLo[j] = unscaleK && newLo > -inf ? newLo / sk : newLo;
    ps.mergedUp[j] = unscaleK && newUp < inf ? newUp / sk : newUp;
    recordRemoval(md, j, -19 - k);
    return true;
  }
};

}  // namespace

void coldbl(PresolveParams& params, Model& md, PassState& ps) {
  const int n = md.n;
  const int m = md.m;
  // Work storage: row marks in candList 1..m, chain links behind them, hash
  // heads in candMark, each column's chain in columnValues, the entries of
  // the column being matched in rowValues.
  ColumnDuplicates cd{params,          md,          ps,
                      md.columnFile(), ps.candList, ps.candList.offset(m),
                      ps.candMark,     ps.rowValues};

  for (int i = 1; i <= m; ++i) cd.mark[i] = 0;
  // Each chained column's chain in columnValues, free after the bound check.
  Vec1<double> chainOf = ps.columnValues;
  buildHashChains(
      cd.cols, n, n + m, cd.head, cd.link, [&](int j) { return cd.takesPart(j); },
      [&](int j, int h) { chainOf[j] = h; });
  ps.columnChainsKept = true;
  bool integerHashed = false;
  for (int j = 1; j <= n && !integerHashed; ++j) integerHashed = cd.takesPart(j) && cd.isInteger(j);

  const int firstMerged = *md.elimCount;
  for (int j = 1; j <= n; ++j) {
    if (!cd.takesPart(j)) continue;
    const int h = static_cast<int>(chainOf[j]);
    // Without integer columns a column only merges into a later one: j heads
    // its chain and leaves it. An integer column may merge into any
    // continuous one, so the whole chain stays.
    int k = cd.head[h];
    if (!integerHashed) {
      k = cd.link[k];
      cd.head[h] = k;
    }
    if (k == 0) continue;
    loadColumnImage(cd.cols, j, params.zeroTol, cd.mark, cd.value);
    for (; k != 0; k = cd.link[k])
      if (cd.tryMerge(j, k)) break;
  }

  const int merged = *md.elimCount - firstMerged;
  if (merged == 0) return;
  // The merged columns' entries leave the active parts of their rows.
  for (int i = 1; i <= m; ++i) ps.candMark[i] = 0;
  squeezeRemovedEntries(cd.cols, md.rowFile(), md.status, md.elimList.offset(firstMerged), merged,
                        true, ps.candMark, 1);
  sendMessage(params, "%s%5ld%s", "COLDBL:", static_cast<long>(merged), " columns removed");
}

}  // namespace qz::detail
