// The caller's side of one round trip through the library, for tests that
// presolve a small LP with a Workspace, solve the reduced problem by hand and
// postsolve: permuteInactiveRows, the hand solution put into the arrays, then
// ts_pstsol. expectOptimal checks the full solution against the original LP.
//
//   qztest::Workspace ws(lp);
//   ws.runDriver();
//   qztest::RoundTrip rt(ws);
//   rt.permute();
//   rt.x(2) = 2; rt.y(2) = -2; ws.status(2) = 1;   // the reduced solution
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

struct RoundTrip {
  explicit RoundTrip(Workspace& w);

  // permuteInactiveRows on the workspace (drop tolerance 1e-12).
  void permute();
  // ts_pstsol with rowRhs = the workspace's rowShift and scaling off; checks
  // the guards of every array afterwards.
  void postsolve();

  std::vector<double> columnValues() const;
  // Items (columns and rows) that postsolve left basic.
  int basicCount() const;

  Workspace& ws;
  int nnzEnd = 0, resultCode = kJunkInt, activeRows = kJunkInt, activeCols = kJunkInt;
  GuardedArray<int> rowPerm;
  GuardedArray<double> rhs, x, y, d;
  GuardedArray<int> basis, elimPos;
  GuardedArray<double> rowAct, work;
};

}  // namespace qztest
