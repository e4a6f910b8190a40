#include "presolve/pass.hpp"

#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

// One side of the collection: a worklist with its stamps, and the file of its items.
struct WorkSide {
  Vec1<int> list;
  int* count;
  Vec1<int> touched;
  Vec1<int> status;
  Vec1<int> beg, end;
  Vec1<int> entryIdx;  // the opposite items named by this side's entries
};

// Drops removed items and items stamped with this stage from a worklist; the
// last entry fills the gap. keep(k) is called for every item that stays.
template <class Keep>
void pruneWorklist(const WorkSide& side, int stage, Keep keep) {
  int pos = 1;
  while (pos <= *side.count) {
    const int k = side.list[pos];
    if (side.status[k] < -1 || side.touched[k] == stage) {
      side.list[pos] = side.list[*side.count];
      side.touched[k] = -stage;
      --*side.count;
      continue;
    }
    keep(k);
    ++pos;
  }
}

// At the end of the first cycle, items nothing has changed leave the worklist.
void dropUnchanged(Vec1<int> list, int& count, Vec1<int> touched) {
  int pos = 1;
  while (pos <= count) {
    const int k = list[pos];
    if (touched[k] == 0) {
      touched[k] = -1;
      list[pos] = list[count];
      --count;
      continue;
    }
    ++pos;
  }
}

}  // namespace

void buildFiles(const PresolveParams& params, Model& md, PassState& ps, const Activity& act,
                bool withActivities) {
  const int n = md.n;
  const int m = md.m;
  for (int k = 1; k <= n + m; ++k) ps.candMark[k] = -1;
  ps.collections = 0;
  ps.candCount = 0;
  ps.rowCandCount = 0;
  ps.activeColCount = 0;
  ps.activeRowCount = 0;

  if (withActivities) {
    for (int i = 1; i <= m; ++i) {
      act.maxAct[i] = 0.0;
      act.minAct[i] = 0.0;
      act.minInf[i] = 0;
      act.maxInf[i] = 0;
    }
  }
  for (int i = 1; i <= m; ++i) {
    md.rowEnd[i] = 0;  // counts the row's entries until the row file is laid out
    if (md.rowActive(i)) {
      md.rowStatus[i] = 0;
      ps.activeRows[++ps.activeRowCount] = i;
      ps.rowTouched[i] = 0;
    }
  }

  for (int j = 1; j <= n; ++j) {
    ps.savedUp[j] = 0.0;
    ps.savedLo[j] = 0.0;
    ps.upTightCount[j] = 0;
    ps.loTightCount[j] = 0;
    if (md.columnActive(j)) {
      md.status[j] = 0;
      ps.activeCols[++ps.activeColCount] = j;
      ps.colTouched[j] = 0;
    }
    // Entries of removed rows and negligible entries go behind the active part.
    layOutColumn(params, md, j, [&md](int i) { ++md.rowEnd[i]; });
  }

  int next = 1;
  for (int t = 1; t <= ps.activeRowCount; ++t) {
    const int i = ps.activeRows[t];
    const int count = md.rowEnd[i];
    md.rowBeg[i] = next;
    md.rowEnd[i] = next - 1;
    next += count;
  }
  const bool mapped = md.rowPosOf.data() != nullptr;
  for (int t = 1; t <= ps.activeColCount; ++t) {
    const int j = ps.activeCols[t];
    for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) {
      const int i = md.rowIdx[p];
      const int q = ++md.rowEnd[i];
      md.colIdx[q] = j;
      md.rowVal[q] = md.colVal[p];
      if (mapped) {
        md.rowPosOf[p] = q;
        md.colPosOf[q] = p;
      }
    }
  }

  if (withActivities) {
    for (int t = 1; t <= ps.activeColCount; ++t) {
      const int j = ps.activeCols[t];
      accumulateActivity(params, md.colBeg[j], md.colEnd[j], md.rowIdx, md.colVal, act, 1,
                         md.up[j], md.lo[j]);
    }
  }
  markMergeTargets(md, ps.mergeTarget);
}

