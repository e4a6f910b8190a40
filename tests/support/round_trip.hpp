// One LP through presolveDriver, permuteInactiveRows and ts_pstsol, the way a
// caller drives them, and the check of the solution that comes back.
//
//   qztest::Workspace ws(lp);
//   ws.runDriver();
//   qztest::RoundTrip rt(ws);
//   rt.permute();
//   ...put the reduced problem's solution into rt.x, rt.y, rt.d and its
//   basis into ws.status (1 basic, 0 not)...
//   rt.postsolve();
//   qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
//   EXPECT_EQ(rt.basicCount(), lp.m());
#pragma once

#include <vector>

#include "guarded_array.hpp"
#include "lp_builder.hpp"

namespace qztest {

// The solution of the original problem: within every bound, d = c - A'y, and
// each reduced cost and dual value of the sign its item's position allows.
void expectOptimal(const Lp& lp, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& d);

// The caller's side of one round trip: permuteInactiveRows, the reduced
// solution, ts_pstsol. Every array has guard regions; postsolve() checks them.
struct RoundTrip {
  explicit RoundTrip(Workspace& w);

  void permute();
  // ts_pstsol with rowRhs a copy of the driver's rowShift and scaling off.
  void postsolve();

  std::vector<double> columnValues() const;
  // The items ts_pstsol flags basic.
  int basicCount() const;

  Workspace& ws;
  int nnzEnd = 0, resultCode = kJunkInt, activeRows = kJunkInt, activeCols = kJunkInt;
  GuardedArray<int> rowPerm;
  GuardedArray<double> rhs, x, y, d;
  GuardedArray<int> basis, elimPos;
  GuardedArray<double> rowAct, work;
};

}  // namespace qztest
