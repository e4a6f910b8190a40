// Placeholder until the reduction is written: it changes nothing.
#include "presolve/procedures.hpp"

namespace qz::detail {

void coldbl(PresolveParams& /*params*/, Model& /*md*/, PassState& /*ps*/) {}

}  // namespace qz::detail
