// An LP's bounds as CoinUtils and CLP take them, with COIN_DBL_MAX for an
// infinite bound: what the MPS writer and the CLP bridge hand over alike.
#pragma once

#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

// The LP's bounds with CoinUtils' infinity.
struct CoinBounds {
  std::vector<double> colLower, colUpper, rowLower, rowUpper;
};
CoinBounds coinBounds(const qz::LP& lp);

}  // namespace qzclp
