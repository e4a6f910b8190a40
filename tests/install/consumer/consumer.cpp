// The LP of consumer.c through the C++ API.
#include <cstdio>
#include <limits>

#include "qzpresolve.hpp"

// Presolves a small LP with one fixed column and returns 0 only when the reduced model matches.
int main() {
  const double inf = std::numeric_limits<double>::infinity();
  qz::LP lp;
  lp.numRows = 2;
  lp.numCols = 3;
  // Zero-based, unlike the C arrays: column 2 owns entry 4 alone.
  lp.colStart = {0, 2, 4, 5};
  lp.rowIndex = {0, 1, 0, 1, 0};
  lp.value = {1, 1, 1, -1, 1};
  lp.cost = {1, 2, 1};
  lp.colLower = {0, 0, 0.25};
  lp.colUpper = {10, 10, 0.25};
  lp.rowLower = {1, -inf};
  lp.rowUpper = {inf, 2};
  qz::Presolver presolver;
  const qz::Outcome outcome = presolver.presolve(lp);
  const qz::LP& r = presolver.reduced();
  // The column fixed at 0.25 leaves row bound 1 - 0.25 = 0.75 and cost 1 * 0.25, exact in binary,
  // so == works.
  const bool ok = outcome == qz::Outcome::reduced && r.numRows == 2 && r.numCols == 2 &&
                  r.rowLower[0] == 0.75 && r.objOffset == 0.25;
  std::printf("C++ API %s (%s)\n", ok ? "ok" : "WRONG", qz::toString(outcome));
  return ok ? 0 : 1;
}
