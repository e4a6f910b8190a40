// Dual check. Every dual-feasible solution keeps each dual value y_i in a box
// [dualLo, dualUp]: the row's sides give its sign (a row without an upper
// bound has y_i >= 0, one without a lower bound y_i <= 0), a free singleton
// column x_j of row i pins y_i = c_j/a, and a column with an infinite bound
// needs a reduced cost d_j = c_j - sum_i a_ij*y_i of one sign, which bounds
// each of its y_i by the range the others leave. That range is kept for every
// column like a row activity on the transposed problem: the dual row
// S_j = sum_i a_ij*y_i + z_j (z_j = d_j, unbounded below when up[j] is finite
// and above when lo[j] is finite) over the box, with the dual bounds in the
// roles of column bounds.
//
// With the box, a column with an infinite bound whose reduced cost cannot
// leave one side of zero (up to the tolerance) goes to the finite bound on
// that side, before the propagation; after it, any column whose reduced cost
// is strictly signed goes to that bound. A box that comes out empty proves the
// dual infeasible; after the bound check has dropped implied bounds it only
// shows the LP infeasible or unbounded, and the check then stops without a
// verdict, fixing nothing more.
//
// The fixes after the propagation rest on the box holding a dual solution:
// a column fixed where every dual-feasible y puts its reduced cost is fixed
// where every optimum has it, which says nothing when there is no optimum.
// A box the propagation has settled is trusted; one it was cut off from,
// because the sweeps ran out with columns still queued or because a finite
// dual bound would have moved past dualBoundCap, is not: an unbounded LP can
// drive the dual bounds up without end (y1 >= 1, 4, 16, ... through two free
// columns) and never let them cross, so that the box looks like a dual
// solution where there is none. Such a box still holds every dual solution
// there is, so it proves the dual infeasible when it comes out empty or when
// it gives a column's reduced cost the sign of a bound at infinity; but it
// fixes no column and pins no row.
//
// A row whose dual value the box pins at y can leave the problem with y*a_ik
// moved into the cost of each of its columns (QZ_PROC_DUAL_ROWS), but only
// when postsolve can put the row back within its bounds: the columns that are
// singletons of the row and cost nothing once y is moved out must be able to
// move its activity either way, a free one alone or one that raises it and
// one that lowers it. Those movers leave with the row, each at its finite
// bound (0 when free); postsolve moves one of them so that the row sits at
// the bound y holds it at.
//
// Postsolve record: a fixed column is in elimList with status -7, lo[j] = the
// value and, after an upper-bound fix, up[j] = the old lower bound (crossed
// slots). A zero-cost column whose bound lies at the wrong infinity absorbs
// its rows like the infinite case of the cheap dual check: status -6 with its
// rows behind it, status -6. A row with a pinned dual value y is in elimList
// with status -7, its movers right behind it with status -6 and their bounds
// unchanged (the record of an empty zero-cost column). The row's lower bound
// slot keeps y and its upper bound slot the bound b the row is held at (the
// lower one for y > 0, the upper one for y < 0, a finite one for y = 0);
// rowShift[i] stays, and objConst gained y*(rowShift[i] + b).
#include <cmath>
#include <initializer_list>

#include "common/message.hpp"
#include "presolve/activity.hpp"
#include "presolve/bookkeeping.hpp"
#include "presolve/procedures.hpp"

namespace qz::detail {

namespace {

// One call's view of the dual side.
struct DualCheck {
  PresolveParams& params;
  Model& md;
  PassState& ps;
  const Activity& act;
  const Activity& dual;  // the column sums over the dual box
  Vec1<double> dualLo, dualUp;
  double inf, infValue, feasTol, tinyTol, cap;
  int code;
  long colsFixed = 0;
  long rowsRemoved = 0;
  bool settled = true;  // the propagation ran until no dual bound moved

  DualCheck(PresolveParams& p, Model& m, PassState& s, const Activity& a)
      : params(p),
        md(m),
        ps(s),
        act(a),
        dual(s.dualSums),
        dualLo(s.dualLo),
        dualUp(s.dualUp),
        inf(p.infBound),
        infValue(p.infValue),
        feasTol(p.feasTol),
        tinyTol(s.tinyTol),
        cap(p.dualBoundCap),
        code(-2 - s.stage) {}

