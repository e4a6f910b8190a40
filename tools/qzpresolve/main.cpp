// qzpresolve: presolve an MPS model, solve it with CLP or hand the reduced
// model to any LP solver, and map that solver's answer back.
//
//   qzpresolve solve MODEL.mps[.gz] [--write-solution FILE] [options]
//   qzpresolve presolve MODEL.mps[.gz] -o REDUCED.mps[.gz] [--state STATE] [options]
//   qzpresolve postsolve --state STATE --solution REDUCED.sol [-o FULL.sol] [MODEL] [options]
//   qzpresolve stats MODEL.mps[.gz] [options]
//   qzpresolve check MODEL.mps[.gz] --solution FILE [--basis FILE] [options]
//   qzpresolve --version | --help | COMMAND --help
//
// solve prints the full solution after the check, as two tables in the
// model's names: each column's value, reduced cost and basis status, each
// row's activity, dual and basis status. By default only for models of at
// most 100 columns and 100 rows; --solution and --no-solution decide. A
// maximisation (OBJSENSE MAX, or --max) is reported in its own sense.
//
// With --json every command prints one JSON object on stdout and nothing
// else there (its schema is in the README).
//
// Exit status: 0 success (for solve and postsolve: a verified optimum), 1 no
// verified optimum (presolve or the solver found the model infeasible,
// presolve ran out of room, CLP failed, stopped or its runs disagreed, or the
// check failed), 2 usage or input error, 3 an unbounded objective, 130 (143)
// interrupted by SIGINT (SIGTERM).
#include <ClpConfig.h>
#include <CoinError.hpp>
#include <CoinUtilsConfig.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "check.hpp"
#include "clp_solver.hpp"
#include "interrupt.hpp"
#include "model_files.hpp"
#include "model_stats.hpp"
#include "mps_files.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "solution_file.hpp"
#include "solution_input.hpp"
#include "state_file.hpp"

