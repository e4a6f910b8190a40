#include "round_trip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qztest {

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

void RoundTrip::permute() {
  permuteInactiveRows(ws.m(), ws.n(), &nnzEnd, ws.obj.data(), ws.lo.data(), ws.up.data(),
                      ws.value.data(), ws.colStart.data(), ws.rowIdx.data(), ws.colCount.data(),
                      ws.status.data(), &resultCode, &activeRows, &activeCols, rowPerm.data(),
                      &ws.params(), 1e-12, ws.params().infBound);
}

void RoundTrip::postsolve() {
  const int n = ws.n();
  for (int i = 1; i <= ws.m(); ++i) rhs(i) = ws.rowShift(i);
  ts_pstsol(&ws.params(), ws.colStart.data(), ws.rowIdx.data(), ws.value.data(), ws.status.data(),
            ws.status.data() + n, ws.boundCode.data(), ws.up.data(), ws.lo.data(),
            ws.up.data() + n, ws.lo.data() + n, rhs.data(), ws.obj.data(), x.data(), y.data(),
            d.data(), basis.data(), elimPos.data(), rowAct.data(), ws.scale.data(), 0,
            ws.elimList.data(), ws.elimCount, work.data());
  EXPECT_TRUE(work.guardsIntact());
  EXPECT_TRUE(x.guardsIntact());
  EXPECT_TRUE(y.guardsIntact());
  EXPECT_TRUE(d.guardsIntact());
  EXPECT_TRUE(basis.guardsIntact());
  std::string damaged;
  EXPECT_TRUE(ws.guardsIntact(&damaged)) << damaged;
}

std::vector<double> RoundTrip::columnValues() const {
  std::vector<double> v = x.values();
  v.resize(static_cast<std::size_t>(ws.n()));
  return v;
}

void expectOptimal(const Lp& lp, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& d) {
  const double tol = 1e-9;
  std::vector<double> activity(static_cast<std::size_t>(lp.m()), 0.0);
  for (int j = 1; j <= lp.n(); ++j) {
    const double xj = x[static_cast<std::size_t>(j - 1)];
    const double dj = d[static_cast<std::size_t>(j - 1)];
    double cost = lp.cost(j);
    for (const auto& e : lp.column(j)) {
      activity[static_cast<std::size_t>(e.row - 1)] += e.value * xj;
      cost -= e.value * y[static_cast<std::size_t>(e.row - 1)];
    }
    EXPECT_NEAR(dj, cost, tol) << "d = c - A'y, column " << j;
    EXPECT_GE(xj, lp.colLo(j) - tol) << "column " << j;
    EXPECT_LE(xj, lp.colUp(j) + tol) << "column " << j;
    const bool atLo = xj <= lp.colLo(j) + tol;
    const bool atUp = xj >= lp.colUp(j) - tol;
    if (!atLo) {
      EXPECT_LE(dj, tol) << "column " << j << " above its lower bound";
    }
    if (!atUp) {
      EXPECT_GE(dj, -tol) << "column " << j << " below its upper bound";
    }
  }
  for (int i = 1; i <= lp.m(); ++i) {
    const double ri = activity[static_cast<std::size_t>(i - 1)] - lp.shift(i);
    const double yi = y[static_cast<std::size_t>(i - 1)];
    EXPECT_GE(ri, lp.rowLo(i) - tol) << "row " << i;
    EXPECT_LE(ri, lp.rowUp(i) + tol) << "row " << i;
    if (ri > lp.rowLo(i) + tol) {
      EXPECT_LE(yi, tol) << "row " << i << " above its lower bound";
    }
    if (ri < lp.rowUp(i) - tol) {
      EXPECT_GE(yi, -tol) << "row " << i << " below its upper bound";
    }
  }
}

void expectBasis(const Lp& lp, const RoundTrip& rt) {
  const double tol = 1e-9;
  int basic = 0;
  for (int k = 1; k <= lp.n() + lp.m(); ++k) {
    const int flag = rt.basis(k);
    EXPECT_TRUE(flag == 0 || flag == 1) << "item " << k << " has the basis flag " << flag;
    if (flag != 1) continue;
    ++basic;
    const double dual = k <= lp.n() ? rt.d(k) : rt.y(k - lp.n());
    EXPECT_NEAR(dual, 0.0, tol) << "basic item " << k;
  }
  EXPECT_EQ(basic, lp.m()) << "basic items";
}

}  // namespace qztest
