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
// then row in elimList), and nonzero cancellation. Whatever it runs or skips
// for room, the columns a doubleton row left free that it leaves in the
// problem get their records back, and those with entries in other rows their
// bounds (returnFreedBounds), before the cancellation. Sets aggrEliminated
// and numNonzeros; *aw.resultCode -2 when the arrays run out of room.
void aggregatorPass(PresolveParams& params, Model& md, AggregatorWork& aw);

// Whether the matrix arrays have the room an aggregator pass needs (three
// times the stored entries in the column file, twice in the row file).
bool aggregatorHasRoom(const PresolveParams& params, const Model& md, const AggregatorWork& aw);

// An aggregator pass that has no room for its work: the message, no pair
// eliminated, and the pass's last check of the stored entries against the
// capacities.
void aggregatorSkipped(PresolveParams& params, AggregatorWork& aw);

// The records of the columns a doubleton row left free (boundCode -(4k + f))
// kept in aw.freedCode while the pass uses boundCode for bound flags, and
// settled after the substitutions (the eliminated pairs get the partner codes
// that postsolve reads) and at the end of every pass, run or skipped (the
// free columns still in the problem get their records back).
void keepFreedColumnRecords(const PresolveParams& params, Model& md, AggregatorWork& aw);
void settleEliminatedFreedColumns(const PresolveParams& params, Model& md, AggregatorWork& aw);
void restoreFreedColumnRecords(Model& md, AggregatorWork& aw);

// A column a doubleton row left free that is still in the problem with
// entries in other rows (the substitution did not take it: its pivot was too
// small, its fill too large, or the pass had no room) takes its bounds back
// from its partner k: each bound of k that came from it becomes its own
// bound again through their two-entry equality row, and k loses that bound
// (which its own, weaker bound cannot have been tighter than, and which the
// row now implies). The record goes. Left free, such a column can meet a
// degenerate basis, basic together with the row, that no record maps back to
// an optimal basis of the problem as given. The row is the one
// keepFreedColumnRecords found (aw.freedPairRow); a column whose row no longer
// holds the two columns alone keeps its bounds as they are, without the
// record. Reads the row file, and the right-hand side of an equality row
// from its shift, as an aggregator pass holds it.
void returnFreedBounds(const PresolveParams& params, Model& md, const AggregatorWork& aw);

// The substitutions of one pass on the layout the pass has set up (see
// storage.hpp): doubleton equality rows first when the bound mode is not 0,
// then free and implied-free columns. Each eliminated pair is left with
// status -1 on both items and its copies in the stored area.
void aggregate(PresolveParams& params, Model& md, AggregatorWork& aw);

// Finds the active equality rows that are linear combinations of other
// active equality rows (not the two-entry row of a column that a doubleton
// row left free, which stays) and removes them: status -11, appended to elimList,
// their entries moved behind colEnd of their columns. Sends "%7ld rows
// dependent". A dependent row whose right-hand side the combination does not
// reproduce is reported, gets status 3 and resultCode 4. resultCode is set
// to 0 first, and to -2, without a message and with nothing removed, when
// the factor area runs out. Reorders entries inside the active parts of
// columns.
//
// Reads the row file as the presolve pass left it (for every active row,
// rowBeg..rowEnd of colIdx list exactly the active columns in which it has
// an entry), rowShift as the full right-hand side of every equality row,
// and params.numNonzeros, pivotAbsTol, depPivotTol, depDropTol, depRhsTol,
// feasTol and zeroTol. The positions of aw.rowIdx/aw.colVal behind the
// stored matrix (behind numNonzeros, or behind colStart[n+1] - 1 if that is
// later) are its factor area: scratch, tested against the capacities. Works
// in the roles aw.dep.
void dependentRows(PresolveParams& params, Model& md, AggregatorWork& aw);

// Adds multiples of equality rows to the rows whose pattern contains theirs
// so that entries cancel; right-hand sides move with the rows. Sweeps the
// rows until a sweep eliminates too little, then rebuilds the column file
// from the row file (surviving entries in row order, removed entries behind
// them, all areas moved down to one contiguous sequence) and sends "%7ld
// nonzeros eliminated". Leaves numNonzeros alone (the pass sets it to
// colStart[n+1] - 1).
//
// Works on the row file with values the pass builds: every active row lists
// its entries in the active columns at rowBeg..rowEnd of aw.colIdx, the
// values in aw.sparse.rowVal, and no column more often than its active part
// holds entries. A row file that lies outside its arrays, or breaks that
// rule, changes nothing and sets resultCode -2. Reads params.fixTol,
// zeroTol, pivotRelTol and pivotAbsTol.
void sparser(PresolveParams& params, Model& md, AggregatorWork& aw);

}  // namespace qz::detail
