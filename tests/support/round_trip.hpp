// The caller's side of a small round trip, and the optimality test of the
// solution it maps back.
//
//   qztest::Workspace ws(lp);
//   ws.runDriver();
//   qztest::RoundTrip rt(ws);
//   rt.permute();
//   rt.x(2) = 2; rt.y(2) = -2; ws.status(2) = 1;   // the reduced LP solved by hand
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

// permuteInactiveRows, the reduced solution (written by the test into x, y, d
// and the status of the active items), ts_pstsol without scale factors.
struct RoundTrip {
  explicit RoundTrip(Workspace& w);

  void permute();
  // Runs ts_pstsol and checks the guards of every array it was handed.
  void postsolve();

  std::vector<double> columnValues() const;
  // The number of items (columns and rows) postsolve calls basic.
  int basicCount() const;

  Workspace& ws;
  int nnzEnd = 0, resultCode = kJunkInt, activeRows = kJunkInt, activeCols = kJunkInt;
  GuardedArray<int> rowPerm;
  GuardedArray<double> rhs, x, y, d;
  GuardedArray<int> basis, elimPos;
  GuardedArray<double> rowAct, work;
};

}  // namespace qztest
