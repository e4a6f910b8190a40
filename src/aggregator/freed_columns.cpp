// Columns a doubleton row left free (boundCode -(4k + f), the bounds of the
// column moved onto the other column k of its two-entry equality row). Their
// record names the partner that postsolve hands the basis to when k sits at a
// bound that came from the free column, and it has to live through a pass
// that uses boundCode for the bound flags of every active column:
//
// - the free column substituted through that row (aw.freedRow), with k left
//   as the row's only other column, leaves like a doubleton pair whose bounds
//   moved onto k: its record becomes 4k + f (the substitutions take such a
//   column through no other row, not even one that the fill of another
//   substitution left with the same two columns, and the doubleton phase
//   does not move the bounds of k on while k holds those of a free column,
//   see aggregate.cpp);
// - a free column still in the problem with k gets its record back.
#include "aggregator/aggregator.hpp"

namespace qz::detail {

namespace {

// The only column of the stored pivot row r, 0 when it holds another count.
int onlyColumnOf(const Model& md, int r) {
  return md.rowEnd[r] == md.rowBeg[r] ? md.rowIdx[md.rowBeg[r]] : 0;
}

}  // namespace

void keepFreedColumnRecords(Model& md, AggregatorWork& aw) {
  for (int j = 1; j <= md.n; ++j)
    aw.freedCode[j] = md.columnActive(j) && md.boundCode[j] < 0 ? md.boundCode[j] : 0;
}

void settleFreedColumnRecords(const PresolveParams& params, Model& md, AggregatorWork& aw) {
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
  for (int j = 1; j <= md.n; ++j) {
    const int code = aw.freedCode[j];
    if (code < 0 && md.columnActive(j) && md.columnActive(-code / 4)) md.boundCode[j] = code;
  }
}

}  // namespace qz::detail
