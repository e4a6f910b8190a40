// The tool as a bridge to another solver: `qzpresolve presolve --state`,
// GLPK's glpsol on the reduced MPS file writing its solution, `qzpresolve
// postsolve` mapping it back, and the full solution checked against the
// original model and its known optimum. Every Netlib model takes the basic
// solution's path; the bundled examples also the interior-point one (no
// basis) and the tool's own text format (the reduced model solved by CLP
// through `qzpresolve solve --write-solution`). Then the bad inputs of
// postsolve: broken state files, states of another model, unknown names and
// malformed solution files give exit 2 and one line naming the fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "model_set.hpp"
#include "scratch.hpp"
#include "state_file.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr double kObjectiveTolerance = 1e-6;

const fs::path kWork = QZ_TOOL_TEST_WORK_DIR;

struct Result {
  int exit = -1;
  std::string out, err;
  std::string command;  // for the failure messages
};

// Runs a program (no shell: the arguments go as they are) with stdout and
// stderr caught in files of the folder dir.
Result run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
  Result r;
  r.command = program;
  for (const std::string& a : args) r.command += " " + a;
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    r.err = "cannot start " + program;
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

Result tool(const fs::path& dir, const std::vector<std::string>& args) {
  return run(dir, QZ_TOOL_PATH, args);
}

// The JSON object of a --json run, which must be all of its stdout.
Json jsonOf(const Result& r) {
  try {
    return Json::parse(r.out);
  } catch (const Json::exception& e) {
    ADD_FAILURE() << r.command << ": stdout is no JSON object (" << e.what() << "):\n" << r.out;
    return Json::object();
  }
}

