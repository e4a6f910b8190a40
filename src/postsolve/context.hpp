// The arrays of one postsolve call and the mechanisms every rule shares.
//
// The backward walk keeps two running quantities per row: rowAct[i] collects
// a_ij*x_j of the columns that were still in the problem when row i left it,
// rowRhs[i] the row's shift at that moment (the values of the columns removed
// earlier are added back into it). So when the walk reaches row i,
// rowAct[i] - rowRhs[i] is the value its active part had then.
#pragma once

#include <cmath>

#include "common/vec1.hpp"
#include "qzpresolve.h"

namespace qz::detail {

struct PostsolveContext {
  int n = 0;
  int m = 0;
  double zeroTol = 0.0;
  double feasTol = 0.0;
  double fixTol = 0.0;
  double infValue = 0.0;
  double infBound = 0.0;
  bool scaleOn = false;

  // The column file: every entry of a column's storage area counts.
  Vec1<const int> colStart;
  Vec1<const int> rowIdx;
  Vec1<const double> value;

  Vec1<const int> colStatus, rowStatus;
  Vec1<const int> boundCode;
  Vec1<double> colLo, colUp, rowLo, rowUp;
  Vec1<double> rowRhs;
  Vec1<double> obj;
  Vec1<double> xVal;  // over items
  Vec1<double> xRow;  // xVal from item n+1 on
  Vec1<double> yVal, dVal;
  Vec1<int> basisFlag;  // over items
  Vec1<int> basisRow;   // basisFlag from item n+1 on
  Vec1<int> elimPos;    // over items
  Vec1<double> rowAct;
  Vec1<const double> colScale, rowScale;
  Vec1<const int> elimList;
  int elimCount = 0;
  // Scratch for the entries of one group of items that follows a list entry;
  // such a group never holds more than n + m - 1 items.
  Vec1<double> work;

  // The sparser's records (positions of rowIdx/value behind the column
  // file, newest first) still to undo: recordAt .. recordEnd, none when
  // recordAt > recordEnd.
  int recordAt = 1;
  int recordEnd = 0;

  // The forcing-row dual waiting for its row: the direction (0 when nothing
  // is pending) and the list position of the first of the row's columns met.
  double pend = 0.0;
  int pendPos = 0;

  int status(int item) const { return item <= n ? colStatus[item] : rowStatus[item - n]; }
  bool isRow(int item) const { return item > n; }
  // Whether the item was removed through the list (and not at the driver's start).
  bool listed(int item) const { return elimPos[item] >= 1 && elimPos[item] <= elimCount; }
  // Whether value v sits at the finite bound b, within the feasibility tolerance.
  bool near(double v, double b) const {
    return b > -infBound && b < infBound && std::fabs(v - b) <= (std::fabs(b) + 1) * feasTol;
  }
  // The bound of [lo, up] that a nonbasic item with value v and reduced cost
  // d sits at in the reduced problem. A reduced cost beyond the feasibility
  // tolerance decides by its sign: the solver holds the item at the bound that
  // sign asks for, even where the restored slots no longer show that bound (a
  // bound that came from a removed row). A smaller one is a solver's noise,
  // and then the value decides; where it sits at both bounds (a fixed item),
  // either will do.
  enum class Side { none, lower, upper, either };
  Side sideOf(double v, double lo, double up, double d) const {
    if (d > feasTol) return Side::lower;
    if (d < -feasTol) return Side::upper;
    const bool atLo = near(v, lo);
    const bool atUp = near(v, up);
    if (atLo && atUp) return Side::either;
    if (atLo) return Side::lower;
    if (atUp) return Side::upper;
    return Side::none;
  }

  // Whether a nonbasic item with value v, reduced cost d and bounds [lo, up]
  // sits at a bound that another column handed it: flags 1 = its lower bound
  // came from there, 2 = its upper bound did.
  bool atBoundFrom(int flags, double v, double lo, double up, double d) const {
    Side side = sideOf(v, lo, up, d);
    if (side == Side::either) side = (flags & 1) ? Side::lower : Side::upper;
    return (side == Side::lower && (flags & 1)) || (side == Side::upper && (flags & 2));
  }

  // The entry of column j in row i (the first one in its area), 0 if none.
  double entry(int j, int i) const;
  // d_j = c_j - sum_i a_ij*y_i over the whole storage area, with the current duals.
  void computeReducedCost(int j);
  // Adds a_ij*v for every entry of column j's area, as a column removed at list
  // position removedAt: a row that left the problem after it (or never) takes
  // the value back into its shift, a row that left before it saw the column in
  // the problem and counts it in its activity.
  void addColumnToRows(int j, double v, int removedAt);
};

// The removed column at list position t: its value, reduced cost and basis
// flag, and the rows and slots its record names. Ends with addColumnToRows.
void restoreColumn(PostsolveContext& ctx, int t, int j);

// The removed row r at list position t: its value, dual value and basis flag.
void restoreRow(PostsolveContext& ctx, int t, int r);

// Columns a doubleton row left free (boundCode -(4k + f)) whose partner k the
// solver holds at a bound that came from them: the dual of the row takes k's
// reduced cost, k becomes basic and the free column (or the row) nonbasic.
// The partner is still in the problem or, at list position restoredFrom or
// later, already restored. Uses the work array; returns whether a dual changed.
bool releaseDoubletonPartners(PostsolveContext& ctx, int restoredFrom);

}  // namespace qz::detail
