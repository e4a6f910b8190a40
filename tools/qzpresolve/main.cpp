// qzpresolve: presolve an MPS model, solve it with CLP and check the answer.
//
//   qzpresolve solve MODEL.mps[.gz] [options]
//   qzpresolve presolve MODEL.mps[.gz] -o REDUCED.mps[.gz] [options]
//   qzpresolve --version | --help | COMMAND --help
//
// solve prints the full solution after the check, as two tables in the
// model's names: each column's value, reduced cost and basis status, each
// row's activity, dual and basis status. By default only for models of at
// most 100 columns and 100 rows; --solution and --no-solution decide. A
// maximisation (OBJSENSE MAX, or --max) is reported in its own sense.
//
// Exit status: 0 success (for solve: a verified optimum), 1 no verified
// optimum (presolve or CLP found the model infeasible, presolve ran out of
// room, CLP failed or its runs disagreed, or the check failed), 2 usage or
// input error, 3 an unbounded objective.
#include <ClpConfig.h>
#include <CoinError.hpp>
#include <CoinUtilsConfig.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "clp_bridge.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"

namespace {

const char* const kSynopsis =
    "usage: qzpresolve solve MODEL.mps[.gz] [options]\n"
    "       qzpresolve presolve MODEL.mps[.gz] -o REDUCED.mps[.gz] [options]\n"
    "       qzpresolve --version\n"
    "       qzpresolve [COMMAND] --help\n"
    "\n"
    "commands:\n"
    "  solve             presolve, solve the reduced model with CLP, postsolve, and\n"
    "                    check the solution against the model\n"
    "  presolve          presolve and write the reduced model as MPS\n";

const char* const kSolveSynopsis =
    "usage: qzpresolve solve MODEL.mps[.gz] [options]\n"
    "\n"
    "Presolves the model, solves the reduced model with CLP, maps the solution back\n"
    "to the model and checks it there (bounds, row activities, d = c - A'y, dual\n"
    "signs, basis size). The solution is printed in the model's names and sense.\n";

const char* const kPresolveSynopsis =
    "usage: qzpresolve presolve MODEL.mps[.gz] -o REDUCED.mps[.gz] [options]\n"
    "\n"
    "Presolves the model and writes the reduced model as MPS (gzipped when the name\n"
    "ends in .gz), in the model's names and objective sense.\n";

const char* const kCommonOptions =
    "  --max, --min      maximise or minimise, whatever the model's OBJSENSE section\n"
    "                    says (default: as the model says, else minimise)\n"
    "  --strict          refuse a model with integer columns (default: take its LP\n"
    "                    relaxation, and say so)\n"
    "  --mask N          enabled reductions (bit mask, default 383)\n"
    "  --bound-mode M    0 keep bounds, 1 tighten, 2 relax (default 0)\n"
    "  --no-scaling      do not scale the reduced problem\n"
    "  --quiet           print neither the library's messages nor the MPS reader's\n";

const char* const kHelpOption = "  -h, --help        print this help\n";

const char* const kSolveOptions =
    "  --solution        print every column and row of the solution (the default\n"
    "                    for models of at most 100 columns and 100 rows)\n"
    "  --no-solution     do not print the solution\n";

const char* const kPresolveOptions =
    "  -o FILE           the file the reduced model is written to\n";

// The exit code of a model whose objective is unbounded.
constexpr int kExitUnbounded = 3;

const char* const kExitStatus =
    "exit status:\n"
    "  0  solve: a verified optimum; presolve: the reduced model is written\n"
    "  1  no verified optimum: presolve or CLP found the model infeasible, presolve\n"
    "     ran out of room, CLP failed or its runs disagreed, or the check failed\n"
    "  2  usage or input error: a bad option, a missing or malformed file, a model\n"
    "     that is no linear program, a file that cannot be written\n"
    "  3  the objective is unbounded (the dual is infeasible), proved by presolve\n"
    "     or by CLP\n";

// The help of one command, or of the tool (command empty).
void printHelp(std::FILE* to, const std::string& command) {
  if (command == "solve") {
    std::fprintf(to, "%s\noptions:\n%s%s%s\n%s", kSolveSynopsis, kCommonOptions, kSolveOptions,
                 kHelpOption, kExitStatus);
  } else if (command == "presolve") {
    std::fprintf(to, "%s\noptions:\n%s%s%s\n%s", kPresolveSynopsis, kPresolveOptions,
                 kCommonOptions, kHelpOption, kExitStatus);
  } else {
    std::fprintf(to, "%s\noptions of both commands:\n%s%s\noptions of solve:\n%s\n"
                 "options of presolve:\n%s\n%s",
                 kSynopsis, kCommonOptions, kHelpOption, kSolveOptions, kPresolveOptions,
                 kExitStatus);
  }
}

// One line: the library's version and build date (its exported symbols),
// and the versions of CLP and CoinUtils the tool was built with.
void printVersion() {
  std::printf("qzpresolve %s, built %s (CLP %s, CoinUtils %s)\n", libqzpresolve_version,
              libqzpresolve_build_date, CLP_VERSION, COINUTILS_VERSION);
}

constexpr double kTolerance = 1e-6;
// Models up to this many columns and rows get their solution printed unless
// --no-solution is given.
constexpr int kSolutionPrintLimit = 100;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Args {
  std::string command, model, output;
  qz::Options options;
  bool quiet = false;
  bool strict = false;
  std::optional<bool> printSolution;  // empty: decided by the model's size
  std::optional<qz::Sense> sense;     // empty: as the model says
};

int parseInt(const std::string& flag, const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L)
    throw UsageError(flag + ": '" + text + "' is not an integer");
  return static_cast<int>(v);
}

