// What the check command and postsolve share: a solution file, with a
// separate basis file when given, read against a model, and a solution file's
// items as a full solution of that model.
#pragma once

#include <optional>
#include <string>

#include "model_files.hpp"
#include "qzpresolve.hpp"
#include "solution_file.hpp"

namespace qzclp {

// Reads the solution file (its format from format, else from its first line)
// and, when basisPath is not empty, the basis file (HiGHS_basis_file v2),
// whose statuses replace the solution's. Throws std::runtime_error naming the
// file, the line and the fault.
SolutionData readSolutionFiles(const std::string& solutionPath, const std::string& basisPath,
                               const SolutionLayout& layout,
                               std::optional<SolutionFormat> format);

// A solution of the LP that withRangeColumns made, as one of the LP it was
// made of: each ranged row takes its column's value as its activity and its
// status (basic, or at the bound of the row its column is at), and the range
// columns go.
SolutionData foldRangeColumns(const SolutionData& solution, const RangeColumns& ranged,
                              int numCols);

// The items of a solution of lp as a full solution: its values, activities
// and duals, the statuses only when the basis is known, and the objective
// recomputed from the values.
qz::Solution asFullSolution(const qz::LP& lp, const SolutionData& solution);

// Whether the objective a file states agrees with the one its values give,
// within tol relative; true when the file states none.
bool objectiveAgrees(const SolutionData& solution, double objective, double tol);

}  // namespace qzclp
