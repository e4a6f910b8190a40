// check: a solution file of the model itself (GLPK, HiGHS or ours), checked
// as solve checks its own.
#include <optional>
#include <string>

#include "commands.hpp"
#include "solution_input.hpp"

namespace qztool {

// A solution file of the model itself, checked as solve checks its own.
int runCheck(const Args& a, Report& report) {
  Clock clock;
  const qzclp::MpsModel model = readModel(a, report, clock);
  const qzclp::SolutionLayout layout{model.name, &model.lp, model.rowNames, model.colNames, ""};
  const qzclp::SolutionData in = qzclp::readSolutionFiles(a.solution, a.basis, layout, a.format);
  report.time("read_solution", clock.lap());
  if (const std::optional<int> code = solutionVerdict(a, in, report)) return *code;
  const qz::Solution full = qzclp::asFullSolution(model.lp, in);
  const bool agrees = qzclp::objectiveAgrees(in, full.objective, a.tolerance);
  report.say("objective", scientific(full.objective) +
                              (agrees ? "" : ", the file says " + scientific(*in.objective)));
  report["objective"] = full.objective;
  const bool ok = check(model.lp, model.rowNames, model.colNames, full, in.basisKnown,
                        a.tolerance, report, clock, in.dualsKnown) &&
                  agrees;
  report["checks"]["objective_agrees"] = agrees;
  report["status"] = ok ? "optimal" : "unverified";
  report.finish();
  return ok ? 0 : 1;
}

}  // namespace qztool
