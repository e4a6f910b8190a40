// Removed columns, undone in the backward walk. Each rule gives the column its
// value, reduced cost and basis flag from the record its removal left, then
// the column's value goes back into the rows it touches.
#include <cmath>
#include <utility>

#include "common/slack_record.hpp"
#include "postsolve/context.hpp"

namespace qz::detail {

namespace {

bool finiteBound(const PostsolveContext& c, double b) { return b > -c.infBound && b < c.infBound; }

// The row that left the problem together with the column at position t (the
// next list entry), or 0 when the list holds no row there.
int pairedRow(const PostsolveContext& c, int t) {
  if (t >= c.elimCount) return 0;
  const int item = c.elimList[t + 1];
  return item > c.n && item <= c.n + c.m ? item - c.n : 0;
}

// A column fixed at lo[j]. When it was fixed at its upper bound the slots
// are crossed (lo = value, up = old lower bound) and are put back in order.
void fixedColumn(PostsolveContext& c, int j) {
  const double v = c.colLo[j];
  if (c.colUp[j] < c.colLo[j]) std::swap(c.colLo[j], c.colUp[j]);
  c.xVal[j] = v;
  c.computeReducedCost(j);
  c.basisFlag[j] = 0;
}

// A column fixed by a forcing row. The first one met (the row's last column)
// leaves the row's direction pending for the row, which comes next.
void forcedColumn(PostsolveContext& c, int t, int j) {
  c.xVal[j] = c.colLo[j];
  if (std::fabs(c.pend) < c.zeroTol) {
    c.pend = c.scaleOn ? c.colUp[j] / c.colScale[j] : c.colUp[j];
    c.pendPos = t;
  }
  c.computeReducedCost(j);
  c.basisFlag[j] = 0;
}

// A column singleton whose bounds moved onto the other column q of its
// two-entry equality row. The row comes back nonbasic, so one of j and q has
// to take the extra basic position. When q sits at a bound that came from
// column j, q is really strictly inside its own bounds (basic) and j is the
// one at its bound; when q sits at a bound of its own, j is basic. A basic q
// lies strictly inside the bounds that j gave it, so j lies strictly inside
// its own bounds and stays basic as well.
void sharePartnerBasis(PostsolveContext& c, int j, int r, double pivot) {
  const int code = c.boundCode[j];
  const int f = code & 3;
  if (f == 0) return;
  const int q = code / 4;
  if (q < 1 || q > c.n || q == j) return;
  if (c.basisFlag[q] != 0) return;  // q inside the bounds j gave it: both basic
  if (!c.atBoundFrom(f, c.xVal[q], c.colLo[q], c.colUp[q], c.dVal[q])) return;
  const double aq = c.entry(q, r);
  if (aq == 0.0) return;  // the bounds went through another row
  // j is the one at its bound: q becomes basic, and q's reduced cost moves into
  // the row's dual, which leaves it on j.
  c.basisFlag[q] = 1;
  c.basisFlag[j] = 0;
  const double delta = c.dVal[q] / aq;
  c.yVal[r] += delta;
  c.dVal[q] = 0.0;
  c.dVal[j] = -pivot * delta;
}

// A column that left with row r (column singleton or substitution): the row
// gives x_j, and the column's cost, less what the other rows take, gives the
// row's dual value. The column is basic, the row sits at its bound.
void pivotColumn(PostsolveContext& c, int j, int r) {
  double pivot = 0.0;
  bool found = false;
  double d = c.obj[j];
  for (int q = c.colStart[j]; q < c.colStart[j + 1]; ++q) {
    const int i = c.rowIdx[q];
    if (i != r) {
      d -= c.value[q] * c.yVal[i];
    } else if (!found) {
      pivot = c.value[q];
      found = true;
    }
  }
  c.yVal[r] = d / pivot;
  const double v = (c.rowRhs[r] - c.rowAct[r]) / pivot;
  c.xVal[j] = v;
  c.dVal[j] = 0.0;
  c.basisFlag[j] = 1;
  c.basisRow[r] = 0;
  if (c.rowLo[r] > -c.infBound) {
    c.xRow[r] = c.rowLo[r];
    c.rowRhs[r] -= c.rowLo[r];
  } else {
    c.xRow[r] = 0.0;
  }
  c.rowRhs[r] -= pivot * v;
  if (c.colStatus[j] == -4) sharePartnerBasis(c, j, r, pivot);
}

// A column substituted out through its equality row r. When r was a
// doubleton row, the column's bounds moved onto the other column q of the
// row (boundCode: 4*q plus the flags of the bounds that came from it), and
// the two share the basis as a column singleton and its partner do.
void aggregatedColumn(PostsolveContext& c, int j, int r) {
  pivotColumn(c, j, r);
  sharePartnerBasis(c, j, r, c.entry(j, r));
}

// A column fixed by a dual check. When rows were removed with it (they follow
// it in the list), its cost is zero and it absorbed those rows: it takes the
// value that keeps them feasible, tightest row first, and becomes basic while
// the row that decides the value becomes nonbasic.
void dualCheckColumn(PostsolveContext& c, int t, int j) {
  double L = c.colLo[j];
  double U = c.colUp[j];
  if (c.colUp[j] < c.colLo[j]) std::swap(c.colLo[j], c.colUp[j]);

  int side = 0;  // 1: the value is L, 2: it is U, 0: no row decides it
  int chosen = 0;
  int count = 0;
  for (int u = t + 1; u <= c.elimCount; ++u) {
    const int item = c.elimList[u];
    if (item <= c.n || item > c.n + c.m || c.rowStatus[item - c.n] != -6) break;
    const int r = item - c.n;
    const double a = c.entry(j, r);
    c.work[++count] = a;
    const double open = c.rowRhs[r] - c.rowAct[r];
    if (c.rowLo[r] > -c.infBound) {
      const double w = (open + c.rowLo[r]) / a;
      if (a > 0 && w > L) {
        L = w;
        side = 1;
        chosen = r;
      }
      if (a < 0 && w < U) {
        U = w;
        side = 2;
        chosen = r;
      }
    }
    if (c.rowUp[r] < c.infBound) {
      const double w = (open + c.rowUp[r]) / a;
      if (a > 0 && w < U) {
        U = w;
        side = 2;
        chosen = r;
      }
      if (a < 0 && w > L) {
        L = w;
        side = 1;
        chosen = r;
      }
    }
    c.basisRow[r] = 1;
  }

  double v;
  if (side != 0) {
    v = side == 1 ? L : U;
    c.basisRow[chosen] = 0;
    c.basisFlag[j] = 1;
  } else {
    c.basisFlag[j] = 0;
    v = L >= -c.infBound ? L : U;
    if (v > c.infBound) v = 0.0;
  }
  c.xVal[j] = v;
  c.computeReducedCost(j);
  for (int s = 1; s <= count; ++s) {
    const int r = c.elimList[t + s] - c.n;
    c.xRow[r] += c.work[s] * v;
    c.rowRhs[r] -= c.work[s] * v;
  }
}

// Brings column j to the units of the original problem (toOriginal) or back.
void rescaleColumn(PostsolveContext& c, int j, bool toOriginal) {
  const double s = c.colScale[j];
  if (toOriginal) {
    if (c.colLo[j] > -c.infBound) c.colLo[j] /= s;
    if (c.colUp[j] < c.infBound) c.colUp[j] /= s;
    c.obj[j] *= s;
    c.xVal[j] /= s;
    c.dVal[j] *= s;
  } else {
    if (c.colLo[j] > -c.infBound) c.colLo[j] *= s;
    if (c.colUp[j] < c.infBound) c.colUp[j] *= s;
    c.obj[j] /= s;
    c.xVal[j] *= s;
    c.dVal[j] /= s;
  }
}

// The forcing row that fixed column j at list position t: the row heads the
// run of forced columns j belongs to. 0 when the list shows no such row.
int forcingRowOf(const PostsolveContext& c, int t) {
  for (int u = t - 1; u >= 1; --u) {
    const int item = c.elimList[u];
    if (item <= c.n) {
      if (c.colStatus[item] != -5) return 0;
    } else {
      return item <= c.n + c.m && c.rowStatus[item - c.n] == -5 ? item - c.n : 0;
    }
  }
  return 0;
}

// Whether column j, fixed by a forcing row, sits at its upper bound: the row
// drove it there when sigma*a > 0 (sigma the sign of its up slot, a its entry
// in the row). False when that row cannot be found.
bool forcedToUpper(const PostsolveContext& c, int j) {
  const int r = forcingRowOf(c, c.elimPos[j]);
  return r != 0 && c.colUp[j] * c.entry(j, r) > 0;
}

// Column k, whose entries and cost are rho times those of column p, was merged
// into p: x_p carried the sum x_p + rho*x_k. The term tau = rho*x_k goes to a
// finite end of its range when it has one, else x_p goes where its own bounds
// allow; the one that lands on a bound is nonbasic.
//
// When a forcing row fixed p later on, p's slots hold that record (the value
// and the row's direction) and no longer the bounds of the sum; but the sum
// sat at one of its ends, and so do both parts: the term at the same end of
// its range, x_p at the same bound of its own. p keeps its record, and both
// columns are nonbasic.
void mergedColumn(PostsolveContext& c, int k, int p) {
  const bool forced = c.colStatus[p] == -5;
  const bool forcedUp = forced && forcedToUpper(c, p);
  const double rho = c.obj[k];
  const int u = c.boundCode[k];
  if (c.scaleOn) {
    rescaleColumn(c, p, true);
    rescaleColumn(c, k, true);
  }
  const double inf = c.infBound;
  const double big = c.infValue;
  const bool lowOpen = u == 4 || u == 12;
  const bool highOpen = u == 8 || u == 12;

  // Range [A, B] of the term and the bounds [Lp, Up] that x_p had alone.
  const double A = lowOpen ? -big : c.colLo[k];
  const double B = highOpen ? big : c.colUp[k];
  double Lp = -big;
  if (lowOpen)
    Lp = c.colLo[k];
  else if (c.colLo[p] > -inf && c.colLo[k] > -inf)
    Lp = c.colLo[p] - c.colLo[k];
  double Up = big;
  if (highOpen)
    Up = c.colUp[k];
  else if (c.colUp[p] < inf && c.colUp[k] < inf)
    Up = c.colUp[p] - c.colUp[k];

  const double X = c.xVal[p];
  double tau;
  int mode;  // 0: the term is at an end of its range, 1: x_p is at a bound, -1: neither
  if (forced) {
    tau = forcedUp ? B : A;
    if (!finiteBound(c, tau)) tau = 0.0;
    mode = 0;
  } else {
    if (A > -inf) {
      tau = A;
      mode = 0;
    } else if (B < inf) {
      tau = B;
      mode = 0;
    } else if (Lp <= -inf) {
      if (Up < inf) {
        tau = X - Up;
        mode = 1;
      } else {
        tau = 0.0;
        mode = -1;
      }
    } else {
      tau = X - Lp;
      mode = 1;
    }
    if (X - tau < Lp) {
      tau = X - Lp;
      mode = 1;
    }
    if (X - tau > Up) {
      tau = X - Up;
      mode = 1;
    }

    c.colLo[p] = Lp;
    c.colUp[p] = Up;
  }
  double lo = rho >= 0 ? A : -B;
  double up = rho >= 0 ? B : -A;
  if (lo > -inf) lo /= std::fabs(rho);
  if (up < inf) up /= std::fabs(rho);
  c.colLo[k] = lo;
  c.colUp[k] = up;
  c.xVal[k] = tau / rho;
  c.dVal[k] = c.dVal[p] * rho;
  c.basisFlag[k] = c.basisFlag[p];
  c.obj[k] = rho * c.obj[p];
  c.xVal[p] = X - tau;
  if (mode == 1)
    c.basisFlag[p] = 0;
  else
    c.basisFlag[k] = 0;

  if (c.scaleOn) {
    rescaleColumn(c, p, false);
    rescaleColumn(c, k, false);
    tau *= c.colScale[p];
  }
  // x_p's value in the rows drops by the term that goes to column k.
  c.addColumnToRows(p, -tau, c.elimPos[k]);
}

// A list entry whose record names no rule: the column is left at a finite
// bound (lower first) or at 0, nonbasic, and none of its slots change.
void unrecordedColumn(PostsolveContext& c, int j) {
  double v = 0.0;
  if (finiteBound(c, c.colLo[j]))
    v = c.colLo[j];
  else if (finiteBound(c, c.colUp[j]))
    v = c.colUp[j];
  c.xVal[j] = v;
  c.computeReducedCost(j);
  c.basisFlag[j] = 0;
}

// The value of row i's terms (less its shift) when the walk reaches a column
// removed while the row stayed: a row the walk has restored holds it in
// xRow; a row still in the problem holds it there too, plus the lower side
// that the preparation took off its right-hand side (the upper side of a
// row held negated, whose slots it turned round).
double rowValueBefore(const PostsolveContext& c, int i) {
  if (c.listed(c.n + i)) return c.xRow[i];
  const bool negated = c.rowScale[i] < 0;
  const double side = negated ? c.rowUp[i] : c.rowLo[i];
  const bool taken = negated ? side < c.infBound : side > -c.infBound;
  return taken ? c.xRow[i] - side : c.xRow[i];
}

// A column j folded into the sides of its row i (status -13): a slack of
// cost 0, or one whose cost held the row at a side (costed). The
// row's other terms have the value V; the row held for x_j in [p, q] (its
// sides over a, less V/a), within x_j's bounds [l, u]. A nonbasic row sits at
// the side a bound of x_j made: x_j goes to that bound, nonbasic, and the
// row keeps its place and its dual. Under a basic row x_j takes a bound
// within [p, q] and stays nonbasic, or else the value at a side of the row,
// basic, and the row becomes nonbasic there (its dual is 0). d_j = -a y.
void slackColumn(PostsolveContext& c, int j) {
  const int i = slackRow(c.boundCode[j]);
  const double a = i >= 1 && i <= c.m ? c.entry(j, i) : 0.0;
  if (a == 0.0) return unrecordedColumn(c, j);
  const SlackValues s =
      unpackSlack({c.colLo[j], c.colUp[j], c.obj[j], c.boundCode[j]}, c.infValue);
  c.colLo[j] = s.l;
  c.colUp[j] = s.u;
  c.obj[j] = s.cost;
  // A costed slack held the row at a side and moved y = c/a of its cost onto
  // the row's other columns: the row's dual gains it back.
  const bool costed = isCostedSlack(c.boundCode[j]);
  if (costed) c.yVal[i] += s.cost / a;

  const double inf = c.infBound;
  const double g = rowValueBefore(c, i) / a;
  const double p = s.betaLo > -inf ? s.betaLo - g : -c.infValue;
  const double q = s.betaHi < inf ? s.betaHi - g : c.infValue;
  const bool lowFinite = s.l > -inf, upFinite = s.u < inf;
  auto tol = [&](double x) { return (std::fabs(x) + 1) * c.feasTol; };
  auto within = [&](double x) { return x >= p - tol(x) && x <= q + tol(x); };
  // The value that puts the row at one of its sides, within x_j's bounds.
  auto atSide = [&] {
    double x = p > -inf && (!upFinite || p <= s.u) ? p : q;
    if (lowFinite && x < s.l) x = s.l;
    if (upFinite && x > s.u) x = s.u;
    return x;
  };

  c.computeReducedCost(j);  // -a y, with the duals of the rows still there
  const double d = c.dVal[j];
  double v = 0.0;
  bool placed = false;
  if (c.basisRow[i] == 0) {
    // The reduced row is nonbasic: its value tells which bound of x_j made
    // the side it sits at, and where it sits at both, its dual's sign (a
    // dual the solver left within its tolerance of 0 would mislead where
    // the value does not).
    bool toUp = upFinite && p > -inf && std::fabs(p - s.u) <= tol(s.u);
    bool toLow = lowFinite && q < inf && std::fabs(q - s.l) <= tol(s.l);
    if (toUp && toLow) {
      toUp = d < 0;
      toLow = !toUp;
    }
    if (toUp) {
      v = s.u;
      placed = true;
    } else if (toLow) {
      v = s.l;
      placed = true;
    }
    if (placed) {
      c.basisFlag[j] = 0;
    } else {
      // The row is nonbasic at neither side that x_j's bounds made: a later
      // reduction tightened a side of it (a duplicate row merged into it)
      // and the dual, 0, did not move the row's place to the row that side
      // came from. x_j takes the value that puts the row at a side of its
      // own (where it is met) and stays nonbasic, so that the count of
      // basic items holds.
      v = atSide();
      c.basisFlag[j] = 0;
      placed = true;
    }
  }
  if (!placed) {
    // Under a basic row a costed slack holds the row at its side.
    if (!costed && lowFinite && within(s.l)) {
      v = s.l;
      c.basisFlag[j] = 0;
    } else if (!costed && upFinite && within(s.u)) {
      v = s.u;
      c.basisFlag[j] = 0;
    } else {
      // Neither bound keeps the row met: x_j puts the row at a side and
      // takes the row's basic position.
      v = atSide();
      c.basisFlag[j] = 1;
      c.basisRow[i] = 0;
      c.dVal[j] = 0.0;
    }
  }
  c.xVal[j] = v;
  // x_j was never shifted out of the row: its term joins the row's value,
  // and the common step's shift is taken back.
  c.xRow[i] += a * v;
  c.rowRhs[i] -= a * v;
}

}  // namespace

void restoreColumn(PostsolveContext& c, int t, int j) {
  const int s = c.colStatus[j];
  // -12: a column a cheaper parallel one took over from, at its bound.
  if (s == -3 || s == -7 || s == -8 || s == -12) {
    fixedColumn(c, j);
  } else if (s == -5) {
    forcedColumn(c, t, j);
  } else if (s == -4 || s == -10) {
    const int r = pairedRow(c, t);
    if (r == 0)
      unrecordedColumn(c, j);
    else if (s == -10)
      aggregatedColumn(c, j, r);
    else
      pivotColumn(c, j, r);
  } else if (s == -6) {
    dualCheckColumn(c, t, j);
  } else if (s == kSlackStatus) {
    slackColumn(c, j);
  } else if (s <= -20 && -19L - s <= c.n) {
    mergedColumn(c, j, -19 - s);
  } else {
    unrecordedColumn(c, j);
  }
  c.addColumnToRows(j, c.xVal[j], c.elimPos[j]);
}

}  // namespace qz::detail
