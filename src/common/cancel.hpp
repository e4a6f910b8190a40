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

}  // namespace qz::detail
