// Placeholder until the reduction is written: it changes nothing.
#include "presolve/procedures.hpp"

namespace qz::detail {

void rowdup(PresolveParams& /*params*/, Model& /*md*/, PassState& /*ps*/) {}

}  // namespace qz::detail