  double colTol(int j) const { return (std::fabs(md.obj[j]) + 1) * feasTol; }
  bool active(int j) const { return md.columnActive(j); }
  bool excluded(int j) const { return (md.colType[j] & 1) != 0; }
  int entries(int j) const { return md.colEnd[j] - md.colBeg[j] + 1; }
  bool openEnded(int j) const { return md.up[j] - md.lo[j] > inf; }

  // Row i's terms a_ik*y_i in the dual sums of its columns, added or taken out.
  void rowTerms(int i, int sign) const {
    accumulateActivity(params, md.rowBeg[i], md.rowEnd[i], md.colIdx, md.rowVal, dual, sign,
                       dualUp[i], dualLo[i]);
  }

  void setupBox();
  void setupSums();
  void listCandidates(bool withExcluded);
  bool fixWeaklyDominated();
  void propagate(int& sweepCounter);
  bool checkRows(bool removeRows);
  bool fixStrictlyDominated(bool fix);

  void fixColumn(int j, double v, bool upper);
  void absorbRows(int j);
  bool findMovers(int i, double y, int& raiser, int& lowerer) const;
  void removePinnedRow(int i);
  void queueRowColumns(int i, int& write);
  bool tightenUpper(int i, int j, double a, int& write);
  bool tightenLower(int i, int j, double a, int& write);
};

// Bounds from the rows' sides, and for every active row the dual-check mark
// of the row half cleared.
void DualCheck::setupBox() {
  const int n = md.n;
  ps.rowCandCount = 0;
  for (int i = 1; i <= md.m; ++i) {
    if (!md.rowActive(i)) continue;
    dualLo[i] = md.rowUp[i] > inf ? 0.0 : -infValue;
    dualUp[i] = md.rowLo[i] < -inf ? 0.0 : infValue;
    ps.candMark[n + i] = -1;
  }
}

// The bound terms z_j in the counters, the singleton columns' bounds on the
// duals of their rows, then every active row's terms. Integer and excluded
// columns get one more unbounded term on each side, so they never bound a
// dual value nor get fixed.
void DualCheck::setupSums() {
  const int n = md.n;
  for (int j = 1; j <= n; ++j) {
    dual.minInf[j] = md.up[j] < inf ? 1 : 0;
    dual.maxInf[j] = md.lo[j] > -inf ? 1 : 0;
    dual.maxAct[j] = 0.0;
    dual.minAct[j] = 0.0;
    if (md.colType[j] & 3) {
      dual.minInf[j] += 1;
      dual.maxInf[j] += 1;
      continue;
    }
    if (!active(j) || !openEnded(j) || md.colBeg[j] != md.colEnd[j]) continue;
    const int p = md.colBeg[j];
    const int i = md.rowIdx[p];
    if (md.colType[n + i] != 0) continue;
    const double a = md.colVal[p];
    const double r = md.obj[j] / a;
    // d_j >= 0 when x_j has no upper bound, d_j <= 0 when it has no lower one.
    if (md.up[j] > inf) {
      if (a > 0)
        dualUp[i] = std::fmin(dualUp[i], r);
      else
        dualLo[i] = std::fmax(dualLo[i], r);
    }
    if (md.lo[j] < -inf) {
      if (a < 0)
        dualUp[i] = std::fmin(dualUp[i], r);
      else
        dualLo[i] = std::fmax(dualLo[i], r);
    }
  }
  for (int i = 1; i <= md.m; ++i)
    if (md.rowActive(i)) rowTerms(i, 1);
}

// The columns with at least two active entries: those with an infinite bound
// are listed (mark 1), the others marked -2. The excluded ones take part only
// when withExcluded.
void DualCheck::listCandidates(bool withExcluded) {
  ps.candCount = 0;
  for (int j = 1; j <= md.n; ++j) {
    if (!active(j) || md.colBeg[j] >= md.colEnd[j]) continue;
    if (!withExcluded && excluded(j)) continue;
    if (openEnded(j)) {
      ps.candList[++ps.candCount] = j;
      ps.candMark[j] = 1;
    } else {
      ps.candMark[j] = -2;
    }
  }
}

// Removes x_j at v with status -7: its value goes into the shifts of its rows
// and the objective constant, and the rows are marked changed.
void DualCheck::fixColumn(int j, double v, bool upper) {
  const double f = std::fabs(v) <= inf ? v : 0.0;
  fixColumnAt(params, md, j, f, code);
  ++colsFixed;
  for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) markRowChanged(ps, md.rowIdx[p]);
  accumulateActivity(params, md.colBeg[j], md.colEnd[j], md.rowIdx, md.colVal, act, -1, md.up[j],
                     md.lo[j]);
  if (upper) md.up[j] = md.lo[j];
  md.lo[j] = f;
}

// The zero-cost x_j, removed at an infinite bound, takes its rows with it
// (status -6 on all of them); their other columns are examined again.
void DualCheck::absorbRows(int j) {
  const int n = md.n;
  md.status[j] = -6;
  for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) {
    if (std::fabs(md.colVal[p]) <= params.zeroTol) continue;
    const int i = md.rowIdx[p];
    recordRemoval(md, n + i, -6);
    detachEntries(params, i, md.rowFile(), md.columnFile(), md.obj, 0.0, false);
    ++rowsRemoved;
    for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
      const int k = md.colIdx[q];
      markColumnChanged(ps, k);
      if (ps.candMark[k] < 0) {
        ps.candMark[k] = 1;
        ps.candList[++ps.candCount] = k;
      }
    }
    rowTerms(i, -1);
  }
}

