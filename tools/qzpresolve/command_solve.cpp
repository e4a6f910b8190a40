// solve and presolve: presolve the model, then solve the reduced model with
// CLP, postsolve and check, or write the reduced model and the state file.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "clp_solver.hpp"
#include "commands.hpp"
#include "interrupt.hpp"
#include "model_files.hpp"
#include "state_file.hpp"

namespace qztool {
namespace {

// Models up to this many columns and rows get their solution printed unless
// --no-solution is given.
constexpr int kSolutionPrintLimit = 100;
// The name of the reduced model's column that carries the objective constant
// (with a number behind it when the model has a column of that name).
constexpr const char* kConstantColumn = "QZ_OBJ_CONSTANT";

// Tables printed one under the other with shared column widths: every
// column as wide as its widest cell in any section, numbers right-aligned,
// everything else left-aligned. A section's header line carries its tag in the
// tool's 12-character margin; its other lines leave the margin blank.
class Table {
 public:
  explicit Table(std::vector<bool> rightAligned) : rightAligned_(std::move(rightAligned)) {}

  void section(const std::string& tag, std::vector<std::string> headers) {
    lines_.push_back({tag, std::move(headers)});
  }
  void add(std::vector<std::string> cells) { lines_.push_back({"", std::move(cells)}); }

