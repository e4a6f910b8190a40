// Random LPs on which the bounds that presolve propagates grow round after
// round without end, for the property test. Each is a feasible planted LP
// (random_lp.hpp) with a block of its own added, rows and columns of the
// block only:
//
// - dualBounds: rows 1..k (each >= or <= a side at most 0 away from 0) and a
//   free column between each row t and row t+1 (the last one closing the
//   cycle) with entries -f_t and 1, f_t >= 2, in the rows' sense. A dual
//   solution needs y_{t+1} = f_t y_t round the cycle, so y = 0 on the block,
//   while one more column with one finite bound and a cost asks for y_1 > 0.
//   The dual is infeasible and the block feasible at 0: the LP is unbounded.
//   Dual bounds propagated through the cycle grow by the product of the f_t
//   on every round and never cross.
// - derivedBounds: columns 1..k and rows x_{t+1} - f_t x_t >= 0 (scaled, or
//   turned into <= 0), x_1 >= L > 0 and the others free. Round the cycle
//   x_1 >= (prod f_t) x_1 leaves x_1 <= 0: the LP is infeasible (its dual
//   feasible, the block costing nothing). Bounds
//   derived through the cycle grow by the same product on every round.
#pragma once

#include <cstdint>

#include "random_lp.hpp"

namespace qzrandom {

enum class Growth { dualBounds, derivedBounds };
const char* toString(Growth growth);

// The same seed, growth and shape give the same LP.
Planted withGrowingBounds(std::uint64_t seed, Growth growth, const Shape& shape = {});

}  // namespace qzrandom
