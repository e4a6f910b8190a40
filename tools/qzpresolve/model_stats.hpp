// What a modeller checks before solving: the sizes of an LP, the kinds of
// bounds of its columns and rows, the nonzeros per row and column, and the
// ranges of the magnitudes of its entries, costs and bounds.
#pragma once

#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

// Smallest and largest of a set of magnitudes (both 0 when it is empty).
struct Range {
  long count = 0;
  double min = 0.0, max = 0.0;
  void add(double magnitude);
};

// Fewest and most entries of a row or column, their mean, and how many have
// none or one.
struct Counts {
  long min = 0, max = 0, empty = 0, singletons = 0;
  double mean = 0.0;
};

struct ModelStats {
  int rows = 0, columns = 0;
  long nonzeros = 0;
  // Rows: lower <= a x = upper, only an upper bound, only a lower bound, both
  // and apart, neither.
  int equalityRows = 0, upperRows = 0, lowerRows = 0, rangedRows = 0, freeRows = 0;
  // Columns by their finite bounds; integer columns among them.
  int fixedColumns = 0, boxedColumns = 0, lowerColumns = 0, upperColumns = 0, freeColumns = 0;
  int integerColumns = 0;
  Counts perRow, perColumn;
  // Nonzero magnitudes: |a_ij|, |c_j|, finite column bounds, finite row bounds.
  Range matrix, costs, columnBounds, rowBounds;
  double objectiveConstant = 0.0;
};

ModelStats modelStats(const qz::LP& lp);

}  // namespace qzclp