namespace {

using Json = nlohmann::ordered_json;

const char* const kSynopsis =
    "usage: qzpresolve solve MODEL.mps[.gz] [options]\n"
    "       qzpresolve presolve MODEL.mps[.gz] -o REDUCED.mps[.gz] [--state STATE] [options]\n"
    "       qzpresolve postsolve --state STATE --solution REDUCED.sol [-o FULL.sol] [MODEL]\n"
    "                            [options]\n"
    "       qzpresolve stats MODEL.mps[.gz] [options]\n"
    "       qzpresolve check MODEL.mps[.gz] --solution FILE [--basis FILE] [options]\n"
    "       qzpresolve --version\n"
    "       qzpresolve [COMMAND] --help\n"
    "\n"
    "MODEL is an MPS file, or a CPLEX LP file when its name ends in .lp or .lp.gz.\n"
    "\n"
    "commands:\n"
    "  solve             presolve, solve the reduced model with CLP, postsolve, and\n"
    "                    check the solution against the model\n"
    "  presolve          presolve and write the reduced model as MPS, and with\n"
    "                    --state what postsolve needs\n"
    "  postsolve         map another solver's solution of the reduced model back to\n"
    "                    the model and check it there\n"
    "  stats             sizes, bound types, nonzeros per row and column, and the\n"
    "                    ranges of the magnitudes of a model\n"
    "  check             check a solution file (GLPK, HiGHS or qzpresolve) against\n"
    "                    a model\n";

const char* const kSolveSynopsis =
    "usage: qzpresolve solve MODEL.mps[.gz] [options]\n"
    "\n"
    "Presolves the model, solves the reduced model with CLP, maps the solution back\n"
    "to the model and checks it there (bounds, row activities, d = c - A'y, dual\n"
    "signs, basis size). The solution is printed in the model's names and sense.\n";

const char* const kPresolveSynopsis =
    "usage: qzpresolve presolve MODEL.mps[.gz] -o REDUCED.mps[.gz] [--state STATE] [options]\n"
    "\n"
    "Presolves the model and writes the reduced model as MPS, or as an LP file when\n"
    "the name ends in .lp (gzipped when it ends in .gz), in the model's names and\n"
    "objective sense. A non-zero objective\n"
    "constant is the cost of an extra column fixed at 1 (QZ_OBJ_CONSTANT), which\n"
    "every MPS reader takes alike. With --state, the state file holds everything\n"
    "postsolve needs; it is written to a temporary file and renamed.\n";

const char* const kPostsolveSynopsis =
    "usage: qzpresolve postsolve --state STATE --solution REDUCED.sol [-o FULL.sol] [MODEL]\n"
    "                            [options]\n"
    "\n"
    "Reads a solution of the reduced model that presolve --state wrote (GLPK's\n"
    "glpsol -w format, items by position; HiGHS's solution file of style 0 or 4,\n"
    "with --basis its basis file; or the qzpresolve text format, items by name),\n"
    "maps it back to the model and checks it there. Without a basis in the file\n"
    "the values and duals are mapped and checked, and the basis is said to be\n"
    "unknown; without duals (HiGHS's style 4) the values alone. With MODEL, the\n"
    "state must be of that model.\n";

const char* const kCheckSynopsis =
    "usage: qzpresolve check MODEL.mps[.gz] --solution FILE [--basis FILE] [options]\n"
    "\n"
    "Checks a solution file of the model itself (GLPK's glpsol -w, HiGHS's style 0\n"
    "or 4 with its basis file, or the qzpresolve text format) as solve checks its\n"
    "own: bounds, row activities, d = c - A'y, dual signs, basis size, and the\n"
    "objective the file states.\n";

const char* const kStatsSynopsis =
    "usage: qzpresolve stats MODEL.mps[.gz] [options]\n"
    "\n"
    "Prints what a modeller checks before solving: the sizes, the kinds of bounds\n"
    "of the rows and columns, the nonzeros per row and column, and the ranges of\n"
    "the magnitudes of the entries, costs and bounds.\n";

const char* const kCommonOptions =
    "  --max, --min      maximise or minimise, whatever the model's OBJSENSE section\n"
    "                    says (default: as the model says, else minimise)\n"
    "  --strict          refuse a model with integer columns (default: take its LP\n"
    "                    relaxation, and say so)\n"
    "  --procedures N    enabled reductions (bit mask, default 383); also --mask N\n"
    "  --bound-mode M    keep, tighten or relax bounds (or 0, 1, 2; default keep)\n"
    "  --no-scaling      do not scale the reduced problem\n"
    "  --time-limit S    stop CLP after S seconds (solve)\n"
    "  --tolerance T     the check's tolerance (default 1e-6): bounds, row activities,\n"
    "                    d = c - A'y and dual signs, each relative (solve, postsolve)\n"
    "  --log             print the library's messages (the default, on stderr with\n"
    "                    --json)\n"
    "  --quiet           print neither the library's messages nor the MPS reader's,\n"
    "                    nor CLP's progress\n"
    "  --json            print one JSON object on stdout and nothing else there\n"
    "Numbers are decimal. An option is given once; --max and --min, --quiet and\n"
    "--log, --solution and --no-solution exclude each other.\n";

const char* const kHelpOption = "  -h, --help        print this help\n";

const char* const kSolveOptions =
    "  --solution        print every column and row of the solution (the default\n"
    "                    for models of at most 100 columns and 100 rows)\n"
    "  --no-solution     do not print the solution\n"
    "  --write-solution FILE  write the full solution to FILE\n"
    "  --format F        the format of that file: text (default), glpk or highs\n"
    "  --progress S      CLP's progress on stderr every S seconds (default 5; 0:\n"
    "                    every iteration), unless --quiet\n";

const char* const kPresolveOptions =
    "  -o FILE           the file the reduced model is written to\n"
    "  --state FILE      the state file for postsolve\n"
    "  --no-objsense     write a maximisation without its OBJSENSE section (for\n"
    "                    readers without it, as GLPK's: solve with glpsol --max)\n";

const char* const kPostsolveOptions =
    "  --state FILE      the state file presolve wrote\n"
    "  --solution FILE   the solution of the reduced model\n"
    "  --basis FILE      a HiGHS basis file of it (HiGHS_basis_file v2)\n"
    "  --format F        its format, glpk, highs or text (default: by its first\n"
    "                    line)\n"
    "  -o FILE           write the full solution to FILE\n"
    "  --output-format F the format of that file: glpk, highs (style 0, with the\n"
    "                    basis) or text (default: as the solution's)\n";

const char* const kCheckOptions =
    "  --solution FILE   the solution file\n"
    "  --basis FILE      a HiGHS basis file (HiGHS_basis_file v2)\n"
    "  --format F        the solution's format, glpk, highs or text (default: by\n"
    "                    its first line)\n";

// The exit code of a model whose objective is unbounded.
constexpr int kExitUnbounded = 3;

const char* const kExitStatus =
    "exit status:\n"
    "  0  success (solve, postsolve: a verified optimum; presolve: files written)\n"
    "  1  no verified optimum: presolve or the solver found the model infeasible,\n"
    "     presolve ran out of room, CLP failed, stopped or its runs disagreed, or the\n"
    "     check failed\n"
    "  2  usage or input error: a bad option, a missing or malformed file, a model\n"
    "     that is no linear program, a file that cannot be written, a state file\n"
    "     that is truncated, corrupted or of another model or version\n"
    "  3  the objective is unbounded: the dual is infeasible (proved by presolve\n"
    "     or by the solver) and the model has a feasible point (a solve with a\n"
    "     zero objective); without one the model is infeasible (exit 1)\n"
    "  130, 143  interrupted by SIGINT (Ctrl-C) or SIGTERM: CLP is stopped, what\n"
    "     was done is reported, and no output file is left half written\n";

const char* commandSynopsis(const std::string& command) {
  if (command == "solve") return kSolveSynopsis;
  if (command == "presolve") return kPresolveSynopsis;
  if (command == "postsolve") return kPostsolveSynopsis;
  if (command == "stats") return kStatsSynopsis;
  if (command == "check") return kCheckSynopsis;
  return nullptr;
}

// The help of one command, or of the tool (command empty).
void printHelp(std::FILE* to, const std::string& command) {
  const char* synopsis = commandSynopsis(command);
  if (synopsis != nullptr) {
    const char* own = command == "solve"       ? kSolveOptions
                      : command == "presolve"  ? kPresolveOptions
                      : command == "postsolve" ? kPostsolveOptions
                      : command == "check"     ? kCheckOptions
                                               : "";
    std::fprintf(to, "%s\noptions:\n%s%s%s%s\n%s", synopsis, own, kCommonOptions, kHelpOption,
                 command == "postsolve"
                     ? "postsolve takes the sense and the options of presolve (--max, --min,\n"
                       "--strict, --procedures, --bound-mode, --no-scaling) from the state file.\n"
                     : "",
                 kExitStatus);
  } else {
    std::fprintf(to, "%s\noptions of every command:\n%s%s\noptions of solve:\n%s\n"
                 "options of presolve:\n%s\noptions of postsolve:\n%s\noptions of check:\n%s\n%s",
                 kSynopsis, kCommonOptions, kHelpOption, kSolveOptions, kPresolveOptions,
                 kPostsolveOptions, kCheckOptions, kExitStatus);
  }
}

// One line: the library's version and build date (its exported symbols),
// and the versions of CLP and CoinUtils the tool was built with.
void printVersion() {
  std::printf("qzpresolve %s, built %s (CLP %s, CoinUtils %s)\n", libqzpresolve_version,
              libqzpresolve_build_date, CLP_VERSION, COINUTILS_VERSION);
}

// The check's default tolerance (--tolerance).
constexpr double kTolerance = 1e-6;
// Models up to this many columns and rows get their solution printed unless
// --no-solution is given.
constexpr int kSolutionPrintLimit = 100;
// The name of the reduced model's column that carries the objective constant
// (with a number behind it when the model has a column of that name).
constexpr const char* kConstantColumn = "QZ_OBJ_CONSTANT";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Args {
  std::string command, model, output, state, solution, basis, writeSolution;
  qz::Options options;
  bool quiet = false;
  bool strict = false;
  bool json = false;
  bool log = false;
  bool objsense = true;
  double timeLimit = 0.0;
  double tolerance = kTolerance;
  double progressSeconds = 5.0;  // CLP's progress line this often on a long solve
  std::optional<bool> printSolution;  // empty: decided by the model's size
  std::optional<qz::Sense> sense;     // empty: as the model says
  std::optional<qzclp::SolutionFormat> format, outputFormat;
};

int parseInt(const std::string& flag, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);  // "017" is 17, "0x17" no number
  if (text.empty() || *end != '\0' || errno == ERANGE || v < -2147483647L - 1 ||
      v > 2147483647L)
    throw UsageError(flag + ": '" + text + "' is not a decimal integer");
  return static_cast<int>(v);
}

