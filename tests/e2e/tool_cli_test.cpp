// The tool as a user meets it when things go wrong: a full disk while the
// reduced model is written, Ctrl-C or SIGTERM during a solve, and option
// values read as the user wrote them. Each run is a child process of its
// own, so that a file size limit or a signal touches the tool alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "atomic_file.hpp"
#include "model_set.hpp"
#include "mps_files.hpp"
#include "scratch.hpp"

namespace {

namespace fs = std::filesystem;
constexpr double kInf = std::numeric_limits<double>::infinity();

fs::path scratch(const std::string& name) { return testScratch(QZ_TOOL_CLI_WORK_DIR, name); }

// The files of a folder, by name.
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How a run of the tool is set up.
struct Launch {
  Launch(std::vector<std::string> words, long limit = 0, int sig = 0, std::string when = "")
      : args(std::move(words)), fileSizeLimit(limit), signal(sig), signalWhen(std::move(when)) {}
  std::vector<std::string> args;
  // Writes past this many bytes fail as on a full disk (0: no limit).
  long fileSizeLimit;
  // Sent once stderr matches signalWhen (0: none).
  int signal;
  std::string signalWhen;
};

struct Result {
  int exit = -1;
  bool signalled = false;  // the signal was sent before the tool ended
  std::string out, err;
  std::string command;
};

// Runs the tool in dir with stdout and stderr in files there.
Result runTool(const fs::path& dir, const Launch& launch) {
  Result r;
  r.command = QZ_TOOL_PATH;
  for (const std::string& a : launch.args) r.command += " " + a;
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::vector<std::string> words{QZ_TOOL_PATH};
  words.insert(words.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
      _exit(127);
    if (launch.fileSizeLimit > 0) {
      // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(launch.fileSizeLimit),
                         static_cast<rlim_t>(launch.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  bool reaped = false;
  if (launch.signal != 0) {
    const std::regex when(launch.signalWhen);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        break;
      }
      if (std::regex_search(readFile(err), when)) {
        kill(pid, launch.signal);
        r.signalled = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (!reaped) waitpid(pid, &status, 0);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

fs::path freshDir(const std::string& name) {
  const fs::path dir = scratch(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A dense LP that presolve leaves whole: m rows sum_j a_ij x_j <= 100 with
// a_ij in [1, 2], x in [0, 10], cost -1 each. Its MPS file is large.
void writeDenseModel(const fs::path& file, int m, int n) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> entry(1.0, 2.0);
  qz::LP lp;
  lp.numRows = m;
  lp.numCols = n;
  lp.colStart = {0};
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < m; ++i) {
      lp.rowIndex.push_back(i);
      lp.value.push_back(entry(random));
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
    lp.cost.push_back(-1.0);
    lp.colLower.push_back(0.0);
    lp.colUpper.push_back(10.0);
  }
  lp.rowLower.assign(m, -kInf);
  lp.rowUpper.assign(m, 100.0);
  std::vector<std::string> rows, cols;
  for (int i = 0; i < m; ++i) rows.push_back("R" + std::to_string(i + 1));
  for (int j = 0; j < n; ++j) cols.push_back("C" + std::to_string(j + 1));
  qzclp::writeMps(file.string(), lp, "DENSE", rows, cols);
}

// ---------------------------------------------------------------- full disk

// The reduced model does not fit: exit 2 with one line, the file that was
// there before is left as it was, and no temporary file stays behind.
TEST(FullDisk, ReducedModelThatDoesNotFitLeavesTheOldFile) {
  const fs::path dir = freshDir("work");
  const fs::path model = dir / "dense.mps";
  writeDenseModel(model, 60, 80);  // about 130 KB (55 KB gzipped), reduced as large
  const fs::path reduced = dir / "reduced.mps";
  writeFile(reduced, "an earlier reduced model\n");
  const fs::path logs = freshDir("logs");
  for (const std::string suffix : {"", ".gz"}) {
    SCOPED_TRACE("output " + reduced.string() + suffix);
    const fs::path target = reduced.string() + suffix;
    if (!suffix.empty()) writeFile(target, "an earlier reduced model\n");
    const Result r =
        runTool(logs, {{"presolve", model.string(), "-o", target.string(), "--quiet"}, 16 * 1024});
    EXPECT_EQ(r.exit, 2) << r.command << "\n" << r.out << r.err;
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("qzpresolve: " + std::regex_replace(target.string(),
                                                              std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                              R"(\$&)") +
                          ": cannot write the file [(][^\n]*[)]\n")))
        << r.err;
    EXPECT_EQ(readFile(target), "an earlier reduced model\n");
  }
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"dense.mps", "reduced.mps", "reduced.mps.gz"}));
  // Without the limit the same run writes it.
  const Result ok = runTool(logs, {{"presolve", model.string(), "-o", reduced.string(), "--quiet"}});
  EXPECT_EQ(ok.exit, 0) << ok.out << ok.err;
  EXPECT_NE(readFile(reduced).find("\nENDATA\n"), std::string::npos);
}

// In a child process of the death test: a write of 100000 bytes with room
// for 4096 must fail with the file named and leave the old contents.
[[noreturn]] void writePastTheLimit(const fs::path& file) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  try {
    qzclp::writeFileAtomically(file.string(), std::string(100000, 'x'));
  } catch (const std::runtime_error& e) {
    const bool named =
        std::string(e.what()) == file.string() + ": cannot write the file (File too large)";
    std::_Exit(named && readFile(file) == "old" ? 0 : 1);
  }
  std::_Exit(2);
}

