// postsolve: another solver's solution of the reduced model mapped back to
// the model, and checked there.
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "interrupt.hpp"
#include "model_files.hpp"
#include "solution_input.hpp"
#include "state_file.hpp"

namespace qztool {
namespace {

// Exact comparison without a tolerance. Two NaNs at the same position count as equal, since NaN ==
// NaN is false and a vector holding one would otherwise differ from its own copy.
bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
  return true;
}

// The first way a model differs from the one a state was made of; empty when
// it is the same model.
std::string differenceTo(const qzclp::MpsModel& model, const qz::LP& original,
                         const qzclp::ToolState& state) {
  const qz::LP& lp = model.lp;
  if (model.name != state.modelName)
    return "the model is '" + model.name + "', the state is of '" + state.modelName + "'";
  // The counts must match before the loops below, which index the state's names by the model's
  // counts; runPostsolve has already matched those names to the original LP's size.
  if (lp.numRows != original.numRows || lp.numCols != original.numCols)
    return "the model has " + std::to_string(lp.numRows) + " rows and " +
           std::to_string(lp.numCols) + " columns, the state's " +
           std::to_string(original.numRows) + " and " + std::to_string(original.numCols);
  for (int i = 0; i < lp.numRows; ++i)
    if (model.rowNames[i] != state.rowNames[i])
      return "row " + std::to_string(i + 1) + " is '" + model.rowNames[i] + "', the state's '" +
             state.rowNames[i] + "'";
  for (int j = 0; j < lp.numCols; ++j)
    if (model.colNames[j] != state.colNames[j])
      return "column " + std::to_string(j + 1) + " is '" + model.colNames[j] +
             "', the state's '" + state.colNames[j] + "'";
  // Entries are compared in storage order, so the same matrix with a column's entries listed in
  // another order counts as different.
  if (lp.colStart != original.colStart || lp.rowIndex != original.rowIndex ||
      !sameValues(lp.value, original.value))
    return "the matrix differs";
  if (!sameValues(lp.cost, original.cost) || lp.objOffset != original.objOffset)
    return "the objective differs";
  if (!sameValues(lp.colLower, original.colLower) || !sameValues(lp.colUpper, original.colUpper))
    return "the column bounds differ";
  if (!sameValues(lp.rowLower, original.rowLower) || !sameValues(lp.rowUpper, original.rowUpper))
    return "the row bounds differ";
  return "";
}

}  // namespace

// Returns 0 when the mapped solution passes the check and 1 when it does not, unless
// solutionVerdict settles the run earlier with its own code. A state that does not fit its LP or
// the given model ends in an exception before any solution is read.
int runPostsolve(const Args& a, Report& report) {
  Clock clock;
  const qzclp::ToolState state = qzclp::readStateFile(a.state);
  qz::Presolver presolver(withLog(a));
  try {
    presolver.restoreState(state.presolver);
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(a.state + ": " + e.what());
  }
  const qz::LP& original = presolver.original();
  const qz::LP& reduced = presolver.reduced();
  // The names are indexed below by the presolver's original row and column numbers, so a count
  // that does not match the restored LP has to stop the run here.
  if (static_cast<int>(state.rowNames.size()) != original.numRows ||
      static_cast<int>(state.colNames.size()) != original.numCols)
    throw std::runtime_error(a.state + ": " + std::to_string(state.rowNames.size()) +
                             " row names and " + std::to_string(state.colNames.size()) +
                             " column names for a model of " + std::to_string(original.numRows) +
                             " rows and " + std::to_string(original.numCols) + " columns");
  report.time("read_state", clock.lap());
  report.say("model", state.modelName + ": " + sizes(original) +
                          (original.sense == qz::Sense::maximise ? ", maximise" : ""));
  report.say("reduced", sizes(reduced));
  report["model"] = state.modelName;
  report["sense"] = original.sense == qz::Sense::maximise ? "maximise" : "minimise";
  report["original"] = sizesJson(original);
  report["reduced"] = sizesJson(reduced);
  // The model file is optional and serves only as a cross-check: postsolve and the final check
  // work on the LP restored from the state.
  if (!a.model.empty()) {
    const qzclp::MpsModel model = qzclp::readModelFile(a.model);
    const std::string difference = differenceTo(model, original, state);
    if (!difference.empty())
      throw std::runtime_error(a.state + ": not the state of " + a.model + " (" + difference +
                               ")");
    report.time("read_model", clock.lap());
  }

  // The reduced model's names come from the original ones through the presolver's index maps: kept
  // rows 0 and 2 take the first and third row names, in that order.
  qzclp::SolutionLayout layout{state.modelName, &reduced, {}, {}, state.constantColumn};
  for (int i : presolver.originalRows()) layout.rowNames.push_back(state.rowNames[i]);
  for (int j : presolver.originalCols()) layout.colNames.push_back(state.colNames[j]);
  // A reduced model written as LP has columns of its own for its ranged rows.
  const qzclp::RangeColumns ranged =
      qzclp::withRangeColumns(reduced, layout.rowNames, layout.colNames);
  if (state.rangeColumns) {
    // The layout now points into ranged, which therefore has to outlive the reading of the
    // solution.
    layout.lp = &ranged.lp;
    layout.colNames = ranged.colNames;
  }
  qzclp::SolutionData in = qzclp::readSolutionFiles(a.solution, a.basis, layout, a.format);
  // Folding comes before postsolve, which expects values for the reduced LP's own columns and not
  // for the added range columns.
  if (state.rangeColumns) in = qzclp::foldRangeColumns(in, ranged, reduced.numCols);
  report.time("read_solution", clock.lap());
  if (const std::optional<int> code = solutionVerdict(a, in, report)) return *code;
  qz::ReducedSolution rs;
  rs.x = in.colValue;
  rs.reducedCost = in.colDual;
  rs.rowDual = in.rowDual;
  // Without a known basis the status vectors stay empty, and the same flag tells the check and the
  // writer below that there is none.
  if (in.basisKnown) {
    rs.colStatus = in.colStatus;
    rs.rowStatus = in.rowStatus;
  }
  // Last stop before the mapping: an interrupted run ends here with no solution written.
  qzclp::stopIfInterrupted();
  const qz::Solution full = presolver.postsolve(rs);
  report.time("postsolve", clock.lap());
  report.say("objective", scientific(full.objective));
  report["objective"] = full.objective;
  const bool ok = check(original, state.rowNames, state.colNames, full, in.basisKnown,
                        a.tolerance, report, clock, in.dualsKnown);
  report["status"] = ok ? "optimal" : "unverified";
  if (!a.output.empty()) {
    // The output format falls back in steps: the one asked for the output, then the one given for
    // the input, then the one the solution was read in.
    const qzclp::SolutionFormat format =
        a.outputFormat.value_or(a.format.value_or(in.format));
    qzclp::SolutionLayout fullLayout{state.modelName, &original, state.rowNames, state.colNames,
                                     ""};
    // The solution is written even when the check failed; ok is handed on with it, and the exit
    // code still becomes 1.
    writeFullSolution(a.output, fullLayout, full, in.basisKnown, ok, format, report,
                      in.dualsKnown);
  }
  report.finish();
  return ok ? 0 : 1;
}

}  // namespace qztool
