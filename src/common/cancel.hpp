// Cancellation in an update of a stored value.
#pragma once

#include <cmath>

namespace qz::detail {

// The result of updating old to updated, with a result below tol times |old|
// taken as an exact 0: what is left of such a cancellation is the rounding of
// the terms, not a value of the problem.
inline double cutTiny(double updated, double old, double tol) {
  return std::fabs(updated) < tol * std::fabs(old) ? 0.0 : updated;
}

// A right-hand side updated to shift from old, in a row whose remaining
// terms reach at most reach in magnitude over their columns' bounds. A
// cancellation to below tol times |old| is rounding only when those terms
// cannot balance what is left (an empty row reaches 0): entries of very
// different sizes leave a small right-hand side that small terms still
// balance, and it stays.
inline double cutCancelledRhs(double shift, double old, double tol, double reach) {
  const bool cancelled = std::fabs(shift) < tol * std::fabs(old);
  return cancelled && std::fabs(shift) > reach ? 0.0 : shift;
}

}  // namespace qz::detail
