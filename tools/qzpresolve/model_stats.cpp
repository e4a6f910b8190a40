/*
 * Summarises an LP in one pass over its columns and one over its rows. The column pass also
 * tallies the entries of each row, since the matrix is stored by column, and countsOf condenses
 * both tallies at the end.
 */
#include "model_stats.hpp"

#include <algorithm>
#include <cmath>

namespace qzclp {

// Zeros, infinities and NaN are left out. The first magnitude taken sets both ends, or min would
// stay at its initial 0: adding -3, 0 and 0.5 gives count 2, min 0.5, max 3.
void Range::add(double v) {
  const double a = std::fabs(v);
  if (a == 0.0 || !std::isfinite(a)) return;
  min = count == 0 ? a : std::min(min, a);
  max = count == 0 ? a : std::max(max, a);
  ++count;
}

namespace {

Counts countsOf(const std::vector<long>& entries) {
  Counts c;
  // Without entries there is no smallest element to dereference and the mean would divide by zero.
  if (entries.empty()) return c;
  c.min = *std::min_element(entries.begin(), entries.end());
  c.max = *std::max_element(entries.begin(), entries.end());
  long total = 0;
  for (long e : entries) {
    total += e;
    if (e == 0) ++c.empty;
    if (e == 1) ++c.singletons;
  }
  c.mean = static_cast<double>(total) / static_cast<double>(entries.size());
  return c;
}

}  // namespace

ModelStats modelStats(const qz::LP& lp) {
  ModelStats s;
  s.rows = lp.numRows;
  s.columns = lp.numCols;
  s.nonzeros = lp.colStart.empty() ? 0 : lp.colStart[lp.numCols];
  // readMps negates the offset it reads, so a zero constant can arrive as -0.
  s.objectiveConstant = lp.objOffset + 0.0;  // no -0
  std::vector<long> perRow(lp.numRows, 0), perColumn(lp.numCols, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      ++perRow[lp.rowIndex[p]];
      s.matrix.add(lp.value[p]);
    }
    perColumn[j] = lp.colStart[j + 1] - lp.colStart[j];
    s.costs.add(lp.cost[j]);
    const double lo = lp.colLower[j], up = lp.colUpper[j];
    const bool hasLo = std::isfinite(lo), hasUp = std::isfinite(up);
    if (hasLo) s.columnBounds.add(lo);
    if (hasUp) s.columnBounds.add(up);
    // Equality goes first because a fixed column also has two finite bounds and would otherwise
    // count as boxed.
    if (hasLo && hasUp && lo == up)
      ++s.fixedColumns;
    else if (hasLo && hasUp)
      ++s.boxedColumns;
    else if (hasLo)
      ++s.lowerColumns;
    else if (hasUp)
      ++s.upperColumns;
    else
      ++s.freeColumns;
    // An empty integer vector means no integer columns.
    if (!lp.integer.empty() && lp.integer[j] != 0) ++s.integerColumns;
  }
  for (int i = 0; i < lp.numRows; ++i) {
    const double lo = lp.rowLower[i], up = lp.rowUpper[i];
    const bool hasLo = std::isfinite(lo), hasUp = std::isfinite(up);
    if (hasLo) s.rowBounds.add(lo);
    if (hasUp) s.rowBounds.add(up);
    if (hasLo && hasUp && lo == up)
      ++s.equalityRows;
    else if (hasLo && hasUp)
      ++s.rangedRows;
    else if (hasUp)
      ++s.upperRows;
    else if (hasLo)
      ++s.lowerRows;
    else
      ++s.freeRows;
  }
  s.perRow = countsOf(perRow);
  s.perColumn = countsOf(perColumn);
  return s;
}

}  // namespace qzclp
