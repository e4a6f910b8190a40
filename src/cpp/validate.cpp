#include "cpp/validate.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace qz::detail {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument(what); }

std::string str(long long v) { return std::to_string(v); }

template <class T>
void checkSize(const std::vector<T>& v, const char* name, long long expected, const char* as) {
  if (static_cast<long long>(v.size()) != expected)
    fail(std::string(name) + " has " + str(static_cast<long long>(v.size())) +
         " entries, expected " + as + " = " + str(expected));
}

// "where: what is NaN" / "is infinite"; finite values pass. The text is only
// built for a value that fails, so a valid LP costs no string work.
template <class Describe>
void checkFinite(double v, Describe what) {
  if (std::isfinite(v)) return;
  fail(what() + (std::isnan(v) ? " is NaN" : " is infinite"));
}

// The library takes a magnitude of 9e29 or more for infinity, so a matrix
// entry or a cost that large is no number it can work with: products with it
// overflow and the reduced LP would come back with infinite costs.
constexpr double kInfiniteMagnitude = 9e29;

// "where: what -1e+305 counts as <as> (magnitude 9e29 or more)".
std::string countsAsInfinite(const std::string& what, double v, const char* as) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return what + " " + text + " counts as " + as + " (magnitude 9e29 or more)";
}

template <class Describe>
void checkCoefficient(double v, Describe what) {
  checkFinite(v, what);
  if (std::fabs(v) >= kInfiniteMagnitude) fail(countsAsInfinite(what(), v, "infinite"));
}

// A lower bound may be -infinity and an upper bound +infinity, nothing else
// that is not a number.
template <class Describe>
void checkBounds(double lower, double upper, Describe where) {
  if (std::isnan(lower)) fail(where() + ": lower bound is NaN");
  if (std::isnan(upper)) fail(where() + ": upper bound is NaN");
  if (lower == INFINITY) fail(where() + ": lower bound is +infinity");
  if (upper == -INFINITY) fail(where() + ": upper bound is -infinity");
  // Finite bounds that far out are infinite too, and on this side no bound
  // of an LP: a column fixed there would shift its rows to infinity.
  if (lower >= kInfiniteMagnitude)
    fail(countsAsInfinite(where() + ": lower bound", lower, "+infinity"));
  if (upper <= -kInfiniteMagnitude)
    fail(countsAsInfinite(where() + ": upper bound", upper, "-infinity"));
}

}  // namespace

void validateOptions(const Options& options) {
  const int mode = static_cast<int>(options.boundMode);
  if (mode < 0 || mode > 2) fail("bound mode " + str(mode) + " is not 0, 1 or 2");
  if (options.matrixRoom < 0) fail("matrixRoom is " + str(options.matrixRoom) + ", below 0");
  if (options.rowFileRoom < 0) fail("rowFileRoom is " + str(options.rowFileRoom) + ", below 0");
}

void validateLP(const LP& lp) {
  const int n = lp.numCols, m = lp.numRows;
  if (n < 0) fail("numCols is " + str(n) + ", expected at least 0");
  if (m < 0) fail("numRows is " + str(m) + ", expected at least 0");
  checkSize(lp.colStart, "colStart", static_cast<long long>(n) + 1, "numCols + 1");
  if (lp.colStart[0] != 0) fail("colStart[0] is " + str(lp.colStart[0]) + ", expected 0");
  for (int j = 0; j < n; ++j)
    if (lp.colStart[j + 1] < lp.colStart[j])
      fail("colStart[" + str(j + 1) + "] = " + str(lp.colStart[j + 1]) + " is below colStart[" +
           str(j) + "] = " + str(lp.colStart[j]));
  const int nnz = lp.colStart[n];
  checkSize(lp.rowIndex, "rowIndex", nnz, "colStart[numCols]");
  checkSize(lp.value, "value", nnz, "colStart[numCols]");
  checkSize(lp.cost, "cost", n, "numCols");
  checkSize(lp.colLower, "colLower", n, "numCols");
  checkSize(lp.colUpper, "colUpper", n, "numCols");
  checkSize(lp.rowLower, "rowLower", m, "numRows");
  checkSize(lp.rowUpper, "rowUpper", m, "numRows");
  if (!lp.integer.empty()) checkSize(lp.integer, "integer", n, "0 or numCols");

  // Duplicates within a column: the column's number marks the rows it has
  // seen, so one pass over the matrix suffices.
  std::vector<int> seenIn(static_cast<std::size_t>(m), -1);
  for (int j = 0; j < n; ++j) {
    const auto column = [j] { return "column " + str(j); };
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int i = lp.rowIndex[p];
      if (i < 0 || i >= m) {
        if (m == 0)
          fail(column() + ": row index " + str(i) + " out of range (the LP has no rows)");
        fail(column() + ": row index " + str(i) + " out of range 0.." + str(m - 1));
      }
      if (seenIn[i] == j) fail(column() + ": row index " + str(i) + " appears twice");
      seenIn[i] = j;
      checkCoefficient(lp.value[p], [&] { return column() + ", row " + str(i) + ": value"; });
    }
  }
  for (int j = 0; j < n; ++j) {
    checkCoefficient(lp.cost[j], [j] { return "column " + str(j) + ": cost"; });
    checkBounds(lp.colLower[j], lp.colUpper[j], [j] { return "column " + str(j); });
  }
  for (int i = 0; i < m; ++i)
    checkBounds(lp.rowLower[i], lp.rowUpper[i], [i] { return "row " + str(i); });
  checkFinite(lp.objOffset, [] { return std::string("objective offset"); });
  if (lp.sense != Sense::minimise && lp.sense != Sense::maximise)
    fail("sense " + str(static_cast<int>(lp.sense)) + " is neither minimise nor maximise");
}

void validateReducedSolution(const ReducedSolution& s, const LP& reduced) {
  const int n = reduced.numCols, m = reduced.numRows;
  checkSize(s.x, "x", n, "the reduced LP's numCols");
  checkSize(s.reducedCost, "reducedCost", n, "the reduced LP's numCols");
  checkSize(s.rowDual, "rowDual", m, "the reduced LP's numRows");
  // Both statuses empty: the basis is not known.
  if (!s.colStatus.empty() || !s.rowStatus.empty()) {
    checkSize(s.colStatus, "colStatus", n, "the reduced LP's numCols");
    checkSize(s.rowStatus, "rowStatus", m, "the reduced LP's numRows");
  }
  for (int j = 0; j < n; ++j) {
    checkFinite(s.x[j], [j] { return "x[" + str(j) + "]"; });
    checkFinite(s.reducedCost[j], [j] { return "reducedCost[" + str(j) + "]"; });
  }
  for (int i = 0; i < m; ++i)
    checkFinite(s.rowDual[i], [i] { return "rowDual[" + str(i) + "]"; });
}

}  // namespace qz::detail
