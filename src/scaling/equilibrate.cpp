// Equilibration: every active column, then every row, divided by its largest
// entry among the active items, so that afterwards the largest entry of each
// active column and row in the active part of the matrix is 1 in magnitude.
// A column or row whose largest entry is negligible (or that has none) keeps
// the factor 1.
#include <cmath>

#include "scaling/scaling.hpp"

namespace qz::detail {

void equilibrateColumns(const PresolveParams& params, const Model& md, Vec1<double> runScale) {
  for (int j = 1; j <= md.n; ++j) {
    if (!md.columnActive(j)) continue;
    const int first = md.colStart[j];
    const int last = md.colStart[j + 1] - 1;
    double largest = 0.0;
    for (int p = first; p <= last; ++p)
      if (md.rowActive(md.rowIdx[p])) largest = largerOf(largest, std::fabs(md.colVal[p]));
    if (largest <= params.zeroTol || largest == 1.0) continue;
    runScale[j] *= largest;
    // Entries of removed rows too: the whole column is held in its new units.
    for (int p = first; p <= last; ++p) md.colVal[p] /= largest;
  }
}

void equilibrateRows(const PresolveParams& params, const Model& md, Vec1<double> rowWork,
                     Vec1<double> runScale) {
  const int n = md.n;
  const int m = md.m;
  for (int i = 1; i <= m; ++i) rowWork[i] = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (!md.columnActive(j)) continue;
    for (int p = md.colStart[j]; p < md.colStart[j + 1]; ++p) {
      const int i = md.rowIdx[p];
      if (md.rowActive(i)) rowWork[i] = largerOf(rowWork[i], std::fabs(md.colVal[p]));
    }
  }
  bool anyFactor = false;
  for (int i = 1; i <= m; ++i) {
    if (rowWork[i] <= params.zeroTol) rowWork[i] = 1.0;
    if (rowWork[i] != 1.0) anyFactor = true;
    runScale[n + i] *= rowWork[i];
  }
  if (!anyFactor) return;
  // Every column's entries, removed columns' included: a removed column is
  // divided by the factors of the rows still in the problem only.
  for (int j = 1; j <= n; ++j)
    for (int p = md.colStart[j]; p < md.colStart[j + 1]; ++p) md.colVal[p] /= rowWork[md.rowIdx[p]];
}

}  // namespace qz::detail
