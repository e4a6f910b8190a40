/*
 * Turns the words of the command line into one Args value, or throws UsageError at the first thing
 * it cannot accept, and holds the help and version texts. parseArgs walks the words once: small
 * helpers convert the values, and local lambdas check that an option suits the command, has a
 * value and does not contradict an earlier one. What depends on several options, such as a missing
 * file name or an output that would overwrite an input, is judged after the walk, so options may
 * come in any order. commandSynopsis decides which words are commands, for the parser and the help
 * alike.
 */
#include "args.hpp"

#include <ClpConfig.h>
#include <CoinUtilsConfig.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "qzpresolve.h"

namespace qztool {
namespace {

// Printed by printHelp when the word it is given is no command; a known command gets its own
// synopsis instead.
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

// Printed in the help of each command, so an option that only some of them take names them in
// parentheses, as --tolerance does. For postsolve, printHelp adds a note on the options that come
// from the state file instead. A default stated here is text alone: changing it does not change
// what parseArgs returns.
const char* const kCommonOptions =
    "  --max, --min      maximise or minimise, whatever the model's OBJSENSE section\n"
    "                    says (default: as the model says, else minimise)\n"
    "  --strict          refuse a model with integer columns (default: take its LP\n"
    "                    relaxation, and say so)\n"
    "  --procedures N    enabled reductions (bit mask, default 63487); also --mask N\n"
    "  --bound-mode M    keep, tighten or relax bounds (or 0, 1, 2; default keep)\n"
    "  --no-scaling      do not scale the reduced problem\n"
    "  --time-limit S    stop CLP after S seconds (solve)\n"
    "  --tolerance T     the check's tolerance (default 1e-6): bounds, row activities,\n"
    "                    d = c - A'y and dual signs, each relative (solve, postsolve,\n"
    "                    check)\n"
    "  --log             print the library's messages (the default, on stderr with\n"
    "                    --json)\n"
    "  --quiet           print neither the library's messages nor the MPS reader's,\n"
    "                    nor CLP's progress\n"
    "  --json            print one JSON object on stdout and nothing else there\n"
    "Numbers are decimal. An option is given once; --max and --min, --quiet and\n"
    "--log, --solution and --no-solution exclude each other.\n";

const char* const kHelpOption = "  -h, --help        print this help\n";

// Here --solution is a switch without a value, while for postsolve and check it takes a file.
// parseArgs tells the two apart by the command.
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

// Null means that the word is no command, and isCommand rests on that. A new command needs a line
// here before parseArgs accepts it, and one in printHelp if it has options of its own.
const char* commandSynopsis(const std::string& command) {
  if (command == "solve") return kSolveSynopsis;
  if (command == "presolve") return kPresolveSynopsis;
  if (command == "postsolve") return kPostsolveSynopsis;
  if (command == "stats") return kStatsSynopsis;
  if (command == "check") return kCheckSynopsis;
  return nullptr;
}

// The whole text must be a number that fits an int: "12x" leaves end at the x and is refused.
// Empty text needs its own test, because strtol then leaves end on the terminating zero, just as
// after a good number.
int parseInt(const std::string& flag, const std::string& text) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
  // earlier call would make a good number look out of range.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);  // "017" is 17, "0x17" no number
  // Where long has 64 bits, 3000000000 raises no ERANGE, so the limits of a 32-bit int are tested
  // as well; without them the cast below would change the value. The lower limit is written as a
  // difference because 2147483648 does not fit a 32-bit long.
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

// Whether text reads whole as a number ("-1", "1e-3"): a value, not an option.
bool isNumberText(const std::string& text) {
  // Lets the value lambda in parseArgs tell "-1", which strtod reads to its end, from "-o", of
  // which it reads nothing.
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return !text.empty() && end != text.c_str() && *end == '\0';
}

// zeroAllowed is true for --progress, where 0 means every iteration, and false for --time-limit;
// it also decides whether the message says "positive". The isfinite test is needed beside v < 0:
// "nan" compares false with everything, and "inf" or "1e999" would pass as a very long time.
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
  // Passing ec selects the overloads that report file system errors through it instead of
  // throwing, so a path that cannot be examined does not end the parsing with a foreign exception.
  std::error_code ec;
  // For two existing files the file system itself is asked, so a symbolic or hard link to a file
  // counts as that file even though the names differ.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  // An output often does not exist yet, so the names are compared instead: weakly_canonical
  // resolves the part of the path that exists and tidies the rest. "out.mps" and "./out.mps" thus
  // come out equal.
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && pa == pb;
}

}  // namespace

