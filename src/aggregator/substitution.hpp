// The state of one aggregate call and the elimination step that every
// substitution phase shares (aggregate.cpp), for the phases kept in files of
// their own.
#pragma once

#include "aggregator/context.hpp"

namespace qz::detail {

// With implied-free columns enabled, an implied bound counts only when it is at
// least as tight as the column's own bound, up to this much (relative to
// |bound| + 1) for the rounding of the activity sum it was computed from.
constexpr double kImpliedBoundRoundingTol = 1e-14;

struct SubstitutionRun {
  PresolveParams& p;
  Model& md;
  AggregatorWork& aw;
  Vec1<int> colCnt;  // colEnd holds counts during the call
  Vec1<int> rowCnt;  // rowEnd likewise
  bool pushing = false;  // doubleton phase running: new doubleton rows are stacked
  bool buckets = false;  // free-column phase: count buckets are kept
  int stackTop = 0;
  int scan = 1;  // the count whose bucket the free-column phase takes next
};

// Eliminates column c through the equality row r, a_rc its entry: the pair
// leaves with status -1 and its copies in the stored area. False when the
// storage ran out (resultCode -2); the files are then left half rearranged.
bool eliminate(SubstitutionRun& run, int c, int r, double arc);

// The activity bounds of every active row written as a*x - t_i = rowShift[i]
// (the slack t_i of an inequality row as one more term) over the active
// columns' current bounds, in aw.act.
void substitutionActivities(SubstitutionRun& run);

// Whether column k holds bounds of a free column that a doubleton row freed
// and that is still in the problem (such a column is never eliminated first).
bool holdsFreedBounds(const SubstitutionRun& run, int k);

// Implied-free columns through equality rows, under a fill rule that never
// leaves more entries than the phase found (implied_free.cpp). False when
// the storage ran out.
bool impliedFreePhase(SubstitutionRun& run);

}  // namespace qz::detail
