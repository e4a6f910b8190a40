// Removed rows, undone in the backward walk. A removed row is basic at the
// value of its active part unless its record moves a dual value onto it.
#include <cmath>

#include "postsolve/context.hpp"

namespace qz::detail {

namespace {

// The forcing row r at position t: its columns (positions t+1 .. pendPos) sit
// at the bounds the row forced. Its dual is the one of 0 and the ratios
// d_c/a_rc that goes furthest in the pending direction, so that every one of
// those columns keeps a reduced cost of the sign its bound needs. A row that
// takes a non-zero dual is binding: it leaves the basis, and the column whose
// ratio gave the dual (its reduced cost is now 0) takes the basic position.
void settleForcingDual(PostsolveContext& c, int t, int r) {
  if (c.pendPos < t + 1) {
    c.yVal[r] = 0.0;
  } else {
    double best = 0.0;
    int bestAt = 0;
    int count = 0;
    for (int u = t + 1; u <= c.pendPos; ++u) {
      const int col = c.elimList[u];
      const double a = col >= 1 && col <= c.n ? c.entry(col, r) : 0.0;
      c.work[++count] = a;
      if (std::fabs(a) > c.zeroTol) {
        const double w = c.dVal[col] / a;
        if (c.pend * w > c.pend * best) {
          best = w;
          bestAt = count;
        }
      }
    }
    c.yVal[r] = best;
    for (int s = 1; s <= count; ++s) {
      const int col = c.elimList[t + s];
      if (col >= 1 && col <= c.n) c.dVal[col] -= best * c.work[s];
    }
    if (bestAt != 0) {
      const int col = c.elimList[t + bestAt];
      c.dVal[col] = 0.0;
      c.basisFlag[col] = 1;
      c.basisRow[r] = 0;
    }
  }
  c.pend = 0.0;
  c.pendPos = 0;
}

// One side of a singleton row a*x_j that moved x_j's bound (marker = the
// coefficient). x_j sits at that bound: the row is binding and takes x_j's
// reduced cost as its dual, and a nonbasic x_j swaps its place in the basis
// with the row, so that no nonbasic x_j is left off its own bounds.
void moveCostToRow(PostsolveContext& c, int r, int j, double& marker) {
  if (c.basisFlag[j] == 0) {
    c.basisRow[r] = 0;
    c.basisFlag[j] = 1;
  }
  if (c.scaleOn) marker /= c.colScale[j];
  c.yVal[r] = c.dVal[j] / marker;
  c.dVal[j] = 0.0;
}

void singletonRow(PostsolveContext& c, int r, int j) {
  using Side = PostsolveContext::Side;
  const bool upFromRow = std::fabs(c.rowUp[r]) > c.zeroTol;
  const bool loFromRow = std::fabs(c.rowLo[r]) > c.zeroTol;
  Side side = c.sideOf(c.xVal[j], c.colLo[j], c.colUp[j], c.dVal[j]);
  if (side == Side::either) side = upFromRow ? Side::upper : Side::lower;
  if (side == Side::upper && upFromRow)
    moveCostToRow(c, r, j, c.rowUp[r]);
  else if (side == Side::lower && loFromRow)
    moveCostToRow(c, r, j, c.rowLo[r]);
  c.rowLo[r] = c.rowUp[r] = c.xRow[r];
}

// Row r was merged into the parallel row r2 (r = ratio * r2). When the bound
// of r2 that binds came from r, r2's dual value and basis position move to r.
void duplicateRow(PostsolveContext& c, int r, int r2) {
  const double side = c.rowLo[r];
  const double y2 = c.yVal[r2];
  const bool moves = (side > 0.5 && side < 1.5 && y2 > 0) ||
                     (side > 1.5 && side <= 2.5 && y2 < 0) || (side > 2.5 && y2 != 0);
  if (moves) {
    c.basisRow[r] = c.basisRow[r2];
    c.basisRow[r2] = 1;
    if (c.scaleOn) {
      // Duals are held as y' = R*y with each row's factor R. The record is
      // the stored ratio over the factor row r2 had at the merge, which is
      // the unscaled ratio over R_r (R_r = 1 for a merge before scaling). So
      // y_r = y_r2/(ratio*R_r), that is y'_r = y'_r2/(R_r2*ratio).
      c.yVal[r] = c.yVal[r2] / (c.rowScale[r2] * c.rowUp[r]);
    } else {
      c.yVal[r] = c.yVal[r2] / c.rowUp[r];
    }
    c.yVal[r2] = 0.0;
  }
  c.rowLo[r] = c.rowUp[r] = c.xRow[r];
}

// The column at list position u when it is one that left with a pinned row
// (a column with status -6), else 0.
int moverAt(const PostsolveContext& c, int u) {
  if (u > c.elimCount) return 0;
  const int j = c.elimList[u];
  return j >= 1 && j <= c.n && c.colStatus[j] == -6 ? j : 0;
}

// Row r at position t left the problem because every dual solution gives it
// the same value y; it is held at the bound b. The singleton columns that left
// with it follow it in the list (one free column, or one that raises the row's
// activity and one that lowers it) and have already taken their finite bounds.
// y comes back, and one of them moves to put the row at b: that column becomes
// basic and the row nonbasic. Its reduced cost, worked out with y still 0
// against the cost that y was moved out of, is right as it stands.
void pinnedDualRow(PostsolveContext& c, int t, int r) {
  // A row held negated had its slots turned round with its bounds.
  const bool negated = c.rowScale[r] < 0;
  const double y = negated ? c.rowUp[r] : c.rowLo[r];
  const double b = negated ? c.rowLo[r] : c.rowUp[r];
  c.yVal[r] = y;

  int movers[2] = {moverAt(c, t + 1), 0};
  if (movers[0] == 0) return;
  const bool freeMover = c.colLo[movers[0]] <= -c.infBound && c.colUp[movers[0]] >= c.infBound;
  if (!freeMover) movers[1] = moverAt(c, t + 2);

  const double gap = b - c.xRow[r];
  for (const int j : movers) {
    if (j == 0) continue;
    const double a = c.entry(j, r);
    if (a == 0) continue;
    const bool upOpen = c.colUp[j] >= c.infBound;
    const bool loOpen = c.colLo[j] <= -c.infBound;
    const bool raises = a > 0 ? upOpen : loOpen;
    const bool lowers = a > 0 ? loOpen : upOpen;
    if ((gap > 0 && !raises) || (gap < 0 && !lowers)) continue;
    const double step = gap / a;
    c.xVal[j] += step;
    c.addColumnToRows(j, step, c.elimPos[j]);
    c.xRow[r] = c.rowAct[r] - c.rowRhs[r];
    c.basisFlag[j] = 1;
    c.basisRow[r] = 0;
    break;
  }
  c.rowLo[r] = c.rowUp[r] = c.xRow[r];
}

}  // namespace

void restoreRow(PostsolveContext& c, int t, int r) {
  const int s = c.rowStatus[r];
  c.basisRow[r] = 1;
  if (s == -11) {
    // A dependent equality row sits at its value.
    if (c.rowLo[r] > -c.infBound) {
      c.xRow[r] = c.rowLo[r];
      c.rowRhs[r] -= c.rowLo[r];
    } else {
      c.xRow[r] = 0.0;
    }
  } else {
    c.xRow[r] = c.rowAct[r] - c.rowRhs[r];
  }

  if (std::fabs(c.pend) > c.zeroTol) settleForcingDual(c, t, r);

  const long j = -13L - s;
  const long r2 = -19L - c.n - s;
  if (j >= 1 && j <= c.n)
    singletonRow(c, r, static_cast<int>(j));
  else if (r2 >= 1 && r2 <= c.m)
    duplicateRow(c, r, static_cast<int>(r2));
  else if (s == -7)
    pinnedDualRow(c, t, r);
}

}  // namespace qz::detail