fs::path freshDir(const std::string& name) {
  const fs::path dir = kWork / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

bool haveGlpsol() { return !std::string(QZ_GLPSOL_PATH).empty(); }

// A model of the round trip and how to run it.
struct Case {
  std::string name;
  fs::path model;
  std::optional<double> optimum;  // the known optimum, when there is one
  bool maximise = false;          // written without OBJSENSE, solved with glpsol --max
  std::vector<std::string> presolveOptions = {};
  // glpsol's interior-point method has a solution for it (it has none for
  // a model without rows).
  bool interior = true;
  std::vector<std::string> glpsolOptions = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Checks a postsolve run: exit 0, status optimal, every check passed, a basis
// of m items when the solution had one, and the objective of the model.
void checkPostsolved(const Case& c, const Result& post, bool basisKnown,
                     std::optional<double> objective) {
  ASSERT_EQ(post.exit, 0) << post.command << "\n" << post.out << post.err;
  const Json j = jsonOf(post);
  EXPECT_EQ(j.value("status", ""), "optimal") << post.out;
  const Json checks = j.value("checks", Json::object());
  EXPECT_TRUE(checks.value("passed", false)) << post.out;
  EXPECT_EQ(checks.value("basis_known", !basisKnown), basisKnown) << post.out;
  if (basisKnown) {
    EXPECT_EQ(checks.value("basic", -1), j.value("original", Json::object()).value("rows", -2))
        << post.out;
  }
  ASSERT_TRUE(j.contains("objective") && j["objective"].is_number()) << post.out;
  const double got = j["objective"].get<double>();
  if (objective) {
    EXPECT_LE(std::fabs(got - *objective), kObjectiveTolerance * std::max(1.0, std::fabs(*objective)))
        << c.name << ": objective " << got << ", expected " << *objective;
  }
}

// presolve --state on the case's model into dir; the reduced model's path.
fs::path presolveInto(const Case& c, const fs::path& dir) {
  std::vector<std::string> args{"presolve", c.model.string(), "-o", (dir / "reduced.mps").string(),
                                "--state", (dir / "state.qzs").string(), "--quiet", "--json"};
  if (c.maximise) args.push_back("--no-objsense");
  args.insert(args.end(), c.presolveOptions.begin(), c.presolveOptions.end());
  const Result r = tool(dir, args);
  EXPECT_EQ(r.exit, 0) << r.command << "\n" << r.out << r.err;
  const Json j = jsonOf(r);
  EXPECT_TRUE(j.value("status", "") == "reduced" || j.value("status", "") == "empty") << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
  const Json original = j.value("original", Json::object());
  const Json reduced = j.value("reduced", Json::object());
  std::printf("%-10s %6d %6d %8d -> %6d %6d %8d\n", c.name.c_str(), original.value("rows", 0),
              original.value("columns", 0), original.value("nonzeros", 0),
              reduced.value("rows", 0), reduced.value("columns", 0),
              reduced.value("nonzeros", 0));
  return dir / "reduced.mps";
}

// glpsol on the reduced model, its solution written to solution; interior
// with --interior (a solution without basis).
void glpsol(const Case& c, const fs::path& dir, const fs::path& reduced, const fs::path& solution,
            bool interior) {
  std::vector<std::string> args{"--freemps", reduced.string(), "-w", solution.string()};
  if (c.maximise) args.push_back("--max");
  if (interior) args.push_back("--interior");
  args.insert(args.end(), c.glpsolOptions.begin(), c.glpsolOptions.end());
  const Result g = run(dir, QZ_GLPSOL_PATH, args);
  ASSERT_EQ(g.exit, 0) << g.command << "\n" << g.out << g.err;
}

Result postsolve(const fs::path& dir, const fs::path& solution, const Case& c) {
  return tool(dir, {"postsolve", "--state", (dir / "state.qzs").string(), "--solution",
                    solution.string(), "-o", (dir / "full.sol").string(), c.model.string(),
                    "--quiet", "--json"});
}

std::vector<Case> netlibCases() {
  std::vector<Case> cases;
  const fs::path dir = qzclp::findModelDir(QZ_DEFAULT_NETLIB_DIR);
  if (dir.empty()) return cases;
  const std::map<std::string, double> optima = qzclp::readOptima(dir / "optima.csv");
  for (const auto& [name, file] : qzclp::modelFiles(dir)) {
    const auto optimum = optima.find(name);
    Case c{name, file, optimum == optima.end() ? std::nullopt : std::optional(optimum->second)};
    // On the scaled reductions of these, glpsol's floating-point simplex
    // stops short: on ganges and greenbea its "optimum" breaks basic bounds
    // by up to 1e-2 in the reduced model itself (ganges: D0501 at -0.0075,
    // lower bound 0; its exact simplex, glpsol --exact, finds the true
    // optimum); on pilot it ends 1.3e-3 above the optimum with reduced costs
    // of the wrong sign up to 4e-7, inside its own tolerance; on grow7 its
    // answer breaks a reduced row by 6e-7, which is 1.6e-6 in the model's
    // units. They go through GLPK unscaled; CLP's round trip covers them
    // scaled. Unscaled, ganges's reduced model still gets an answer 1.3e-6
    // off a row: it goes scaled through glpsol --exact.
    if (name == "greenbea" || name == "pilot" || name == "grow7")
      c.presolveOptions = {"--no-scaling"};
    if (name == "ganges") c.glpsolOptions = {"--exact"};
    cases.push_back(c);
  }
  return cases;
}

// The bundled examples (refinery's optimum as `qzpresolve solve` finds it),
// a maximisation, and a model presolve empties: glpsol solves a reduced
// model of no row and the constant's column only.
std::vector<Case> exampleCases() {
  return {{"refinery", QZ_EXAMPLES_DIR "/refinery.mps", std::nullopt, false},
          {"maximise", QZ_TOOL_TESTS_DIR "/maximise.mps", 596.66666666666667, true},
          {"emptied", QZ_TOOL_TESTS_DIR "/emptied.mps", -7.0, false, {"--bound-mode", "tighten"},
           false}};
}

class GlpkNetlib : public ::testing::TestWithParam<Case> {};

TEST_P(GlpkNetlib, BasicSolutionMapsBackToTheOptimum) {
  if (!haveGlpsol()) GTEST_SKIP() << "glpsol not found (Debian: glpk-utils, scripts/setup installs it)";
  const Case& c = GetParam();
  if (c.model.empty())
    GTEST_SKIP() << "no Netlib folder: set QZ_NETLIB_DIR, or put the models at "
                 << QZ_DEFAULT_NETLIB_DIR;
  ASSERT_TRUE(c.optimum) << c.name << " has no optimum in optima.csv";
  const fs::path dir = freshDir("glpk-" + c.name);
  const fs::path reduced = presolveInto(c, dir);
  ASSERT_NO_FATAL_FAILURE(glpsol(c, dir, reduced, dir / "reduced.sol", false));
  checkPostsolved(c, postsolve(dir, dir / "reduced.sol", c), true, c.optimum);
  // The full solution is a GLPK solution of the model: glpsol's own reading
  // of the model has the same rows and columns.
  const std::string full = readFile(dir / "full.sol");
  EXPECT_NE(full.find("\ns bas "), std::string::npos) << full.substr(0, 400);
  EXPECT_NE(full.rfind("e o f\n"), std::string::npos);
}

// The models the test finds, or one case that says none were found.
std::vector<Case> netlibOrNone() {
  std::vector<Case> cases = netlibCases();
  if (cases.empty()) cases.push_back({"no_netlib_models", "", std::nullopt, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Models, GlpkNetlib, ::testing::ValuesIn(netlibOrNone()), caseName);

class ToolExamples : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!haveGlpsol()) GTEST_SKIP() << "glpsol not found (Debian: glpk-utils)";
    // A folder of each test's own ("GlpkBasicSolution-refinery"): ctest runs
    // them side by side.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = freshDir(name);
    reduced_ = presolveInto(GetParam(), dir_);
  }
  // The optimum `qzpresolve solve` finds on the model.
  double solvedOptimum() const {
    std::vector<std::string> args{"solve", GetParam().model.string(), "--quiet", "--json"};
    const Result r = tool(dir_, args);
    EXPECT_EQ(r.exit, 0) << r.out << r.err;
    return jsonOf(r).value("objective", 0.0);
  }
  fs::path dir_, reduced_;
};

TEST_P(ToolExamples, GlpkBasicSolution) {
  glpsol(GetParam(), dir_, reduced_, dir_ / "reduced.sol", false);
  checkPostsolved(GetParam(), postsolve(dir_, dir_ / "reduced.sol", GetParam()), true,
                  GetParam().optimum.value_or(solvedOptimum()));
}

TEST_P(ToolExamples, GlpkInteriorSolutionHasValuesAndDualsButNoBasis) {
  if (!GetParam().interior) GTEST_SKIP() << "glpsol has no interior-point solution for it";
  glpsol(GetParam(), dir_, reduced_, dir_ / "reduced.sol", true);
  const Result post = postsolve(dir_, dir_ / "reduced.sol", GetParam());
  checkPostsolved(GetParam(), post, false, GetParam().optimum.value_or(solvedOptimum()));
  // Said on the human output too, and the full solution is an interior one.
  const Result again = tool(dir_, {"postsolve", "--state", (dir_ / "state.qzs").string(),
                                "--solution", (dir_ / "reduced.sol").string(), "--quiet"});
  EXPECT_NE(again.out.find("\nbasis       not known: the solution has no basis\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(readFile(dir_ / "full.sol").find("\ns ipt "), std::string::npos);
}

// CLP through the tool's text format: the reduced model solved as it is
// (no reduction), its solution written by name, read back by postsolve.
TEST_P(ToolExamples, TextSolutionOfAnotherSolverByName) {
  std::vector<std::string> args{"solve", reduced_.string(), "--procedures", "0",
                                "--write-solution", (dir_ / "reduced.txt").string(), "--quiet"};
  if (GetParam().maximise) args.push_back("--max");
  const Result solved = tool(dir_, args);
  ASSERT_EQ(solved.exit, 0) << solved.out << solved.err;
  const std::string text = readFile(dir_ / "reduced.txt");
  ASSERT_EQ(text.rfind("qzpresolve solution 1\n", 0), 0u) << text;
  checkPostsolved(GetParam(), postsolve(dir_, dir_ / "reduced.txt", GetParam()), true,
                  GetParam().optimum.value_or(solvedOptimum()));
  // Written in the solution's format unless told otherwise.
  EXPECT_EQ(readFile(dir_ / "full.sol").rfind("qzpresolve solution 1\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Examples, ToolExamples, ::testing::ValuesIn(exampleCases()), caseName);

// Bad inputs of postsolve: each a change to a good state or solution file,
// the exit code 2 and the one error line it must give.
struct BadInput {
  std::string name;
  // Changes the files in dir (state.qzs, reduced.sol, reduced.txt) and
  // returns the arguments of postsolve after "postsolve".
  std::function<std::vector<std::string>(const fs::path& dir)> prepare;
  std::string error;  // regular expression the stderr line must match
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

std::string str(const fs::path& p) { return p.string(); }

std::vector<std::string> standard(const fs::path& dir, const std::string& solution = "reduced.sol") {
  return {"--state", str(dir / "state.qzs"), "--solution", str(dir / solution)};
}

// text with its first `from` replaced by `to` (the test fails when text has
// no `from`).
std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "'" << from << "' is not in the file";
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// The state's bytes with one changed at offset (from the end when negative).
void flipByte(const fs::path& file, long offset) {
  std::string bytes = readFile(file);
  const std::size_t at = offset < 0 ? bytes.size() + offset : static_cast<std::size_t>(offset);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
  writeFile(file, bytes);
}

std::vector<BadInput> badInputs() {
  return {
      {"truncated_state",
       [](const fs::path& d) {
         const std::string bytes = readFile(d / "state.qzs");
         writeFile(d / "state.qzs", bytes.substr(0, bytes.size() / 2));
         return standard(d);
       },
       "state[.]qzs: truncated: [0-9]+ bytes, the header announces [0-9]+\n$"},
      {"state_cut_in_the_header",
       [](const fs::path& d) {
         writeFile(d / "state.qzs", readFile(d / "state.qzs").substr(0, 10));
         return standard(d);
       },
       "state[.]qzs: truncated: 10 bytes, less than a header\n$"},
      {"corrupted_state",
       [](const fs::path& d) {
         flipByte(d / "state.qzs", 200);
         return standard(d);
       },
       "state[.]qzs: checksum mismatch [(]the file is corrupted[)]\n$"},
      {"changed_presolver_state",
       [](const fs::path& d) {
         // A well-framed file around a broken saved state of the presolver.
         qzclp::ToolState state = qzclp::readStateFile(str(d / "state.qzs"));
         state.presolver[state.presolver.size() / 2] ^= 1;
         qzclp::writeStateFile(str(d / "state.qzs"), state);
         return standard(d);
       },
       "state[.]qzs: saved state: checksum mismatch [(]the state is corrupted[)]\n$"},
      {"names_that_do_not_fit",
       [](const fs::path& d) {
         qzclp::ToolState state = qzclp::readStateFile(str(d / "state.qzs"));
         state.rowNames.pop_back();
         qzclp::writeStateFile(str(d / "state.qzs"), state);
         return standard(d);
       },
       "state[.]qzs: 2 row names and 4 column names for a model of 3 rows and 4 columns\n$"},
      {"state_of_another_version",
       [](const fs::path& d) {
         std::string bytes = readFile(d / "state.qzs");
         bytes[8] = 7;
         writeFile(d / "state.qzs", bytes);
         return standard(d);
       },
       "state[.]qzs: state format version 7, this build reads versions 1 and 2\n$"},
      {"not_a_state",
       [](const fs::path& d) {
         return std::vector<std::string>{"--state", str(d / "reduced.sol"), "--solution",
                                         str(d / "reduced.sol")};
       },
       "reduced[.]sol: not a qzpresolve state file [(]no magic word \"QZPSTATE\" at its start[)]\n$"},
      {"missing_state",
       [](const fs::path& d) {
         return std::vector<std::string>{"--state", str(d / "nothing.qzs"), "--solution",
                                         str(d / "reduced.sol")};
       },
       "nothing[.]qzs: no such file\n$"},
      {"state_of_another_model",
       [](const fs::path& d) {
         std::vector<std::string> args = standard(d);
         args.push_back(QZ_EXAMPLES_DIR "/refinery.mps");
         return args;
       },
       "state[.]qzs: not the state of [^\n]*refinery[.]mps [(]the model is '[^']*', the state "
       "is of 'PRODMAX'[)]\n$"},
      {"glpk_solution_cut_short",
       [](const fs::path& d) {
         const std::string sol = readFile(d / "reduced.sol");
         writeFile(d / "reduced.sol", sol.substr(0, sol.find("\nj ")) + "\n");
         return standard(d);
       },
       "reduced[.]sol: truncated: no end line 'e o f'\n$"},
      {"glpk_solution_with_a_bad_number",
       [](const fs::path& d) {
         // The first row's dual gets an "x" behind it.
         const std::string sol = readFile(d / "reduced.sol");
         const std::size_t end = sol.find('\n', sol.find("\ni 1 ") + 1);
         writeFile(d / "reduced.sol", sol.substr(0, end) + "x" + sol.substr(end));
         return standard(d);
       },
       "reduced[.]sol: line [0-9]+: the dual value '[^']*x' is not a finite number\n$"},
      {"text_solution_with_an_unknown_column",
       [](const fs::path& d) {
         writeFile(d / "reduced.txt",
                   replaceFirst(readFile(d / "reduced.txt"), "column TABLES ", "column DESKS "));
         return standard(d, "reduced.txt");
       },
       "reduced[.]txt: line [0-9]+: unknown column 'DESKS': the model 'PRODMAX' has no column "
       "of that name\n$"},
      {"text_solution_with_an_unknown_row",
       [](const fs::path& d) {
         writeFile(d / "reduced.txt",
                   replaceFirst(readFile(d / "reduced.txt"), "row WOOD ", "row METAL "));
         return standard(d, "reduced.txt");
       },
       "reduced[.]txt: line [0-9]+: unknown row 'METAL': the model 'PRODMAX' has no row of "
       "that name\n$"},
      {"text_read_as_glpk",
       [](const fs::path& d) {
         std::vector<std::string> args = standard(d, "reduced.txt");
         args.insert(args.end(), {"--format", "glpk"});
         return args;
       },
       "reduced[.]txt: line 1: not a GLPK solution [(]its lines start with c, s, i, j or e[)]\n$"},
      {"empty_solution",
       [](const fs::path& d) {
         writeFile(d / "reduced.sol", "");
         return standard(d);
       },
       "reduced[.]sol: the file is empty\n$"},
      {"missing_solution_option",
       [](const fs::path& d) {
         return std::vector<std::string>{"--state", str(d / "state.qzs")};
       },
       "postsolve needs --solution FILE [(]see qzpresolve --help[)]\n$"},
  };
}

std::string badInputName(const ::testing::TestParamInfo<BadInput>& info) {
  return info.param.name;
}

class PostsolveBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(PostsolveBadInput, OneErrorLineAndExit2) {
  if (!haveGlpsol()) GTEST_SKIP() << "glpsol not found (Debian: glpk-utils)";
  const Case c = exampleCases()[1];
  const fs::path dir = freshDir("bad-" + GetParam().name);
  const fs::path reduced = presolveInto(c, dir);
  glpsol(c, dir, reduced, dir / "reduced.sol", false);
  const Result solved = tool(dir, {"solve", reduced.string(), "--procedures", "0", "--max",
                                "--write-solution", str(dir / "reduced.txt"), "--quiet"});
  ASSERT_EQ(solved.exit, 0) << solved.out << solved.err;
  std::vector<std::string> args{"postsolve"};
  for (const std::string& a : GetParam().prepare(dir)) args.push_back(a);
  args.insert(args.end(), {"-o", str(dir / "full.sol")});
  const Result r = tool(dir, args);
  EXPECT_EQ(r.exit, 2) << r.command << "\n" << r.out << r.err;
  EXPECT_TRUE(std::regex_search(r.err, std::regex("^qzpresolve: [^\n]*" + GetParam().error)))
      << r.command << "\nstderr: " << r.err;
  EXPECT_FALSE(fs::exists(dir / "full.sol")) << "a full solution was written after a fault";
  // With --json the fault is also the object on stdout, and nothing else.
  args.push_back("--json");
  const Result j = tool(dir, args);
  EXPECT_EQ(j.exit, 2);
  EXPECT_EQ(jsonOf(j).value("status", ""), "error") << j.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PostsolveBadInput, ::testing::ValuesIn(badInputs()),
                         badInputName);

}  // namespace
