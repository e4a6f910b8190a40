// Doubleton rows. An equality row with two active entries, a_j x_j + a_k x_k = b,
// writes x_j = beta - r x_k with r = a_k / a_j. The bounds of x_j move onto x_k
// through that relation, and x_j becomes free, so that a later substitution
// can take it away. Nothing is removed: the row and both columns stay, only
// bounds change. A row is left alone when it would change the bounds of a
// column that carries merged duplicate columns. The bounds x_k receives
// are no bounds of its own, so savedLo/savedUp of x_k are cleared on the sides
// that change, and both sides of x_j.
//
// Record: boundCode[j] = -(4k + f) for the free column j, f = 1 when lo[k]
// came from x_j, + 2 when up[k] did (no record when neither changed).
// A solver may hold x_k at such a bound with a reduced cost its own bounds do
// not allow; postsolve then puts x_j at its bound instead. The code is
// negative so that it cannot be taken for the flags of an active column.
// A later row that moves a tighter bound onto x_k takes that bound out of
// the record of the column that gave the one it replaces.
//
// A free x_j with entries in other rows is only made for the substitution
// to take out. Left in the reduced problem, it can be basic at its own
// bound (a degenerate vertex) together with the row's slack while x_k sits
// nonbasic at a bound that came from x_j. In the original problem x_k then
// lies inside its own bounds and needs a zero reduced cost; the row's dual
// can take it, but then neither x_j nor the row may stay basic, and only
// simplex pivots would give a basis again. So such a row is left alone
// unless the substitution follows with room for its work and will take x_j
// through this row: x_j continuous and not kept out of substitutions (of
// such a column and one that is neither, the second is freed), its entry in
// the row above the substitution's pivot tolerance, the row the first
// two-entry row of the pair, and x_j not holding the bounds of another column
// freed so (that column goes first, and x_j would wait). The driver runs the substitution after this
// pass even when the pass removed nothing else (ps.freedForSubstitution
// counts such columns), and gives a column it still leaves free its bounds
// back. An x_j with no other entry cannot be basic together with the row's
// slack, and postsolve hands its place to x_k.
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/message.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

bool isEquality(const PresolveParams& params, double lo, double up) {
  const double width = up - lo;
  return width < params.infBound && width <= (std::fabs(lo) + 1) * params.fixTol;
}

bool hasFiniteBound(const PresolveParams& params, double lo, double up) {
  return up < params.infBound || lo > -params.infBound;
}

constexpr int kLowerMoved = 1;
constexpr int kUpperMoved = 2;

// Bounds of x_k that a tighter one from row i now replaces: a column freed
// earlier through another two-entry row of x_k no longer gave them, and its
// record stops naming them, so that postsolve does not put that column at a
// bound it need not sit at.
void dropReplacedBounds(Model& md, int k, int i, int replaced) {
  for (int p = md.colBeg[k]; p <= md.colEnd[k]; ++p) {
    const int row = md.rowIdx[p];
    if (row == i || md.rowEnd[row] != md.rowBeg[row] + 1) continue;
    const int first = md.rowBeg[row];
    const int other = md.colIdx[first] == k ? md.colIdx[first + 1] : md.colIdx[first];
    const int code = -md.boundCode[other];
    if (code <= 0 || code / 4 != k || (code & replaced) == 0) continue;
    const int left = code & 3 & ~replaced;
    md.boundCode[other] = left != 0 ? -(4 * k + left) : 0;
  }
}

// Whether column j holds bounds that a doubleton row moved onto it from a
// column it left free (whose record names j).
bool holdsFreedBounds(const Model& md, int j) {
  for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) {
    const int row = md.rowIdx[p];
    if (md.rowEnd[row] != md.rowBeg[row] + 1) continue;
    const int first = md.rowBeg[row];
    const int other = md.colIdx[first] == j ? md.colIdx[first + 1] : md.colIdx[first];
    const int code = -md.boundCode[other];
    if (code > 0 && code / 4 == j && md.columnActive(other)) return true;
  }
  return false;
}

// Whether an active two-entry equality row before row i holds columns j and
// k. The substitution and postsolve take a freed column's bounds to have
// gone through the first such row, so a column is freed through no other.
bool earlierPairRow(const PresolveParams& params, const Model& md, int i, int j, int k) {
  for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) {
    const int row = md.rowIdx[p];
    if (row >= i || !md.rowActive(row) || md.rowEnd[row] != md.rowBeg[row] + 1) continue;
    const int first = md.colIdx[md.rowBeg[row]];
    const int second = md.colIdx[md.rowEnd[row]];
    if ((first == k || second == k) && isEquality(params, md.rowLo[row], md.rowUp[row]))
      return true;
  }
  return false;
}

