// Placeholder until the reduction is written: it changes nothing.
#include "presolve/procedures.hpp"

namespace qz::detail {

void rowact(PresolveParams& /*params*/, Model& /*md*/, PassState& /*ps*/, const Activity& /*act*/) {}

}  // namespace qz::detail