  void print() const {
    std::vector<std::size_t> width(rightAligned_.size(), 0);
    for (const Line& line : lines_)
      for (std::size_t c = 0; c < width.size(); ++c)
        width[c] = std::max(width[c], line.cells[c].size());
    for (const Line& line : lines_) {
      std::string text = line.tag;
      text.resize(std::max<std::size_t>(12, text.size() + 1), ' ');
      for (std::size_t c = 0; c < width.size(); ++c) {
        const std::string& cell = line.cells[c];
        const std::string pad(width[c] - cell.size(), ' ');
        if (c > 0) text += "  ";
        text += rightAligned_[c] ? pad + cell : cell + pad;
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      std::printf("%s\n", text.c_str());
    }
  }

 private:
  struct Line {
    std::string tag;
    std::vector<std::string> cells;
  };
  std::vector<bool> rightAligned_;
  std::vector<Line> lines_;
};

const char* statusText(qz::BasisStatus status) {
  switch (status) {
    case qz::BasisStatus::basic: return "basic";
    case qz::BasisStatus::atLower: return "at lower";
    case qz::BasisStatus::atUpper: return "at upper";
    case qz::BasisStatus::superbasic: return "superbasic";
  }
  return "?";
}

// The full solution in the model's names: one table of the columns, one of
// the rows.
void printSolution(const qzclp::MpsModel& model, const qz::Solution& s) {
  Table table({false, true, true, false});
  table.section("columns", {"name", "value", "reduced cost", "status"});
  for (int j = 0; j < model.lp.numCols; ++j)
    table.add({model.colNames[j], number(s.x[j]), number(s.reducedCost[j]),
               statusText(s.colStatus[j])});
  table.section("rows", {"name", "activity", "dual", "status"});
  for (int i = 0; i < model.lp.numRows; ++i)
    table.add({model.rowNames[i], number(s.rowActivity[i]), number(s.rowDual[i]),
               statusText(s.rowStatus[i])});
  table.print();
}

// The C++ API names an item of the LP it refuses 0-based at the start of
// its message ("column 3: cost is not finite"): the same by number and name.
std::string withItemNamed(const std::string& message, const std::vector<std::string>& rowNames,
                          const std::vector<std::string>& colNames) {
  for (const char* kind : {"column ", "row "}) {
    const std::size_t length = std::strlen(kind);
    if (message.rfind(kind, 0) != 0) continue;
    std::size_t end = length;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    if (end == length || end >= message.size() || message[end] != ':') continue;
    const int index = std::atoi(message.c_str() + length);
    const bool row = kind[0] == 'r';
    return qzclp::itemName(row ? "row" : "column", index, row ? &rowNames : &colNames) +
           message.substr(end);
  }
  return message;
}

// "rows 166 (-139), columns 321 (-151), nonzeros 1563 (-931)".
std::string reduction(const qz::LP& model, const qz::LP& reduced) {
  auto part = [](const char* what, int before, int after) {
    const int change = after - before;
    return std::string(what) + " " + std::to_string(after) + " (" + (change > 0 ? "+" : "-") +
           std::to_string(change > 0 ? change : -change) + ")";
  };
  return part("rows", model.numRows, reduced.numRows) + ", " +
         part("columns", model.numCols, reduced.numCols) + ", " +
         part("nonzeros", nonzeros(model), nonzeros(reduced));
}

// The LP with a zero objective: whether it has a feasible point settles a
// dual infeasible verdict (infeasible, or unbounded).
qz::LP withoutObjective(const qz::LP& lp) {
  qz::LP zero = lp;
  std::fill(zero.cost.begin(), zero.cost.end(), 0.0);
  zero.objOffset = 0.0;
  zero.integer.clear();
  return zero;
}

// A dual infeasible verdict on the model (of presolve or of CLP) settled by a
// feasibility solve of the model: "unbounded" (exit 3) when it has a
// feasible point, "infeasible" (exit 1) when it has none, else "infeasible or
// unbounded" (exit 1).
int settleDualInfeasible(const qz::LP& lp, const Args& a, Report& report, Clock& clock) {
  qzclp::SolveOptions options;
  options.timeLimit = a.timeLimit;
  const qzclp::SolveResult feasible = qzclp::solve(withoutObjective(lp), nullptr, nullptr, options);
  report.time("feasibility", clock.lap());
  if (feasible.status == qzclp::SolveStatus::interrupted)
    throw qzclp::Interrupted(qzclp::interruptSignal());
  const std::string after =
      " after " + std::to_string(feasible.iterations) + " CLP iterations with a zero objective";
  report["objective"] = nullptr;
  report["feasibility"] = qzclp::toString(feasible.status);
  if (feasible.status == qzclp::SolveStatus::optimal) {
    report.say("feasibility", std::string("feasible") + after + ": the objective has no " +
                                  (lp.sense == qz::Sense::maximise ? "upper" : "lower") +
                                  " bound");
    report["status"] = "unbounded";
    report.finish();
    return kExitUnbounded;
  }
  if (feasible.status == qzclp::SolveStatus::infeasible) {
    report.say("feasibility", "infeasible" + after + ": the model has no feasible point");
    report["status"] = "infeasible";
  } else {
    report.say("feasibility", std::string(qzclp::toString(feasible.status)) + after +
                                  ": infeasible or unbounded, not settled");
    report["status"] = "infeasible or unbounded";
  }
  report.finish();
  return 1;
}

// Presolve's verdict when there is nothing to solve: said with the item at
// fault, and the exit code.
int presolveVerdict(const qz::Presolver& presolver, const qzclp::MpsModel& model, const Args& a,
                    Report& report, Clock& clock) {
  const qz::Outcome outcome = presolver.outcome();
  std::string at;
  if (const auto item = presolver.faultItem()) {
    at = " at " + qzclp::itemName(item->isRow ? "row" : "column", item->index,
                                  item->isRow ? &model.rowNames : &model.colNames);
    report["fault"] = Json{{"kind", item->isRow ? "row" : "column"},
                           {"number", item->index + 1},
                           {"name", (item->isRow ? model.rowNames : model.colNames)[item->index]}};
  }
  report["presolve"] = qz::toString(outcome);
  if (outcome == qz::Outcome::unbounded) {
    report.say("presolve", "dual infeasible" + at + ": infeasible or unbounded");
    return settleDualInfeasible(model.lp, a, report, clock);
  }
  // Out of room: the library's line that names what ran out.
  const std::string& reason = presolver.reason();
  report.say("presolve", qz::toString(outcome) + at + (reason.empty() ? "" : ": " + reason));
  report["status"] = qz::toString(outcome);
  report["objective"] = nullptr;
  report.finish();
  return 1;
}

}  // namespace

int runPresolveOrSolve(const Args& a, Report& report) {
  Clock clock;
  qzclp::MpsModel model = readModel(a, report, clock);
  qz::Presolver presolver(withLog(a));
  clock.lap();
  qz::Outcome outcome;
  try {
    outcome = presolver.presolve(model.lp);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(withItemNamed(e.what(), model.rowNames, model.colNames));
  }
  report.time("presolve", clock.lap());
  qzclp::stopIfInterrupted();
  if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty)
    return presolveVerdict(presolver, model, a, report, clock);
  const qz::LP& reduced = presolver.reduced();
  report.say("presolve", reduction(model.lp, reduced));
  report["reduced"] = sizesJson(reduced);
  std::vector<std::string> rowNames, colNames;  // of the reduced model
  for (int i : presolver.originalRows()) rowNames.push_back(model.rowNames[i]);
  for (int j : presolver.originalCols()) colNames.push_back(model.colNames[j]);

