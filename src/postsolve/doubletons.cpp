// Columns left free in the problem by a doubleton row. Such a column j moved
// its bounds onto the other column k of its two-entry equality row r and
// carries boundCode[j] = -(4k + f) (f: 1 = lo[k] came from j, 2 = up[k] did).
// When the solver holds k nonbasic at a bound that came from j, with the
// reduced cost that bound allows, k really lies inside its own bounds (or at
// one that its reduced cost does not allow) and j sits at its bound: k hands
// its reduced cost to the row's dual and becomes basic, and the one of j and
// the row that was basic becomes nonbasic. Nothing else moves, since j and k
// are the only columns of the row left when the passes ended.
//
// The partner k is still in the problem, or was fixed after every other
// removal (a transfer that leaves k no room) and is already restored.
#include <cmath>

#include "postsolve/context.hpp"

namespace qz::detail {

namespace {

bool neverRemoved(const PostsolveContext& c, int item) { return c.elimPos[item] == c.elimCount + 1; }

// Still in the problem when the passes ended, or fixed after them and restored.
bool leftByThePasses(const PostsolveContext& c, int j, int restoredFrom) {
  return neverRemoved(c, j) || (c.elimPos[j] >= restoredFrom && c.elimPos[j] <= c.elimCount);
}

int partnerOf(const PostsolveContext& c, int j, int restoredFrom) {
  const int code = c.boundCode[j];
  if (code >= 0 || !neverRemoved(c, j)) return 0;
  const int k = -code / 4;
  if (k < 1 || k > c.n || k == j || (-code & 3) == 0) return 0;
  return leftByThePasses(c, k, restoredFrom) ? k : 0;
}

bool isEquality(const PostsolveContext& c, int r) {
  const double lo = c.rowLo[r];
  const double up = c.rowUp[r];
  return lo > -c.infBound && up < c.infBound && up - lo <= (std::fabs(lo) + 1) * c.fixTol;
}

// The row through which j's bounds went to k: an equality row still in the
// problem whose only columns left by the passes are j and k. count[i] holds
// the number of columns of row i still in the problem.
int doubletonRow(const PostsolveContext& c, int j, int k, Vec1<double> count) {
  const double columns = neverRemoved(c, k) ? 2.0 : 1.0;
  for (int q = c.colStart[j]; q < c.colStart[j + 1]; ++q) {
    const int r = c.rowIdx[q];
    if (std::fabs(c.value[q]) <= c.zeroTol || count[r] != columns) continue;
    if (!neverRemoved(c, c.n + r) || !isEquality(c, r) || c.entry(k, r) == 0.0) continue;
    return r;
  }
  return 0;
}

// Returns whether the dual of row r changed.
bool releasePartner(PostsolveContext& c, int j, int k, int r) {
  if (c.basisFlag[k] != 0) return false;
  const int f = -c.boundCode[j] & 3;
  const double dk = c.dVal[k];
  if (!(c.atBoundFrom(f, c.xVal[k], c.colLo[k], c.colUp[k], dk))) return false;
  // Afterwards neither j (its reduced cost) nor the row (its dual) can stay
  // basic: exactly one of them hands its basic position to k.
  const bool jBasic = c.basisFlag[j] == 1;
  const bool rowBasic = c.basisRow[r] == 1;
  if (jBasic == rowBasic) return false;
  const double delta = dk / c.entry(k, r);
  c.yVal[r] += delta;
  c.dVal[k] = 0.0;
  c.dVal[j] -= c.entry(j, r) * delta;
  c.basisFlag[k] = 1;
  if (jBasic)
    c.basisFlag[j] = 0;
  else
    c.basisRow[r] = 0;
  return true;
}

}  // namespace

bool releaseDoubletonPartners(PostsolveContext& c, int restoredFrom) {
  bool any = false;
  for (int j = 1; j <= c.n && !any; ++j) any = partnerOf(c, j, restoredFrom) != 0;
  if (!any) return false;

  // work[i] over rows: first the number of columns still in the problem with
  // an entry in row i, then -j for the row that column j's bounds went through.
  // A column fixed after the passes is not counted: it was either the partner
  // itself (counted where its row is looked for) or a column the bound check
  // took out of the row before the doubleton row was found.
  Vec1<double> row = c.work;
  for (int i = 1; i <= c.m; ++i) row[i] = 0.0;
  for (int j = 1; j <= c.n; ++j) {
    if (!neverRemoved(c, j)) continue;
    for (int q = c.colStart[j]; q < c.colStart[j + 1]; ++q)
      if (std::fabs(c.value[q]) > c.zeroTol) row[c.rowIdx[q]] += 1.0;
  }
  for (int j = 1; j <= c.n; ++j) {
    const int k = partnerOf(c, j, restoredFrom);
    if (k == 0) continue;
    const int r = doubletonRow(c, j, k, row);
    if (r != 0) row[r] = -j;
  }
  // From the last row back: a bound that a later row moved on (k freed in its
  // turn) or replaced (a tighter one) is settled by that later row first.
  bool released = false;
  for (int r = c.m; r >= 1; --r) {
    if (row[r] >= 0) continue;
    const int j = static_cast<int>(-row[r]);
    released |= releasePartner(c, j, partnerOf(c, j, restoredFrom), r);
  }
  return released;
}

}  // namespace qz::detail
