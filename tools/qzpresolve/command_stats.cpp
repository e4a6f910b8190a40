// stats: what a modeller checks before solving.
#include <cstdio>
#include <string>

#include "commands.hpp"
#include "model_stats.hpp"

namespace qztool {

// Each figure is reported twice from the one ModelStats: first as text lines through say, then as
// JSON under "stats". A value added to one half needs a matching entry in the other.
int runStats(const Args& a, Report& report) {
  // The clock is handed to readModel, which takes its own lap as "read" first, so the lap below is
  // reported apart as "stats".
  Clock clock;
  const qzclp::MpsModel model = readModel(a, report, clock);
  const qzclp::ModelStats s = qzclp::modelStats(model.lp);
  report.time("stats", clock.lap());
  // With a count of 0 there is no smallest or largest value to show, so the text says "none".
  // Otherwise a count of 3 from 1 to 40 reads "3 in [1, 40]".
  auto range = [](const qzclp::Range& r) {
    return r.count == 0 ? std::string("none")
                        : std::to_string(r.count) + " in [" + number(r.min) + ", " +
                              number(r.max) + "]";
  };
  // snprintf keeps the mean to two decimals, where std::to_string would print six: a mean of 2.5
  // gives "0 to 5, mean 2.50, 1 empty, 2 singletons".
  auto counts = [](const qzclp::Counts& c) {
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.2f", c.mean);
    return std::to_string(c.min) + " to " + std::to_string(c.max) + ", mean " + mean + ", " +
           std::to_string(c.empty) + " empty, " + std::to_string(c.singletons) + " singletons";
  };
  report.say("rows", std::to_string(s.equalityRows) + " equality, " +
                         std::to_string(s.upperRows) + " at most, " + std::to_string(s.lowerRows) +
                         " at least, " + std::to_string(s.rangedRows) + " ranged, " +
                         std::to_string(s.freeRows) + " free");
  report.say("columns", std::to_string(s.fixedColumns) + " fixed, " +
                            std::to_string(s.boxedColumns) + " boxed, " +
                            std::to_string(s.lowerColumns) + " lower bound only, " +
                            std::to_string(s.upperColumns) + " upper bound only, " +
                            std::to_string(s.freeColumns) + " free, " +
                            std::to_string(s.integerColumns) + " integer");
  report.say("per row", "nonzeros " + counts(s.perRow));
  report.say("per column", "nonzeros " + counts(s.perColumn));
  report.say("matrix", "|a| " + range(s.matrix));
  report.say("costs", "|c| " + range(s.costs));
  report.say("bounds", "columns " + range(s.columnBounds) + "; rows " + range(s.rowBounds));
  report.say("constant", number(s.objectiveConstant));
  // Unlike the text, the JSON keeps min and max when count is 0, so a consumer must look at count
  // before using them.
  auto rangeJson = [](const qzclp::Range& r) {
    return Json{{"count", r.count}, {"min", r.min}, {"max", r.max}};
  };
  // The mean goes out unrounded here; the two decimals belong to the text alone.
  auto countsJson = [](const qzclp::Counts& c) {
    return Json{{"min", c.min}, {"max", c.max}, {"mean", c.mean}, {"empty", c.empty},
                {"singletons", c.singletons}};
  };
  // Nothing is solved, so the status says that the model was read and the objective is null rather
  // than a number.
  report["status"] = "read";
  report["objective"] = nullptr;
  report["stats"] = Json{
      {"rows", {{"equality", s.equalityRows}, {"at_most", s.upperRows}, {"at_least", s.lowerRows},
                {"ranged", s.rangedRows}, {"free", s.freeRows}}},
      {"columns", {{"fixed", s.fixedColumns}, {"boxed", s.boxedColumns},
                   {"lower_only", s.lowerColumns}, {"upper_only", s.upperColumns},
                   {"free", s.freeColumns}, {"integer", s.integerColumns}}},
      {"per_row", countsJson(s.perRow)},
      {"per_column", countsJson(s.perColumn)},
      {"matrix", rangeJson(s.matrix)},
      {"costs", rangeJson(s.costs)},
      {"column_bounds", rangeJson(s.columnBounds)},
      {"row_bounds", rangeJson(s.rowBounds)},
      {"objective_constant", s.objectiveConstant}};
  // No solution is verified here, and the empty object keeps the "checks" key present.
  report["checks"] = Json::object();
  // The report is finished after its last field is set; a failure in readModel leaves by exception
  // and does not get this far.
  report.finish();
  return 0;
}

}  // namespace qztool