qzclp::SolutionFormat parseFormat(const std::string& flag, const std::string& text) {
  const auto format = qzclp::parseSolutionFormat(text);
  if (!format) throw UsageError(flag + ": '" + text + "' is not glpk, highs or text");
  return *format;
}

bool isCommand(const std::string& word) { return commandSynopsis(word) != nullptr; }

// Whether text reads whole as a number ("-1", "1e-3"): a value, not an option.
bool isNumberText(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return !text.empty() && end != text.c_str() && *end == '\0';
}

double parseSeconds(const std::string& flag, const std::string& text, bool zeroAllowed) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0 || (!zeroAllowed && v == 0))
    throw UsageError(flag + ": '" + text + "' is not a " + (zeroAllowed ? "" : "positive ") +
                     "number of seconds");
  return v;
}

// Whether two paths name the same file (the second need not exist yet).
bool sameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && pa == pb;
}

Args parseArgs(int argc, char** argv) {
  Args a;
  a.command = argv[1];
  if (!isCommand(a.command)) throw UsageError("unknown command '" + a.command + "'");
  const bool postsolve = a.command == "postsolve";
  // The commands that read a solution file.
  const bool readsSolution = postsolve || a.command == "check";
  auto only = [&](const std::string& arg, std::initializer_list<const char*> commands) {
    for (const char* c : commands)
      if (a.command == c) return;
    std::string list;
    for (const char* c : commands) list += (list.empty() ? "" : " and ") + std::string(c);
    throw UsageError(arg + " belongs to " + list);
  };
  // The first option of presolve given to postsolve, which takes them all
  // from the state file.
  std::string presolveOption;
  // Each option as it was given first, by its own name (--mask and
  // --procedures are one option), with its value.
  std::map<std::string, std::pair<std::string, std::string>> given;
  auto once = [&](const std::string& key, const std::string& arg, const std::string& value) {
    const auto [at, fresh] = given.emplace(key, std::make_pair(arg, value));
    if (fresh) return;
    const auto& [first, firstValue] = at->second;
    if (firstValue == value && (first == arg || !value.empty())) return;  // said again alike
    throw UsageError(arg + (value.empty() ? "" : " " + value) + " conflicts with " + first +
                     (firstValue.empty() ? "" : " " + firstValue));
  };
  for (int k = 2; k < argc; ++k) {
    const std::string arg = argv[k];
    if (presolveOption.empty() &&
        (arg == "--mask" || arg == "--procedures" || arg == "--bound-mode" ||
         arg == "--no-scaling" || arg == "--max" || arg == "--min" || arg == "--strict"))
      presolveOption = arg;
    // The value of an option: the next word, which must not be an option.
    auto value = [&](const char* key = nullptr) -> std::string {
      const bool missing = k + 1 >= argc || (argv[k + 1][0] == '-' && argv[k + 1][1] != '\0' &&
                                             !isNumberText(argv[k + 1]));
      if (missing)
        throw UsageError(arg + " needs a value" +
                         (k + 1 < argc ? ", not the option '" + std::string(argv[k + 1]) + "'"
                                       : std::string()));
      const std::string v = argv[++k];
      once(key != nullptr ? key : arg, arg, v);
      return v;
    };
    if (arg == "--mask" || arg == "--procedures") {
      a.options.procedureMask = parseInt(arg, value("--procedures"));
    } else if (arg == "--bound-mode") {
      const std::string mode = value();
      if (mode == "keep" || mode == "0")
        a.options.boundMode = qz::BoundMode::keep;
      else if (mode == "tighten" || mode == "1")
        a.options.boundMode = qz::BoundMode::tighten;
      else if (mode == "relax" || mode == "2")
        a.options.boundMode = qz::BoundMode::relax;
      else
        throw UsageError("--bound-mode: '" + mode + "' is not keep, tighten or relax (0, 1 or 2)");
    } else if (arg == "--no-scaling") {
      a.options.scaling = false;
    } else if (arg == "--quiet" || arg == "--log") {
      once("--quiet/--log", arg, "");
      (arg == "--quiet" ? a.quiet : a.log) = true;
    } else if (arg == "--json") {
      a.json = true;
    } else if (arg == "--time-limit") {
      a.timeLimit = parseSeconds(arg, value(), false);
    } else if (arg == "--tolerance") {
      only(arg, {"solve", "postsolve"});
      const std::string text = value();
      char* end = nullptr;
      a.tolerance = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !std::isfinite(a.tolerance) || a.tolerance <= 0 ||
          a.tolerance >= 1)
        throw UsageError("--tolerance: '" + text + "' is not a number between 0 and 1");
    } else if (arg == "--progress") {
      only(arg, {"solve"});
      a.progressSeconds = parseSeconds(arg, value(), true);
    } else if (arg == "--max" || arg == "--min") {
      once("--max/--min", arg, "");
      a.sense = arg == "--max" ? qz::Sense::maximise : qz::Sense::minimise;
    } else if (arg == "--strict") {
      a.strict = true;
    } else if (arg == "--solution" && readsSolution) {
      a.solution = value();
    } else if (arg == "--basis") {
      only(arg, {"postsolve", "check"});
      a.basis = value();
    } else if (arg == "--solution" || arg == "--no-solution") {
      only(arg, {"solve"});
      once("--solution/--no-solution", arg, "");
      a.printSolution = arg == "--solution";
    } else if (arg == "--write-solution") {
      only(arg, {"solve"});
      a.writeSolution = value();
    } else if (arg == "--format") {
      only(arg, {"solve", "postsolve", "check"});
      a.format = parseFormat(arg, value());
    } else if (arg == "--output-format") {
      only(arg, {"postsolve"});
      a.outputFormat = parseFormat(arg, value());
    } else if (arg == "--state") {
      only(arg, {"presolve", "postsolve"});
      a.state = value();
    } else if (arg == "--no-objsense") {
      only(arg, {"presolve"});
      a.objsense = false;
    } else if (arg == "-o") {
      only(arg, {"presolve", "postsolve"});
      a.output = value();
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else if (a.model.empty()) {
      a.model = arg;
    } else {
      throw UsageError("more than one model given ('" + a.model + "', '" + arg + "')");
    }
  }
  if (a.model.empty() && !postsolve) throw UsageError("no model given");
  if (a.command == "presolve" && a.output.empty()) throw UsageError("presolve needs -o FILE");
  if (postsolve && a.state.empty()) throw UsageError("postsolve needs --state FILE");
  if (readsSolution && a.solution.empty())
    throw UsageError(a.command + " needs --solution FILE");
  if (postsolve && !presolveOption.empty())
    throw UsageError(presolveOption + ": postsolve takes the sense and the options of presolve "
                     "from the state file");
  if (!a.writeSolution.empty() && !a.format) a.format = qzclp::SolutionFormat::text;
  if (a.format && a.command == "solve" && a.writeSolution.empty())
    throw UsageError("--format needs --write-solution FILE");
  // No output may overwrite an input, nor another output.
  const std::vector<std::pair<const char*, const std::string*>> inputs = {
      {"the model", &a.model},
      {"the state file", postsolve ? &a.state : nullptr},
      {"the solution file", postsolve ? &a.solution : nullptr}};
  const std::vector<std::pair<const char*, const std::string*>> outputs = {
      {"-o", &a.output},
      {"--state", postsolve ? nullptr : &a.state},
      {"--write-solution", &a.writeSolution}};
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    const auto& [flag, path] = outputs[o];
    if (path == nullptr || path->empty()) continue;
    for (const auto& [what, input] : inputs)
      if (input != nullptr && !input->empty() && sameFile(*path, *input))
        throw UsageError(std::string(flag) + " " + *path + " is " + what +
                         ", which would be overwritten");
    for (std::size_t p = o + 1; p < outputs.size(); ++p)
      if (outputs[p].second != nullptr && !outputs[p].second->empty() &&
          sameFile(*path, *outputs[p].second))
        throw UsageError(std::string(flag) + " and " + outputs[p].first + " name the same file " +
                         *path);
  }
  return a;
}

