// Substitution: an equality row r is solved for one of its columns c,
//     x_c = (b_r - sum_{k != c} a_rk x_k) / a_rc,
// and x_c is substituted into the objective and into every other row of c.
// Row r and column c leave the problem; copies of column c (pivot entry
// first) and of the rest of row r stay in the stored area, so that postsolve
// can recompute x_c from the row and the row's dual value from the column.
//
// Two phases: doubleton equality rows (bound mode not 0), where the bounds of
// the eliminated column move onto the other column; then continuous columns
// that are free, or whose bounds their rows imply, through the equality row
// with the fewest entries, within a fill-in budget. With implied-free columns
// enabled (bit 65536) a third phase takes the columns whose bounds their
// other rows imply, under a fill rule of its own (implied_free.cpp).
#include <algorithm>
#include <cmath>

#include "aggregator/aggregator.hpp"
#include "aggregator/storage.hpp"
#include "aggregator/substitution.hpp"
#include "common/cancel.hpp"
#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"

namespace qz::detail {

namespace {

// A column with more entries than this is never eliminated through a
// doubleton row.
constexpr int kDoubletonColumnLimit = 250;

using Run = SubstitutionRun;

// How far from an integer a value may be and still count as integral.
constexpr double kIntegralityTol = 1e-6;

bool integral(double v) { return v - std::floor(v + 1e-8) < kIntegralityTol; }

void pushRow(Run& run, int i) {
  run.aw.candStack[++run.stackTop] = i;
  run.aw.rowFlag[i] = 1;
}

// Whether row i has just become a doubleton equality row worth stacking.
void stackIfDoubleton(Run& run, int i) {
  if (run.pushing && run.rowCnt[i] == 2 && run.aw.rowEq[i] == 0 && run.aw.rowFlag[i] == 0)
    pushRow(run, i);
}

// Count buckets of the free-column phase: heads in rowFlag (by count), next
// links in bucketNext, previous links in candStack.
void bucketLink(Run& run, int k) {
  AggregatorWork& aw = run.aw;
  const int count = run.colCnt[k];
  const int head = aw.rowFlag[count];
  aw.candStack[k] = 0;
  aw.bucketNext[k] = head;
  if (head != 0) aw.candStack[head] = k;
  aw.rowFlag[count] = k;
}

void bucketUnlink(Run& run, int k) {
  AggregatorWork& aw = run.aw;
  const int before = aw.candStack[k];
  const int after = aw.bucketNext[k];
  if (before != 0)
    aw.bucketNext[before] = after;
  else
    aw.rowFlag[run.colCnt[k]] = after;
  if (after > 0) aw.candStack[after] = before;
  aw.bucketNext[k] = -1;
}

// The position of row r among the count entries of column k from colBeg[k]
// (the last of them when r is missing, which consistent files never show).
int findInColumn(const Run& run, int k, int r, int count) {
  const int first = run.md.colBeg[k];
  const int last = first + count - 1;
  for (int q = first; q < last; ++q)
    if (run.md.rowIdx[q] == r) return q;
  return last;
}

// Takes column k out of the first count entries of row i's list: the entry
// at the end of that range moves into its slot.
void dropFromRow(Run& run, int i, int k, int count) {
  const int first = run.md.rowBeg[i];
  const int last = first + count - 1;
  for (int q = first; q < last; ++q) {
    if (run.md.colIdx[q] == k) {
      run.md.colIdx[q] = run.md.colIdx[last];
      return;
    }
  }
}

}  // namespace

bool eliminate(Run& run, int c, int r, double arc) {
  PresolveParams& p = run.p;
  Model& md = run.md;
  AggregatorWork& aw = run.aw;
  Vec1<int> colCnt = run.colCnt;
  Vec1<int> rowCnt = run.rowCnt;
  const double inv = 1.0 / arc;

  // Room for the two copies.
  if (columnFree(md, aw) < p.numItems) {
    ccompress(p, md, aw, p.numItems, false);
    if (*aw.resultCode < 0) return false;
  }
  unlinkMember(aw.cols, c);
  unlinkMember(aw.rows, r);
  const int pair = ++p.aggrEliminated;
  aw.aggrCol[pair] = c;
  aw.aggrRow[pair] = r;
  *md.objConst += md.obj[c] * md.rowShift[r] * inv;

  // Column c goes to its stored place. Each of its rows takes its multiple of
  // row r's right-hand side and loses c from its list, keeping one stale slot
  // at the list's end for now.
  const int ccount = colCnt[c];
  const int copy = aw.topPos - ccount;
  const int from = md.colBeg[c];
  int pivotAt = copy;
  for (int t = 0; t < ccount; ++t) {
    const int i = md.rowIdx[from + t];
    const double a = md.colVal[from + t];
    md.rowIdx[copy + t] = i;
    md.colVal[copy + t] = a;
    aw.rowMark[i] = 1;
    aw.fillCount[i] = -1;
    if (i == r) {
      pivotAt = copy + t;
      aw.multiplier[r] = inv;
    } else {
      aw.multiplier[i] = -a * inv;
      md.rowShift[i] += aw.multiplier[i] * md.rowShift[r];
    }
    dropFromRow(run, i, c, rowCnt[i]);
  }
  md.colBeg[c] = copy;
  std::swap(md.rowIdx[copy], md.rowIdx[pivotAt]);
  std::swap(md.colVal[copy], md.colVal[pivotAt]);
  rowCnt[r] -= 1;

  if (run.buckets) {
    if (run.scan > 1) --run.scan;
    for (int q = md.rowBeg[r]; q < md.rowBeg[r] + rowCnt[r]; ++q) {
      const int k = md.colIdx[q];
      if (aw.bucketNext[k] >= 0) bucketUnlink(run, k);
    }
  }

  // The rest of row r goes below the column copy; each of its columns loses
  // the entry of row r, keeping a stale slot at its end for now.
  const int rcount = rowCnt[r];
  const int rcopy = copy - rcount;
  for (int t = 0; t < rcount; ++t) {
    const int k = md.colIdx[md.rowBeg[r] + t];
    const int q = findInColumn(run, k, r, colCnt[k]);
    const int last = md.colBeg[k] + colCnt[k] - 1;
    md.rowIdx[rcopy + t] = k;
    md.colVal[rcopy + t] = md.colVal[q];
    md.rowIdx[q] = md.rowIdx[last];
    md.colVal[q] = md.colVal[last];
  }
  md.rowBeg[r] = rcopy;
  aw.topPos = rcopy;

  // Each column k of row r takes a_rk times column c. The copies are read
  // through their starts, which a growing column file moves.
  int columnCompactions = 0;
  for (int t = 0; t < rcount; ++t) {
    const int k = md.rowIdx[md.rowBeg[r] + t];
    const double ark = md.colVal[md.rowBeg[r] + t];
    const double oldObj = md.obj[k];
    md.obj[k] = cutTiny(oldObj - ark * md.obj[c] * inv, oldObj, p.fixTol);

    int need = colCnt[c] - 1;
    int real = colCnt[k] - 1;
    int q = md.colBeg[k];
    while (q < md.colBeg[k] + real) {
      const int i = md.rowIdx[q];
      if (aw.rowMark[i] != 1) {
        ++q;
        continue;
      }
      const double aik = md.colVal[q];
      const double updated = aik + ark * aw.multiplier[i];
      --need;
      aw.rowMark[i] = 0;
      if (std::fabs(updated) >= p.fixTol * std::max(1.0, std::fabs(aik))) {
        md.colVal[q] = updated;
        ++q;
        continue;
      }
      // The entry cancels: it leaves both files (row i's stale slot stays last).
      dropFromRow(run, i, k, rowCnt[i] - 1);
      rowCnt[i] -= 1;
      stackIfDoubleton(run, i);
      const int last = md.colBeg[k] + real - 1;
      md.rowIdx[q] = md.rowIdx[last];
      md.colVal[q] = md.colVal[last];
      --real;
      colCnt[k] -= 1;
    }
    aw.oldCount[k] = real;

    if (!makeColumnRoom(p, md, aw, k, real, need, columnCompactions)) return false;
    const int at = md.colBeg[k] + real;
    const int cfirst = md.colBeg[c];
    int fill = 0;
    for (int u = 1; u < colCnt[c]; ++u) {
      const int i = md.rowIdx[cfirst + u];
      if (aw.rowMark[i] == 1) {
        md.rowIdx[at + fill] = i;
        md.colVal[at + fill] = aw.multiplier[i] * ark;
        aw.fillCount[i] += 1;
        ++fill;
      } else {
        aw.rowMark[i] = 1;
      }
    }
    colCnt[k] = real + fill;
  }

  // The rows of c take their fill (their stale slot counts as one of it).
  int rowCompactions = 0;
  for (int u = 1; u < colCnt[c]; ++u) {
    const int i = md.rowIdx[md.colBeg[c] + u];
    aw.rowMark[i] = 0;
    if (!makeRowRoom(p, md, aw, i, aw.fillCount[i], rowCompactions)) return false;
    aw.fillIn += aw.fillCount[i] + 1;
  }
  aw.rowMark[r] = 0;
  for (int u = 1; u < colCnt[c]; ++u) stackIfDoubleton(run, md.rowIdx[md.colBeg[c] + u]);

  // A right-hand side that cancelled is rounding only in a row whose terms
  // all left; a row that keeps terms keeps it (its terms are not summed
  // here, so they count as reaching it).
  for (int u = 1; u < colCnt[c]; ++u) {
    const int i = md.rowIdx[md.colBeg[c] + u];
    const double shift = md.rowShift[i];
    const double reach = rowCnt[i] > 0 ? HUGE_VAL : 0.0;
    md.rowShift[i] =
        cutCancelledRhs(shift, shift - aw.multiplier[i] * md.rowShift[r], p.fixTol, reach);
  }

  // The fill columns go into the rows' lists, from each list's end back.
  for (int u = 1; u < colCnt[c]; ++u) {
    const int i = md.rowIdx[md.colBeg[c] + u];
    aw.fillCount[i] = md.rowBeg[i] + rowCnt[i] - 1;
  }
  for (int t = 0; t < rcount; ++t) {
    const int k = md.rowIdx[md.rowBeg[r] + t];
    for (int q = md.colBeg[k] + aw.oldCount[k]; q < md.colBeg[k] + colCnt[k]; ++q) {
      const int i = md.rowIdx[q];
      md.colIdx[aw.fillCount[i]] = k;
      aw.fillCount[i] -= 1;
    }
  }

  if (run.buckets) {
    for (int t = 0; t < rcount; ++t) {
      const int k = md.rowIdx[md.rowBeg[r] + t];
      if (colCnt[k] <= 0) {
        aw.bucketNext[k] = -3;
      } else if (aw.bucketNext[k] >= -1) {
        bucketLink(run, k);
        run.scan = std::min(run.scan, colCnt[k]);
      }
      aw.candStack[k] = 0;
    }
  }

  md.status[c] = -1;
  md.rowStatus[r] = -1;
  return true;
}

namespace {

// The bounds that the doubleton row r, read as x_c = s - q*x_k, gives
// column k from the finite bounds of c, where they are tighter than k's own;
// flags tells which of them changed (1 lower, 2 upper).
struct Transfer {
  double lo, up;
  int flags;
  bool cBounded;  // whether c has a finite bound at all
};

Transfer transferredBounds(const Run& run, int r, int c, int k, double arc, double ark) {
  const Model& md = run.md;
  const double inf = run.p.infBound;
  const double q = ark / arc;
  const double s = md.rowShift[r] / arc;
  const bool upFinite = md.up[c] < inf;
  const bool loFinite = md.lo[c] > -inf;
  Transfer t{md.lo[k], md.up[k], 0, upFinite || loFinite};
  if (upFinite) {
    const double v = (s - md.up[c]) / q;
    if (q > 0 && v > t.lo) {
      t.lo = v;
      t.flags = 1;
    }
    if (q <= 0 && t.up > v) {
      t.up = v;
      t.flags = 2;
    }
  }
  if (loFinite) {
    const double v = (s - md.lo[c]) / q;
    if (q > 0 && t.up > v) {
      t.up = v;
      t.flags += 2;
    }
    if (q <= 0 && v > t.lo) {
      t.lo = v;
      t.flags += 1;
    }
  }
  return t;
}

// Moves the bounds of c onto k for the doubleton row r. boundCode[c] records
// which bounds of k now come from c (1 lower, 2 upper) and k itself (4*k).
void transferBounds(Run& run, int c, int k, const Transfer& t) {
  Model& md = run.md;
  if (!t.cBounded) {
    md.boundCode[c] = 0;
    return;
  }
  md.lo[k] = t.lo;
  md.up[k] = t.up;
  if (md.boundCode[k] == 0) md.boundCode[k] = 1;
  md.boundCode[c] = t.flags != 0 ? t.flags + 4 * k : 0;
}

// Moves the entry of row r to the front of column k's active part; its value.
double entryToFront(Run& run, int k, int r) {
  Model& md = run.md;
  const int q = findInColumn(run, k, r, run.colCnt[k]);
  const int first = md.colBeg[k];
  std::swap(md.rowIdx[q], md.rowIdx[first]);
  std::swap(md.colVal[q], md.colVal[first]);
  return md.colVal[first];
}

// Which column of the doubleton row r = (c0, a0), (c1, a1) to eliminate: 0 or
// 1, or -1 when the row is not used.
int chooseDoubletonColumn(const Run& run, int r, const int col[2], const double a[2]) {
  const PresolveParams& p = run.p;
  const Model& md = run.md;
  const bool continuous[2] = {md.colType[col[0]] <= 0, md.colType[col[1]] <= 0};
  if (continuous[0] && continuous[1]) return std::fabs(a[1]) > std::fabs(a[0]) ? 1 : 0;
  if (continuous[0] != continuous[1]) return continuous[0] ? 0 : 1;
  // Two integer columns: one goes only when the row keeps the other integral.
  if ((md.colType[col[0]] & 2) == 0 && (md.colType[col[1]] & 2) == 0) return -1;
  bool eligible[2];
  for (int x = 0; x < 2; ++x) {
    const double ax = a[x];
    eligible[x] = std::fabs(ax) > p.pivotAbsTol && (md.colType[col[x]] & 1) == 0 &&
                  integral(std::fabs(md.rowShift[r] / ax)) && integral(std::fabs(a[1 - x] / ax));
  }
  if (eligible[0] && eligible[1]) return std::fabs(a[1]) > std::fabs(a[0]) ? 1 : 0;
  if (eligible[0]) return 0;
  if (eligible[1]) return 1;
  return -1;
}

// Whether row i holds column k and one other column only.
bool pairsWith(const Run& run, int i, int k) {
  const int at = run.md.rowBeg[i];
  return run.rowCnt[i] == 2 && (run.md.colIdx[at] == k || run.md.colIdx[at + 1] == k);
}

// The two-entry equality row through which the bounds of each column that a
// doubleton row left free went to its partner (aw.freedRow, 0 when there is
// none or for another column): the first active row, by index, that holds the
// free column and its partner alone, as the doubleton rows were taken. Other
// rows may come to hold the same two columns through the fill of a
// substitution, with another ratio between them; taken out through such a row,
// the free column would hand the partner's reduced cost to a row that does not
// relate the bounds.
void findFreedRows(Run& run) {
  const Model& md = run.md;
  AggregatorWork& aw = run.aw;
  for (int j = 1; j <= md.n; ++j) {
    aw.freedRow[j] = 0;
    const int k = -aw.freedCode[j] / 4;
    if (md.status[j] < 0 || k < 1 || k > md.n || md.status[k] < 0) continue;
    for (int q = md.colBeg[j]; q < md.colBeg[j] + run.colCnt[j]; ++q) {
      const int i = md.rowIdx[q];
      if (md.rowStatus[i] < 0 || aw.rowEq[i] != 0 || !pairsWith(run, i, k)) continue;
      if (aw.freedRow[j] == 0 || i < aw.freedRow[j]) aw.freedRow[j] = i;
    }
  }
}

// Columns a doubleton row left free (aw.freedCode) and the partners that
// hold their bounds: bucketNext[k], unused until the free-column phase, counts
// the free columns whose bounds column k holds. False when there is none.
bool countFreedBounds(Run& run) {
  const Model& md = run.md;
  AggregatorWork& aw = run.aw;
  bool any = false;
  for (int j = 1; j <= md.n; ++j) aw.bucketNext[j] = 0;
  for (int j = 1; j <= md.n; ++j) {
    const int k = -aw.freedCode[j] / 4;
    if (md.status[j] < 0 || k < 1 || k > md.n || md.status[k] < 0) continue;
    aw.bucketNext[k] += 1;
    any = true;
  }
  return any;
}

// The doubleton row of a free column and its partner takes the free column
// out, which moves nothing and leaves the record to the pair; not an integer
// free column, which no substitution takes away (its row is left, and the
// column stays free with its record). Any other doubleton row that holds a
// free column, or a column holding one's bounds, is left alone: eliminating
// either would leave a bound that no record gives back. -2 when neither
// column is such a column, -1 when the row is left.
int freedColumnChoice(const Run& run, int r, const int col[2]) {
  const AggregatorWork& aw = run.aw;
  for (int x = 0; x < 2; ++x) {
    const int own = -aw.freedCode[col[x]];
    if (own > 0 && own / 4 == col[1 - x] && aw.freedCode[col[1 - x]] >= 0 &&
        aw.bucketNext[col[x]] == 0 && aw.freedRow[col[x]] == r)
      return run.md.colType[col[x]] > 0 ? -1 : x;
  }
  for (int x = 0; x < 2; ++x)
    if (aw.freedCode[col[x]] < 0 || aw.bucketNext[col[x]] > 0) return -1;
  return -2;
}

// Rounds the bounds of integer column k inward. Bounds carried over a chain of
// rows with small entries can meet at an integer and cross it by a little more
// than the rounding's tolerance (4 + 6e-11 and 4 - 5.1e-8 for an integer in
// [3, 4]): rounded apart they would cross by 1, and a feasible LP would be
// called infeasible. When the rounded bounds cross and the bounds as carried
// over are both within the integrality tolerance of one integer, the column
// closes at that integer.
void roundIntegerBounds(const PresolveParams& p, Model& md, int k) {
  const double lo = md.lo[k];
  const double up = md.up[k];
  if (up < p.infBound) md.up[k] = std::floor(up + (std::fabs(up) + 1) * p.feasTol);
  if (lo > -p.infBound) md.lo[k] = std::ceil(lo - (std::fabs(lo) + 1) * p.feasTol);
  if (md.lo[k] <= md.up[k] || lo <= -p.infBound || up >= p.infBound) return;
  const double v = std::round((lo + up) / 2);
  const double tol = (std::fabs(v) + 1) * kIntegralityTol;
  if (std::fabs(lo - v) <= tol && std::fabs(up - v) <= tol) {
    md.lo[k] = v;
    md.up[k] = v;
  }
}

// Doubleton equality rows, from a stack: the candidates at the start, then
// the rows the substitutions turn into doubletons, until the stack is empty.
bool doubletonPhase(Run& run) {
  PresolveParams& p = run.p;
  Model& md = run.md;
  AggregatorWork& aw = run.aw;
  run.stackTop = 0;
  for (int i = 1; i <= md.m; ++i) {
    aw.rowFlag[i] = 0;
    if (md.rowStatus[i] >= 0 && run.rowCnt[i] == 2 && aw.rowEq[i] == 0) pushRow(run, i);
  }
  const bool freedPairs = countFreedBounds(run);
  run.pushing = run.stackTop > 0;
  // A column that carries merged duplicate columns must not take tighter
  // bounds from a doubleton row: the phase marks them in mergeTarget.
  if (run.pushing) markMergeTargets(md, aw.mergeTarget);
  while (run.pushing) {
    const int r = aw.candStack[run.stackTop--];
    // The substitution for the last row on the stack stacks no new rows.
    if (run.stackTop == 0) run.pushing = false;
    if (run.rowCnt[r] != 2) {
      aw.rowFlag[r] = 0;
      continue;
    }
    const int col[2] = {md.colIdx[md.rowBeg[r]], md.colIdx[md.rowBeg[r] + 1]};
    const double a[2] = {entryToFront(run, col[0], r), entryToFront(run, col[1], r)};
    // A rejected row keeps its flag and is not stacked again in this call.
    if (run.colCnt[col[0]] > kDoubletonColumnLimit || run.colCnt[col[1]] > kDoubletonColumnLimit)
      continue;
    int x = freedPairs ? freedColumnChoice(run, r, col) : -2;
    if (x == -1) continue;
    if (x == -2) x = chooseDoubletonColumn(run, r, col, a);
    if (x < 0) continue;
    const int c = col[x];
    const int k = col[1 - x];
    const double ac = a[x];
    const double ak = a[1 - x];
    if (!(std::fabs(ak) > p.zeroTol && std::fabs(ac) > p.pivotAbsTol &&
          std::fabs(ac) > p.pivotRelTol * std::fabs(ak)))
      continue;
    const Transfer t = transferredBounds(run, r, c, k, ac, ak);
    if (t.cBounded && t.flags != 0 && carriesMergedColumns(aw.mergeTarget, k)) continue;
    transferBounds(run, c, k, t);
    if (md.colType[k] & 2) roundIntegerBounds(p, md, k);
    if (!eliminate(run, c, r, ac)) return false;
    if (freedPairs && aw.freedCode[c] < 0) aw.bucketNext[k] -= 1;
  }
  return true;
}

// Whether row i implies the finite bounds of column j (entry a): the mask
// keeps bit 2 for an upper and bit 1 for a lower bound that the row does not
// imply. A bound the row makes redundant (weaker than the implied one) is
// dropped from boundCode[j].
int impliedBounds(const Run& run, int i, int j, double a) {
  const PresolveParams& p = run.p;
  const Model& md = run.md;
  const Activity& act = run.aw.act;
  const double inf = p.infBound;
  // With implied-free columns enabled, a bound the row implies only within
  // the tolerance, a little looser than the column's own, does not count:
  // the value postsolve computes from the pivot row could leave the bound.
  const bool strict = (run.aw.procMask & QZ_PROC_IMPLFREE) != 0;
  const double roundUp = (std::fabs(md.up[j]) + 1) * kImpliedBoundRoundingTol;
  const double roundLo = (std::fabs(md.lo[j]) + 1) * kImpliedBoundRoundingTol;
  int mask = 3;
  if (md.boundCode[j] & 2) {
    const int count = a > p.zeroTol ? act.minInf[i] : act.maxInf[i];
    const double sum = a > p.zeroTol ? act.minAct[i] : act.maxAct[i];
    const bool loInf = md.lo[j] < -inf;
    if (count == (loInf ? 1 : 0)) {
      const double v = (md.rowShift[i] - sum) / a + (loInf ? 0.0 : md.lo[j]);
      const double tol = (std::fabs(v) + 1) * p.feasTol;
      if (std::fabs(md.up[j] - v) < tol && (!strict || v <= md.up[j] + roundUp))
        mask = 1;
      else if (md.up[j] > v + tol)
        md.boundCode[j] &= ~2;
    }
  }
  if (md.boundCode[j] & 1) {
    const int count = a > p.zeroTol ? act.maxInf[i] : act.minInf[i];
    const double sum = a > p.zeroTol ? act.maxAct[i] : act.minAct[i];
    const bool upInf = md.up[j] > inf;
    if (count == (upInf ? 1 : 0)) {
      const double v = (md.rowShift[i] - sum) / a + (upInf ? 0.0 : md.up[j]);
      const double tol = (std::fabs(v) + 1) * p.feasTol;
      if (std::fabs(v - md.lo[j]) < tol && (!strict || v >= md.lo[j] - roundLo))
        mask -= 1;
      else if (v > md.lo[j] + tol)
        md.boundCode[j] &= ~1;
    }
  }
  return mask;
}

// The bound flags of every active column, and the activity bounds of every
// active row written as a*x - t_i = rowShift[i].
void setUpActivities(Run& run) {
  Model& md = run.md;
  const double inf = run.p.infBound;
  for (int j = 1; j <= md.n; ++j)
    if (md.status[j] >= 0)
      md.boundCode[j] =
          (md.up[j] <= inf ? 2 : 0) + (md.lo[j] > -inf ? 1 : 0) + (md.boundCode[j] & ~3);
  substitutionActivities(run);
}

// Continuous columns whose finite bounds their rows imply count as free. A
// column found so (second sweep) takes its bounds out of its rows' activities,
// so that no later column proves its own bounds with them.
void markImpliedFree(Run& run) {
  Model& md = run.md;
  const Activity& act = run.aw.act;
  const double inf = run.p.infBound;
  for (int j = 1; j <= md.n; ++j) {
    if (md.status[j] < 0 || md.boundCode[j] < 0 || md.boundCode[j] > 3) continue;
    int mask = md.boundCode[j];
    for (int q = md.colBeg[j]; q < md.colBeg[j] + run.colCnt[j]; ++q)
      mask &= impliedBounds(run, md.rowIdx[q], j, md.colVal[q]);
    if (md.boundCode[j] > 0 && mask == 0) md.boundCode[j] = -md.boundCode[j];
  }
  for (int j = 1; j <= md.n; ++j) {
    if (md.status[j] < 0 || md.boundCode[j] >= 0) continue;
    md.boundCode[j] = -md.boundCode[j];
    if (run.colCnt[j] == 0) continue;
    for (int q = md.colBeg[j]; q < md.colBeg[j] + run.colCnt[j]; ++q) {
      const int m = impliedBounds(run, md.rowIdx[q], j, md.colVal[q]);
      md.boundCode[j] &= m;
    }
    if (md.boundCode[j] != 0) continue;
    const bool upFinite = md.up[j] < inf;
    const bool loFinite = md.lo[j] > -inf;
    for (int q = md.colBeg[j]; q < md.colBeg[j] + run.colCnt[j]; ++q) {
      const int i = md.rowIdx[q];
      const double a = md.colVal[q];
      if (upFinite) {
        if (a >= 0) act.maxInf[i] += 1; else act.minInf[i] += 1;
      }
      if (loFinite) {
        if (a <= 0) act.maxInf[i] += 1; else act.minInf[i] += 1;
      }
    }
  }
}

// The longest pivot row a column with count entries may use.
long long pivotRowLimit(const PresolveParams& p, int count) {
  const double limit = p.fillInLimit;
  const long long items = p.numItems;
  double value;
  if (limit > 0) {
    if (count <= 1) return items + 1;
    value = limit / (count - 1) + 2;
  } else {
    if (!(limit + 1 < count)) return items;
    value = (1 - limit) * (count - 1) / ((count - 1) + limit);
  }
  return static_cast<long long>(std::clamp(std::trunc(value), 0.0, static_cast<double>(items + 1)));
}

}  // namespace

void substitutionActivities(Run& run) {
  const PresolveParams& p = run.p;
  const Model& md = run.md;
  const Activity& act = run.aw.act;
  const double inf = p.infBound;
  for (int i = 1; i <= md.m; ++i) {
    act.minInf[i] = 0;
    act.maxInf[i] = 0;
    act.minAct[i] = 0.0;
    act.maxAct[i] = 0.0;
    if (md.rowStatus[i] < 0 || run.aw.rowEq[i] == 0) continue;
    // The slack -t_i of an inequality row.
    if (md.rowUp[i] > inf)
      act.minInf[i] = 1;
    else
      act.minAct[i] = -md.rowUp[i];
    if (md.rowLo[i] < -inf)
      act.maxInf[i] = 1;
    else
      act.maxAct[i] = -md.rowLo[i];
  }
  for (int j = 1; j <= md.n; ++j) {
    if (md.status[j] < 0) continue;
    accumulateActivity(p, md.colBeg[j], md.colBeg[j] + run.colCnt[j] - 1, md.rowIdx, md.colVal, act,
                       1, md.up[j], md.lo[j]);
  }
}

// Whether column k holds bounds of a free column still in the problem (one
// that a doubleton row freed and whose record names k). Such a column waits
// until that free column has gone through its row: taken out first, it
// would leave the free column in the problem with a record that no longer
// names a column of it, and postsolve could not put the free column at its
// bound when k comes back at a bound the free column gave it.
bool holdsFreedBounds(const Run& run, int k) {
  const Model& md = run.md;
  for (int q = md.colBeg[k]; q < md.colBeg[k] + run.colCnt[k]; ++q) {
    const int i = md.rowIdx[q];
    for (int t = md.rowBeg[i]; t < md.rowBeg[i] + run.rowCnt[i]; ++t) {
      const int c = md.colIdx[t];
      if (c != k && md.status[c] >= 0 && run.aw.freedCode[c] < 0 &&
          -run.aw.freedCode[c] / 4 == k)
        return true;
    }
  }
  return false;
}

namespace {

// Free and implied-free continuous columns, fewest entries first, each
// through its equality row with the fewest entries.
bool freeColumnPhase(Run& run) {
  const PresolveParams& p = run.p;
  Model& md = run.md;
  AggregatorWork& aw = run.aw;
  setUpActivities(run);
  markImpliedFree(run);

  for (int i = 1; i <= md.m; ++i) {
    aw.rowMark[i] = 0;
    aw.rowFlag[i] = 0;
  }
  for (int j = 1; j <= md.n; ++j) {
    if (md.status[j] >= 0 && md.boundCode[j] == 0 && run.colCnt[j] > 0)
      bucketLink(run, j);
    else
      aw.bucketNext[j] = -2;
  }
  run.buckets = true;
  run.scan = 1;
  bool freedColumns = false;
  for (int j = 1; j <= md.n && !freedColumns; ++j)
    freedColumns = md.status[j] >= 0 && aw.freedCode[j] < 0;

  int j = md.m >= 1 ? aw.rowFlag[1] : 0;
  while (run.scan <= md.m) {
    if (j == 0) {
      ++run.scan;
      if (run.scan <= md.m) j = aw.rowFlag[run.scan];
      continue;
    }
    const int following = aw.bucketNext[j];
    if (freedColumns && holdsFreedBounds(run, j)) {
      bucketUnlink(run, j);
      j = following;
      continue;
    }
    const int count = run.colCnt[j];
    long long limit = pivotRowLimit(p, count);
    const int first = md.colBeg[j];
    double largest = 0.0;
    for (int q = first; q < first + count; ++q) largest = std::max(largest, std::fabs(md.colVal[q]));
    const double tol = std::max(p.pivotAbsTol, p.pivotRelTol * largest);
    int r = 0;
    double best = 0.0;
    const int partner = -aw.freedCode[j] / 4;
    for (int q = first; q < first + count; ++q) {
      const int i = md.rowIdx[q];
      const double a = md.colVal[q];
      // A row already used as a pivot row (status -1) is no candidate.
      if (md.rowStatus[i] < 0 || aw.rowEq[i] != 0 || run.rowCnt[i] > limit ||
          !(std::fabs(a) > tol))
        continue;
      // A column that a doubleton row left free goes only through that row,
      // while it holds the partner alone.
      if (partner > 0 && (i != aw.freedRow[j] || !pairsWith(run, i, partner))) continue;
      if (run.rowCnt[i] < limit || std::fabs(a) > std::fabs(best)) {
        best = a;
        r = i;
        limit = run.rowCnt[i];
      }
    }
    bucketUnlink(run, j);
    if (r == 0) {
      j = following;
      continue;
    }
    md.boundCode[j] &= ~3;
    if (!eliminate(run, j, r, best)) return false;
    j = run.scan <= md.m ? aw.rowFlag[run.scan] : 0;
  }
  return true;
}

}  // namespace

void aggregate(PresolveParams& params, Model& md, AggregatorWork& aw) {
  Run run{params, md, aw, md.colEnd, md.rowEnd};
  aw.fillIn = 0;
  params.aggrEliminated = 0;
  aw.topPos = aw.usedLen;
  *aw.resultCode = 0;

  // Both files in index order, which is their storage order here, with
  // counts in place of end positions.
  aw.cols.first = aw.cols.last = 0;
  aw.rows.first = aw.rows.last = 0;
  for (int j = 1; j <= md.n; ++j) {
    if (md.status[j] < -1) continue;
    appendLast(aw.cols, j);
    md.colEnd[j] = md.colEnd[j] - md.colBeg[j] + 1;
  }
  for (int i = 1; i <= md.m; ++i) {
    if (md.rowStatus[i] < -1) continue;
    appendLast(aw.rows, i);
    md.rowEnd[i] = md.rowEnd[i] - md.rowBeg[i] + 1;
    aw.rowMark[i] = 0;
  }

  findFreedRows(run);
  if (aw.cols.first != 0 && aw.rows.first != 0) {
    if (params.boundMode != 0 && !doubletonPhase(run)) return;
    sendMessage(params, "%7ld doubleton rows found", static_cast<long>(params.aggrEliminated));
    if (!freeColumnPhase(run)) return;
    if ((aw.procMask & QZ_PROC_IMPLFREE) && !impliedFreePhase(run)) return;
  }

  // Finish: the row file compacted, the active columns placed just below the
  // stored substitutions, counts turned back into end positions.
  rcompress(params, md, aw, 0, false);
  if (*aw.resultCode < 0) return;
  finishLayout(md, aw);
  for (int j = 1; j <= md.n; ++j)
    if (md.status[j] >= -1) md.colEnd[j] = md.colBeg[j] + md.colEnd[j] - 1;
  for (int i = 1; i <= md.m; ++i)
    if (md.rowStatus[i] >= -1) md.rowEnd[i] = md.rowBeg[i] + md.rowEnd[i] - 1;
}

}  // namespace qz::detail
