/*
 * Copies an LP's column and row bounds entry by entry, turning plus or minus infinity into plus or
 * minus COIN_DBL_MAX and passing other values, NaN included, through unchanged.
 */
#include "coin_bounds.hpp"

#include <CoinFinite.hpp>

#include <limits>

namespace qzclp {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double toCoin(double v) {
  if (v == kInf) return COIN_DBL_MAX;
  if (v == -kInf) return -COIN_DBL_MAX;
  return v;
}

}  // namespace

CoinBounds coinBounds(const qz::LP& lp) {
  CoinBounds b;
  for (double v : lp.colLower) b.colLower.push_back(toCoin(v));
  for (double v : lp.colUpper) b.colUpper.push_back(toCoin(v));
  for (double v : lp.rowLower) b.rowLower.push_back(toCoin(v));
  for (double v : lp.rowUpper) b.rowUpper.push_back(toCoin(v));
  return b;
}

}  // namespace qzclp