class Clock {
 public:
  // Seconds since the last call (or construction).
  double lap() {
    const auto now = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return s;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// What a command reports: lines with a 12-character tag on stdout, or, with
// --json, one object printed at the end. The times of the phases go into both.
class Report {
 public:
  Report(const std::string& command, bool json) : json_(json) { object_["command"] = command; }
  bool json() const { return json_; }
  // A line "tag         text" (not with --json).
  void say(const char* tag, const std::string& text) const {
    if (json_) return;
    std::string line = tag;
    line.resize(std::max<std::size_t>(12, line.size() + 1), ' ');
    std::printf("%s%s\n", line.c_str(), text.c_str());
  }
  Json& operator[](const char* key) { return object_[key]; }
  // The seconds a phase took ("read_state": "read state 0.42 ms" on the line).
  void time(const char* phase, double seconds) {
    object_["times"][phase] = seconds;
    std::string name = phase;
    std::replace(name.begin(), name.end(), '_', ' ');
    char text[32];
    std::snprintf(text, sizeof text, " %.2f ms", seconds * 1e3);
    times_ += (times_.empty() ? "" : ", ") + name + text;
  }
  // The times line, and the JSON object with --json.
  void finish() {
    say("time", times_);
    if (json_) std::printf("%s\n", object_.dump().c_str());
  }

 private:
  bool json_;
  // The keys every command has come first, in this order.
  Json object_ = {{"command", nullptr}, {"status", nullptr},  {"objective", nullptr},
                  {"original", nullptr}, {"reduced", nullptr}, {"times", Json::object()},
                  {"checks", Json::object()}};
  std::string times_;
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

std::string scientific(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12e", v);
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

int nonzeros(const qz::LP& lp) { return lp.colStart.empty() ? 0 : lp.colStart.back(); }

std::string sizes(const qz::LP& lp) {
  return std::to_string(lp.numRows) + " rows, " + std::to_string(lp.numCols) + " columns, " +
         std::to_string(nonzeros(lp)) + " nonzeros";
}

Json sizesJson(const qz::LP& lp) {
  return Json{{"rows", lp.numRows}, {"columns", lp.numCols}, {"nonzeros", nonzeros(lp)}};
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

// The library's message lines: on stdout, or on stderr with --json (whose
// stdout holds the object only), unless --quiet.
qz::Options withLog(const Args& a) {
  qz::Options options = a.options;
  if (a.quiet || (a.json && !a.log)) return options;
  std::FILE* to = a.json ? stderr : stdout;
  options.log = [to](std::string_view line) {
    std::fprintf(to, "%.*s\n", static_cast<int>(line.size()), line.data());
  };
  return options;
}

// Reads the model with the sense of --max/--min, and takes the LP relaxation
// of a model with integer columns (presolve would round their bounds).
qzclp::MpsModel readModel(const Args& a, Report& report, Clock& clock) {
  qzclp::MpsModel model = qzclp::readModelFile(a.model);
  report.time("read", clock.lap());
  qzclp::stopIfInterrupted();
  if (a.sense) model.lp.sense = *a.sense;
  const long integers = std::count_if(model.lp.integer.begin(), model.lp.integer.end(),
                                      [](char flag) { return flag != 0; });
  const std::string integerColumns =
      std::to_string(integers) + (integers == 1 ? " integer column" : " integer columns");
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
    model.lp.integer.clear();
  }
  if (!model.crossedBound.empty()) {
    report.say("note", model.crossedBound);
    notes.push_back(model.crossedBound);
  }
  if (!notes.empty()) report["notes"] = notes;
  Json warnings = Json::array();
  for (const std::string& w : model.warnings) {
    report.say("warning", w);
    warnings.push_back(w);
  }
  if (!warnings.empty()) report["warnings"] = warnings;
  return model;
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

// Checks a full solution against the model and says so; true when it passed.
bool check(const qz::LP& lp, const std::vector<std::string>& rowNames,
           const std::vector<std::string>& colNames, const qz::Solution& full, bool basisKnown,
           double tolerance, Report& report, Clock& clock, bool dualsKnown = true) {
  const qzclp::Verification v =
      qzclp::verify(lp, full, tolerance, &rowNames, &colNames, basisKnown, dualsKnown);
  report.time("verify", clock.lap());
  const bool ok = v.passed(tolerance);
  report.say("verify", std::string(ok ? "ok" : "FAILED") + ": " + v.summary());
  report["checks"] = checksJson(v, ok, tolerance);
  return ok;
}

// A full solution as a solution file's items: "optimal" when it passed the
// check, else "unverified" (GLPK's format: status undefined), so that no
// reader takes a solution that failed the check for a good one.
qzclp::SolutionData solutionData(const qz::Solution& full, bool basisKnown, bool verified,
                                 bool dualsKnown) {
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

// A name for the constant's column that no column of the model has.
std::string constantColumnName(const std::vector<std::string>& colNames) {
  const std::unordered_set<std::string> taken(colNames.begin(), colNames.end());
  std::string name = kConstantColumn;
  for (int k = 1; taken.count(name) != 0; ++k) name = kConstantColumn + std::to_string(k);
  return name;
}

int runStats(const Args& a, Report& report) {
  Clock clock;
  const qzclp::MpsModel model = readModel(a, report, clock);
  const qzclp::ModelStats s = qzclp::modelStats(model.lp);
  report.time("stats", clock.lap());
  auto range = [](const qzclp::Range& r) {
    return r.count == 0 ? std::string("none")
                        : std::to_string(r.count) + " in [" + number(r.min) + ", " +
                              number(r.max) + "]";
  };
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
  auto rangeJson = [](const qzclp::Range& r) {
    return Json{{"count", r.count}, {"min", r.min}, {"max", r.max}};
  };
  auto countsJson = [](const qzclp::Counts& c) {
    return Json{{"min", c.min}, {"max", c.max}, {"mean", c.mean}, {"empty", c.empty},
                {"singletons", c.singletons}};
  };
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
  report["checks"] = Json::object();
  report.finish();
  return 0;
}

// Writes a full solution with the status of its check, and says so; a
// solution that failed the check is also said on stderr.
void writeFullSolution(const std::string& path, const qzclp::SolutionLayout& layout,
                       const qz::Solution& full, bool basisKnown, bool verified,
                       qzclp::SolutionFormat format, Report& report, bool dualsKnown = true) {
  const qzclp::SolutionData data = solutionData(full, basisKnown, verified, dualsKnown);
  qzclp::writeSolution(path, layout, data, format);
  report.say("written", path + (verified ? "" : " (status unverified: the check failed)"));
  report["files"] = Json{{"solution", path}, {"solution_status", data.status}};
  if (!verified)
    std::fprintf(stderr,
                 "qzpresolve: %s: the solution failed the check and is written with the status "
                 "unverified\n",
                 path.c_str());
}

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
    write.constantColumn = constantColumnName(model.colNames);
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

// What a solution file read says of itself; an exit code when it is no
// optimum (infeasible 1, unbounded 3), nothing to say otherwise.
std::optional<int> solutionVerdict(const Args& a, const qzclp::SolutionData& in, Report& report) {
  const bool optimal = in.status == "optimal";
  report.say("solution", a.solution + ": " + in.status +
                             (!optimal || in.dualsKnown ? "" : ", primal values only") +
                             (!optimal || in.basisKnown ? "" : ", the basis is not known"));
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
  return std::nullopt;
}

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
  if (!a.model.empty()) {
    const qzclp::MpsModel model = qzclp::readModelFile(a.model);
    const std::string difference = differenceTo(model, original, state);
    if (!difference.empty())
      throw std::runtime_error(a.state + ": not the state of " + a.model + " (" + difference +
                               ")");
    report.time("read_model", clock.lap());
  }

  qzclp::SolutionLayout layout{state.modelName, &reduced, {}, {}, state.constantColumn};
  for (int i : presolver.originalRows()) layout.rowNames.push_back(state.rowNames[i]);
  for (int j : presolver.originalCols()) layout.colNames.push_back(state.colNames[j]);
  // A reduced model written as LP has columns of its own for its ranged rows.
  const qzclp::RangeColumns ranged =
      qzclp::withRangeColumns(reduced, layout.rowNames, layout.colNames);
  if (state.rangeColumns) {
    layout.lp = &ranged.lp;
    layout.colNames = ranged.colNames;
  }
  qzclp::SolutionData in = qzclp::readSolutionFiles(a.solution, a.basis, layout, a.format);
  if (state.rangeColumns) in = qzclp::foldRangeColumns(in, ranged, reduced.numCols);
  report.time("read_solution", clock.lap());
  if (const std::optional<int> code = solutionVerdict(a, in, report)) return *code;
  qz::ReducedSolution rs;
  rs.x = in.colValue;
  rs.reducedCost = in.colDual;
  rs.rowDual = in.rowDual;
  if (in.basisKnown) {
    rs.colStatus = in.colStatus;
    rs.rowStatus = in.rowStatus;
  }
  qzclp::stopIfInterrupted();
  const qz::Solution full = presolver.postsolve(rs);
  report.time("postsolve", clock.lap());
  report.say("objective", scientific(full.objective));
  report["objective"] = full.objective;
  const bool ok = check(original, state.rowNames, state.colNames, full, in.basisKnown,
                        a.tolerance, report, clock, in.dualsKnown);
  report["status"] = ok ? "optimal" : "unverified";
  if (!a.output.empty()) {
    const qzclp::SolutionFormat format =
        a.outputFormat.value_or(a.format.value_or(in.format));
    qzclp::SolutionLayout fullLayout{state.modelName, &original, state.rowNames, state.colNames,
                                     ""};
    writeFullSolution(a.output, fullLayout, full, in.basisKnown, ok, format, report,
                      in.dualsKnown);
  }
  report.finish();
  return ok ? 0 : 1;
}

// An error line on stderr: everything on one line. With --json also the
// object {"status": "error", "error": ...} on stdout.
int fail(const std::string& text, int code, bool json) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "qzpresolve: %s\n", line.c_str());
  if (json)
    std::printf("%s\n", Json{{"status", "error"}, {"error", line}}
                            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                            .c_str());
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
  bool json = false;
  for (int k = 2; k < argc; ++k) {
    const std::string arg = argv[k];
    if (isCommand(first) && (arg == "--help" || arg == "-h")) {
      printHelp(stdout, first);
      return 0;
    }
    json = json || arg == "--json";
  }
  Args args;
  try {
    args = parseArgs(argc, argv);
    qzclp::installInterruptHandlers();
    Report report(args.command, args.json);
    try {
      if (args.command == "stats") return runStats(args, report);
      if (args.command == "postsolve") return runPostsolve(args, report);
      if (args.command == "check") return runCheck(args, report);
      return runPresolveOrSolve(args, report);
    } catch (const qzclp::Interrupted& e) {
      // What was done is said; no output file was renamed into place.
      report.say("interrupted", std::string(e.what()) + ": no file written after the signal");
      report["status"] = "interrupted";
      report["signal"] = e.signal == SIGTERM ? "SIGTERM" : "SIGINT";
      report.finish();
      return 128 + e.signal;
    }
  } catch (const UsageError& e) {
    return fail(std::string(e.what()) + " (see qzpresolve --help)", 2, json);
  } catch (const std::invalid_argument& e) {
    // A model CoinMpsIO read but the presolver refuses.
    return fail(args.model + ": " + e.what(), 2, json);
  } catch (const std::runtime_error& e) {
    return fail(e.what(), 2, json);
  } catch (const CoinError& e) {
    // Anything CoinUtils or CLP throws that the bridge did not turn into a
    // runtime_error.
    return fail(e.className() + "::" + e.methodName() + ": " + e.message(), 2, json);
  } catch (const std::exception& e) {
    return fail(std::string("internal error: ") + e.what(), 1, json);
  } catch (...) {
    return fail("internal error: an exception of unknown type", 1, json);
  }
}
