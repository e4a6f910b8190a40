// Checking a full solution against the model it claims to solve: bounds,
// row activities, d = c - A'y, the signs of the duals and the basis size.
#pragma once

#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

// A full solution measured against the model it claims to solve. Each measure
// is the largest over all items; the relative ones divide by 1 + the
// magnitude the quantity is compared with.
struct Verification {
  double objective = 0.0;        // objOffset + cost^T x, recomputed
  double primalInfeasibility = 0.0;  // bound violations of columns and row activities, relative
  double activityError = 0.0;    // |reported row activity - sum a x|, relative
  double dualResidual = 0.0;     // |d - (c - A^T y)|, relative to 1 + |c_j| + max |a_ij y_i|
  // A reduced cost or row dual of the wrong sign for its bound, in the LP's sense.
  double dualSignViolation = 0.0;
  // The same judged by the values alone: an item at a bound may have the sign
  // that bound allows even when it is flagged basic. This says whether the
  // duals are optimal for the values, whatever the basis says.
  double valueSignViolation = 0.0;
  int basicCount = 0;
  int expectedBasic = 0;  // numRows
  bool basisChecked = true;
  bool dualsChecked = true;
  // Where each largest violation is ("row 12 (R0012)"), empty when it is 0.
  std::string primalWhere, activityWhere, dualWhere, signWhere, valueSignWhere;
  bool passed(double tol) const;
  std::string summary() const;  // one line
};

// tol: primal values within tol (relative) of a bound are at that bound.
// Item names are used in the *Where texts when given.
// Without checkBasis (a solution whose basis is not known) every item counts
// as nonbasic for the dual signs, the dual of an item between its bounds
// counts times its distance to the bound of the dual's sign (at most 1: the
// complementarity of a solution that is no vertex, such as an interior-point
// one), and the basis size is not checked; the statuses may then be empty.
// Without checkDuals (a solution of primal values only) the duals and reduced
// costs are not looked at.
Verification verify(const qz::LP& lp, const qz::Solution& solution, double tol,
                    const std::vector<std::string>* rowNames = nullptr,
                    const std::vector<std::string>* colNames = nullptr, bool checkBasis = true,
                    bool checkDuals = true);

}  // namespace qzclp