// Step before the propagation: a column with an infinite bound whose reduced
// cost keeps (up to the tolerance) the sign of its finite bound goes there.
// Returns false on dual infeasibility.
bool DualCheck::fixWeaklyDominated() {
  // Column candidates of the stage before that were not taken lose their marks.
  for (int t = 1; t <= ps.candCount; ++t) ps.candMark[ps.candList[t]] = -1;
  listCandidates(false);
  while (ps.candCount > 0) {
    const int j = ps.candList[ps.candCount--];
    ps.candMark[j] = -2;
    if (!active(j) || md.colBeg[j] == md.colEnd[j] || excluded(j)) continue;
    const double c = md.obj[j];
    const double tol = colTol(j);
    const bool upFinite = md.up[j] < inf;
    const bool loFinite = md.lo[j] > -inf;
    double v;
    bool upper;
    if (dual.minInf[j] == (upFinite ? 1 : 0) && c - dual.minAct[j] < tol && upFinite) {
      v = md.up[j];
      upper = true;
    } else if (dual.maxInf[j] == (loFinite ? 1 : 0) && c - dual.maxAct[j] >= -tol && loFinite) {
      v = md.lo[j];
      upper = false;
    } else {
      continue;
    }
    // The finite side was an infinite value of the wrong sign.
    const bool unbounded = std::fabs(v) > inf && std::fabs(c) > tinyTol;
    if (unbounded && !mayDeclareDualInfeasible(ps)) {
      for (int t = 1; t <= ps.candCount; ++t) ps.candMark[ps.candList[t]] = -1;
      ps.candCount = 0;
      return false;
    }
    fixColumn(j, v, upper);
    if (std::fabs(v) <= inf) continue;
    if (unbounded) {
      declareDualInfeasible(ps, j);
      return false;
    }
    if ((ps.procMask & QZ_PROC_DUAL_ROWS) || md.colBeg[j] > md.colEnd[j]) absorbRows(j);
  }
  return true;
}

// Queues the columns of row i with an infinite bound that are not queued,
// after the write position of the ring candList[1..n].
void DualCheck::queueRowColumns(int i, int& write) {
  const int n = md.n;
  for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
    const int k = md.colIdx[q];
    if (ps.candMark[k] != -1 || !openEnded(k)) continue;
    write = write == n ? 1 : write + 1;
    ps.candList[write] = k;
    ps.candMark[k] = 1;
  }
}

