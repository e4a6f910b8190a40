// The least capacities qzpresolve.h allows for the passes a procedure mask
// runs, on a column file packed from entry 1 with `stored` entries: a
// presolve pass needs rowIdxCap >= 2*stored + 1 and colIdxCap >= stored, an
// aggregator pass (any of the bits 256, 512, 1024) rowIdxCap >= 3*stored and
// colIdxCap >= 2*stored, whatever else the mask holds. The rules hold for the
// first pass of each kind; later passes see the stored entries the earlier
// ones left.
#pragma once

#include <algorithm>

#include "qzpresolve.h"

namespace qztest {

struct LeastCapacities {
  int rowIdxCap;
  int colIdxCap;
};

inline LeastCapacities leastCapacities(int procMask, int stored) {
  LeastCapacities least{stored, 0};
  if (procMask > 0) least = {2 * stored + 1, stored};
  if ((procMask & (QZ_PROC_AGGREGATE | QZ_PROC_DEPROWS | QZ_PROC_SPARSER)) != 0)
    least = {std::max(least.rowIdxCap, 3 * stored), std::max(least.colIdxCap, 2 * stored)};
  return least;
}

}  // namespace qztest
