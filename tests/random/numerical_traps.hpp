// Random feasible LPs built around two numerical traps of presolve, with a
// planted optimum (the same Planted record as random_lp.hpp gives), for the
// property test and the API fuzzer. Kept apart from the structures of
// random_lp.hpp: each LP is one or more blocks of a single trap, so that a
// failure points at it.
//
// - badlyScaledDependentRows: blocks of independent equality rows, each
//   block's entries scaled by one power of ten from 1e-9 to 1e3 (rows of
//   entries near 1e-9 beside rows near 1), and in each block an equality row
//   that is a combination of two of its rows. Only the combinations are
//   dependent.
// - cancelledSmallRhs: pairs of equality rows over a boxed column s and a
//   free column f, with entries of s some 1e10 below those of f:
//       t a s + L f = b1,     -t (lambda + delta) a s - lambda L f = b2.
//   lambda times the first row cancels f in the second and leaves
//   -t delta a s = b2 + lambda b1, a right-hand side about 1e-10 of the
//   ones it comes from that still fixes s strictly inside its bounds.
#pragma once

#include <cstdint>

#include "random_lp.hpp"

namespace qzrandom {

enum class Trap { badlyScaledDependentRows, cancelledSmallRhs };
const char* toString(Trap trap);

// Always a feasible LP; the same seed and trap give the same LP everywhere.
Planted generateTrap(std::uint64_t seed, Trap trap);

}  // namespace qzrandom
