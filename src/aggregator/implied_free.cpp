// Implied-free columns, substituted out through an equality row.
//
// A continuous column j in an equality row r whose finite bounds the other
// rows it is in already imply (from their activity bounds over the other
// columns' bounds, one round, never through row r) can be taken as free:
// x_j = (b_r - sum_{k != j} a_rk x_k) / a_rj is substituted into the
// objective and the other rows of j, and row r and column j leave the
// problem exactly as a free column does (status -10, column then row;
// postsolve computes x_j from row r, basic, and the dual of row r from the
// column, nonbasic). Every row of j holds in the problem postsolve rebuilds,
// and the columns of the proving row keep their bounds, so x_j honours its
// own bounds. A column with one entry has no other row: its row itself must
// imply the bounds. An implied bound counts only when it is at least as tight
// as the column's own bound (up to the rounding of the activity sum), so the
// value postsolve computes never leaves the column's bounds by more than the
// rows' own feasibility.
//
// The pivot a_rj must pass the relative pivot tolerance in the scaled matrix
// and, in the model's own units, be at least a tenth of the column's largest
// entry. Postsolve computes x_j from row r, so the rounding of the row's other
// terms, magnified by a_ij / a_rj, shows in every other row i of j, and those
// rows are judged in the model's units, where a row scaling may have made a
// small pivot look large. (On greenbea the terms of row BN4...U3 reach 3e8 at
// the optimum and cancel; pivots of 1/40 and 1/180 of their columns' largest
// entries left the model's rows up to 1e-5 off after postsolve.)
//
// Fill rule: a substitution adds an entry in row i and column k for every
// column k of row r that row i does not hold, and removes row r and column
// j. The phase keeps the balance of the entries removed minus the fill
// created (counted before cancellation, so never less than the real one) and
// takes a substitution only while the balance stays at or above 0: its
// substitutions never leave more entries than they found. Of the equality
// rows of a column, the one with the smallest fill net of what it removes is
// taken. Nor may the fill take the entries the column file stores past what
// lets the next aggregator pass have its room. (The same rule for the free
// columns of the phase before, in place of their fill-in limit, leaves fewer
// entries but keeps more rows, and CLP then takes longer on the largest
// reduced LPs.)
//
// The activity bounds are computed once per sweep. A substitution changes the
// entries of the other rows of j; a column with an entry in such a row waits
// for the next sweep, when its rows' activity bounds are computed again.
// Columns that a doubleton row left free, and the columns that hold their
// bounds, stay with the free-column phase; integer columns (colType 2) and
// columns kept from substitution (colType 1) are never taken. A substitution
// that the arrays might not have room for without growing them is skipped.
#include <algorithm>
#include <cmath>

#include "aggregator/aggregator.hpp"
#include "aggregator/substitution.hpp"
#include "common/message.hpp"

