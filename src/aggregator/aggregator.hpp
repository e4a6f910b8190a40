// The aggregator: equality rows and the columns they determine eliminated by
// substitution, inside the caller's fixed arrays.
#pragma once

#include "aggregator/context.hpp"

namespace qz::detail {

// Before an aggregator pass: the bound flags of every active column in
// boundCode (1 finite lower, 2 finite upper bound), rowEq of every row (0 for
// an equality row), and the bound of every active equality row moved into its
// shift, so that the row reads a*x = rowShift[i].
void prepareAggregatorPass(const PresolveParams& params, Model& md, AggregatorWork& aw);

// After the pass: the equality rows still active give their bound back. A
// row the pass eliminated keeps it in its shift, as the right-hand side its
// substitution used.
void restoreEqualityShifts(const PresolveParams& params, Model& md, const AggregatorWork& aw);

// One aggregator pass (the steps the working mask aw.procMask enables):
// dependent equality rows, substitution of doubleton rows and free columns
// with the column file rebuilt and the pairs recorded (status -10, column
// then row in elimList), and nonzero cancellation. Sets aggrEliminated and
// numNonzeros; *aw.resultCode -2 when the arrays run out of room.
void aggregatorPass(PresolveParams& params, Model& md, AggregatorWork& aw);

// An aggregator pass that has no room for its work: the message, no pair
// eliminated, and the pass's last check of the stored entries against the
// capacities.
void aggregatorSkipped(PresolveParams& params, AggregatorWork& aw);

// The substitutions of one pass on the layout the pass has set up (see
// storage.hpp): doubleton equality rows first when the bound mode is not 0,
// then free and implied-free columns. Each eliminated pair is left with
// status -1 on both items and its copies in the stored area.
void aggregate(PresolveParams& params, Model& md, AggregatorWork& aw);

}  // namespace qz::detail
