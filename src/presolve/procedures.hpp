// The reductions of a presolve pass. Each one consumes the candidates in
// PassState, changes the problem through the shared mechanisms, leaves its
// postsolve record in the model and ends with its count line.
#pragma once

#include "common/model.hpp"

namespace qz::detail {

// Row singletons: a row with one active entry becomes bounds on its column.
void rowsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Column singletons: a free or implied-free column leaves with its row.
void colsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Row activity check: redundant rows leave, forcing rows leave with their
// columns fixed at the bounds that force them.
void rowact(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Cheap dual check: a column whose rows are all one-sided, with signs that
// give its reduced cost one sign for every dual-feasible solution, goes to the
// bound its cost pushes it to; at an infinite bound with zero cost its rows
// leave instead.
void chepdu(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Dual check: bounds on the dual values, from the row sides, free singleton
// columns and the columns with an infinite bound, are propagated through the
// columns; columns whose reduced cost keeps one sign over them are fixed, and
// (with QZ_PROC_DUAL_ROWS) rows whose dual value they pin leave. The sweep
// counter limits the propagation and is consumed.
void duchek(PresolveParams& params, Model& md, PassState& ps, const Activity& act,
            int& sweepCounter);

// Duplicate rows: a row that is a multiple of a later row tightens that row's
// bounds and leaves. Refills activeCols with the columns left as singletons.
void rowdup(PresolveParams& params, Model& md, PassState& ps);

// Redundant rows under implied bounds: a row whose activity range, with each
// column's bound taken as the tightest that another row still in the problem
// implies from the column bounds, lies within its sides leaves. Column bounds
// do not change; the activities are rebuilt first. Columns left as singletons
// join activeCols for the column-singleton sweep.
void redrow(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Slack column singletons: a continuous zero-cost column with one entry
// folds into its row's sides and leaves; a row left without a finite side
// leaves with it. The activities follow and the changed rows are marked.
void slacks(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Column singletons whose cost holds their row at a side (nothing else ends
// the push of their term, or a 0 bound the held row implies): the column
// leaves, its cost moves onto the row's other columns, and the row keeps the
// one side the column's other bound makes. The activities follow.
void frcsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Bound check: bounds propagated through the rows, then taken back (bound
// modes 0 and 1) or relaxed (2); columns left without room are fixed. The
// sweep counter is consumed, the tightening limit only read.
void bndchk(PresolveParams& params, Model& md, PassState& ps, const Activity& act,
            int& sweepCounter, int tighteningLimit);

// Doubleton rows: the bounds of one column of a two-entry equality row move
// onto the other column, and the first becomes free.
void dblrow(PresolveParams& params, Model& md, PassState& ps);

// Duplicate columns: a column parallel to another (entries and cost) is merged
// into it.
void coldbl(PresolveParams& params, Model& md, PassState& ps);

// Dominated parallel columns: of columns with proportional entries, one that
// costs more per unit of the common column than another whose term is
// unbounded in the direction of the move goes to its bound.
void parcol(PresolveParams& params, Model& md, PassState& ps);

}  // namespace qz::detail
