// The caller's side of a round trip from presolveDriver to ts_pstsol, and the
// checks of the postsolved solution against the LP it came from.
//
//   qztest::Workspace ws(lp);
//   ws.runDriver({.procMask = QZ_PROC_ROWACT});
//   qztest::RoundTrip rt(ws);
//   rt.permute();                 // permuteInactiveRows
//   ... put the reduced problem's solution into rt.x, rt.y, rt.d and the
//   ... solver's basis into ws.status (as the caller does before ts_pstsol)
//   rt.postsolve();               // rt.postsolve(1); rt.toOriginalUnits(); when scaled
//   qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
//   qztest::expectBasisFits(lp, rt);
//
// For LPs of a handful of rows and columns (TINY_LP_MAX_ITEMS), solveReduced()
// reads the reduced problem off the arrays the way qzpresolve.h tells a C
// caller to and solves it with the dense solver of examples/tiny_lp.h.
#pragma once

#include <optional>
#include <vector>

#include "guarded_array.hpp"
#include "lp_builder.hpp"

namespace qztest {

struct RoundTrip {
  static constexpr int kJunk = -99;

  explicit RoundTrip(Workspace& w);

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
  // ts_pstsol with rowRhs taken from the driver's rowShift and the given
  // scaleOn; checks every guard.
  void postsolve(int scaleOn = 0);
  // After postsolve of a scaled problem: x, y and d of the columns and rows
  // in the units of the original problem (x_j / scale[j], d_j * scale[j],
  // y_i / |scale[n+i]|), as the caller maps them back.
  void toOriginalUnits();
  // xVal of the columns (element 0 is column 1).
  std::vector<double> columnValues() const;
  // The number of items (columns and rows) postsolve calls basic.
  int basicCount() const;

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

// The optimum of the Lp as stated (objConst included), solved directly by the
// dense solver; nullopt when it has none.
std::optional<double> statedOptimum(const Lp& lp);

// The basis flags of a postsolved solution describe a vertex that fits it:
// exactly m basic items whose columns of [A -I] are independent, a basic item
// has a zero reduced cost or dual value, and a nonbasic item sits at one of
// its bounds (a free one at 0); row values are taken from the columns' values.
void expectBasisFits(const Lp& lp, const RoundTrip& rt);

// The caller's whole side after ws.runDriver() on lp: permute, the reduced
// problem solved to lp's stated optimum, postsolve (back in the original units
// when scaleSwitch is 1), and a solution optimal for lp whose basis fits it.
void expectRoundTripOptimal(const Lp& lp, Workspace& ws, int scaleSwitch = 0);

}  // namespace qztest