// Every output shares the checked write: a write past the end of the room
// is an error naming the file, and the target keeps what it had.
TEST(FullDisk, AtomicWriteReportsTheFailedWrite) {
  const fs::path file = freshDir("atomic") / "state.qzs";
  writeFile(file, "old");
  EXPECT_EXIT(writePastTheLimit(file), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(filesIn(file.parent_path()), (std::vector<std::string>{"state.qzs"}));
}

// ------------------------------------------------------------------ signals

fs::path pilot() {
  const fs::path dir = qzclp::findModelDir(QZ_DEFAULT_NETLIB_DIR);
  const fs::path file = dir / "pilot.mps.gz";
  return !dir.empty() && fs::exists(file) ? file : fs::path();
}

struct SignalCase {
  const char* name;
  int signal;
  bool json;
};

class Interrupt : public ::testing::TestWithParam<SignalCase> {};

// Sent while CLP iterates on Netlib's pilot (about a second): CLP stops, the
// report says what was done and that the run was interrupted, no solution
// file is written, and the exit code is 128 + the signal.
TEST_P(Interrupt, StopsCLPReportsAndWritesNothing) {
  const fs::path model = pilot();
  if (model.empty()) GTEST_SKIP() << "no Netlib pilot (set QZ_NETLIB_DIR)";
  const SignalCase c = GetParam();
  const fs::path dir = freshDir("run");
  const fs::path solution = dir / "pilot.sol";
  Launch launch{{"solve", model.string(), "--progress", "0", "--write-solution", solution.string()},
                0, c.signal, "(^|\n)clp  "};
  if (c.json) launch.args.push_back("--json");
  const Result r = runTool(dir, launch);
  ASSERT_TRUE(r.signalled) << "the solve ended before the signal:\n" << r.out;
  EXPECT_EQ(r.exit, 128 + c.signal) << r.out << r.err;
  const std::string name = c.signal == SIGINT ? "SIGINT" : "SIGTERM";
  if (c.json) {
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("^[{]\"command\":\"solve\",\"status\":\"interrupted\",[^\n]*\"times\":[{]"
                          "\"read\":[^}]*\"solve\":[^}]*[}][^\n]*\"signal\":\"" +
                          name + "\"[}]\n$")))
        << r.out;
  } else {
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("^model       PILOT: [^\n]*\n([^\n]*\n)*presolve    rows [^\n]*\n"
                          "solve       stopped after [1-9][0-9]* CLP iterations\n"
                          "interrupted interrupted by " +
                          name + ": no file written after the signal\ntime        read ")))
        << r.out;
  }
  EXPECT_FALSE(fs::exists(solution));
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt,
                         ::testing::Values(SignalCase{"sigint", SIGINT, false},
                                           SignalCase{"sigterm_json", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ options

// Integers are decimal: --procedures 017 is 17, not the octal 15 (which
// reduces the example differently).
TEST(Options, NumbersAreDecimal) {
  const fs::path dir = freshDir("run");
  auto reduced = [&](const std::string& mask) {
    const Result r = runTool(dir, {{"presolve", QZ_EXAMPLES_DIR "/refinery.mps", "-o",
                                    (dir / "reduced.mps").string(), "--procedures", mask,
                                    "--json", "--quiet"}});
    EXPECT_EQ(r.exit, 0) << r.command << "\n" << r.out << r.err;
    std::smatch m;
    return std::regex_search(r.out, m, std::regex("\"reduced\":[{][^}]*[}]")) ? m.str() : r.out;
  };
  EXPECT_EQ(reduced("017"), reduced("17"));
  EXPECT_NE(reduced("017"), reduced("15"));
}

}  // namespace
