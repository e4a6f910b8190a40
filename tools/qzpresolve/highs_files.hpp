// HiGHS's solution and basis files.
//
// A solution file of style 0 ("raw", write_solution_style 0) holds, each part
// behind a "#" header line:
//
//   Model status                    then the status: Optimal, Infeasible,
//   Optimal                         Unbounded, Time limit reached, ...
//
//   # Primal solution values        then Feasible, Infeasible or None (no
//   Feasible                        values follow)
//   Objective -464.75
//   # Columns N                     N lines "NAME VALUE"
//   # Rows M                        M lines "NAME VALUE" (the row activities)
//
//   # Dual solution values          the same with the reduced costs and the
//   ...                             row duals, in the model's own sense
//
//   # Basis                         a basis file, as below
//   HiGHS_basis_file v2
//
// Style 4 (sparse raw) gives only the nonzero primal values of the columns:
// "# Columns -K" and K lines "NAME VALUE INDEX", INDEX the column's position
// from 0; the row activities are computed from them and the duals are not
// known. A basis file (HiGHS_basis_file v2) is "Valid" or "None" and then
// "# Columns N" and "# Rows M" with lines "NAME STATUS": 0 at the lower bound,
// 1 basic, 2 at the upper bound, 3 nonbasic at zero (free), 4 nonbasic.
//
// Items are read by position and their names checked against the model's:
// a file whose sizes or names differ from the model's is refused, naming the
// first row or column that differs. HiGHS drops the free rows of an MPS file
// other than the objective; a file without them is read as such, their values
// the activities and their duals 0. The column of a reduced model that
// carries its objective constant may come last.
#pragma once

#include <string>

#include "solution_file.hpp"

namespace qzclp {

// Whether the first line of a file is that of a HiGHS solution file.
bool isHighsSolutionStart(const std::string& firstLine);
// Whether the first line of a file is that of a HiGHS basis file.
bool isHighsBasisStart(const std::string& firstLine);

// Reads a HiGHS solution file (style 0 or 4) of the model layout describes.
// Throws std::runtime_error with one line naming the file, the line and the
// fault. A model status other than Optimal is no fault: the file's status is
// "infeasible", "unbounded" or, for any other, "not optimal (HiGHS: TEXT)".
SolutionData readHighsSolution(const std::string& path, const SolutionLayout& layout);

// Reads a HiGHS basis file into solution's statuses; a basis file that says
// "None" leaves the basis not known. Throws std::runtime_error as above.
void readHighsBasis(const std::string& path, const SolutionLayout& layout, SolutionData& solution);

// The solution as a style-0 file (with its basis when known), without the
// model's free rows, as HiGHS reads it back with --read_solution_file.
std::string highsSolutionText(const SolutionLayout& layout, const SolutionData& solution);

}  // namespace qzclp
