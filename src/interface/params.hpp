#pragma once

#include "qzpresolve.h"

namespace qz::detail {

// Writes every default of the parameter block; fields without one are left alone.
void setPresolveDefaults(PresolveParams& params);

}  // namespace qz::detail
