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
  // With implied-free columns enabled: the entries the substitutions of the
  // call removed minus the fill they created (counted before cancellation);
  // no substitution may take it below 0.
  long long fillBalance = 0;
  // The entries the column file will store after the call (removed ones, the
  // active ones and the copies), and the most that lets the next aggregator
  // pass have its room: a substitution adds its fill to the first and may
  // not take it past the second.
  long long storedTotal = 0;
  long long storedLimit = 0;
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

// The fill that eliminating column j through row r creates, counted before
// cancellation (an entry of row i != r and column k != j for every column k
// of row r that row i does not hold); -1 as soon as it exceeds limit.
long long substitutionFill(SubstitutionRun& run, int j, int r, long long limit);

// Sets storedTotal and storedLimit from the layout as it is.
void countStoredEntries(SubstitutionRun& run);

// Implied-free columns through equality rows, under a fill rule that never
// leaves more entries than the phase found (implied_free.cpp). False when
// the storage ran out.
bool impliedFreePhase(SubstitutionRun& run);

}  // namespace qz::detail