bool isCommand(const std::string& word) { return commandSynopsis(word) != nullptr; }

// An empty or unknown command is no error here: it gets the general help with the options of all
// commands. The stream is the caller's choice.
void printHelp(std::FILE* to, const std::string& command) {
  const char* synopsis = commandSynopsis(command);
  if (synopsis != nullptr) {
    // stats falls through to the empty string because it has only the common options.
    const char* own = command == "solve"       ? kSolveOptions
                      : command == "presolve"  ? kPresolveOptions
                      : command == "postsolve" ? kPostsolveOptions
                      : command == "check"     ? kCheckOptions
                                               : "";
    // The texts are passed as arguments and not as the format, so a percent sign in one of them
    // would print as it stands. Each ends in a newline, so the extra one before the exit status
    // makes a blank line.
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

void printVersion() {
  // CLP_VERSION and COINUTILS_VERSION are macros of the included headers, so they name the
  // versions compiled against, not those of a shared library loaded at run time.
  std::printf("qzpresolve %s, built %s (CLP %s, CoinUtils %s)\n", libqzpresolve_version,
              libqzpresolve_build_date, CLP_VERSION, COINUTILS_VERSION);
}

// The caller must make sure that argv[1] exists, since it is read without looking at argc. --help
// and --version have no branch here and are refused like any unknown word, so they have to be
// dealt with before the call.
Args parseArgs(int argc, char** argv) {
  Args a;
  a.command = argv[1];
  if (!isCommand(a.command)) throw UsageError("unknown command '" + a.command + "'");
  // postsolve differs in three ways further down: its model is optional, --state names a file it
  // reads instead of one it writes, and the options of presolve are refused.
  const bool postsolve = a.command == "postsolve";
  // The commands that read a solution file.
  const bool readsSolution = postsolve || a.command == "check";
  // Returns quietly when the command is in the list and throws otherwise. The branches call it
  // before value(), so "stats m.mps --tolerance" is told that the option belongs elsewhere, not
  // that its value is missing.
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
  // Options that exclude each other share a key, so --min after --max finds the entry of --max and
  // throws. Repeating the same switch passes, and so does the same value under another spelling:
  // --mask 7 --procedures 7 is accepted, --mask 7 --procedures 8 is a conflict. Values are
  // compared as text, so 7 and 07 conflict too.
  auto once = [&](const std::string& key, const std::string& arg, const std::string& value) {
    // emplace leaves an existing entry alone, so a conflict is reported against the option as it
    // was first given.
    const auto [at, fresh] = given.emplace(key, std::make_pair(arg, value));
    if (fresh) return;
    const auto& [first, firstValue] = at->second;
    if (firstValue == value && (first == arg || !value.empty())) return;  // said again alike
    throw UsageError(arg + (value.empty() ? "" : " " + value) + " conflicts with " + first +
                     (firstValue.empty() ? "" : " " + firstValue));
  };
  // Words 0 and 1 are the program and the command. value() moves k on as well, so a word taken as
  // a value is not seen again as an option or a model.
  for (int k = 2; k < argc; ++k) {
    const std::string arg = argv[k];
    if (presolveOption.empty() &&
        (arg == "--mask" || arg == "--procedures" || arg == "--bound-mode" ||
         arg == "--no-scaling" || arg == "--max" || arg == "--min" || arg == "--strict"))
      presolveOption = arg;
    // The value of an option: the next word, which must not be an option.
    auto value = [&](const char* key = nullptr) -> std::string {
      // A lone "-" and negative numbers count as values, so --time-limit -5 gets the message about
      // seconds and not the one about a missing value. With "-o --state", the second word is an
      // option, so -o is reported instead of writing to a file called --state.
      const bool missing = k + 1 >= argc || (argv[k + 1][0] == '-' && argv[k + 1][1] != '\0' &&
                                             !isNumberText(argv[k + 1]));
      if (missing)
        throw UsageError(arg + " needs a value" +
                         (k + 1 < argc ? ", not the option '" + std::string(argv[k + 1]) + "'"
                                       : std::string()));
      const std::string v = argv[++k];
      // This runs before the caller converts the text, so a second, different value is reported as
      // a conflict even if it is also malformed.
      once(key != nullptr ? key : arg, arg, v);
      return v;
    };
    if (arg == "--mask" || arg == "--procedures") {
      // Both spellings are entered under --procedures, which is how once() sees them as one
      // option.
      a.options.procedureMask = parseInt(arg, value("--procedures"));
    } else if (arg == "--bound-mode") {
      const std::string mode = value();
      // The words and the digits set the same mode, but once() compares the text, so --bound-mode
      // keep followed by --bound-mode 0 is refused.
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
      // Switches without an opposite, like this one, skip once(): giving them twice sets the same
      // value again.
      a.json = true;
    } else if (arg == "--time-limit") {
      a.timeLimit = parseSeconds(arg, value(), false);
    } else if (arg == "--tolerance") {
      only(arg, {"solve", "postsolve", "check"});
      const std::string text = value();
      char* end = nullptr;
      a.tolerance = std::strtod(text.c_str(), &end);
      // Both ends are excluded, so 0 and 1 are refused. isfinite catches "nan", which would slip
      // through the two comparisons.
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
      // This branch must stand before the one that treats --solution as a switch; otherwise
      // postsolve and check could not name their file.
      a.solution = value();
    } else if (arg == "--basis") {
      only(arg, {"postsolve", "check"});
      a.basis = value();
    } else if (arg == "--solution" || arg == "--no-solution") {
      // For --solution, only solve, presolve and stats get this far, and the last two are refused
      // here. No value is taken, so in "solve --solution m.mps" the next word is the model.
      only(arg, {"solve"});
      once("--solution/--no-solution", arg, "");
      a.printSolution = arg == "--solution";
    } else if (arg == "--write-solution") {
      only(arg, {"solve"});
      a.writeSolution = value();
    } else if (arg == "--format") {
      only(arg, {"solve", "postsolve", "check"});
      // For solve this is the format of the file written, for postsolve and check that of the file
      // read; postsolve has --output-format for the other direction.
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
      // A lone "-" ends here too, so it cannot stand for a model, although value() would accept it
      // as the value of an option.
      throw UsageError("unknown option '" + arg + "'");
    } else if (a.model.empty()) {
      a.model = arg;
    } else {
      throw UsageError("more than one model given ('" + a.model + "', '" + arg + "')");
    }
  }
  // An empty word counts as not given in these tests: -o "" passes value() but is then reported as
  // a missing -o FILE.
  if (a.model.empty() && !postsolve) throw UsageError("no model given");
  if (a.command == "presolve" && a.output.empty()) throw UsageError("presolve needs -o FILE");
  if (postsolve && a.state.empty()) throw UsageError("postsolve needs --state FILE");
  if (readsSolution && a.solution.empty())
    throw UsageError(a.command + " needs --solution FILE");
  // Tested only after the walk, so a malformed value of such an option, or a missing --state or
  // --solution, is reported first.
  if (postsolve && !presolveOption.empty())
    throw UsageError(presolveOption + ": postsolve takes the sense and the options of presolve "
                     "from the state file");
  // --write-solution is accepted for solve alone, so the text default does not reach postsolve or
  // check. The next test then finds a format without a file to write only when --format was given
  // by itself.
  if (!a.writeSolution.empty() && !a.format) a.format = qzclp::SolutionFormat::text;
  if (a.format && a.command == "solve" && a.writeSolution.empty())
    throw UsageError("--format needs --write-solution FILE");
  // No output may overwrite an input, nor another output.
  const std::vector<std::pair<const char*, const std::string*>> inputs = {
      {"the model", &a.model},
      {"the state file", postsolve ? &a.state : nullptr},
      {"the solution file", postsolve ? &a.solution : nullptr}};
  // --state is listed on one side only: presolve writes the file and postsolve reads it. A null
  // path takes the entry out of the comparison, and an option that was not given is skipped
  // because its path is empty.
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
    // Starting at o + 1 compares each pair of outputs once. "presolve m.mps -o r.mps --state
    // ./r.mps" stops here even if neither file exists yet, since sameFile then compares the
    // resolved names.
    for (std::size_t p = o + 1; p < outputs.size(); ++p)
      if (outputs[p].second != nullptr && !outputs[p].second->empty() &&
          sameFile(*path, *outputs[p].second))
        throw UsageError(std::string(flag) + " and " + outputs[p].first + " name the same file " +
                         *path);
  }
  return a;
}

}  // namespace qztool
