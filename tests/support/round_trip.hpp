// The caller's side of one round trip on a Workspace that ran the driver:
// permuteInactiveRows, a solution of the reduced problem written by hand into
// the active items, then ts_pstsol; and the checks of its result against the
// original LP.
//
//   qztest::RoundTrip rt(ws);
//   rt.permute();
//   rt.x(2) = 3.5; ws.status(2) = 1;          // the reduced solution and basis
//   rt.postsolve();
//   qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
//   qztest::expectBasis(lp, rt);
#pragma once

#include <vector>

#include "guarded_array.hpp"
#include "lp_builder.hpp"

namespace qztest {

struct RoundTrip {
  static constexpr int kJunk = -99;

  explicit RoundTrip(Workspace& w);

  void permute();
  // rowRhs from the driver's rowShift, then ts_pstsol (unscaled); the guards
  // of every array are checked.
  void postsolve();
  std::vector<double> columnValues() const;

  Workspace& ws;
  int nnzEnd = 0, resultCode = kJunk, activeRows = kJunk, activeCols = kJunk;
  GuardedArray<int> rowPerm;
  GuardedArray<double> rhs, x, y, d;
  GuardedArray<int> basis, elimPos;
  GuardedArray<double> rowAct, work;
};

// The solution of the original problem: within every bound, d = c - A'y, and
// each reduced cost and dual value of the sign its item's position allows.
void expectOptimal(const Lp& lp, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& d);

// The basis flags after postsolve: each 0 or 1, exactly m items basic, and a
// basic item has no reduced cost (column) or dual value (row).
void expectBasis(const Lp& lp, const RoundTrip& rt);

}  // namespace qztest