  if (a.command == "presolve") {
    qzclp::MpsWriteOptions write;
    // The constant's column gets a name no column of the model has.
    write.constantColumn = qzclp::unusedName(model.colNames, kConstantColumn);
    write.objsenseSection = a.objsense;
    qzclp::writeModelFile(a.output, reduced, model.name, rowNames, colNames, write);
    report.say("written", a.output);
    Json files{{"reduced", a.output}};
    if (reduced.objOffset != 0.0) {
      report.say("constant", "column " + write.constantColumn + " carries the objective constant " +
                                 number(reduced.objOffset));
      report["constant_column"] = write.constantColumn;
    } else {
      write.constantColumn.clear();
    }
    if (!a.state.empty()) {
      qzclp::ToolState state;
      state.modelName = model.name;
      state.constantColumn = write.constantColumn;
      state.objsenseSection = a.objsense;
      state.rangeColumns = qzclp::isLpFile(a.output);
      state.rowNames = model.rowNames;
      state.colNames = model.colNames;
      state.presolver = presolver.saveState();
      qzclp::writeStateFile(a.state, state);
      report.say("state", a.state);
      files["state"] = a.state;
    }
    report.time("write", clock.lap());
    report["status"] = qz::toString(outcome);
    report["objective"] = nullptr;
    report["files"] = files;
    report["checks"] = Json::object();
    report.finish();
    return 0;
  }

  qzclp::SolveOptions solveOptions;
  solveOptions.timeLimit = a.timeLimit;
  solveOptions.colNames = &colNames;
  if (!a.quiet) solveOptions.progressSeconds = a.progressSeconds;
  const qzclp::SolveResult solved = qzclp::solve(reduced, nullptr, nullptr, solveOptions);
  report.time("solve", clock.lap());
  report["iterations"] = solved.iterations;
  const std::string after = " after " + std::to_string(solved.iterations) + " CLP iterations";
  if (solved.status == qzclp::SolveStatus::interrupted) {
    report.say("solve", "stopped" + after);
    throw qzclp::Interrupted(qzclp::interruptSignal());
  }
  // A verdict of infeasible is refuted by an optimum of the other run that
  // verifies against the model. One of unbounded is not: a ray whose slope
  // is within the check's tolerance lets a vertex pass the check.
  const bool verifiable = solved.status == qzclp::SolveStatus::optimal ||
                          (solved.status == qzclp::SolveStatus::disputed && solved.alternative &&
                           solved.firstVerdict == qzclp::SolveStatus::infeasible);
  if (!verifiable) {
    // No objective: an infeasible or unbounded LP has none worth printing.
    report.say("solve", std::string(qzclp::toString(solved.status)) + after);
    if (solved.status == qzclp::SolveStatus::disputed)
      report.say("solve", "CLP runs disagree: " + solved.dispute);
    if (solved.status == qzclp::SolveStatus::disputed && solved.alternative)
      report.say("solve", "an optimum does not refute an unbounded verdict within the check's "
                          "tolerance: no verdict");
    if (!solved.failure.empty()) report.say("solve", "the reduced model's " + solved.failure);
    if (solved.status == qzclp::SolveStatus::unbounded) {
      report.say("solve", "dual infeasible: infeasible or unbounded");
      return settleDualInfeasible(model.lp, a, report, clock);
    }
    report["status"] = solved.status == qzclp::SolveStatus::stopped
                           ? "stopped"
                           : qzclp::toString(solved.status);
    report["objective"] = nullptr;
    report.finish();
    return 1;
  }
  const bool disputed = solved.status == qzclp::SolveStatus::disputed;
  if (disputed) {
    // One run found an optimum: it stands if it verifies against the model.
    report.say("solve", "CLP runs disagree: " + solved.dispute);
    report.say("solve", "optimal in the second run, objective " +
                            scientific(solved.alternativeObjective) +
                            "; taken if it verifies against the model");
    report["dispute"] = solved.dispute;
  } else if (outcome == qz::Outcome::empty) {
    report.say("solve", "nothing left to solve, objective " + scientific(solved.objective));
  } else {
    report.say("solve", "optimal" + after + ", objective " + scientific(solved.objective));
  }
  const qz::Solution full = presolver.postsolve(disputed ? *solved.alternative : solved.solution);
  report.time("postsolve", clock.lap());
  report.say("objective", scientific(full.objective));
  report["objective"] = full.objective;
  const bool ok =
      check(model.lp, model.rowNames, model.colNames, full, true, a.tolerance, report, clock);
  report["status"] = ok ? "optimal" : disputed ? "disputed" : "unverified";
  if (disputed)
    report.say("solve", ok ? "the verified optimum is taken; the other run's verdict was wrong"
                           : "the second run's optimum does not verify: no verdict");
  if (!a.writeSolution.empty()) {
    qzclp::SolutionLayout layout{model.name, &model.lp, model.rowNames, model.colNames, ""};
    writeFullSolution(a.writeSolution, layout, full, true, ok, *a.format, report);
  }
  const bool small =
      model.lp.numCols <= kSolutionPrintLimit && model.lp.numRows <= kSolutionPrintLimit;
  if (!a.json && a.printSolution.value_or(small))
    printSolution(model, full);
  report.finish();
  return ok ? 0 : 1;
}

}  // namespace qztool
