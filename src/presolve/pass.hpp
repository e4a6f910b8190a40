// One presolve pass: the row file and the activities built from the column
// file, the worklist cycle of the first five stages, then the once-per-pass
// procedures.
#pragma once

#include "common/model.hpp"

namespace qz::detail {

constexpr int kStageRowSingletons = 1;
constexpr int kStageColumnSingletons = 2;
constexpr int kStageRowActivity = 3;
constexpr int kStageCheapDual = 4;
constexpr int kStageDual = 5;
constexpr int kStageBoundCheck = 6;
constexpr int kStageDuplicates = 7;
constexpr int kStageDoubletonRows = 8;

// Builds the row file (rowVal in md must already point behind the column
// values) and the activities, then runs the cycle and the procedures after it.
void presolvePass(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// The start of a pass: the row file (rowVal in md behind the column values)
// and the activities built from the column file, entries of removed rows and
// negligible entries moved behind each column's active part, every active
// item's status reset to 0, the worklists filled with every active item and
// the columns that carry merged duplicate columns marked in mergeTarget.
// The aggregator's step (after the scaling run) sets up activities of its own
// before it reads any, so for it (withActivities false) they are left out.
void buildFiles(const PresolveParams& params, Model& md, PassState& ps, const Activity& act,
                bool withActivities = true);

// Fills the candidates of stage ps.stage from the worklists. Rows are the
// primary items of stages 1, 3 and 5 (stage 5 into the row half of the
// candidate arrays), columns those of stages 2 and 4.
void collectCandidates(Model& md, PassState& ps);

// The column-singleton sweep after duplicate rows: the columns left in
// activeCols become the candidates, and only they carry a candidate mark.
void sweepColumnSingletons(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

}  // namespace qz::detail
