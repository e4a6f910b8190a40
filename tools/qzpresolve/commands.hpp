// The tool's commands, each in a file of its own (command_solve.cpp for solve
// and presolve, command_postsolve.cpp, command_check.cpp, command_stats.cpp),
// and what more than one of them does. Each returns the tool's exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "args.hpp"
#include "model.hpp"
#include "qzpresolve.hpp"
#include "report.hpp"
#include "solution_file.hpp"

namespace qztool {

// The exit code of a model whose objective is unbounded.
constexpr int kExitUnbounded = 3;

int runPresolveOrSolve(const Args& a, Report& report);
int runPostsolve(const Args& a, Report& report);
int runCheck(const Args& a, Report& report);
int runStats(const Args& a, Report& report);

int nonzeros(const qz::LP& lp);
// "166 rows, 321 columns, 1563 nonzeros", and the same as a JSON object.
std::string sizes(const qz::LP& lp);
Json sizesJson(const qz::LP& lp);

// The library's message lines: on stdout, or on stderr with --json (whose
// stdout holds the object only), unless --quiet.
qz::Options withLog(const Args& a);

// Reads the model with the sense of --max/--min, and takes the LP relaxation
// of a model with integer columns (presolve would round their bounds).
qzclp::MpsModel readModel(const Args& a, Report& report, Clock& clock);

// Checks a full solution against the model and says so; true when it passed.
bool check(const qz::LP& lp, const std::vector<std::string>& rowNames,
           const std::vector<std::string>& colNames, const qz::Solution& full, bool basisKnown,
           double tolerance, Report& report, Clock& clock, bool dualsKnown = true);

// Writes a full solution with the status of its check, and says so; a
// solution that failed the check is also said on stderr.
void writeFullSolution(const std::string& path, const qzclp::SolutionLayout& layout,
                       const qz::Solution& full, bool basisKnown, bool verified,
                       qzclp::SolutionFormat format, Report& report, bool dualsKnown = true);

// What a solution file read says of itself; an exit code when it is no
// optimum (infeasible 1, unbounded 3), nothing to say otherwise.
std::optional<int> solutionVerdict(const Args& a, const qzclp::SolutionData& in, Report& report);

}  // namespace qztool
