// qz_bench: qzpresolve's presolve against CLP's own presolve (ClpPresolve) on
// the Netlib models, or on the MPS files given on the command line.
//
//   qz_bench [--reps N] [--bound-mode M] [--solve] [MODEL.mps[.gz] ...]
//
// Each model is read once (CoinMpsIO, through the CLP bridge); CLP's copy is
// loaded from the same arrays, so both presolvers see the same LP. Per model:
//   - the reduced sizes (rows, columns, nonzeros) each presolve leaves;
//   - the best of N wall-clock times of qz::Presolver::presolve and of
//     ClpPresolve::presolvedModel alone (each repetition on a fresh presolver;
//     CLP's presolve runs on a fresh copy of the model, made outside the clock);
//   - the peak heap qzpresolve allocates during presolve, counted by the
//     operator new / delete of this program (the C library allocates nothing:
//     every array it works in comes from the C++ API's std::vectors). The same
//     counter is shown for CLP's presolve, as a lower bound: it only sees
//     CoinUtils/CLP memory that goes through operator new;
//   - with --solve, the best of N times of presolve + solve + postsolve on both
//     sides, solving the reduced LP the same way (CLP dual simplex, then a
//     primal pass with scaling off from its final basis), and whether both
//     reach the same objective (and the one in optima.csv, when there is one).
#include <ClpPresolve.hpp>
#include <ClpSimplex.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clp_bridge.hpp"
#include "model_set.hpp"
#include "qzpresolve.hpp"

// ---------------------------------------------------------------------------
// Heap counting: every operator new of this program goes through here. A
// 16-byte header in front of each block keeps its size (and the alignment
// malloc gives). The two helpers are kept out of line: inlined into a
// container's destructor, the header access looks to the compiler like a read
// before the container's array.
namespace heap {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

constexpr std::size_t kHeader = 16;

[[gnu::noinline]] void* allocate(std::size_t size) {
  void* raw = std::malloc(size + kHeader);
  if (raw == nullptr) return nullptr;
  *static_cast<std::size_t*>(raw) = size;
  const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(raw) + kHeader;
}

[[gnu::noinline]] void release(void* p) {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  live.fetch_sub(*static_cast<std::size_t*>(raw), std::memory_order_relaxed);
  std::free(raw);
}

// Runs f and returns the largest number of bytes allocated at once during it,
// beyond what was live when it started.
std::size_t peakDuring(const std::function<void()>& f) {
  const std::size_t base = live.load(std::memory_order_relaxed);
  peak.store(base, std::memory_order_relaxed);
  f();
  return peak.load(std::memory_order_relaxed) - base;
}

}  // namespace heap

void* operator new(std::size_t size) {
  if (void* p = heap::allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heap::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return heap::allocate(size);
}
void operator delete(void* p) noexcept { heap::release(p); }
void operator delete[](void* p) noexcept { heap::release(p); }
void operator delete(void* p, std::size_t) noexcept { heap::release(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap::release(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kObjTol = 1e-6;  // relative agreement of two objectives

const char* const kUsage =
    "usage: qz_bench [options] [MODEL.mps[.gz] ...]\n"
    "Without models, every model of the Netlib folder: QZ_NETLIB_DIR when set, else\n"
    "../shared/netlib beside the source tree.\n"
    "options:\n"
    "  --reps N          repetitions per measurement, the best one counts (default 5)\n"
    "  --bound-mode M    qzpresolve's bound mode: 0 keep, 1 tighten, 2 relax (default 0)\n"
    "  --solve           also time presolve + solve + postsolve with CLP's dual simplex\n"
    "                    on both sides and compare the objectives\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Args {
  int reps = 5;
  qz::BoundMode boundMode = qz::BoundMode::keep;
  bool solve = false;
  std::vector<std::string> files;
};

int parseInt(const std::string& flag, const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < -1000000000L || v > 1000000000L)
    throw UsageError(flag + ": '" + text + "' is not an integer");
  return static_cast<int>(v);
}

Args parseArgs(int argc, char** argv) {
  Args a;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++k];
    };
    if (arg == "--reps") {
      a.reps = parseInt(arg, value());
      if (a.reps < 1) throw UsageError("--reps must be at least 1");
    } else if (arg == "--bound-mode") {
      const int mode = parseInt(arg, value());
      if (mode < 0 || mode > 2) throw UsageError("--bound-mode must be 0, 1 or 2");
      a.boundMode = static_cast<qz::BoundMode>(mode);
    } else if (arg == "--solve") {
      a.solve = true;
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else {
      a.files.push_back(arg);
    }
  }
  return a;
}

