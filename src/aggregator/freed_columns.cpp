// Columns a doubleton row left free (boundCode -(4k + f), the bounds of the
// column moved onto the other column k of its two-entry equality row). Their
// record names the partner that postsolve hands the basis to when k sits at a
// bound that came from the free column, and it has to live through a pass
// that uses boundCode for the bound flags of every active column, whatever
// steps the pass runs or skips:
//
// - the free column substituted through that row (aw.freedRow), with k left
//   as the row's only other column, leaves like a doubleton pair whose bounds
//   moved onto k: its record becomes 4k + f (the substitutions take such a
//   column through no other row, not even one that the fill of another
//   substitution left with the same two columns, and the doubleton phase
//   does not move the bounds of k on while k holds those of a free column,
//   see aggregate.cpp);
// - a free column still in the problem with k gets its record back; when it
//   has entries in other rows too, it takes its bounds back from k (see
//   returnFreedBounds).
#include "aggregator/aggregator.hpp"

#include <cmath>

namespace qz::detail {

namespace {

// The only column of the stored pivot row r, 0 when it holds another count.
int onlyColumnOf(const Model& md, int r) {
  return md.rowEnd[r] == md.rowBeg[r] ? md.rowIdx[md.rowBeg[r]] : 0;
}

int activeEntries(const Model& md, int j) { return md.colEnd[j] - md.colBeg[j] + 1; }

// The entry of row i in the active part of column j, 0 when there is none.
double activeEntry(const Model& md, int j, int i) {
  for (int q = md.colBeg[j]; q <= md.colEnd[j]; ++q)
    if (md.rowIdx[q] == i) return md.colVal[q];
  return 0.0;
}

bool holdsPair(const Model& md, int i, int j, int k) {
  if (!md.rowActive(i) || md.rowEnd[i] != md.rowBeg[i] + 1) return false;
  const int first = md.colIdx[md.rowBeg[i]];
  const int second = md.colIdx[md.rowEnd[i]];
  return (first == j && second == k) || (first == k && second == j);
}

// The first active equality row, by index, that holds columns j and k and no
// other (the row a doubleton row frees a column through), 0 when there is
// none.
int pairRow(const PresolveParams& params, const Model& md, int j, int k) {
  int found = 0;
  for (int q = md.colBeg[j]; q <= md.colEnd[j]; ++q) {
    const int i = md.rowIdx[q];
    if ((found != 0 && i > found) || !holdsPair(md, i, j, k)) continue;
    const double lo = md.rowLo[i];
    const double width = md.rowUp[i] - lo;
    if (width < params.infBound && width <= (std::fabs(lo) + 1) * params.fixTol) found = i;
  }
  return found;
}

}  // namespace

void keepFreedColumnRecords(const PresolveParams& params, Model& md, AggregatorWork& aw) {
  for (int j = 1; j <= md.n; ++j) {
    aw.freedCode[j] = md.columnActive(j) && md.boundCode[j] < 0 ? md.boundCode[j] : 0;
    const int k = -aw.freedCode[j] / 4;
    aw.freedPairRow[j] = k >= 1 && k <= md.n && k != j ? pairRow(params, md, j, k) : 0;
  }
}

void settleEliminatedFreedColumns(const PresolveParams& params, Model& md, AggregatorWork& aw) {
  for (int p = 1; p <= params.aggrEliminated; ++p) {
    const int c = aw.aggrCol[p];
    const int r = aw.aggrRow[p];
    const int own = -aw.freedCode[c];
    aw.freedCode[c] = 0;  // the pair leaves with status -1 still on it
    const int k = onlyColumnOf(md, r);
    if (k < 1 || k > md.n) continue;
    if (own > 0 && own / 4 == k && r == aw.freedRow[c] && (md.boundCode[c] & 3) == 0)
      md.boundCode[c] = own;
  }
}

void restoreFreedColumnRecords(Model& md, AggregatorWork& aw) {
  for (int j = 1; j <= md.n; ++j) {
    const int code = aw.freedCode[j];
    aw.freedCode[j] = 0;
    if (code < 0 && md.columnActive(j) && md.columnActive(-code / 4)) md.boundCode[j] = code;
  }
}

void returnFreedBounds(const PresolveParams& params, Model& md, const AggregatorWork& aw) {
  const double inf = params.infBound;
  for (int j = 1; j <= md.n; ++j) {
    const int code = -md.boundCode[j];
    if (code <= 0 || !md.columnActive(j) || activeEntries(md, j) < 2) continue;
    const int k = code / 4;
    const int f = code & 3;
    md.boundCode[j] = 0;
    if (k < 1 || k > md.n || k == j || !md.columnActive(k) || f == 0) continue;
    const int i = aw.freedPairRow[j];
    if (i < 1 || i > md.m || !holdsPair(md, i, j, k)) continue;
    const double aj = activeEntry(md, j, i);
    const double ak = activeEntry(md, k, i);
    if (aj == 0.0 || ak == 0.0) continue;
    // x_j = beta - r x_k: the bound of x_k from x_j becomes x_j's bound again.
    const double r = ak / aj;
    const double beta = md.rowShift[i] / aj;
    if ((f & 1) && md.lo[k] > -inf) {
      const double v = beta - r * md.lo[k];
      if (r > 0)
        md.up[j] = v;
      else
        md.lo[j] = v;
      md.lo[k] = -params.infValue;
    }
    if ((f & 2) && md.up[k] < inf) {
      const double v = beta - r * md.up[k];
      if (r > 0)
        md.lo[j] = v;
      else
        md.up[j] = v;
      md.up[k] = params.infValue;
    }
  }
}

}  // namespace qz::detail