// The upper bound column j's dual row puts on y_i through its entry a: the
// smallest value of the other terms (the largest when a < 0) leaves at most
// c_j - S for a*y_i. Only when every other term is bounded.
bool DualCheck::tightenUpper(int i, int j, double a, int& write) {
  const bool pos = a > 0;
  const double S = pos ? dual.minAct[j] : dual.maxAct[j];
  const int K = pos ? dual.minInf[j] : dual.maxInf[j];
  const bool ownInf = dualLo[i] < -inf;
  if (K != (ownInf ? 1 : 0)) return false;
  const double u = (md.obj[j] - S) / a + (ownInf ? 0.0 : dualLo[i]);
  if (!(std::fabs(u) < cap)) {
    if (dualUp[i] < inf && !(u >= dualUp[i])) settled = false;  // grown past the cap
    return false;
  }
  if (!(dualUp[i] - u > (std::fabs(u) + 1) * feasTol)) return false;
  int side = 1;
  updateActivityBound(params, md.rowBeg[i], md.rowEnd[i], dualUp[i], u, md.colIdx, md.rowVal,
                      dual, side);
  dualUp[i] = u;
  queueRowColumns(i, write);
  return true;
}

bool DualCheck::tightenLower(int i, int j, double a, int& write) {
  const bool pos = a > 0;
  const double S = pos ? dual.maxAct[j] : dual.minAct[j];
  const int K = pos ? dual.maxInf[j] : dual.minInf[j];
  const bool ownInf = dualUp[i] > inf;
  if (K != (ownInf ? 1 : 0)) return false;
  const double l = (md.obj[j] - S) / a + (ownInf ? 0.0 : dualUp[i]);
  if (!(std::fabs(l) < cap)) {
    if (dualLo[i] > -inf && !(l <= dualLo[i])) settled = false;
    return false;
  }
  if (!(l - dualLo[i] > (std::fabs(l) + 1) * feasTol)) return false;
  int side = -1;
  updateActivityBound(params, md.rowBeg[i], md.rowEnd[i], dualLo[i], l, md.colIdx, md.rowVal,
                      dual, side);
  dualLo[i] = l;
  queueRowColumns(i, write);
  return true;
}

// The columns with an infinite bound tighten the dual bounds of their rows;
// a column whose rows changed is queued again. candList[1..n] is a ring, and
// every wrap of the read position uses up one sweep.
void DualCheck::propagate(int& sweepCounter) {
  const int n = md.n;
  listCandidates(true);
  if (sweepCounter < 1 || ps.candCount == 0) {
    for (int t = 1; t <= ps.candCount; ++t) ps.candMark[ps.candList[t]] = -1;
    return;
  }
  int read = 0;
  int write = ps.candCount;
  for (;;) {
    ++read;
    if (read > n) {
      read = 1;
      if (--sweepCounter == 0) {
        settled = false;
        for (int pos = read;; pos = pos == n ? 1 : pos + 1) {
          ps.candMark[ps.candList[pos]] = -1;
          if (pos == write) break;
        }
        return;
      }
    }
    const int j = ps.candList[read];
    // A dual bound from column j needs every other term of its dual row
    // bounded: with two or more unbounded terms on each side it gives none,
    // and giving none changes no sum, so its entries are not examined.
    const bool boundsNone = dual.minInf[j] > 1 && dual.maxInf[j] > 1;
    if (!excluded(j) && active(j) && !boundsNone) {
      for (int p = md.colBeg[j]; p <= md.colEnd[j]; ++p) {
        const int i = md.rowIdx[p];
        const double a = md.colVal[p];
        tightenUpper(i, j, a, write);
        tightenLower(i, j, a, write);
      }
    }
    ps.candMark[j] = -1;
    if (read == write) return;
  }
}

// The singleton columns of row i that can carry its activity once y is moved
// into their costs: not integer or excluded, reduced cost c_k - y*a_ik zero up
// to the tolerance, and an infinite bound in the direction they move the row.
// A free one is both the raiser and the lowerer. False when row i has no
// column for one of the two directions.
bool DualCheck::findMovers(int i, double y, int& raiser, int& lowerer) const {
  raiser = 0;
  lowerer = 0;
  for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) {
    const int k = md.colIdx[q];
    if (md.colBeg[k] != md.colEnd[k] || (md.colType[k] & 3)) continue;
    const double a = md.rowVal[q];
    if (std::fabs(md.obj[k] - y * a) > colTol(k)) continue;
    const bool upOpen = md.up[k] > inf;
    const bool loOpen = md.lo[k] < -inf;
    if (upOpen && loOpen) {
      raiser = lowerer = k;
      return true;
    }
    const bool raises = a > 0 ? upOpen : loOpen;
    const bool lowers = a > 0 ? loOpen : upOpen;
    if (raises && raiser == 0) raiser = k;
    if (lowers && lowerer == 0) lowerer = k;
  }
  return raiser != 0 && lowerer != 0;
}