Args parseArgs(int argc, char** argv) {
  Args a;
  a.command = argv[1];
  if (a.command != "solve" && a.command != "presolve")
    throw UsageError("unknown command '" + a.command + "'");
  for (int k = 2; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++k];
    };
    if (arg == "--mask") {
      a.options.procedureMask = parseInt(arg, value());
    } else if (arg == "--bound-mode") {
      const int mode = parseInt(arg, value());
      if (mode < 0 || mode > 2) throw UsageError("--bound-mode: " + std::to_string(mode) +
                                                 " is not 0, 1 or 2");
      a.options.boundMode = static_cast<qz::BoundMode>(mode);
    } else if (arg == "--no-scaling") {
      a.options.scaling = false;
    } else if (arg == "--quiet") {
      a.quiet = true;
    } else if (arg == "--max" || arg == "--min") {
      a.sense = arg == "--max" ? qz::Sense::maximise : qz::Sense::minimise;
    } else if (arg == "--strict") {
      a.strict = true;
    } else if (arg == "--solution" || arg == "--no-solution") {
      if (a.command != "solve") throw UsageError(arg + " belongs to solve");
      a.printSolution = arg == "--solution";
    } else if (arg == "-o") {
      a.output = value();
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else if (a.model.empty()) {
      a.model = arg;
    } else {
      throw UsageError("more than one model given ('" + a.model + "', '" + arg + "')");
    }
  }
  if (a.model.empty()) throw UsageError("no model given");
  if (a.command == "presolve" && a.output.empty()) throw UsageError("presolve needs -o FILE");
  if (a.command == "solve" && !a.output.empty()) throw UsageError("-o belongs to presolve");
  return a;
}

class Clock {
 public:
  // Milliseconds since the last call (or construction).
  double lap() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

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

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v == 0.0 ? 0.0 : v);  // no "-0"
  return text;
}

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

int nonzeros(const qz::LP& lp) { return lp.colStart.empty() ? 0 : lp.colStart.back(); }

