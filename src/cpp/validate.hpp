// Input checks of the C++ API. Each throws std::invalid_argument whose text
// names the first fault and where it is.
#pragma once

#include "qzpresolve.hpp"

namespace qz::detail {

void validateOptions(const Options& options);
void validateLP(const LP& lp);
// A solution of the reduced LP `reduced`.
void validateReducedSolution(const ReducedSolution& solution, const LP& reduced);

}  // namespace qz::detail
