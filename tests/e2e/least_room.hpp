// The least room the library's header allows a run (qzpresolve.h,
// Capacities), for round trips that drive the library as a sparing C caller
// would rather than with the C++ API's generous workspace.
#pragma once

#include <algorithm>
#include <string>

#include "qzpresolve.h"

namespace qzroom {

// passes: the least room of a presolve pass (its row file behind the column
// values), in which every aggregator pass is skipped; rowFile: the row file
// of a presolve pass only (colIdxCap), with the C++ API's matrix arrays, so
// that the aggregator is skipped for its row file alone; aggregator: the
// least room in which the first aggregator pass runs on the stored entries
// of the LP as given (its substitutions may then run out of room inside).
enum class Level { passes, rowFile, aggregator };

inline const char* toString(Level level) {
  switch (level) {
    case Level::passes: return "passes";
    case Level::rowFile: return "the row file of a pass";
    case Level::aggregator: return "aggregator";
  }
  return "?";
}

struct Room {
  int matrix;   // rowIdxCap: value and rowIdx (0: the C++ API's own)
  int rowFile;  // colIdxCap
};

// The rules as the header states them for an LP of nnz nonzeros packed from
// entry 1: a presolve pass needs rowIdxCap >= 2*nnz + 1 and colIdxCap >= nnz,
// an aggregator pass rowIdxCap >= 3*nnz and colIdxCap >= 2*nnz. A mask
// without the aggregator's steps gets the first in both levels. The sparser
// (bit 1024) is held to the same rules; where its reserve of one position
// behind the stored entries changes them, this is the one place to say so.
inline Room leastRoom(long nnz, int procedureMask, Level level) {
  const bool aggregates =
      (procedureMask & (QZ_PROC_AGGREGATE | QZ_PROC_DEPROWS | QZ_PROC_SPARSER)) != 0;
  const long passMatrix = 2 * nnz + 1;
  const long passRowFile = nnz;
  if (level == Level::rowFile) return {0, static_cast<int>(std::max(1L, passRowFile))};
  if (level == Level::passes || !aggregates)
    return {static_cast<int>(passMatrix), static_cast<int>(std::max(1L, passRowFile))};
  return {static_cast<int>(std::max(3 * nnz, passMatrix)), static_cast<int>(std::max(1L, 2 * nnz))};
}

}  // namespace qzroom
