/*
 * Carries out the steps that commands share: turning a model file into an LP, verifying a full
 * solution, writing it out and judging a solution that was read. The steps meet in the Report,
 * which takes text lines through say and JSON fields by key, so most facts are stated in both
 * forms. readModel comes first, since later steps need its LP; the result of check is what
 * writeFullSolution expects as its verified argument. solutionVerdict decides whether a command
 * goes on at all.
 */
#include "commands.hpp"

#include <algorithm>
#include <cstdio>

#include "check.hpp"
#include "interrupt.hpp"
#include "model_files.hpp"

namespace qztool {
namespace {

// The two basis counts are added only when the basis was checked, so a consumer must test
// "basis_known" before reading "basic" and "expected_basic".
Json checksJson(const qzclp::Verification& v, bool passed, double tolerance) {
  Json checks{{"passed", passed},
              {"tolerance", tolerance},
              {"primal_infeasibility", v.primalInfeasibility},
              {"activity_error", v.activityError},
              {"dual_residual", v.dualResidual},
              {"dual_sign_violation", v.dualSignViolation},
              {"basis_known", v.basisChecked},
              {"duals_known", v.dualsChecked}};
  if (v.basisChecked) {
    checks["basic"] = v.basicCount;
    checks["expected_basic"] = v.expectedBasic;
  }
  return checks;
}

// A full solution as a solution file's items: "optimal" when it passed the
// check, else "unverified" (GLPK's format: status undefined), so that no
// reader takes a solution that failed the check for a good one.
qzclp::SolutionData solutionData(const qz::Solution& full, bool basisKnown, bool verified,
                                 bool dualsKnown) {
  // Statuses and duals are copied even when they are not known. The two flags tell a reader
  // whether they mean anything, so they must be set together with the vectors.
  qzclp::SolutionData d;
  d.status = verified ? "optimal" : "unverified";
  d.basisKnown = basisKnown;
  d.dualsKnown = dualsKnown;
  d.objective = full.objective;
  d.colValue = full.x;
  d.colDual = full.reducedCost;
  d.rowValue = full.rowActivity;
  d.rowDual = full.rowDual;
  d.colStatus = full.colStatus;
  d.rowStatus = full.rowStatus;
  return d;
}

}  // namespace

// colStart holds where each column's entries begin, plus a final end mark. Two columns with 3 and
// 1 entries give {0, 3, 4}, so the last element, 4, is the total. An LP whose colStart was never
// filled counts as 0.
int nonzeros(const qz::LP& lp) { return lp.colStart.empty() ? 0 : lp.colStart.back(); }

std::string sizes(const qz::LP& lp) {
  return std::to_string(lp.numRows) + " rows, " + std::to_string(lp.numCols) + " columns, " +
         std::to_string(nonzeros(lp)) + " nonzeros";
}

Json sizesJson(const qz::LP& lp) {
  return Json{{"rows", lp.numRows}, {"columns", lp.numCols}, {"nonzeros", nonzeros(lp)}};
}

qz::Options withLog(const Args& a) {
  qz::Options options = a.options;
  // --quiet wins over --log. With --json the lines need --log as well; without --json they are on
  // unless quiet. When they are off, the options go back just as the arguments gave them.
  if (a.quiet || (a.json && !a.log)) return options;
  std::FILE* to = a.json ? stderr : stdout;
  // The stream is captured by value because the callback outlives this call. A string_view need
  // not end in a null character, so the length is passed to the format explicitly.
  options.log = [to](std::string_view line) {
    std::fprintf(to, "%.*s\n", static_cast<int>(line.size()), line.data());
  };
  return options;
}

qzclp::MpsModel readModel(const Args& a, Report& report, Clock& clock) {
  qzclp::MpsModel model = qzclp::readModelFile(a.model);
  report.time("read", clock.lap());
  qzclp::stopIfInterrupted();
  // The override comes before the report lines below, so the sense they name is the one later
  // steps use. The costs themselves are not negated.
  if (a.sense) model.lp.sense = *a.sense;
  // The flags are chars, one per column, and any nonzero value marks an integer column. An empty
  // vector gives 0.
  const long integers = std::count_if(model.lp.integer.begin(), model.lp.integer.end(),
                                      [](char flag) { return flag != 0; });
  const std::string integerColumns =
      std::to_string(integers) + (integers == 1 ? " integer column" : " integer columns");
  // --strict refuses the model before its sizes and notes are reported, and the exception carries
  // the file path and the count.
  if (integers > 0 && a.strict)
    throw std::runtime_error(a.model + ": " + integerColumns +
                             ", and --strict takes linear programs only");
  report.say("model", model.name + ": " + sizes(model.lp) +
                          (model.lp.sense == qz::Sense::maximise ? ", maximise" : ""));
  report["model"] = model.name;
  report["sense"] = model.lp.sense == qz::Sense::maximise ? "maximise" : "minimise";
  report["original"] = sizesJson(model.lp);
  Json notes = Json::array();
  if (integers > 0) {
    const std::string note = integerColumns + " taken as continuous: the LP relaxation is " +
                             (a.command == "solve" ? "solved" : "presolved");
    report.say("note", note);
    notes.push_back(note);
    // Clearing the flags is what makes the relaxation: callers receive an LP with no integer
    // marks. It has to follow the count and the note, which need them.
    model.lp.integer.clear();
  }
  if (!model.crossedBound.empty()) {
    report.say("note", model.crossedBound);
    notes.push_back(model.crossedBound);
  }
  // "notes", like "warnings" below, is set only when there is something in it, so consumers must
  // accept that the key is absent.
  if (!notes.empty()) report["notes"] = notes;
  Json warnings = Json::array();
  for (const std::string& w : model.warnings) {
    report.say("warning", w);
    warnings.push_back(w);
  }
  if (!warnings.empty()) report["warnings"] = warnings;
  return model;
}

bool check(const qz::LP& lp, const std::vector<std::string>& rowNames,
           const std::vector<std::string>& colNames, const qz::Solution& full, bool basisKnown,
           double tolerance, Report& report, Clock& clock, bool dualsKnown) {
  const qzclp::Verification v =
      qzclp::verify(lp, full, tolerance, &rowNames, &colNames, basisKnown, dualsKnown);
  report.time("verify", clock.lap());
  // The verdict is taken once, with the tolerance given to verify, so the text line, the JSON and
  // the returned value cannot disagree.
  const bool ok = v.passed(tolerance);
  report.say("verify", std::string(ok ? "ok" : "FAILED") + ": " + v.summary());
  report["checks"] = checksJson(v, ok, tolerance);
  return ok;
}

void writeFullSolution(const std::string& path, const qzclp::SolutionLayout& layout,
                       const qz::Solution& full, bool basisKnown, bool verified,
                       qzclp::SolutionFormat format, Report& report, bool dualsKnown) {
  const qzclp::SolutionData data = solutionData(full, basisKnown, verified, dualsKnown);
  // The file is written before it is reported, so an exception from writing leaves no claim in the
  // report that the file exists.
  qzclp::writeSolution(path, layout, data, format);
  report.say("written", path + (verified ? "" : " (status unverified: the check failed)"));
  report["files"] = Json{{"solution", path}, {"solution_status", data.status}};
  if (!verified)
    std::fprintf(stderr,
                 "qzpresolve: %s: the solution failed the check and is written with the status "
                 "unverified\n",
                 path.c_str());
}

std::optional<int> solutionVerdict(const Args& a, const qzclp::SolutionData& in, Report& report) {
  const bool optimal = in.status == "optimal";
  // Missing duals or a missing basis are mentioned only for an optimal solution; for other
  // statuses the command stops here and they do not matter.
  report.say("solution", a.solution + ": " + in.status +
                             (!optimal || in.dualsKnown ? "" : ", primal values only") +
                             (!optimal || in.basisKnown ? "" : ", the basis is not known"));
  // The report is finished here, so a caller that gets an exit code must return it without
  // finishing again. "infeasible", "unverified" and unknown statuses give 1, and "unbounded" gives
  // 3.
  if (!optimal) {
    report["status"] = in.status;
    report["objective"] = nullptr;
    report.finish();
    return in.status == "unbounded" ? kExitUnbounded : 1;
  }
  report["basis_known"] = in.basisKnown;
  report["duals_known"] = in.dualsKnown;
  if (!in.basisKnown) report.say("basis", "not known: the solution has no basis");
  if (!in.dualsKnown) report.say("duals", "not known: the solution has primal values only");
  // An empty result means go on: the report is still open, and the caller has to complete and
  // finish it.
  return std::nullopt;
}

}  // namespace qztool
