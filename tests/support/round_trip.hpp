// The caller's side of a whole round trip through the C interface, after
// Workspace::runDriver: permuteInactiveRows, reading the reduced problem the
// way qzpresolve.h tells a C caller to, solving it with the dense solver of
// examples/tiny_lp.h, and ts_pstsol; then checks of the postsolved answer
// against the Lp as stated.
//
//   qztest::Workspace ws(lp);
//   ws.runDriver({.procMask = 0});
//   qztest::RoundTrip rt(ws);
//   rt.permute();
//   const std::optional<double> reduced = rt.solveReduced();
//   rt.postsolve();
//   qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
//
// Only for LPs of a handful of rows and columns (TINY_LP_MAX_ITEMS).
#pragma once

#include <optional>
#include <vector>

#include "guarded_array.hpp"
#include "lp_builder.hpp"

namespace qztest {

// The solution of the Lp as stated is optimal: within every bound,
// d = c - A'y, and each reduced cost and dual value of the sign its item's
// position allows.
void expectOptimal(const Lp& lp, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& d);

// The optimum of the Lp as stated (objConst included), solved directly by the
// dense solver; nullopt when it has none.
std::optional<double> statedOptimum(const Lp& lp);

struct RoundTrip {
  static constexpr int kJunk = -99;

  explicit RoundTrip(Workspace& w);

  // permuteInactiveRows with drop tolerance 1e-12 and the driver's infBound.
  void permute();
  // After permute(): reads the reduced problem off the arrays (the first
  // colCount[j] entries of each active column, rows numbered by rowPerm, row
  // bounds lo + rowShift), solves it, and hands the answer over as ts_pstsol
  // expects it: values in x, y and d, the basis (1 basic, 0 not) written over
  // the statuses of the active items, and each column permute() took out at
  // the bound its cost favours (zero cost: the feasible value nearest 0) with
  // its cost as reduced cost and status 0. Returns the reduced optimum plus
  // objConst and those columns' costs; nullopt (and a test failure) when the
  // reduced problem has no optimum.
  std::optional<double> solveReduced();
  // ts_pstsol without scaling; fails the test when a guard is damaged.
  void postsolve();

  // x(1..n) as a vector (element 0 is column 1).
  std::vector<double> columnValues() const;

  Workspace& ws;
  int nnzEnd = 0, resultCode = kJunk, activeRows = kJunk, activeCols = kJunk;
  GuardedArray<int> rowPerm;
  GuardedArray<double> rhs, x, y, d;
  GuardedArray<int> basis, elimPos;
  GuardedArray<double> rowAct, work;
};

}  // namespace qztest