namespace qz::detail {

namespace {

// Sweeps of one phase at most.
constexpr int kMaxSweeps = 8;

// The smallest pivot, relative to the largest entry of its column, in the
// model's units.
constexpr double kModelPivotTol = 0.1;

// Entries the fill counts of one phase may read, per active entry when the
// phase starts (and a constant for small models), so that the phase stays
// linear in the size of the matrix.
constexpr long long kScanPerEntry = 16;
constexpr long long kScanMinimum = 100000;

struct Phase {
  SubstitutionRun& run;
  long long balance = 0;     // entries removed minus fill created so far
  // The entries the column file will store after the call (removed ones, the
  // active ones and the copies), and the most that lets the next aggregator
  // pass have its room: a substitution adds its fill to the first and may not
  // take it past the second.
  long long stored = 0;
  long long storedLimit = 0;
  long long active = 0;      // entries of the active columns (never below the real count)
  long long pivotRows = 0;   // entries of the stored pivot rows of this call
  long long scanLeft = 0;    // entries the fill counts may still read
  long eliminated = 0;
};

// Which finite bounds of column j (entry a in row i) row i implies: bit 1 the
// lower, bit 2 the upper bound.
int boundsImpliedBy(const SubstitutionRun& run, int i, int j, double a) {
  const PresolveParams& p = run.p;
  const Model& md = run.md;
  const Activity& act = run.aw.act;
  const double inf = p.infBound;
  const bool loInf = md.lo[j] < -inf;
  const bool upInf = md.up[j] > inf;
  int bits = 0;
  if (!upInf) {
    // a > 0: a x_j <= b - (min activity of the others); a < 0: from the max.
    const int count = a > 0 ? act.minInf[i] : act.maxInf[i];
    const double sum = a > 0 ? act.minAct[i] : act.maxAct[i];
    if (count == (loInf ? 1 : 0)) {
      const double v = (md.rowShift[i] - sum) / a + (loInf ? 0.0 : md.lo[j]);
      if (v <= md.up[j] + (std::fabs(md.up[j]) + 1) * kImpliedBoundRoundingTol) bits |= 2;
    }
  }
  if (!loInf) {
    const int count = a > 0 ? act.maxInf[i] : act.minInf[i];
    const double sum = a > 0 ? act.maxAct[i] : act.minAct[i];
    if (count == (upInf ? 1 : 0)) {
      const double v = (md.rowShift[i] - sum) / a + (upInf ? 0.0 : md.up[j]);
      if (v >= md.lo[j] - (std::fabs(md.lo[j]) + 1) * kImpliedBoundRoundingTol) bits |= 1;
    }
  }
  return bits;
}

// |a| for an entry of row i in the model's own units: the scaling divided
// the entries of row i by its factor (the column's factor is common to its
// entries and drops out of their ratios).
double entryInModel(const Model& md, int i, double a) {
  return std::fabs(a) * std::fabs(md.scale[md.n + i]);
}

// The rows that imply one bound of a column: how many, and the first of them.
struct Provers {
  int count = 0;
  int first = 0;
  void add(int i) {
    if (count++ == 0) first = i;
  }
  // Whether the bound is implied without row r (or, for a column with one
  // entry, by it).
  bool without(int r, bool singleton) const {
    return count >= 2 || (count == 1 && (first != r || singleton));
  }
};

// The fill that eliminating column j through row r creates, counted before
// cancellation (an entry of row i != r and column k != j for every column k
// of row r that row i does not hold), with the rows of j marked in rowMark
// and the entries read charged to the phase; -1 when it exceeds limit or the
// phase has read enough. *columnEntries gets the entries of the other
// columns of row r.
long long countFill(Phase& ph, int j, int r, long long limit, long long* columnEntries) {
  const SubstitutionRun& run = ph.run;
  const Model& md = run.md;
  const int cnt = run.colCnt[j];
  long long fill = 0;
  long long entries = 0;
  for (int t = md.rowBeg[r]; t < md.rowBeg[r] + run.rowCnt[r]; ++t) {
    const int k = md.colIdx[t];
    if (k == j) continue;
    const int first = md.colBeg[k];
    const int kc = run.colCnt[k];
    int present = 0;
    for (int q = first; q < first + kc; ++q) present += run.aw.rowMark[md.rowIdx[q]] == 1;
    fill += cnt - present;
    entries += kc;
    ph.scanLeft -= kc;
    if (fill > limit || ph.scanLeft < 0) return -1;
  }
  *columnEntries = entries;
  return fill;
}

void markRows(const SubstitutionRun& run, int j, int mark) {
  const Model& md = run.md;
  for (int q = md.colBeg[j]; q < md.colBeg[j] + run.colCnt[j]; ++q) run.aw.rowMark[md.rowIdx[q]] = mark;
}

// Whether the arrays hold the substitution of column j through row r without
// growing: the column file, compacted once, keeps room for the two copies,
// every column of the row moved to its end with its fill and one full column
// more; the row file for every row of j moved to its end with its fill; and
// the column layout the pass rebuilds afterwards fits below the copies.
bool hasRoom(const Phase& ph, int j, int r, long long fill, long long columnEntries,
             long long rowEntries) {
  const SubstitutionRun& run = ph.run;
  const PresolveParams& p = run.p;
  const AggregatorWork& aw = run.aw;
  const long long removed = run.colCnt[j] + run.rowCnt[r] - 1;
  const long long used = aw.usedLen;
  const long long stored = used - aw.topPos;
  const long long tail = used - aw.freePos - 2 - ph.active - stored;
  if (tail < removed + columnEntries + fill + p.numItems + p.numRows) return false;
  const long long activeAfter = ph.active + fill - removed;
  if (aw.freePos + 2 * activeAfter + stored + removed + ph.pivotRows + run.rowCnt[r] >= used)
    return false;
  const long long rowTail = static_cast<long long>(p.rowFileLen) - 1 - ph.active;
  return rowTail >= rowEntries + fill + p.numItems + p.numCols;
}

// The best equality row through which column j can go, or 0. Defers a column
// with an entry in a row that a substitution of this sweep changed.
struct Choice {
  int row = 0;
  double pivot = 0.0;
  long long fill = 0;
};

Choice chooseRow(Phase& ph, int j, bool& deferred) {
  SubstitutionRun& run = ph.run;
  const PresolveParams& p = run.p;
  const Model& md = run.md;
  AggregatorWork& aw = run.aw;
  const int first = md.colBeg[j];
  const int cnt = run.colCnt[j];
  const double inf = p.infBound;
  const bool hasLo = md.lo[j] > -inf;
  const bool hasUp = md.up[j] < inf;

  Provers lower, upper;
  bool anyPivot = false;
  double largest = 0.0;
  double largestInModel = 0.0;
  long long rowEntries = 0;
  for (int q = first; q < first + cnt; ++q) {
    const int i = md.rowIdx[q];
    if (aw.rowFlag[i] != 0) {
      deferred = true;
      return {};
    }
    const double a = md.colVal[q];
    largest = std::max(largest, std::fabs(a));
    largestInModel = std::max(largestInModel, entryInModel(md, i, a));
    rowEntries += run.rowCnt[i];
    if (md.rowStatus[i] >= 0 && aw.rowEq[i] == 0) anyPivot = true;
    if (!(std::fabs(a) > p.zeroTol) || !(hasLo || hasUp)) continue;
    const int bits = boundsImpliedBy(run, i, j, a);
    if (bits & 1) lower.add(i);
    if (bits & 2) upper.add(i);
  }
  if (!anyPivot) return {};
  if ((hasLo && lower.count == 0) || (hasUp && upper.count == 0)) return {};

  const double tol = std::max(p.pivotAbsTol, p.pivotRelTol * largest);
  const bool singleton = cnt == 1;
  Choice best;
  long long bestNet = 0;
  for (int q = first; q < first + cnt; ++q) {
    const int r = md.rowIdx[q];
    const double a = md.colVal[q];
    if (md.rowStatus[r] < 0 || aw.rowEq[r] != 0 || !(std::fabs(a) > tol)) continue;
    if (!(entryInModel(md, r, a) > kModelPivotTol * largestInModel)) continue;
    if ((hasLo && !lower.without(r, singleton)) || (hasUp && !upper.without(r, singleton)))
      continue;
    const long long removed = cnt + run.rowCnt[r] - 1;
    long long limit = ph.balance + removed;
    if (best.row != 0) limit = std::min(limit, bestNet + removed);
    markRows(run, j, 1);
    long long columnEntries = 0;
    const long long fill = countFill(ph, j, r, limit, &columnEntries);
    markRows(run, j, 0);
    if (fill < 0) {
      if (ph.scanLeft < 0) break;
      continue;
    }
    if (ph.stored + fill > ph.storedLimit) continue;
    const long long net = fill - removed;
    const bool better = best.row == 0 || net < bestNet ||
                        (net == bestNet && (run.rowCnt[r] < run.rowCnt[best.row] ||
                                            (run.rowCnt[r] == run.rowCnt[best.row] &&
                                             std::fabs(a) > std::fabs(best.pivot))));
    if (!better || !hasRoom(ph, j, r, fill, columnEntries, rowEntries)) continue;
    best = {r, a, fill};
    bestNet = net;
  }
  return best;
}

bool candidate(const SubstitutionRun& run, int j, bool freedColumns) {
  const Model& md = run.md;
  return md.status[j] >= 0 && (md.colType[j] & 3) == 0 && run.colCnt[j] > 0 &&
         run.aw.freedCode[j] >= 0 && !(freedColumns && holdsFreedBounds(run, j));
}

// The entries of the active columns, of the pivot rows stored so far and of
// the whole column file after the call.
void countEntries(Phase& ph) {
  const SubstitutionRun& run = ph.run;
  const AggregatorWork& aw = run.aw;
  ph.active = 0;
  for (int j = aw.cols.first; j != 0; j = aw.cols.next[j]) ph.active += run.colCnt[j];
  ph.pivotRows = 0;
  for (int t = 1; t <= run.p.aggrEliminated; ++t) ph.pivotRows += run.rowCnt[aw.aggrRow[t]];
  ph.stored = (aw.freePos - 1) + ph.active + (aw.usedLen - aw.topPos);
  ph.storedLimit = std::min({aw.rowIdx.capacity / 3, aw.colVal.capacity / 3, aw.colIdx.capacity / 2});
}

}  // namespace

bool impliedFreePhase(SubstitutionRun& run) {
  PresolveParams& p = run.p;
  Model& md = run.md;
  AggregatorWork& aw = run.aw;
  run.buckets = false;
  run.pushing = false;
  Phase ph{run};
  countEntries(ph);
  ph.scanLeft = std::max(kScanMinimum, kScanPerEntry * ph.active);
  bool freedColumns = false;
  for (int j = 1; j <= md.n && !freedColumns; ++j)
    freedColumns = md.status[j] >= 0 && aw.freedCode[j] < 0;

  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    substitutionActivities(run);
    countEntries(ph);
    for (int i = 1; i <= md.m; ++i) aw.rowFlag[i] = 0;
    const long before = ph.eliminated;
    bool deferredAny = false;
    for (int j = 1; j <= md.n && ph.scanLeft >= 0; ++j) {
      if (!candidate(run, j, freedColumns)) continue;
      bool deferred = false;
      const Choice c = chooseRow(ph, j, deferred);
      deferredAny = deferredAny || deferred;
      if (c.row == 0) continue;
      const int r = c.row;
      const long long removed = run.colCnt[j] + run.rowCnt[r] - 1;
      const int rowLeft = run.rowCnt[r] - 1;
      md.boundCode[j] &= ~3;
      if (!eliminate(run, j, r, c.pivot)) return false;
      ++ph.eliminated;
      ph.balance += removed - c.fill;
      ph.stored += c.fill;
      ph.active += c.fill - removed;
      ph.pivotRows += rowLeft;
      // The other rows of j changed: their activity bounds wait for the next sweep.
      for (int q = md.colBeg[j] + 1; q < md.colBeg[j] + run.colCnt[j]; ++q)
        aw.rowFlag[md.rowIdx[q]] = 1;
    }
    if (ph.eliminated == before || !deferredAny || ph.scanLeft < 0) break;
  }
  for (int i = 1; i <= md.m; ++i) aw.rowFlag[i] = 0;
  sendMessage(p, "%7ld implied-free columns substituted", ph.eliminated);
  return true;
}

}  // namespace qz::detail
