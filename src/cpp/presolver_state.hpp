// The state a Presolver keeps between presolve() and postsolve(), shared by
// the presolver and the code that saves and restores it.
#pragma once

#include <string>
#include <vector>

#include "qzpresolve.h"
#include "qzpresolve.hpp"

namespace qz {

// Everything one presolve leaves for postsolve: the original LP, the
// parameter block and every array the library keeps its records in. The
// library's arrays (obj and the records) hold the minimisation. Every
// member is one field of a saved state (the table forEachField in
// saved_state.cpp): a member added here goes into that table too.
struct Presolver::State {
  Options options;
  Outcome outcome = Outcome::none;
  LP original;
  double sign = 1.0;  // senseSign of the original LP
  LP reduced;
  std::vector<int> originalRows, originalCols;

  PresolveParams params{};
  // The scaleSwitch presolveDriver ran with, and so ts_pstsol's scaleOn: the
  // records are read the way they were made, whatever the options say now.
  int scaleSwitch = 0;
  int n = 0, m = 0;
  int elimCount = 0;
  // Over items (columns 1..n, rows n+1..n+m), 1-based through data().
  std::vector<double> lo, up, scale;
  std::vector<int> status, elimList;
  // Over columns and rows.
  std::vector<double> obj, rowShift;
  std::vector<int> boundCode;
  // The column file as permuteInactiveRows left it.
  std::vector<int> colStart, rowIdx;
  std::vector<double> value;
  // Outcome::outOfRoom: the library's line that said what ran out. Not a
  // field of a saved state: only a reduced or empty outcome is saved, and
  // those have none.
  std::string reason;
};

}  // namespace qz