namespace {

const char* stageName(int stage) {
  switch (stage) {
    case kStageRowSingletons: return "Presolve process: Row singleton check";
    case kStageColumnSingletons: return "Presolve process: Column singleton check";
    case kStageRowActivity: return "Presolve process: Row activity check";
    case kStageCheapDual: return "Presolve process: Cheap dual check";
    case kStageDual: return "Presolve process: Dual check";
    case kStageBoundCheck: return "Presolve process: Bound check";
    case kStageDuplicates: return "Presolve process: Rowdup check";
    case kStageDoubletonRows: return "Presolve process: Doubleton row check";
    default: return "";
  }
}

// A procedure proved the problem infeasible and left -k (the item at fault) in
// the candidate count.
void reportInfeasibility(PresolveParams& params, Model& md, const PassState& ps) {
  sendMessage(params, "%s",
              *ps.resultCode == 3 ? "Dual infeasibility detected in presolve"
                                  : "Primal infeasibility detected in presolve");
  const int k = -ps.candCount;
  if (k > md.n) {
    sendMessage(params, "Presolve stopped in row %8ld", static_cast<long>(k - md.n));
    md.status[k] = 3;
  } else if (k >= 1) {
    sendMessage(params, "Presolve stopped in column %8ld", static_cast<long>(k));
    md.status[k] = 3;
  }
  sendMessage(params, "%s", stageName(ps.stage));
}

// Empties a candidate list, making the marks of what it held negative again.
void unmarkCandidates(Vec1<int> list, Vec1<int> mark, int& count) {
  for (int t = 1; t <= count; ++t) mark[list[t]] = -1;
  count = 0;
}

bool worklistsEmpty(const PassState& ps) { return ps.activeColCount + ps.activeRowCount == 0; }

}  // namespace

void collectCandidates(Model& md, PassState& ps) {
  const int s = ps.stage;
  const bool rowsPrimary = s == kStageRowSingletons || s == kStageRowActivity || s == kStageDual;
  const WorkSide rows{ps.activeRows, &ps.activeRowCount, ps.rowTouched, md.rowStatus,
                      md.rowBeg,     md.rowEnd,          md.colIdx};
  const WorkSide cols{ps.activeCols, &ps.activeColCount, ps.colTouched, md.status,
                      md.colBeg,     md.colEnd,          md.rowIdx};
  const WorkSide& primary = rowsPrimary ? rows : cols;
  const WorkSide& secondary = rowsPrimary ? cols : rows;
  const bool rowHalf = s == kStageDual;
  Vec1<int> list = rowHalf ? ps.candList.offset(md.n) : ps.candList;
  Vec1<int> mark = rowHalf ? ps.candMark.offset(md.n) : ps.candMark;
  int& count = rowHalf ? ps.rowCandCount : ps.candCount;

  ++ps.collections;
  // Candidates a procedure left unused are no longer in the list: unmark them.
  // With more rows than columns the dual-check mark of row i (slot n + i) is
  // also the first-half mark of row n + i, so the dual-check candidates are
  // given up as well before the first half is filled again.
  if (!rowHalf) {
    unmarkCandidates(ps.candList.offset(md.n), ps.candMark.offset(md.n), ps.rowCandCount);
  }
  unmarkCandidates(list, mark, count);
  const bool singletonsOnly = s <= kStageColumnSingletons;
  pruneWorklist(primary, s, [&](int k) {
    if (singletonsOnly && primary.beg[k] != primary.end[k]) return;
    list[++count] = k;
    mark[k] = ps.collections;
  });
  pruneWorklist(secondary, s, [](int) {});
  for (int t = 1; t <= *secondary.count; ++t) {
    const int k = secondary.list[t];
    for (int p = secondary.beg[k]; p <= secondary.end[k]; ++p) {
      const int i = secondary.entryIdx[p];
      if (mark[i] >= 0) continue;
      if (singletonsOnly && primary.beg[i] != primary.end[i]) continue;
      list[++count] = i;
      mark[i] = s;
    }
  }
}

void sweepColumnSingletons(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  for (int j = 1; j <= md.n; ++j) ps.candMark[j] = -1;
  ps.candCount = 0;
  for (int t = 1; t <= ps.activeColCount; ++t) {
    const int j = ps.activeCols[t];
    if (ps.candMark[j] >= 0) continue;  // never list a column twice
    ps.candList[++ps.candCount] = j;
    ps.candMark[j] = kStageColumnSingletons;
  }
  ps.stage = kStageColumnSingletons;
  colsng(params, md, ps, act);
}

