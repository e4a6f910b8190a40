// The mechanisms every reduction of a pass shares: taking candidates, marking
// neighbours changed, recording a removal and fixing a column.
#pragma once

#include "common/model.hpp"

namespace qz::detail {

// Takes the first candidate: the last one moves to the front.
inline int popCandidate(PassState& ps) {
  const int k = ps.candList[1];
  ps.candMark[k] = -1;
  ps.candList[1] = ps.candList[ps.candCount];
  --ps.candCount;
  return k;
}

// Appends item k to the candidates of the running procedure unless it is listed.
inline void pushCandidate(PassState& ps, int k) {
  if (ps.candMark[k] >= 0) return;
  ++ps.candCount;
  ps.candList[ps.candCount] = k;
  ps.candMark[k] = ps.stage;
}

// Stamps row i as changed by the running procedure; a row dropped from the
// worklist (negative stamp) goes back into it.
inline void markRowChanged(PassState& ps, int i) {
  if (ps.rowTouched[i] < 0) {
    ++ps.activeRowCount;
    ps.activeRows[ps.activeRowCount] = i;
  }
  ps.rowTouched[i] = ps.stage;
}

inline void markColumnChanged(PassState& ps, int j) {
  if (ps.colTouched[j] < 0) {
    ++ps.activeColCount;
    ps.activeCols[ps.activeColCount] = j;
  }
  ps.colTouched[j] = ps.stage;
}

// colTouched of a column waiting in activeCols for the column-singleton sweep
// after the cycle (which leaves the stamp of every active column at 0 or
// below).
constexpr int kListedForSweep = 1;

// Puts column k into activeCols for that sweep when it has one active entry
// left and is not listed yet.
inline void listForSingletonSweep(const Model& md, PassState& ps, int k) {
  if (ps.colTouched[k] == kListedForSweep || md.colBeg[k] != md.colEnd[k]) return;
  ps.activeCols[++ps.activeColCount] = k;
  ps.colTouched[k] = kListedForSweep;
}

// Records the removal of an item: appended to elimList, status set to code.
inline void recordRemoval(Model& md, int item, int code) {
  ++*md.elimCount;
  md.elimList[*md.elimCount] = item;
  md.status[item] = code;
}

// Whether a dual infeasibility just found may stop the presolve as an
// unbounded objective. Once the bound check has dropped implied bounds it may
// not: the LP may as well be infeasible with a feasible dual. The finding is
// then noted, and the procedure leaves the item at fault as it is for the
// solver to judge.
inline bool mayDeclareDualInfeasible(PassState& ps) {
  if (!ps.boundsRelaxed) return true;
  ps.dualInfeasibleWithheld = true;
  return false;
}

// Stops the pass: the dual is infeasible at item k (a column, or n + i).
inline void declareDualInfeasible(PassState& ps, int k) {
  ps.candCount = -k;
  *ps.resultCode = 3;
}

// Whether row i holds a column that a doubleton row left free
// (boundCode < 0): such a row is kept for the substitution that takes that
// column out.
inline bool rowHoldsFreedColumn(const Model& md, int i) {
  for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q)
    if (md.boundCode[md.colIdx[q]] < 0) return true;
  return false;
}

// Whether column j is a singleton a fold into its row may take out,
// whatever its cost: active with one active entry, continuous and not kept
// out (colType 0), carrying no merged duplicates and no doubleton row's
// record, neither free (the column singletons' case) nor fixed.
bool isFoldableSingleton(const PresolveParams& params, const Model& md, const PassState& ps,
                         int j);

struct SlackSlots;

// Takes the singleton column j (its entry at colBeg[j], in row i) out into
// its row: its term leaves the row's activities and the row file, it is
// recorded as a slack (status -13) with the given slots, row i gets the
// sides [newLo, newUp] and is marked changed.
void foldSingletonOut(const PresolveParams& params, Model& md, PassState& ps,
                      const Activity& act, int j, const SlackSlots& slots, double newLo,
                      double newUp);

inline int activeCount(const Vec1<int>& beg, const Vec1<int>& end, int k) {
  return end[k] - beg[k] + 1;
}

// Marks the columns into which duplicate columns were merged (a removed
// column with status -19 - k names k): target[k] = 1 for those, 0 for the
// others, over columns 1..n. Such a column stands for the sum of the merged
// ones, and postsolve splits its value again from the bounds the merge left on
// it, so nothing may tighten, drop or fix those bounds.
void markMergeTargets(const Model& md, IntSlots target);

inline bool carriesMergedColumns(IntSlots target, int k) { return target[k] == 1; }

// Removes column j at value v: recorded with code, its entries leave the active
// parts of its rows, the rows' shifts and the objective constant take its value.
// The column's own bounds are left to the caller.
void fixColumnAt(const PresolveParams& params, Model& md, int j, double v, int code);

// Row i leaves at dual value y: its entries leave the active parts of its
// columns and each column k's cost becomes obj[k] - y*a_ik. A cost that this
// cancels to below fixTol times its old magnitude becomes exactly 0, as in the
// aggregator's substitution: the rest is rounding, and a column that loses its
// rows later must not take it for a cost (a free column would make the
// objective unbounded).
void detachRowWithDual(const PresolveParams& params, Model& md, int i, double y);

}  // namespace qz::detail
