// Placeholder until the reduction is written: it changes nothing.
#include "presolve/procedures.hpp"

namespace qz::detail {

void bndchk(PresolveParams& /*params*/, Model& /*md*/, PassState& /*ps*/, const Activity& /*act*/, int& /*sweepCounter*/, int /*tighteningLimit*/) {}

}  // namespace qz::detail