// Whether the substitution that follows will take column j (with entries in
// other rows) out through its entry aj of a two-entry row.
bool substitutionTakes(const PresolveParams& params, const Model& md, const PassState& ps, int j,
                       double aj) {
  if (!ps.substitutionFollows || md.colType[j] != 0) return false;
  double largest = 0.0;
  for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p)
    largest = std::max(largest, std::fabs(md.colVal[p]));
  if (!(std::fabs(aj) > std::max(params.pivotAbsTol, params.pivotRelTol * largest))) return false;
  return !holdsFreedBounds(md, j);
}

}  // namespace

void dblrow(PresolveParams& params, Model& md, PassState& ps) {
  const double inf = params.infBound;
  long freed = 0;

  for (int i = 1; i <= md.m; ++i) {
    if (!md.rowActive(i) || md.rowEnd[i] != md.rowBeg[i] + 1) continue;
    if (!isEquality(params, md.rowLo[i], md.rowUp[i])) continue;

    // j is the shorter column (the first one of the row on a tie).
    int pj = md.rowBeg[i];
    int pk = pj + 1;
    if (activeCount(md.colBeg, md.colEnd, md.colIdx[pk]) <
        activeCount(md.colBeg, md.colEnd, md.colIdx[pj])) {
      pj = pk;
      pk = md.rowBeg[i];
    }
    // Of a column the substitution never takes (integer, or kept out of
    // substitutions) and one it may take, the second goes free.
    if (md.colType[md.colIdx[pj]] != 0 && md.colType[md.colIdx[pk]] == 0) std::swap(pj, pk);
    const int j = md.colIdx[pj];
    const int k = md.colIdx[pk];
    const double aj = md.rowVal[pj];
    const double ak = md.rowVal[pk];
    if (activeCount(md.colBeg, md.colEnd, j) > 1 && !substitutionTakes(params, md, ps, j, aj))
      continue;  // x_j would stay free in the reduced problem
    if (carriesMergedColumns(ps.mergeTarget, j)) continue;  // it would lose its bounds
    if (earlierPairRow(params, md, i, j, k)) continue;
    if (!hasFiniteBound(params, md.lo[j], md.up[j]) || !hasFiniteBound(params, md.lo[k], md.up[k]))
      continue;
    if (std::fabs(aj) <= params.zeroTol || std::fabs(ak) <= params.zeroTol) continue;

    const double r = ak / aj;
    const double beta = (md.rowLo[i] + md.rowShift[i]) / aj;
    // x_j <= up[j] and x_j >= lo[j], as bounds on x_k.
    double lo = md.lo[k];
    double up = md.up[k];
    int moved = 0;
    auto raiseLower = [&](double t) {
      if (t <= lo) return;
      lo = t;
      moved |= kLowerMoved;
    };
    auto lowerUpper = [&](double t) {
      if (t >= up) return;
      up = t;
      moved |= kUpperMoved;
    };
    if (md.up[j] < inf) {
      const double t = (beta - md.up[j]) / r;
      if (r > 0)
        raiseLower(t);
      else
        lowerUpper(t);
    }
    if (md.lo[j] > -inf) {
      const double t = (beta - md.lo[j]) / r;
      if (r > 0)
        lowerUpper(t);
      else
        raiseLower(t);
    }
    if (moved != 0 && carriesMergedColumns(ps.mergeTarget, k)) continue;
    if (moved != 0) dropReplacedBounds(md, k, i, moved);
    if (moved & kLowerMoved) {
      md.lo[k] = lo;
      ps.savedLo[k] = -params.infValue;
    }
    if (moved & kUpperMoved) {
      md.up[k] = up;
      ps.savedUp[k] = params.infValue;
    }
    if (lo - up > (std::fabs(lo) + 1) * params.feasTol) {
      ps.candCount = -(md.n + i);
      *ps.resultCode = 4;
      break;
    }

    md.lo[j] = -params.infValue;
    md.up[j] = params.infValue;
    ps.savedLo[j] = -params.infValue;
    ps.savedUp[j] = params.infValue;
    if (moved != 0) md.boundCode[j] = -(4 * k + moved);
    if (activeCount(md.colBeg, md.colEnd, j) > 1) ++ps.freedForSubstitution;
    ++freed;
  }

  if (freed > 0) sendMessage(params, "%s%5ld%s", "DBLROW:", freed, " free var. created");
}

}  // namespace qz::detail
