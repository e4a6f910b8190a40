/*
 * Combines a solution file with an optional basis file and reshapes the result for the caller.
 * Statuses from the basis file go into the solution already read, so the solution must be read
 * first. The other functions work on copies or only compare, leaving their inputs unchanged.
 */
#include "solution_input.hpp"

#include <cmath>

#include "highs_files.hpp"

namespace qzclp {

SolutionData readSolutionFiles(const std::string& solutionPath, const std::string& basisPath,
                               const SolutionLayout& layout,
                               std::optional<SolutionFormat> format) {
  SolutionData s = readSolution(solutionPath, layout, format);
  if (!basisPath.empty()) readHighsBasis(basisPath, layout, s);
  return s;
}

SolutionData foldRangeColumns(const SolutionData& solution, const RangeColumns& ranged,
                              int numCols) {
  SolutionData s = solution;
  // This must run before the columns are cut back, since a range column's index may lie at or
  // beyond numCols. Row duals stay as they were read.
  for (std::size_t k = 0; k < ranged.columns.size(); ++k) {
    const int j = ranged.columns[k], i = ranged.rows[k];
    s.rowValue[i] = s.colValue[j];
    s.rowStatus[i] = s.colStatus[j];
  }
  for (auto* v : {&s.colValue, &s.colDual}) v->resize(numCols);
  s.colStatus.resize(numCols);
  return s;
}

qz::Solution asFullSolution(const qz::LP& lp, const SolutionData& s) {
  qz::Solution full;
  full.x = s.colValue;
  full.reducedCost = s.colDual;
  full.rowActivity = s.rowValue;
  full.rowDual = s.rowDual;
  if (s.basisKnown) {
    full.colStatus = s.colStatus;
    full.rowStatus = s.rowStatus;
  }
  full.objective = lp.objOffset;
  for (int j = 0; j < lp.numCols; ++j) full.objective += lp.cost[j] * s.colValue[j];
  return full;
}

bool objectiveAgrees(const SolutionData& s, double objective, double tol) {
  // The 1 keeps the tolerance usable near zero: with tol 1e-6, an objective of 0 allows a
  // difference of 1e-6, and one of 999 allows 1e-3.
  return !s.objective || std::fabs(*s.objective - objective) <= tol * (1 + std::fabs(objective));
}

}  // namespace qzclp