// Row i's dual value is pinned at y: the row leaves with its movers, y*a_ik
// moves into the cost of each of its columns, and the row is held at the
// bound y prefers.
void DualCheck::removePinnedRow(int i) {
  const double y = (dualLo[i] + dualUp[i]) * 0.5;
  int raiser = 0;
  int lowerer = 0;
  if (!findMovers(i, y, raiser, lowerer)) return;
  double b;
  if (y > 0 && md.rowLo[i] > -inf)
    b = md.rowLo[i];
  else if (y < 0 && md.rowUp[i] < inf)
    b = md.rowUp[i];
  else
    b = md.rowLo[i] > -inf ? md.rowLo[i] : md.rowUp[i];
  recordRemoval(md, md.n + i, code);
  detachRowWithDual(params, md, i, y);
  *md.objConst += (md.rowShift[i] + b) * y;
  for (int q = md.rowBeg[i]; q <= md.rowEnd[i]; ++q) markColumnChanged(ps, md.colIdx[q]);
  rowTerms(i, -1);
  md.rowLo[i] = y;
  md.rowUp[i] = b;
  ++rowsRemoved;
  // The movers have no active entry left; each leaves at its finite bound.
  for (const int k : {raiser, lowerer}) {
    if (!active(k)) continue;
    const double f = md.lo[k] > -inf ? md.lo[k] : (md.up[k] < inf ? md.up[k] : 0.0);
    fixColumnAt(params, md, k, f, -6);
    ++colsFixed;
  }
}

// Crossed dual bounds prove the dual infeasible; pinned ones remove the row
// when removeRows.
bool DualCheck::checkRows(bool removeRows) {
  const int n = md.n;
  ps.candCount = 0;
  for (int i = 1; i <= md.m; ++i) {
    if (!md.rowActive(i)) continue;
    const double tolY = (std::fabs(dualLo[i]) + 1) * feasTol;
    if (dualLo[i] - dualUp[i] > tolY) {
      if (mayDeclareDualInfeasible(ps)) declareDualInfeasible(ps, n + i);
      return false;
    }
    if (removeRows && dualUp[i] - dualLo[i] < tolY) removePinnedRow(i);
  }
  return true;
}

// After the propagation: a column whose reduced cost is strictly signed over
// the box goes to the bound that sign asks for, when fix; an infinite one
// proves the dual infeasible either way.
bool DualCheck::fixStrictlyDominated(bool fix) {
  for (int j = 1; j <= md.n; ++j) {
    if (!active(j) || excluded(j)) continue;
    const double c = md.obj[j];
    const double tol = colTol(j);
    double v;
    bool upper;
    if (dual.minInf[j] == (md.up[j] < inf ? 1 : 0) && c - dual.minAct[j] < -tol) {
      v = md.up[j];
      upper = true;
    } else if (dual.maxInf[j] == (md.lo[j] > -inf ? 1 : 0) && c - dual.maxAct[j] >= tol) {
      v = md.lo[j];
      upper = false;
    } else {
      continue;
    }
    if (std::fabs(v) > inf) {
      if (std::fabs(c) > tinyTol) {
        if (mayDeclareDualInfeasible(ps)) declareDualInfeasible(ps, j);
        return false;
      }
      continue;
    }
    if (fix) fixColumn(j, v, upper);
  }
  return true;
}

}  // namespace

void duchek(PresolveParams& params, Model& md, PassState& ps, const Activity& act,
            int& sweepCounter) {
  DualCheck dc(params, md, ps, act);
  dc.setupBox();
  dc.setupSums();
  if (dc.fixWeaklyDominated()) {
    dc.propagate(sweepCounter);
    const bool removeRows = dc.settled && (ps.procMask & QZ_PROC_DUAL_ROWS) != 0;
    if (dc.checkRows(removeRows)) dc.fixStrictlyDominated(dc.settled);
  }
  if (dc.colsFixed + dc.rowsRemoved > 0)
    sendRemovalLine(params, "DUCHEK:", dc.colsFixed, dc.rowsRemoved);
}

}  // namespace qz::detail