std::string sizes(const qz::LP& lp) {
  return std::to_string(lp.numRows) + " rows, " + std::to_string(lp.numCols) + " columns, " +
         std::to_string(nonzeros(lp)) + " nonzeros";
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

int run(const Args& a) {
  Clock clock;
  qzclp::MpsModel model = qzclp::readMps(a.model);
  const double readMs = clock.lap();
  if (a.sense) model.lp.sense = *a.sense;
  const long integers = std::count_if(model.lp.integer.begin(), model.lp.integer.end(),
                                      [](char flag) { return flag != 0; });
  const std::string integerColumns =
      std::to_string(integers) + (integers == 1 ? " integer column" : " integer columns");
  if (integers > 0 && a.strict)
    throw std::runtime_error(a.model + ": " + integerColumns +
                             ", and --strict takes linear programs only");
  std::printf("model       %s: %s%s\n", model.name.c_str(), sizes(model.lp).c_str(),
              model.lp.sense == qz::Sense::maximise ? ", maximise" : "");
  if (integers > 0) {
    // Presolve would round the bounds of integer columns: the relaxation goes
    // in without its integer flags.
    std::printf("note        %s taken as continuous: the LP relaxation is %s\n",
                integerColumns.c_str(), a.command == "solve" ? "solved" : "presolved");
    model.lp.integer.clear();
  }
  if (!model.crossedBound.empty()) std::printf("note        %s\n", model.crossedBound.c_str());

  qz::Options options = a.options;
  if (!a.quiet) options.log = [](std::string_view line) {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  };
  qz::Presolver presolver(options);
  clock.lap();
  const qz::Outcome outcome = presolver.presolve(model.lp);
  const double presolveMs = clock.lap();
  if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) {
    if (outcome == qz::Outcome::unbounded)
      std::printf("presolve    unbounded: the objective has no %s bound (the dual is infeasible)\n",
                  model.lp.sense == qz::Sense::maximise ? "upper" : "lower");
    else
      std::printf("presolve    %s\n", qz::toString(outcome));
    std::printf("time        read %.2f ms, presolve %.2f ms\n", readMs, presolveMs);
    return outcome == qz::Outcome::unbounded ? kExitUnbounded : 1;
  }
  const qz::LP& reduced = presolver.reduced();
  std::printf("presolve    %s\n", reduction(model.lp, reduced).c_str());

  if (a.command == "presolve") {
    std::vector<std::string> rowNames, colNames;
    for (int i : presolver.originalRows()) rowNames.push_back(model.rowNames[i]);
    for (int j : presolver.originalCols()) colNames.push_back(model.colNames[j]);
    qzclp::writeMps(a.output, reduced, model.name, rowNames, colNames);
    const double writeMs = clock.lap();
    std::printf("written     %s\n", a.output.c_str());
    std::printf("time        read %.2f ms, presolve %.2f ms, write %.2f ms\n", readMs, presolveMs,
                writeMs);
    return 0;
  }

  const qzclp::SolveResult solved = qzclp::solve(reduced);
  const double solveMs = clock.lap();
  if (solved.status != qzclp::SolveStatus::optimal) {
    // No objective: an infeasible or unbounded LP has none worth printing.
    std::printf("solve       %s after %d CLP iterations\n", qzclp::toString(solved.status),
                solved.iterations);
    if (solved.status == qzclp::SolveStatus::disputed)
      std::printf("solve       CLP runs disagree: %s\n", solved.dispute.c_str());
    std::printf("time        read %.2f ms, presolve %.2f ms, solve %.2f ms\n", readMs, presolveMs,
                solveMs);
    return solved.status == qzclp::SolveStatus::unbounded ? kExitUnbounded : 1;
  }
  if (outcome == qz::Outcome::empty)
    std::printf("solve       nothing left to solve, objective %.12e\n", solved.objective);
  else
    std::printf("solve       optimal after %d CLP iterations, objective %.12e\n",
                solved.iterations, solved.objective);
  const qz::Solution full = presolver.postsolve(solved.solution);
  const double postsolveMs = clock.lap();
  std::printf("objective   %.12e\n", full.objective);
  const qzclp::Verification check =
      qzclp::verify(model.lp, full, kTolerance, &model.rowNames, &model.colNames);
  const double verifyMs = clock.lap();
  const bool ok = check.passed(kTolerance);
  std::printf("verify      %s: %s\n", ok ? "ok" : "FAILED", check.summary().c_str());
  const bool small =
      model.lp.numCols <= kSolutionPrintLimit && model.lp.numRows <= kSolutionPrintLimit;
  if (a.printSolution.value_or(small)) printSolution(model, full);
  std::printf("time        read %.2f ms, presolve %.2f ms, solve %.2f ms, postsolve %.2f ms, "
              "verify %.2f ms\n",
              readMs, presolveMs, solveMs, postsolveMs, verifyMs);
  return ok ? 0 : 1;
}

// An error line on stderr: everything on one line.
int fail(const std::string& text, int code) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "qzpresolve: %s\n", line.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printHelp(stderr, "");
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    printHelp(stdout, "");
    return 0;
  }
  if (first == "--version") {
    printVersion();
    return 0;
  }
  // COMMAND --help wins over whatever else is on the line.
  if (first == "solve" || first == "presolve")
    for (int k = 2; k < argc; ++k)
      if (std::string(argv[k]) == "--help" || std::string(argv[k]) == "-h") {
        printHelp(stdout, first);
        return 0;
      }
  Args args;
  try {
    args = parseArgs(argc, argv);
    return run(args);
  } catch (const UsageError& e) {
    return fail(std::string(e.what()) + " (see qzpresolve --help)", 2);
  } catch (const std::invalid_argument& e) {
    // A model CoinMpsIO read but the presolver refuses.
    return fail(args.model + ": " + e.what(), 2);
  } catch (const std::runtime_error& e) {
    return fail(e.what(), 2);
  } catch (const CoinError& e) {
    // Anything CoinUtils or CLP throws that the bridge did not turn into a
    // runtime_error.
    return fail(e.className() + "::" + e.methodName() + ": " + e.message(), 2);
  } catch (const std::exception& e) {
    return fail(std::string("internal error: ") + e.what(), 1);
  } catch (...) {
    return fail("internal error: an exception of unknown type", 1);
  }
}