double bestMs(int reps, const std::function<double()>& timedRun) {
  double best = std::numeric_limits<double>::infinity();
  for (int r = 0; r < reps; ++r) best = std::min(best, timedRun());
  return best;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool sameObjective(double a, double b) {
  return std::fabs(a - b) <= kObjTol * std::max(1.0, std::fabs(b));
}

double toCoin(double v) {
  if (v == std::numeric_limits<double>::infinity()) return COIN_DBL_MAX;
  if (v == -std::numeric_limits<double>::infinity()) return -COIN_DBL_MAX;
  return v;
}

// CLP's copy of the model, loaded from the arrays qzpresolve gets. Its
// objective constant is not loaded: the objectives below are recomputed from
// the columns' values with the LP's offset.
void loadClp(ClpSimplex& model, const qz::LP& lp) {
  const int n = lp.numCols, m = lp.numRows;
  std::vector<double> cl(n), cu(n), rl(m), ru(m);
  for (int j = 0; j < n; ++j) {
    cl[j] = toCoin(lp.colLower[j]);
    cu[j] = toCoin(lp.colUpper[j]);
  }
  for (int i = 0; i < m; ++i) {
    rl[i] = toCoin(lp.rowLower[i]);
    ru[i] = toCoin(lp.rowUpper[i]);
  }
  model.setLogLevel(0);
  model.loadProblem(n, m, lp.colStart.data(), lp.rowIndex.data(), lp.value.data(), cl.data(),
                    cu.data(), lp.cost.data(), rl.data(), ru.data());
}

// The way the CLP bridge solves a reduced LP: dual simplex, then a primal
// pass from the final basis with scaling off.
void solveLikeBridge(ClpSimplex& model) {
  model.dual();
  if (model.status() == 0 || model.status() == 3 || model.status() == 4) {
    model.scaling(0);
    model.primal();
  }
}

// The settings ClpSimplex::initialSolve hands ClpPresolve for an LP.
ClpSimplex* clpPresolve(ClpPresolve& pinfo, ClpSimplex& model) {
  return pinfo.presolvedModel(model, 1e-8, false, 5, true);
}

struct Sizes {
  int rows = 0, cols = 0, nnz = 0;
};

struct Side {
  bool ran = false;   // presolve left an LP to solve
  std::string what;   // the outcome when it did not
  Sizes reduced;
  double presolveMs = 0.0;
  std::size_t peakBytes = 0;
  // --solve
  double totalMs = 0.0;
  bool optimal = false;
  double objective = std::numeric_limits<double>::quiet_NaN();
  std::string note;
};

Side benchQz(const qz::LP& lp, const qz::Options& options, const Args& args,
             const qzclp::MpsModel& model) {
  Side side;
  // First run: the outcome, the sizes and the heap; not timed.
  {
    qz::Presolver presolver(options);
    qz::Outcome outcome = qz::Outcome::none;
    side.peakBytes = heap::peakDuring([&] { outcome = presolver.presolve(lp); });
    side.ran = outcome == qz::Outcome::reduced || outcome == qz::Outcome::empty;
    side.what = qz::toString(outcome);
    if (side.ran) {
      const qz::LP& r = presolver.reduced();
      side.reduced = {r.numRows, r.numCols, r.colStart.empty() ? 0 : r.colStart.back()};
    }
  }
  side.presolveMs = bestMs(args.reps, [&] {
    qz::Presolver presolver(options);
    const auto start = Clock::now();
    presolver.presolve(lp);
    return msSince(start);
  });
  if (!args.solve || !side.ran) return side;

  // Presolve + solve + postsolve; the last repetition's answer is checked.
  std::optional<qz::Solution> full;
  side.totalMs = bestMs(args.reps, [&] {
    qz::Presolver presolver(options);
    const auto start = Clock::now();
    presolver.presolve(lp);
    const qzclp::SolveResult solved = qzclp::solve(presolver.reduced());
    full.reset();
    if (solved.status == qzclp::SolveStatus::optimal) full = presolver.postsolve(solved.solution);
    const double ms = msSince(start);
    if (!full) side.note = std::string("CLP ") + qzclp::toString(solved.status);
    return ms;
  });
  if (full) {
    side.optimal = true;
    side.objective = full->objective;
    const qzclp::Verification check = qzclp::verify(model.lp, *full, kObjTol);
    if (!check.passed(kObjTol)) side.note = "verify failed: " + check.summary();
  }
  return side;
}

Side benchClp(const ClpSimplex& original, const qz::LP& lp, const Args& args) {
  Side side;
  {
    ClpSimplex copy(original);
    ClpPresolve pinfo;
    ClpSimplex* reduced = nullptr;
    side.peakBytes = heap::peakDuring([&] { reduced = clpPresolve(pinfo, copy); });
    side.ran = reduced != nullptr;
    side.what = side.ran ? "reduced" : "infeasible/unbounded";
    if (reduced != nullptr) {
      side.reduced = {reduced->numberRows(), reduced->numberColumns(),
                      static_cast<int>(reduced->getNumElements())};
      delete reduced;
    }
  }
  side.presolveMs = bestMs(args.reps, [&] {
    ClpSimplex copy(original);
    ClpPresolve pinfo;
    const auto start = Clock::now();
    ClpSimplex* reduced = clpPresolve(pinfo, copy);
    const double ms = msSince(start);
    delete reduced;
    return ms;
  });
  if (!args.solve || !side.ran) return side;

  // Presolve + solve + postsolve, then the clean-up CLP's own initialSolve
  // does when the postsolved solution is not optimal on the original model.
  std::vector<double> x;
  int status = -1;
  side.totalMs = bestMs(args.reps, [&] {
    ClpSimplex copy(original);
    ClpPresolve pinfo;
    const auto start = Clock::now();
    ClpSimplex* reduced = clpPresolve(pinfo, copy);
    status = -1;
    if (reduced != nullptr) {
      solveLikeBridge(*reduced);
      const bool optimal = reduced->status() == 0;
      pinfo.postsolve(true);
      delete reduced;
      if (optimal) {
        copy.checkSolution();
        if (copy.numberPrimalInfeasibilities() > 0 || copy.numberDualInfeasibilities() > 0)
          copy.primal(1);
        status = copy.status();
      }
    }
    const double ms = msSince(start);
    x.assign(copy.primalColumnSolution(), copy.primalColumnSolution() + copy.numberColumns());
    return ms;
  });
  if (status == 0) {
    side.optimal = true;
    double obj = lp.objOffset;
    for (int j = 0; j < lp.numCols; ++j) obj += lp.cost[j] * x[j];
    side.objective = obj;
  } else {
    side.note = "CLP status " + std::to_string(status);
  }
  return side;
}

struct Totals {
  Sizes original, qz, clp;
  double qzMs = 0.0, clpMs = 0.0, qzTotalMs = 0.0, clpTotalMs = 0.0;
  double logRatio = 0.0, logTotalRatio = 0.0;
  int ratios = 0, totalRatios = 0, models = 0, mismatches = 0, failures = 0;
  std::size_t qzPeak = 0;
};

void add(Sizes& total, const Sizes& s) {
  total.rows += s.rows;
  total.cols += s.cols;
  total.nnz += s.nnz;
}

void printHeader(bool solve) {
  std::printf("%-9s %6s %6s %7s | %6s %6s %7s %9s %8s | %6s %6s %7s %9s %8s | %6s", "model",
              "rows", "cols", "nnz", "qzRows", "qzCols", "qzNnz", "qz ms", "qzKiB", "clRows",
              "clCols", "clNnz", "clp ms", "clpKiB", "qz/clp");
  if (solve)
    std::printf(" | %10s %10s %6s  %-20s %s", "qz tot ms", "clp tot ms", "qz/clp", "objective",
                "check");
  std::printf("\n");
}

std::string sizeCells(const Side& s) {
  char text[64];
  if (s.ran)
    std::snprintf(text, sizeof text, "%6d %6d %7d", s.reduced.rows, s.reduced.cols,
                  s.reduced.nnz);
  else
    std::snprintf(text, sizeof text, "%-20.20s", s.what.c_str());
  return text;
}

void benchModel(const fs::path& file, const Args& args, const std::map<std::string, double>& optima,
                Totals& totals) {
  std::string name = qzclp::modelName(file);
  if (name.empty()) name = file.filename().string();
  const qzclp::MpsModel model = qzclp::readMps(file.string());
  const qz::LP& lp = model.lp;
  ClpSimplex original;
  loadClp(original, lp);

  qz::Options options;
  options.boundMode = args.boundMode;
  const Side qzs = benchQz(lp, options, args, model);
  const Side clps = benchClp(original, lp, args);

  const Sizes orig{lp.numRows, lp.numCols, lp.colStart.empty() ? 0 : lp.colStart.back()};
  const double ratio = qzs.presolveMs / clps.presolveMs;
  std::printf("%-9.9s %6d %6d %7d | %s %9.3f %8.0f | %s %9.3f %8.0f | %6.2f", name.c_str(),
              orig.rows, orig.cols, orig.nnz, sizeCells(qzs).c_str(), qzs.presolveMs,
              qzs.peakBytes / 1024.0, sizeCells(clps).c_str(), clps.presolveMs,
              clps.peakBytes / 1024.0, ratio);

  ++totals.models;
  add(totals.original, orig);
  add(totals.qz, qzs.reduced);
  add(totals.clp, clps.reduced);
  totals.qzMs += qzs.presolveMs;
  totals.clpMs += clps.presolveMs;
  totals.qzPeak = std::max(totals.qzPeak, qzs.peakBytes);
  if (qzs.presolveMs > 0 && clps.presolveMs > 0) {
    totals.logRatio += std::log(ratio);
    ++totals.ratios;
  }

  if (args.solve) {
    std::string check;
    const auto optimum = optima.find(name);
    if (qzs.optimal && clps.optimal) {
      check = sameObjective(qzs.objective, clps.objective) ? "same" : "DIFF clp=" +
                                                                        std::to_string(clps.objective);
      if (check != "same") ++totals.mismatches;
    } else {
      ++totals.failures;
      check = "qz: " + (qzs.ran ? (qzs.optimal ? "optimal" : qzs.note) : qzs.what) +
              ", clp: " + (clps.ran ? (clps.optimal ? "optimal" : clps.note) : clps.what);
    }
    if (qzs.optimal && optimum != optima.end())
      check += sameObjective(qzs.objective, optimum->second) ? ", optimum" : ", NOT the optimum";
    if (qzs.optimal && !qzs.note.empty()) check += ", qz " + qzs.note;
    const bool both = qzs.ran && clps.ran;
    const double totalRatio = both ? qzs.totalMs / clps.totalMs : 0.0;
    std::printf(" | %10.3f %10.3f %6.2f  %-20.12e %s", qzs.totalMs, clps.totalMs, totalRatio,
                qzs.objective, check.c_str());
    totals.qzTotalMs += qzs.totalMs;
    totals.clpTotalMs += clps.totalMs;
    if (both && qzs.totalMs > 0 && clps.totalMs > 0) {
      totals.logTotalRatio += std::log(totalRatio);
      ++totals.totalRatios;
    }
  }
  std::printf("\n");
  std::fflush(stdout);
}

int run(const Args& args) {
  std::vector<fs::path> files;
  fs::path optimaFile;
  if (args.files.empty()) {
    const fs::path dir = qzclp::findModelDir(QZ_DEFAULT_NETLIB_DIR);
    if (dir.empty())
      throw std::runtime_error(std::string("no Netlib folder at ") + QZ_DEFAULT_NETLIB_DIR +
                               ": set QZ_NETLIB_DIR or give the models on the command line");
    for (const auto& [name, file] : qzclp::modelFiles(dir)) files.push_back(file);
    optimaFile = dir / "optima.csv";
  } else {
    for (const std::string& f : args.files) files.emplace_back(f);
    optimaFile = files.front().parent_path() / "optima.csv";
  }
  const std::map<std::string, double> optima = qzclp::readOptima(optimaFile);

  std::printf("qzpresolve (bound mode %d, default options) against ClpPresolve; best of %d; "
              "times in ms, peak heap during presolve in KiB\n",
              static_cast<int>(args.boundMode), args.reps);
  printHeader(args.solve);
  Totals totals;
  int unreadable = 0;
  for (const fs::path& file : files) {
    try {
      benchModel(file, args, optima, totals);
    } catch (const std::exception& e) {
      ++unreadable;
      std::printf("%-9s skipped: %s\n", file.filename().string().c_str(), e.what());
    }
  }
  const double geo = totals.ratios > 0 ? std::exp(totals.logRatio / totals.ratios) : 0.0;
  std::printf("%-9s %6d %6d %7d | %6d %6d %7d %9.3f %8.0f | %6d %6d %7d %9.3f %8s | %6.2f", "total",
              totals.original.rows, totals.original.cols, totals.original.nnz, totals.qz.rows,
              totals.qz.cols, totals.qz.nnz, totals.qzMs, totals.qzPeak / 1024.0, totals.clp.rows,
              totals.clp.cols, totals.clp.nnz, totals.clpMs, "", geo);
  if (args.solve) {
    const double geoTotal =
        totals.totalRatios > 0 ? std::exp(totals.logTotalRatio / totals.totalRatios) : 0.0;
    std::printf(" | %10.3f %10.3f %6.2f  %d objective mismatches, %d without two optima",
                totals.qzTotalMs, totals.clpTotalMs, geoTotal, totals.mismatches,
                totals.failures);
  }
  std::printf("\n");
  std::printf("%d models (%d skipped); qz/clp: geometric mean of the per-model time ratios; "
              "qzKiB total: the largest peak\n",
              totals.models, unreadable);
  return unreadable == 0 && totals.mismatches == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    for (int k = 1; k < argc; ++k)
      if (std::string(argv[k]) == "--help" || std::string(argv[k]) == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      }
    return run(parseArgs(argc, argv));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "qz_bench: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qz_bench: %s\n", e.what());
    return 2;
  }
}
