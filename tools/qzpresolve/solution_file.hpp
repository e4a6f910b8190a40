// Solution files: GLPK's plain-text solution format (glpsol -w), which gives
// items by position, and the tool's own text format, which gives them by name.
//
// The tool's format, version 1 (one item per line, fields separated by blanks;
// blank lines and lines starting with '#' are skipped):
//
//   qzpresolve solution 1             first line: the format and its version
//   model NAME                        optional: the model the solution is of
//   status optimal                    optimal, infeasible, unbounded or another word
//   objective VALUE                   optional
//   basis known|unknown               optional, default known
//   column NAME VALUE REDUCED_COST STATUS
//   row NAME ACTIVITY DUAL STATUS
//
// STATUS is basic, lower, upper or superbasic (nonbasic at its lower bound,
// its upper bound, or between them or free), or "-" when the basis is not
// known. Every column and row of the model has exactly one line. Numbers are
// written in the shortest form that reads back to the same double.
//
// GLPK's format: glpsol -w writes a basic solution ("s bas", with the basis),
// an interior-point one ("s ipt", values and duals only) or a MIP one
// ("s mip", values only, which postsolve refuses). Its rows are the rows of
// the MPS file without the free ones (glpsol drops every free row, the
// objective among them), in the file's order, and its columns those of the
// file.
//
// HiGHS's solution files (styles 0 and 4) and basis files: highs_files.hpp.
//
// The name of the problem a solution's header gives (GLPK's "c Problem:", the
// text format's "model") is a comment: solvers put the file's name there.
// Sizes and names decide whether a solution belongs to a model.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

enum class SolutionFormat { glpk, text, highs };

// "glpk", "text" or "highs"; nullopt for any other word.
std::optional<SolutionFormat> parseSolutionFormat(const std::string& word);
const char* toString(SolutionFormat format);

// The model a solution file is of: its name, the LP (for its sense, its
// bounds and which rows are free) and the names of its items.
struct SolutionLayout {
  std::string modelName;
  const qz::LP* lp = nullptr;
  std::vector<std::string> rowNames, colNames;
  // A column of the file that the model does not have: the column that
  // carries the objective constant (the last column of the MPS file). Empty
  // when there is none.
  std::string constantColumn;
};

// A solution of a model, item by item in the model's order.
struct SolutionData {
  // The format the file was read in.
  SolutionFormat format = SolutionFormat::text;
  // "optimal", "infeasible", "unbounded", or what else the file says.
  std::string status = "optimal";
  bool basisKnown = true;
  // False for a file of primal values only (HiGHS's style 4): the duals and
  // reduced costs are zeros then and are not checked.
  bool dualsKnown = true;
  std::optional<double> objective;
  std::vector<double> colValue, colDual, rowValue, rowDual;
  std::vector<qz::BasisStatus> colStatus, rowStatus;
};

// Reads a solution file of the model layout describes. The format comes from
// format, else from the file's first line. Throws std::runtime_error with
// one line naming the file, the line and the fault: an unknown name (the
// first one met), a missing or repeated item, counts that do not fit the
// model, a malformed number or status, a MIP solution, a file of another
// sense.
SolutionData readSolution(const std::string& path, const SolutionLayout& layout,
                          std::optional<SolutionFormat> format);

// Writes a solution of the model layout describes, atomically (a temporary
// file in the same folder, renamed). For GLPK's format, a solution without
// a basis is written as an interior-point one; HiGHS's as style 0. Throws std::runtime_error when
// the file cannot be written, or a name cannot be written in the text format.
void writeSolution(const std::string& path, const SolutionLayout& layout,
                   const SolutionData& solution, SolutionFormat format);

}  // namespace qzclp