namespace {

// The singletons that the column-singleton step leaves (their bounds not
// implied by their row) fold into their rows: slacks of cost 0, and columns
// whose cost holds the row at a side. The rows they change are marked, so
// that the next cycle sees them (a row left with one entry, say).
void foldSingletons(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  const int stage = ps.stage;
  ps.stage = kStageColumnSingletons;
  if (ps.procMask & QZ_PROC_SLACK) slacks(params, md, ps, act);
  if (ps.procMask & QZ_PROC_FORCED_SLACK) frcsng(params, md, ps, act);
  ps.stage = stage;
}

}  // namespace

void presolvePass(PresolveParams& params, Model& md, PassState& ps, const Activity& act) {
  buildFiles(params, md, ps, act);
  const int mask = ps.procMask;
  const int boundSweeps = params.boundSweeps;
  const int dualSweeps = params.dualSweeps;

  for (;;) {
    ps.stage = kStageRowSingletons;
    collectCandidates(md, ps);
    if (worklistsEmpty(ps)) break;
    if ((mask & QZ_PROC_ROWSNG) && ps.candCount > 0) rowsng(params, md, ps, act);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);

    ps.stage = kStageColumnSingletons;
    collectCandidates(md, ps);
    if (worklistsEmpty(ps)) break;
    if ((mask & QZ_PROC_COLSNG) && ps.candCount > 0) colsng(params, md, ps, act);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);
    foldSingletons(params, md, ps, act);

    ps.stage = kStageRowActivity;
    collectCandidates(md, ps);
    if (worklistsEmpty(ps)) break;
    if ((mask & QZ_PROC_ROWACT) && ps.candCount > 0) rowact(params, md, ps, act);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);

    ps.stage = kStageCheapDual;
    collectCandidates(md, ps);
    if (worklistsEmpty(ps)) break;
    if ((mask & QZ_PROC_CHEPDU) && ps.candCount > 0) chepdu(params, md, ps, act);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);

    // No emptiness test here: the dual check works on the whole problem.
    ps.stage = kStageDual;
    collectCandidates(md, ps);
    if (ps.collections == 5) {
      dropUnchanged(ps.activeCols, ps.activeColCount, ps.colTouched);
      dropUnchanged(ps.activeRows, ps.activeRowCount, ps.rowTouched);
    }
    // Once a dual infeasibility has been found and not declared, the dual
    // check's box of dual values would be empty, and a column fixed from it
    // would be fixed on no ground: it no longer runs.
    if ((mask & QZ_PROC_DUCHEK) && !ps.dualInfeasibleWithheld &&
        ps.candCount + ps.rowCandCount >= 1) {
      int sweepCounter = dualSweeps;
      duchek(params, md, ps, act, sweepCounter);
    }
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);
  }

  // The cycle leaves both worklists empty; duplicate rows and redundant rows
  // refill activeCols with the columns they leave as singletons.
  ps.stage = kStageDuplicates;
  if (mask & QZ_PROC_DUPLICATES) {
    rowdup(params, md, ps);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);
  }
  if (mask & QZ_PROC_REDROW) redrow(params, md, ps, act);
  if (ps.activeColCount > 0 && (mask & QZ_PROC_COLSNG)) {
    sweepColumnSingletons(params, md, ps, act);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);
  }
  foldSingletons(params, md, ps, act);

  ps.stage = kStageBoundCheck;
  if (mask & QZ_PROC_BNDCHK) {
    // The bound check orders the entries of each row in place, which the
    // position maps do not follow: the rest of this pass searches instead.
    md.rowPosOf = Vec1<int>();
    md.colPosOf = Vec1<int>();
    int sweepCounter = boundSweeps;
    bndchk(params, md, ps, act, sweepCounter, boundSweeps);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);
  }

  if (mask & QZ_PROC_DBLROW) {
    ps.stage = kStageDoubletonRows;
    dblrow(params, md, ps);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);
  }

  ps.stage = kStageDuplicates;
  ps.columnChainsKept = false;
  if (mask & QZ_PROC_DUPLICATES) {
    coldbl(params, md, ps);
    if (*ps.resultCode > 0) return reportInfeasibility(params, md, ps);
  }
  if (mask & QZ_PROC_PARCOL) parcol(params, md, ps);
}

}  // namespace qz::detail
