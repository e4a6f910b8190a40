// Duplicate rows. When the active part of row i is lambda times the active part
// of a later row r (the same columns), row i's range divided by lambda is a
// range for row r's sum: it tightens row r's bounds and row i leaves. Rows are
// chained by a hash of their column indices and only rows of one chain are
// compared, so the search costs about one walk over the nonzeros. Each row is
// merged into at most one later row per call: of three equal rows the first
// goes into the second, the second into the third.
//
// Postsolve record: row i gets status -19 - (n + r) and is appended to
// elimList; lo[n+i] holds the side code (1 when row r's lower bound came from
// row i, plus 2 when its upper bound did) and up[n+i] the ratio lambda, divided
// by row r's scale factor when that is positive. Row r keeps the tightened
// bounds; row i's own bounds are not kept.
//
// Afterwards the entries of the merged rows leave the active parts of their
// columns, and every column left with a single active entry is put into
// activeCols (colTouched 1) for the column-singleton sweep that follows.
#include <cmath>

#include "common/message.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/duplicates.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

// Visited flag of a column in the compaction. The flags share their storage
// with the hash heads, which are row numbers or 0, so no reset is needed.
constexpr int kVisited = -1;

// Row i's values sit in value[k] for the columns k with mark[k] == i.
struct RowImage {
  Vec1<const int> mark;
  Vec1<const double> value;
};

// Whether row r (later than row i) has exactly row i's columns with values
// that are lambda times its own; lambda is set when it does.
bool isMultipleOf(const Model& md, const RowImage& rowI, int i, int r, double zeroTol,
                  double tinyTol, double& lambda) {
  if (r <= i || md.rowEnd[r] - md.rowBeg[r] != md.rowEnd[i] - md.rowBeg[i]) return false;
  const int first = md.rowBeg[r];
  for (int p = first; p <= md.rowEnd[r]; ++p)
    if (rowI.mark[md.colIdx[p]] != i) return false;
  const double a1 = md.rowVal[first];
  if (!(std::fabs(a1) >= zeroTol)) return false;
  const double ratio = rowI.value[md.colIdx[first]] / a1;
  const double tol = (std::fabs(ratio) + 1) * tinyTol;
  for (int p = first + 1; p <= md.rowEnd[r]; ++p)
    if (!(std::fabs(rowI.value[md.colIdx[p]] / md.rowVal[p] - ratio) <= tol)) return false;
  lambda = ratio;
  return true;
}

struct Range {
  double lo, up;
};

// The range that row i (lo <= sum - shift <= up, sum = lambda times row r's
// sum) gives row r's sum; an infinite side stays infinite with its sign.
Range rangeThroughRatio(double l, double u, double s, double lambda, double inf) {
  if (lambda > 0) {
    return {l > -inf ? l / lambda + s / lambda : l, u < inf ? u / lambda + s / lambda : u};
  }
  return {u < inf ? u / lambda + s / lambda : -u, l > -inf ? l / lambda + s / lambda : -l};
}

}  // namespace

void rowdup(PresolveParams& params, Model& md, PassState& ps) {
  const int n = md.n;
  const int m = md.m;
  const int buckets = n + m;
  const double inf = params.infBound;
  const double zeroTol = params.zeroTol;
  const double feasTol = params.feasTol;
  const FileView rows = md.rowFile();

  // Work storage: per column the row whose values it holds, per row the next
  // row of its hash chain (later the list of merged rows), the chain heads
  // (later the visited flags of the compaction).
  Vec1<int> mark = ps.candList;
  Vec1<int> link = ps.candList.offset(n);
  Vec1<int> head = ps.candMark;
  Vec1<double> value = ps.columnValues;
  const RowImage rowI{mark, value};

  ps.activeColCount = 0;
  for (int k = 1; k <= n; ++k) {
    mark[k] = 0;
    ps.colTouched[k] = -1;
  }
  // Each chained row's chain in rowValues, free after the dual check.
  Vec1<double> chainOf = ps.rowValues;
  buildHashChains(
      rows, m, buckets, head, link, [&](int i) { return md.rowActive(i); },
      [&](int i, int h) { chainOf[i] = h; });

  int merged = 0;
  for (int i = 1; i <= m; ++i) {
    if (!md.rowActive(i) || md.rowEnd[i] < md.rowBeg[i]) continue;
    // Rows come in increasing order and every earlier row of the chain has
    // been taken off it, so row i is the chain's head. A row alone in its
    // chain has nothing to be compared with.
    const int h = static_cast<int>(chainOf[i]);
    const int next = link[head[h]];
    head[h] = next;
    if (next == 0) continue;
    for (int p = md.rowBeg[i]; p <= md.rowEnd[i]; ++p) {
      if (!(std::fabs(md.rowVal[p]) > zeroTol)) continue;
      value[md.colIdx[p]] = md.rowVal[p];
      mark[md.colIdx[p]] = i;
    }

    int r = next;
    double lambda = 0.0;
    while (r != 0 && !isMultipleOf(md, rowI, i, r, zeroTol, ps.tinyTol, lambda)) r = link[r];
    if (r == 0) continue;

    double Lr = md.rowLo[r];
    if (Lr > -inf) Lr += md.rowShift[r];
    double Ur = md.rowUp[r];
    if (Ur < inf) Ur += md.rowShift[r];
    const Range implied = rangeThroughRatio(md.rowLo[i], md.rowUp[i], md.rowShift[i], lambda, inf);
    const double ratio = md.scale[n + r] > 0 ? lambda / md.scale[n + r] : lambda;
    double side = 0.0;
    if (implied.lo > Lr) {
      side = 1.0;
      Lr = implied.lo;
      md.rowLo[r] = implied.lo - md.rowShift[r];
    }
    if (implied.up < Ur) {
      side += 2.0;
      Ur = implied.up;
      md.rowUp[r] = implied.up - md.rowShift[r];
    }
    if (Lr > -inf && Lr - Ur > (std::fabs(Lr) + 1) * feasTol) {
      // Row i stays with its own bounds; row r shows the crossed ones.
      md.rowStatus[r] = 3;
      ps.candCount = -(n + i);
      *ps.resultCode = 4;
      break;
    }
    md.rowLo[i] = side;
    md.rowUp[i] = ratio;
    recordRemoval(md, n + i, -(12 + ps.stage) - (n + r));
    // The links of rows up to i are no longer read: the merged rows' list
    // overwrites them from the front.
    link[++merged] = i;
  }

  const Vec1<const int> mergedRows = link;
  squeezeRemovedEntries(rows, md.columnFile(), md.rowStatus, mergedRows, merged, false, head,
                        kVisited);
  for (int u = 1; u <= merged; ++u) {
    const int i = mergedRows[u];
    for (int p = md.rowBeg[i]; p <= md.rowEnd[i]; ++p) listForSingletonSweep(md, ps, md.colIdx[p]);
  }

  if (merged > 0) sendRemovalLine(params, "ROWDUP:", 0, merged);
}

}  // namespace qz::detail
