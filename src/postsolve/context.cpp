/*
 * Scans one column's storage area to find an entry, price the column or spread its value over
 * rows.
 */
#include "postsolve/context.hpp"

namespace qz::detail {

double PostsolveContext::entry(int j, int i) const {
  for (int q = colStart[j]; q < colStart[j + 1]; ++q)
    if (rowIdx[q] == i) return value[q];
  return 0.0;
}

void PostsolveContext::computeReducedCost(int j) {
  double d = obj[j];
  for (int q = colStart[j]; q < colStart[j + 1]; ++q) d -= value[q] * yVal[rowIdx[q]];
  dVal[j] = d;
}

void PostsolveContext::addColumnToRows(int j, double v, int removedAt) {
  for (int q = colStart[j]; q < colStart[j + 1]; ++q) {
    const int i = rowIdx[q];
    // With removedAt 3, a row at position 5 gets the value in rowRhs, one at 2 in rowAct.
    if (removedAt < elimPos[n + i])
      rowRhs[i] += value[q] * v;
    else
      rowAct[i] += value[q] * v;
  }
}

}  // namespace qz::detail
