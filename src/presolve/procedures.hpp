// The reductions of a presolve pass. Each one consumes the candidates in
// PassState, changes the problem through the shared mechanisms, leaves its
// postsolve record in the model and ends with its count line.
#pragma once

#include "common/model.hpp"

namespace qz::detail {

// Row singletons: a row with one active entry becomes bounds on its column.
void rowsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

// Column singletons: a free or implied-free column leaves with its row.
void colsng(PresolveParams& params, Model& md, PassState& ps, const Activity& act);

}  // namespace qz::detail
