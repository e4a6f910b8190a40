/*
 * Takes a presolved workspace through the rest of a solve and checks the answer against the LP it
 * came from. permute() numbers the rows, solveReduced() uses that numbering to copy the remaining
 * problem into a dense one for the tiny solver, and postsolve() extends the solution to the
 * removed items. The stages share the workspace: solveReduced() overwrites the status words of
 * active items with basis flags, which are then handed to postsolve(), so their order is fixed.
 * The optimality and basis checks work from the original LP and the final values.
 */
#include "round_trip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "qzpresolve.h"
#include "tiny_lp.h"

namespace qztest {

namespace {

constexpr double kTol = 1e-9;

// An item without finite bounds has no bound to sit at, so it must be at zero instead. With bounds
// 0 and kInf the value 0 passes and 3 fails, because the distance to 1e30 is never small.
bool sitsAtABound(double value, double lower, double upper, double tol = kTol) {
  if (lower <= -kInf && upper >= kInf) return std::fabs(value) <= tol;
  return std::fabs(value - lower) <= tol || std::fabs(value - upper) <= tol;
}

// The tolerance of row i's value at x: kTol at the row's own scale, the
// largest of its terms, its shift and its finite bounds (1 at the least), so
// that a row of terms of 4e7 is not held to an absolute 1e-9.
double rowTolerance(const Lp& lp, int i, const std::vector<double>& x) {
  // A row with upper bound 6 and a largest term of 3 * 4 gets size 12 and so a tolerance of
  // 1.2e-8.
  double size = std::max(1.0, std::fabs(lp.shift(i)));
  if (lp.rowLo(i) > -kInf) size = std::max(size, std::fabs(lp.rowLo(i)));
  if (lp.rowUp(i) < kInf) size = std::max(size, std::fabs(lp.rowUp(i)));
  for (int j = 1; j <= lp.n(); ++j) {
    for (const auto& e : lp.column(j))
      if (e.row == i) size = std::max(size, std::fabs(e.value * x[static_cast<std::size_t>(j - 1)]));
  }
  return kTol * size;
}

// Whether the basic items' columns of [A -I] (a row's own column is -e_i) are
// linearly independent: Gaussian elimination with partial pivoting over the
// dense matrix of one column per basic item.
bool independent(const Lp& lp, const std::vector<int>& items) {
  // Each item must find a pivot in a row no earlier item used. More than m items therefore always
  // fail, but fewer than m can pass, so the caller has to check the number of items itself.
  const int m = lp.m();
  const auto size = static_cast<std::size_t>(m);
  const int count = static_cast<int>(items.size());
  std::vector<double> a(size * items.size(), 0.0);  // a[i*count + c]: row i of item c
  for (int c = 0; c < count; ++c) {
    const int k = items[static_cast<std::size_t>(c)];
    if (k <= lp.n()) {
      for (const auto& e : lp.column(k))
        a[static_cast<std::size_t>((e.row - 1) * count + c)] += e.value;
    } else {
      a[static_cast<std::size_t>((k - lp.n() - 1) * count + c)] = -1.0;
    }
  }
  std::vector<bool> used(size, false);
  for (int c = 0; c < count; ++c) {
    int pivot = -1;
    // The starting value is also the threshold: a column whose remaining entries are all at most
    // 1e-9 in size counts as dependent on the earlier ones.
    double best = 1e-9;
    for (int i = 0; i < m; ++i) {
      const double v = std::fabs(a[static_cast<std::size_t>(i * count + c)]);
      if (!used[static_cast<std::size_t>(i)] && v > best) {
        best = v;
        pivot = i;
      }
    }
    if (pivot < 0) return false;
    used[static_cast<std::size_t>(pivot)] = true;
    const double p = a[static_cast<std::size_t>(pivot * count + c)];
    for (int i = 0; i < m; ++i) {
      if (used[static_cast<std::size_t>(i)]) continue;
      const double f = a[static_cast<std::size_t>(i * count + c)] / p;
      // Columns left of c are not read again, so the update can start at c.
      for (int q = c; q < count; ++q)
        a[static_cast<std::size_t>(i * count + q)] -= f * a[static_cast<std::size_t>(pivot * count + q)];
    }
  }
  return true;
}

}  // namespace

// x, basis, elimPos and work cover all n + m items, d the columns, and the others the rows.
// Results start at 0, but basis and elimPos start at kJunk.
RoundTrip::RoundTrip(Workspace& w)
    : ws(w),
      rowPerm(w.m(), 0),
      rhs(w.m(), 0.0),
      x(w.n() + w.m(), 0.0),
      y(w.m(), 0.0),
      d(w.n(), 0.0),
      basis(w.n() + w.m(), kJunk),
      elimPos(w.n() + w.m(), kJunk),
      rowAct(w.m(), 0.0),
      work(w.n() + w.m(), 0.0) {}

// Supplies activeRows, activeCols and rowPerm, which solveReduced() relies on. The result code
// goes to this object's resultCode, not to the workspace's.
void RoundTrip::permute() {
  permuteInactiveRows(ws.m(), ws.n(), &nnzEnd, ws.obj.data(), ws.lo.data(), ws.up.data(),
                      ws.value.data(), ws.colStart.data(), ws.rowIdx.data(), ws.colCount.data(),
                      ws.status.data(), &resultCode, &activeRows, &activeCols, rowPerm.data(),
                      &ws.params(), 1e-12, ws.params().infBound);
}

// Status and bounds are passed twice, from their start for the columns and from n elements further
// on for the rows, since row i is item n + i. The row shifts go in as a copy in rhs.
void RoundTrip::postsolve(int scaleOn) {
  const int n = ws.n();
  for (int i = 1; i <= ws.m(); ++i) rhs(i) = ws.rowShift(i);
  ts_pstsol(&ws.params(), ws.colStart.data(), ws.rowIdx.data(), ws.value.data(), ws.status.data(),
            ws.status.data() + n, ws.boundCode.data(), ws.up.data(), ws.lo.data(),
            ws.up.data() + n, ws.lo.data() + n, rhs.data(), ws.obj.data(), x.data(), y.data(),
            d.data(), basis.data(), elimPos.data(), rowAct.data(), ws.scale.data(), scaleOn,
            ws.elimList.data(), ws.elimCount, work.data());
  EXPECT_TRUE(work.guardsIntact());
  EXPECT_TRUE(x.guardsIntact());
  EXPECT_TRUE(basis.guardsIntact());
  std::string damaged;
  EXPECT_TRUE(ws.guardsIntact(&damaged)) << damaged;
}

// Scaling a column by s divides x and multiplies d, so their product stays the same: with scale 4,
// x = 8 and d = 3 become 2 and 12, and both products are 24. The absolute value keeps the sign of
// y even if the stored row scale is negative.
void RoundTrip::toOriginalUnits() {
  const int n = ws.n();
  for (int j = 1; j <= n; ++j) {
    x(j) /= ws.scale(j);
    d(j) *= ws.scale(j);
  }
  for (int i = 1; i <= ws.m(); ++i) y(i) /= std::fabs(ws.scale(n + i));
}

// Needs permute() first. Returns nothing if an active column still refers to a removed row or the
// tiny solver finds no optimum; in both cases the workspace is still unchanged, as results are
// written only after a successful solve.
std::optional<double> RoundTrip::solveReduced() {
  const int n = ws.n(), m = ws.m();
  const double infBound = ws.params().infBound;
  std::vector<int> cols;
  for (int j = 1; j <= n; ++j)
    if (ws.status(j) >= -1) cols.push_back(j);
  const int nc = static_cast<int>(cols.size());
  const int nr = activeRows;
  EXPECT_EQ(nc, activeCols) << "active columns by status and by permuteInactiveRows";
  std::vector<double> a(static_cast<std::size_t>(nr * nc), 0.0), cost(nc), colLo(nc), colUp(nc),
      rowLo(nr), rowUp(nr);
  for (int c = 0; c < nc; ++c) {
    const int j = cols[static_cast<std::size_t>(c)];
    // The entries are found through colStart and colCount, the arrays permute() handed over, and
    // not through colBeg and colEnd.
    for (int p = ws.colStart(j); p < ws.colStart(j) + ws.colCount(j); ++p) {
      const int i = ws.rowIdx(p);
      const int r = rowPerm(i);
      if (ws.rowStatus(i) < -1 || r > nr) {
        ADD_FAILURE() << "column " << j << " keeps an entry of removed row " << i;
        return std::nullopt;
      }
      // The matrix is dense and stored by rows: with nc = 3, row 2 and c = 1 land at index 4.
      // Repeated entries add up.
      a[static_cast<std::size_t>((r - 1) * nc + c)] += ws.value(p);
    }
    cost[c] = ws.obj(j);
    colLo[c] = ws.lo(j);
    colUp[c] = ws.up(j);
  }
  for (int i = 1; i <= m; ++i) {
    if (ws.rowStatus(i) < -1) continue;
    const int r = rowPerm(i) - 1;
    // The workspace bounds the activity minus the shift, while the tiny solver bounds the activity
    // itself. Bounds 2 and 6 with shift 1 thus become 3 and 7; infinite bounds stay infinite.
    rowLo[r] = ws.rowLo(i) > -infBound ? ws.rowLo(i) + ws.rowShift(i) : -kInf;
    rowUp[r] = ws.rowUp(i) < infBound ? ws.rowUp(i) + ws.rowShift(i) : kInf;
  }
  const TinyLp tiny{nr, nc, a.data(), cost.data(), colLo.data(), colUp.data(),
                    rowLo.data(), rowUp.data(), infBound};
  TinyLpSolution s;
  const int code = tinyLpSolve(&tiny, &s);
  if (code != TINY_LP_OPTIMAL) {
    ADD_FAILURE() << "the reduced problem (" << nr << " rows, " << nc
                  << " columns) has no optimum: code " << code;
    return std::nullopt;
  }

  double objective = s.objective + ws.objConst;
  for (int c = 0; c < nc; ++c) {
    const int j = cols[static_cast<std::size_t>(c)];
    x(j) = s.x[c];
    d(j) = s.d[c];
    // From here on the status word of an active column is its basis flag, so activity can no
    // longer be read from it; cols keeps the list.
    ws.status(j) = s.colBasic[c];
  }
  for (int i = 1; i <= m; ++i) {
    if (ws.rowStatus(i) < -1) continue;
    const int r = rowPerm(i) - 1;
    y(i) = s.y[r];
    ws.status(n + i) = s.rowBasic[r];
  }
  // Columns marked empty are settled by cost and bounds alone. A positive cost picks a finite
  // lower bound, a negative cost a finite upper one. With zero cost the value is the one nearest
  // zero: 2 for bounds 2 to 5, -3 for bounds -7 to -3.
  for (int j = 1; j <= n; ++j) {
    if (ws.status(j) != QZ_STATUS_EMPTY_COLUMN) continue;
    const double lo = ws.lo(j), up = ws.up(j), c = ws.obj(j);
    const bool loFinite = lo > -infBound, upFinite = up < infBound;
    double v = 0.0;
    if (c > 0 && loFinite) v = lo;
    else if (c < 0 && upFinite) v = up;
    else if (loFinite && lo > 0) v = lo;
    else if (upFinite && up < 0) v = up;
    x(j) = v;
    // Without entries in any row nothing is subtracted from the cost, so the reduced cost is c
    // itself.
    d(j) = c;
    ws.status(j) = 0;
    objective += c * v;
  }
  return objective;
}

int RoundTrip::basicCount() const {
  int count = 0;
  for (int k = 1; k <= ws.n() + ws.m(); ++k)
    if (basis(k) == 1) ++count;
  return count;
}

// x has room for n + m items; only the first n are columns.
std::vector<double> RoundTrip::columnValues() const {
  std::vector<double> v = x.values();
  v.resize(static_cast<std::size_t>(ws.n()));
  return v;
}

// Checks primal feasibility, the reduced costs and the signs of the duals, which together prove
// optimality without a second solve.
void expectOptimal(const Lp& lp, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& d) {
  std::vector<double> activity(static_cast<std::size_t>(lp.m()), 0.0);
  for (int j = 1; j <= lp.n(); ++j) {
    const double xj = x[static_cast<std::size_t>(j - 1)];
    const double dj = d[static_cast<std::size_t>(j - 1)];
    double cost = lp.cost(j);
    for (const auto& e : lp.column(j)) {
      activity[static_cast<std::size_t>(e.row - 1)] += e.value * xj;
      cost -= e.value * y[static_cast<std::size_t>(e.row - 1)];
    }
    EXPECT_NEAR(dj, cost, kTol) << "d = c - A'y, column " << j;
    EXPECT_GE(xj, lp.colLo(j) - kTol) << "column " << j;
    EXPECT_LE(xj, lp.colUp(j) + kTol) << "column " << j;
    const bool atLo = xj <= lp.colLo(j) + kTol;
    const bool atUp = xj >= lp.colUp(j) - kTol;
    // A column strictly between its bounds meets both conditions, so its reduced cost must be
    // zero: at 4 within 0 to 10, d may be neither above 1e-9 nor below -1e-9. A fixed column meets
    // neither and may have any sign.
    if (!atLo) {
      EXPECT_LE(dj, kTol) << "column " << j << " above its lower bound";
    }
    if (!atUp) {
      EXPECT_GE(dj, -kTol) << "column " << j << " below its upper bound";
    }
  }
  // Rows come last because their activities are complete only after every column has been added.
  for (int i = 1; i <= lp.m(); ++i) {
    const double ri = activity[static_cast<std::size_t>(i - 1)] - lp.shift(i);
    const double yi = y[static_cast<std::size_t>(i - 1)];
    const double tol = rowTolerance(lp, i, x);
    EXPECT_GE(ri, lp.rowLo(i) - tol) << "row " << i;
    EXPECT_LE(ri, lp.rowUp(i) + tol) << "row " << i;
    if (ri > lp.rowLo(i) + tol) {
      EXPECT_LE(yi, kTol) << "row " << i << " above its lower bound";
    }
    if (ri < lp.rowUp(i) - tol) {
      EXPECT_GE(yi, -kTol) << "row " << i << " below its upper bound";
    }
  }
}

// Solves the LP as written, without presolve, to give a reference value. The limit of 0.9 * kInf
// makes bounds of kInf count as infinite with room for rounding.
std::optional<double> statedOptimum(const Lp& lp) {
  const int m = lp.m(), n = lp.n();
  const double infBound = 0.9 * kInf;
  std::vector<double> a(static_cast<std::size_t>(m * n), 0.0), cost(n), colLo(n), colUp(n),
      rowLo(m), rowUp(m);
  for (int j = 1; j <= n; ++j) {
    for (const auto& e : lp.column(j)) a[static_cast<std::size_t>((e.row - 1) * n + j - 1)] += e.value;
    cost[j - 1] = lp.cost(j);
    colLo[j - 1] = lp.colLo(j);
    colUp[j - 1] = lp.colUp(j);
  }
  for (int i = 1; i <= m; ++i) {
    rowLo[i - 1] = lp.rowLo(i) > -infBound ? lp.rowLo(i) + lp.shift(i) : -kInf;
    rowUp[i - 1] = lp.rowUp(i) < infBound ? lp.rowUp(i) + lp.shift(i) : kInf;
  }
  const TinyLp tiny{m, n, a.data(), cost.data(), colLo.data(), colUp.data(),
                    rowLo.data(), rowUp.data(), infBound};
  TinyLpSolution s;
  if (tinyLpSolve(&tiny, &s) != TINY_LP_OPTIMAL) return std::nullopt;
  return s.objective + lp.objConst();
}

// Requires each basic item to have a zero dual or reduced cost and each nonbasic one to sit at a
// bound.
void expectBasisFits(const Lp& lp, const RoundTrip& rt) {
  const int n = lp.n();
  // Row values from the columns, as the caller reads them off the solution.
  std::vector<double> rowValue(static_cast<std::size_t>(lp.m()), 0.0);
  for (int j = 1; j <= n; ++j) {
    for (const auto& e : lp.column(j))
      rowValue[static_cast<std::size_t>(e.row - 1)] += e.value * rt.x(j);
  }
  std::vector<int> basic;
  for (int j = 1; j <= n; ++j) {
    const int flag = rt.basis(j);
    EXPECT_TRUE(flag == 0 || flag == 1) << "basis flag " << flag << " of column " << j;
    if (flag == 1) {
      basic.push_back(j);
      EXPECT_NEAR(rt.d(j), 0.0, kTol) << "basic column " << j << " with a reduced cost";
    } else {
      EXPECT_TRUE(sitsAtABound(rt.x(j), lp.colLo(j), lp.colUp(j)))
          << "nonbasic column " << j << " at " << rt.x(j) << " off its bounds";
    }
  }
  for (int i = 1; i <= lp.m(); ++i) {
    const int flag = rt.basis(n + i);
    EXPECT_TRUE(flag == 0 || flag == 1) << "basis flag " << flag << " of row " << i;
    if (flag == 1) {
      basic.push_back(n + i);
      EXPECT_NEAR(rt.y(i), 0.0, kTol) << "basic row " << i << " with a dual value";
    } else {
      const double value = rowValue[static_cast<std::size_t>(i - 1)] - lp.shift(i);
      EXPECT_TRUE(sitsAtABound(value, lp.rowLo(i), lp.rowUp(i), rowTolerance(lp, i, rt.x.values())))
          << "nonbasic row " << i << " at " << value << " off its bounds";
    }
  }
  // Both checks are needed: exactly m columns that are also independent form a nonsingular basis,
  // while independent() alone would accept too few.
  EXPECT_EQ(static_cast<int>(basic.size()), lp.m()) << "basic items";
  EXPECT_TRUE(independent(lp, basic)) << "the basic items' columns of [A -I] are dependent";
}

void expectRoundTripOptimal(const Lp& lp, Workspace& ws, int scaleSwitch) {
  const std::optional<double> optimum = statedOptimum(lp);
  ASSERT_TRUE(optimum.has_value());
  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  // The tolerance grows with the optimum: 1e-7 for an optimum of 99.
  EXPECT_NEAR(*reduced, *optimum, 1e-9 * (1 + std::fabs(*optimum)));
  rt.postsolve(scaleSwitch);
  // The values are unscaled only after postsolve(), which still works with the scaled arrays; the
  // checks below compare with the LP in its own units.
  if (scaleSwitch == 1) rt.toOriginalUnits();
  expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  expectBasisFits(lp, rt);
}

}  // namespace qztest
