// qz_bench: qzpresolve's presolve against CLP's own presolve (ClpPresolve) on
// the Netlib models, or on the MPS files given on the command line.
//
//   qz_bench [--reps N] [--bound-mode M] [--mask M] [--solve] [--csv FILE] [--markdown FILE]
//            [MODEL.mps[.gz] ...]      (--help lists every option)
//
// Each model is read once (CoinMpsIO, through the CLP bridge); CLP's copy is
// loaded from the same arrays, so both presolvers see the same LP. Per model:
//   - the reduced sizes (rows, columns, nonzeros) each presolve leaves;
//   - the median of N wall-clock times of qz::Presolver::presolve and of
//     ClpPresolve::presolvedModel alone, one run of each in turn (each run on
//     a fresh presolver; CLP's presolve runs on a fresh copy of the model,
//     made outside the clock);
//   - the peak heap qzpresolve allocates during presolve, counted by the
//     operator new / delete of this program (the C library allocates nothing:
//     every array it works in comes from the C++ API). The same counter is
//     shown for CLP's presolve, as a lower bound: it only sees CoinUtils/CLP
//     memory that goes through operator new;
//   - with --solve, medians of CLP's solve of the original LP, of its solve of
//     qzpresolve's reduced LP and of qzpresolve's postsolve, and of CLP's own
//     presolve + solve + postsolve, every solve done the same way (dual
//     simplex, then a primal pass with scaling off from its final basis), and
//     whether the objectives agree (with optima.csv too, when there is one).
// The summary gives the totals, the geometric mean of the time ratios and the
// growth of the time with the nonzeros; --csv and --markdown write the table.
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

#include "check.hpp"
#include "clp_solver.hpp"
#include "model_set.hpp"
#include "mps_files.hpp"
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
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* const kUsage =
    "usage: qz_bench [options] [MODEL.mps[.gz] ...]\n"
    "Without models, every model of the Netlib folder: QZ_NETLIB_DIR when set, else\n"
    "../shared/netlib beside the source tree.\n"
    "options:\n"
    "  --reps N           timed runs of each presolve, the two alternating; the median\n"
    "                     counts (default 5). 0: each presolve runs once, untimed (for\n"
    "                     instruction counts under callgrind)\n"
    "  --bound-mode M     qzpresolve's bound mode: 0 keep, 1 tighten, 2 relax (default 0)\n"
    "  --mask M           qzpresolve's procedure mask (default the C++ API's, 63487)\n"
    "  --solve            also solve with CLP: the original LP, qzpresolve's reduced LP\n"
    "                     followed by postsolve, and CLP's presolve, solve and postsolve\n"
    "  --solve-reps N     runs of each solve, the median counts (default 1)\n"
    "  --solve-max-nnz N  solve only the models with at most N nonzeros (default all)\n"
    "  --set NAME         the name of the model set in the tables (default netlib without\n"
    "                     models, else models)\n"
    "  --csv FILE         write the table as CSV\n"
    "  --markdown FILE    write the table and its summary as Markdown\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Args {
  int reps = 5;
  qz::BoundMode boundMode = qz::BoundMode::keep;
  int mask = qz::Options{}.procedureMask;
  bool solve = false;
  int solveReps = 1;
  double solveMaxNnz = std::numeric_limits<double>::infinity();
  std::string set;
  std::string csv, markdown;
  std::vector<std::string> files;
};

double parseNumber(const std::string& flag, const std::string& text, double low, double high) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(v >= low && v <= high))
    throw UsageError(flag + ": '" + text + "' is not a number from " + std::to_string(low) +
                     " to " + std::to_string(high));
  return v;
}

int parseCount(const std::string& flag, const std::string& text, int low) {
  const double v = parseNumber(flag, text, low, 1e9);
  if (v != std::floor(v)) throw UsageError(flag + ": '" + text + "' is not an integer");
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
      a.reps = parseCount(arg, value(), 0);
    } else if (arg == "--bound-mode") {
      a.boundMode = static_cast<qz::BoundMode>(parseCount(arg, value(), 0));
      if (static_cast<int>(a.boundMode) > 2) throw UsageError("--bound-mode must be 0, 1 or 2");
    } else if (arg == "--mask") {
      a.mask = parseCount(arg, value(), 0);
    } else if (arg == "--solve") {
      a.solve = true;
    } else if (arg == "--solve-reps") {
      a.solveReps = parseCount(arg, value(), 1);
    } else if (arg == "--solve-max-nnz") {
      a.solveMaxNnz = parseNumber(arg, value(), 0, 1e12);
    } else if (arg == "--set") {
      a.set = value();
    } else if (arg == "--csv") {
      a.csv = value();
    } else if (arg == "--markdown") {
      a.markdown = value();
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else {
      a.files.push_back(arg);
    }
  }
  if (a.set.empty()) a.set = a.files.empty() ? "netlib" : "models";
  return a;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return kNaN;
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 == 1 ? v[h] : 0.5 * (v[h - 1] + v[h]);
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

// The way the CLP bridge solves an LP: dual simplex, then a primal pass from
// the final basis with scaling off.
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
  long long rows = 0, cols = 0, nnz = 0;
};

Sizes sizesOf(const qz::LP& lp) {
  return {lp.numRows, lp.numCols, lp.colStart.empty() ? 0 : lp.colStart.back()};
}

// One model's line of the table. Times in ms; NaN where nothing was measured.
struct Result {
  std::string name;
  Sizes original, qz, clp;
  std::string qzOutcome, clpOutcome;  // "reduced", "empty", "infeasible", ...
  double qzMs = kNaN, clpMs = kNaN;
  std::size_t qzPeak = 0, clpPeak = 0;  // bytes
  // --solve
  double solveOriginalMs = kNaN;  // CLP on the original LP
  double solveReducedMs = kNaN;   // CLP on qzpresolve's reduced LP
  double postsolveMs = kNaN;      // qzpresolve's postsolve
  double qzRoundTripMs = kNaN;    // qzpresolve + CLP + postsolve, in one run
  double clpRoundTripMs = kNaN;   // CLP's presolve + solve + postsolve (+ clean-up)
  double objective = kNaN;        // of qzpresolve's postsolved solution
  std::string check;
  bool mismatch = false;
};

bool reducedOrEmpty(const std::string& outcome) {
  return outcome == "reduced" || outcome == "empty";
}

// The sizes and heap of one untimed run of each side, then reps timed runs,
// one of each side in turn, so that a change in the machine's load reaches
// both alike.
void benchPresolve(const qz::LP& lp, const qz::Options& options, const ClpSimplex& original,
                   int reps, Result& out) {
  {
    qz::Presolver presolver(options);
    qz::Outcome outcome = qz::Outcome::none;
    out.qzPeak = heap::peakDuring([&] { outcome = presolver.presolve(lp); });
    out.qzOutcome = qz::toString(outcome);
    if (reducedOrEmpty(out.qzOutcome)) out.qz = sizesOf(presolver.reduced());
  }
  {
    ClpSimplex copy(original);
    ClpPresolve pinfo;
    ClpSimplex* reduced = nullptr;
    out.clpPeak = heap::peakDuring([&] { reduced = clpPresolve(pinfo, copy); });
    out.clpOutcome = reduced != nullptr ? "reduced" : "infeasible/unbounded";
    if (reduced != nullptr) {
      out.clp = {reduced->numberRows(), reduced->numberColumns(), reduced->getNumElements()};
      delete reduced;
    }
  }
  std::vector<double> qzTimes, clpTimes;
  for (int r = 0; r < reps; ++r) {
    {
      qz::Presolver presolver(options);
      const auto start = Clock::now();
      presolver.presolve(lp);
      qzTimes.push_back(msSince(start));
    }
    ClpSimplex copy(original);
    ClpPresolve pinfo;
    const auto start = Clock::now();
    ClpSimplex* reduced = clpPresolve(pinfo, copy);
    clpTimes.push_back(msSince(start));
    delete reduced;
  }
  out.qzMs = median(qzTimes);
  out.clpMs = median(clpTimes);
}

// CLP on the original LP, CLP on qzpresolve's reduced LP with postsolve, and
// CLP's own round trip, reps times each; the medians count and the last run's
// answers are checked.
void benchSolve(const qzclp::MpsModel& model, const qz::Options& options,
                const ClpSimplex& original, int reps, const std::optional<double>& optimum,
                Result& out) {
  const qz::LP& lp = model.lp;
  std::vector<double> originalTimes, reducedTimes, postTimes, qzTrips, clpTrips;
  qzclp::SolveResult direct;
  std::optional<qz::Solution> full;
  std::string qzNote;
  int clpStatus = -1;
  std::vector<double> clpX;
  for (int r = 0; r < reps; ++r) {
    auto start = Clock::now();
    direct = qzclp::solve(lp);
    originalTimes.push_back(msSince(start));

    qz::Presolver presolver(options);
    start = Clock::now();
    const qz::Outcome outcome = presolver.presolve(lp);
    full.reset();
    if (outcome == qz::Outcome::reduced || outcome == qz::Outcome::empty) {
      const auto solveStart = Clock::now();
      const qzclp::SolveResult solved = qzclp::solve(presolver.reduced());
      reducedTimes.push_back(msSince(solveStart));
      if (solved.status == qzclp::SolveStatus::optimal) {
        const auto postStart = Clock::now();
        full = presolver.postsolve(solved.solution);
        postTimes.push_back(msSince(postStart));
      } else {
        qzNote = std::string("reduced LP ") + qzclp::toString(solved.status);
      }
    } else {
      qzNote = std::string("presolve ") + qz::toString(outcome);
    }
    qzTrips.push_back(msSince(start));

    ClpSimplex copy(original);
    ClpPresolve pinfo;
    start = Clock::now();
    ClpSimplex* reduced = clpPresolve(pinfo, copy);
    clpStatus = -1;
    if (reduced != nullptr) {
      solveLikeBridge(*reduced);
      const bool optimal = reduced->status() == 0;
      pinfo.postsolve(true);
      delete reduced;
      if (optimal) {
        // The clean-up CLP's initialSolve does when the postsolved solution
        // is not optimal on the original model.
        copy.checkSolution();
        if (copy.numberPrimalInfeasibilities() > 0 || copy.numberDualInfeasibilities() > 0)
          copy.primal(1);
        clpStatus = copy.status();
      }
    }
    clpTrips.push_back(msSince(start));
    clpX.assign(copy.primalColumnSolution(), copy.primalColumnSolution() + copy.numberColumns());
  }
  out.solveOriginalMs = median(originalTimes);
  out.solveReducedMs = median(reducedTimes);
  out.postsolveMs = median(postTimes);
  out.qzRoundTripMs = median(qzTrips);
  out.clpRoundTripMs = median(clpTrips);

  // The verdicts: qzpresolve's postsolved objective against CLP's on the
  // original LP, CLP's round trip and the known optimum; the postsolved
  // solution against the original model.
  std::vector<std::string> notes;
  if (full) {
    out.objective = full->objective;
    if (direct.status == qzclp::SolveStatus::optimal) {
      const bool same = sameObjective(full->objective, direct.objective);
      notes.push_back(same ? "same as CLP" : "DIFFERS from CLP " + std::to_string(direct.objective));
      out.mismatch |= !same;
    } else {
      notes.push_back(std::string("CLP on the original: ") + qzclp::toString(direct.status));
    }
    if (clpStatus == 0) {
      double obj = lp.objOffset;
      for (int j = 0; j < lp.numCols; ++j) obj += lp.cost[j] * clpX[j];
      if (!sameObjective(full->objective, obj)) {
        notes.push_back("DIFFERS from CLP's round trip " + std::to_string(obj));
        out.mismatch = true;
      }
    } else {
      notes.push_back("CLP's round trip: status " + std::to_string(clpStatus));
    }
    if (optimum) {
      const bool same = sameObjective(full->objective, *optimum);
      notes.push_back(same ? "the optimum" : "NOT the optimum");
      out.mismatch |= !same;
    }
    const qzclp::Verification check = qzclp::verify(lp, *full, kObjTol);
    if (!check.passed(kObjTol)) {
      notes.push_back("verify failed: " + check.summary());
      out.mismatch = true;
    }
  } else {
    notes.push_back(qzNote + ", CLP on the original: " + qzclp::toString(direct.status));
  }
  for (std::size_t k = 0; k < notes.size(); ++k) {
    if (k > 0) out.check += "; ";
    out.check += notes[k];
  }
}

// ---------------------------------------------------------------------------
// The tables.

std::string fmt(double v, const char* format = "%.3f") {
  if (std::isnan(v)) return "";
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

const char* const kCsvHeader =
    "set,model,rows,cols,nnz,qz_rows,qz_cols,qz_nnz,qz_outcome,clp_rows,clp_cols,clp_nnz,"
    "clp_outcome,qz_ms,clp_ms,qz_per_clp,qz_peak_kib,clp_peak_kib,solve_original_ms,"
    "solve_reduced_ms,postsolve_ms,qz_round_trip_ms,clp_round_trip_ms,objective,check";

std::string csvLine(const std::string& set, const Result& r) {
  auto n = [](long long v) { return std::to_string(v); };
  const std::vector<std::string> fields = {
      set, r.name, n(r.original.rows), n(r.original.cols), n(r.original.nnz), n(r.qz.rows),
      n(r.qz.cols), n(r.qz.nnz), r.qzOutcome, n(r.clp.rows), n(r.clp.cols), n(r.clp.nnz),
      r.clpOutcome, fmt(r.qzMs, "%.4f"), fmt(r.clpMs, "%.4f"), fmt(r.qzMs / r.clpMs, "%.4f"),
      fmt(r.qzPeak / 1024.0, "%.0f"), fmt(r.clpPeak / 1024.0, "%.0f"),
      fmt(r.solveOriginalMs), fmt(r.solveReducedMs), fmt(r.postsolveMs), fmt(r.qzRoundTripMs),
      fmt(r.clpRoundTripMs), fmt(r.objective, "%.12e"), r.check};
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) line += ',';
    line += csvField(fields[k]);
  }
  return line;
}

// What the table says as a whole.
struct Summary {
  int models = 0;
  Sizes original, qz, clp;  // totals over the models both presolvers reduced
  int compared = 0;         // those models
  double qzMs = 0, clpMs = 0, geoRatio = kNaN;
  double qzExponent = kNaN, clpExponent = kNaN;  // time ~ nnz^exponent
  double qzPerNnzGrowth = kNaN;  // time per nonzero, largest model over smallest
  std::size_t qzPeak = 0;
  double qzPeakPerNnz = 0;  // bytes per nonzero of the model with the largest peak
  int mismatches = 0;
};

// Least-squares slope of log(time) against log(nnz).
double exponent(const std::vector<Result>& results, double Result::*ms) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int count = 0;
  for (const Result& r : results) {
    const double t = r.*ms;
    if (!(t > 0) || r.original.nnz <= 0) continue;
    const double x = std::log(static_cast<double>(r.original.nnz)), y = std::log(t);
    sx += x, sy += y, sxx += x * x, sxy += x * y;
    ++count;
  }
  const double d = count * sxx - sx * sx;
  return count >= 2 && d > 0 ? (count * sxy - sx * sy) / d : kNaN;
}

Summary summarise(const std::vector<Result>& results) {
  Summary s;
  double logRatio = 0;
  int ratios = 0;
  const Result* smallest = nullptr;
  const Result* largest = nullptr;
  for (const Result& r : results) {
    ++s.models;
    s.mismatches += r.mismatch ? 1 : 0;
    if (reducedOrEmpty(r.qzOutcome) && reducedOrEmpty(r.clpOutcome)) {
      ++s.compared;
      for (auto [total, part] : {std::pair{&s.original, &r.original}, {&s.qz, &r.qz},
                                 {&s.clp, &r.clp}}) {
        total->rows += part->rows;
        total->cols += part->cols;
        total->nnz += part->nnz;
      }
    }
    if (r.qzMs > 0 && r.clpMs > 0) {
      s.qzMs += r.qzMs;
      s.clpMs += r.clpMs;
      logRatio += std::log(r.qzMs / r.clpMs);
      ++ratios;
      if (smallest == nullptr || r.original.nnz < smallest->original.nnz) smallest = &r;
      if (largest == nullptr || r.original.nnz > largest->original.nnz) largest = &r;
    }
    if (r.qzPeak > s.qzPeak) {
      s.qzPeak = r.qzPeak;
      s.qzPeakPerNnz = r.original.nnz > 0 ? static_cast<double>(r.qzPeak) / r.original.nnz : 0;
    }
  }
  if (ratios > 0) s.geoRatio = std::exp(logRatio / ratios);
  s.qzExponent = exponent(results, &Result::qzMs);
  s.clpExponent = exponent(results, &Result::clpMs);
  if (smallest != nullptr && largest != smallest)
    s.qzPerNnzGrowth = (largest->qzMs / largest->original.nnz) /
                       (smallest->qzMs / smallest->original.nnz);
  return s;
}

std::string summaryText(const Summary& s, const std::string& bullet) {
  // A figure that needs more models than the table has is shown as n/a.
  auto fmt = [](double v, const char* format = "%.3f") {
    return std::isnan(v) ? std::string("n/a") : ::fmt(v, format);
  };
  std::string text;
  auto line = [&](const std::string& l) { text += bullet + l + "\n"; };
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%d models; left over the %d both presolvers reduced (of %lld rows, %lld columns, "
                "%lld nonzeros): qzpresolve %lld rows, %lld columns, %lld nonzeros; CLP %lld "
                "rows, %lld columns, %lld nonzeros",
                s.models, s.compared, s.original.rows, s.original.cols, s.original.nnz, s.qz.rows,
                s.qz.cols, s.qz.nnz, s.clp.rows, s.clp.cols, s.clp.nnz);
  line(buf);
  std::snprintf(buf, sizeof buf,
                "presolve time: qzpresolve %s ms, CLP %s ms in total; qz/clp, geometric mean of "
                "the per-model ratios: %s",
                fmt(s.qzMs).c_str(), fmt(s.clpMs).c_str(), fmt(s.geoRatio, "%.2f").c_str());
  line(buf);
  std::snprintf(buf, sizeof buf,
                "growth, time ~ nnz^b (least squares over the models): qzpresolve b = %s, CLP "
                "b = %s; qzpresolve's time per nonzero, largest model over smallest: %s",
                fmt(s.qzExponent, "%.2f").c_str(), fmt(s.clpExponent, "%.2f").c_str(),
                fmt(s.qzPerNnzGrowth, "%.2f").c_str());
  line(buf);
  std::snprintf(buf, sizeof buf,
                "largest heap during qzpresolve's presolve: %s KiB (%s bytes per nonzero of "
                "that model); %d objective mismatches",
                fmt(s.qzPeak / 1024.0, "%.0f").c_str(), fmt(s.qzPeakPerNnz, "%.0f").c_str(),
                s.mismatches);
  line(buf);
  return text;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error(path + ": cannot write the file");
}

void writeCsv(const std::string& path, const std::string& set, const std::vector<Result>& rs) {
  std::string text = std::string(kCsvHeader) + "\n";
  for (const Result& r : rs) text += csvLine(set, r) + "\n";
  writeFile(path, text);
}

// ", mask M" when the mask is not the library's default, else nothing.
std::string maskText(const Args& args) {
  return args.mask == qz::Options{}.procedureMask ? std::string()
                                                  : ", mask " + std::to_string(args.mask);
}

void writeMarkdown(const std::string& path, const Args& args, const std::vector<Result>& rs,
                   const Summary& s) {
  std::string text = "## qzpresolve against CLP's presolve: " + args.set + "\n\n";
  text += "Bound mode " + std::to_string(static_cast<int>(args.boundMode)) + maskText(args) +
          ", every other option the default; presolve times are medians of " +
          std::to_string(args.reps) + " runs in ms, the two presolvers alternating";
  if (args.solve)
    text += "; solve times medians of " + std::to_string(args.solveReps) +
            " runs (CLP's dual simplex and a primal clean-up)";
  text += ".\n\n";
  text += "| model | rows | cols | nnz | qz rows | qz cols | qz nnz | clp rows | clp cols | "
          "clp nnz | qz ms | clp ms | qz/clp |";
  if (args.solve) text += " solve orig ms | solve qz ms | postsolve ms | clp round trip ms |";
  text += "\n|---|";
  for (int c = 1; c < (args.solve ? 17 : 13); ++c) text += "---:|";
  text += "\n";
  auto sizes = [](const std::string& outcome, const Sizes& z) {
    if (!reducedOrEmpty(outcome)) return "| " + outcome + " | | ";
    return "| " + std::to_string(z.rows) + " | " + std::to_string(z.cols) + " | " +
           std::to_string(z.nnz);
  };
  for (const Result& r : rs) {
    text += "| " + r.name + " | " + std::to_string(r.original.rows) + " | " +
            std::to_string(r.original.cols) + " | " + std::to_string(r.original.nnz) + " " +
            sizes(r.qzOutcome, r.qz) + " " + sizes(r.clpOutcome, r.clp) + " | " + fmt(r.qzMs) +
            " | " + fmt(r.clpMs) + " | " + fmt(r.qzMs / r.clpMs, "%.2f") + " |";
    if (args.solve)
      text += " " + fmt(r.solveOriginalMs, "%.1f") + " | " + fmt(r.solveReducedMs, "%.1f") +
              " | " + fmt(r.postsolveMs) + " | " + fmt(r.clpRoundTripMs, "%.1f") + " |";
    text += "\n";
  }
  text += "\n" + summaryText(s, "- ");
  writeFile(path, text);
}

void printLine(const Result& r, bool solve) {
  std::printf("%-12.12s %9lld | %9lld %9lld | %10s %10s %6s", r.name.c_str(), r.original.nnz,
              r.qz.nnz, r.clp.nnz, fmt(r.qzMs).c_str(), fmt(r.clpMs).c_str(),
              fmt(r.qzMs / r.clpMs, "%.2f").c_str());
  if (!reducedOrEmpty(r.qzOutcome)) std::printf("  qz: %s", r.qzOutcome.c_str());
  if (!reducedOrEmpty(r.clpOutcome)) std::printf("  clp: %s", r.clpOutcome.c_str());
  if (solve && !std::isnan(r.solveOriginalMs))
    std::printf(" | %10s %10s %8s %10s  %s", fmt(r.solveOriginalMs, "%.1f").c_str(),
                fmt(r.solveReducedMs, "%.1f").c_str(), fmt(r.postsolveMs).c_str(),
                fmt(r.clpRoundTripMs, "%.1f").c_str(), r.check.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

Result benchModel(const fs::path& file, const Args& args,
                  const std::map<std::string, double>& optima) {
  Result r;
  r.name = qzclp::modelName(file);
  if (r.name.empty()) r.name = file.filename().string();
  const qzclp::MpsModel model = qzclp::readMps(file.string());
  const qz::LP& lp = model.lp;
  r.original = sizesOf(lp);
  ClpSimplex original;
  loadClp(original, lp);

  qz::Options options;
  options.boundMode = args.boundMode;
  options.procedureMask = args.mask;
  benchPresolve(lp, options, original, args.reps, r);
  if (args.solve && r.original.nnz <= args.solveMaxNnz) {
    const auto optimum = optima.find(r.name);
    benchSolve(model, options, original, args.solveReps,
               optimum == optima.end() ? std::nullopt : std::optional<double>(optimum->second),
               r);
  }
  return r;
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

  std::printf("%s: qzpresolve (bound mode %d%s, default options) against ClpPresolve; presolve "
              "times in ms, median of %d%s\n",
              args.set.c_str(), static_cast<int>(args.boundMode), maskText(args).c_str(),
              args.reps, args.solve ? "; solve times in ms" : "");
  std::printf("%-12s %9s | %9s %9s | %10s %10s %6s", "model", "nnz", "qz nnz", "clp nnz",
              "qz ms", "clp ms", "qz/clp");
  if (args.solve)
    std::printf(" | %10s %10s %8s %10s  %s", "orig solve", "qz solve", "postslv", "clp trip",
                "check");
  std::printf("\n");
  std::vector<Result> results;
  int unreadable = 0;
  for (const fs::path& file : files) {
    try {
      results.push_back(benchModel(file, args, optima));
      printLine(results.back(), args.solve);
    } catch (const std::exception& e) {
      ++unreadable;
      std::printf("%-12s skipped: %s\n", file.filename().string().c_str(), e.what());
    }
  }
  const Summary summary = summarise(results);
  std::fputs(summaryText(summary, "").c_str(), stdout);
  if (unreadable > 0) std::printf("%d models skipped\n", unreadable);
  if (!args.csv.empty()) writeCsv(args.csv, args.set, results);
  if (!args.markdown.empty()) writeMarkdown(args.markdown, args, results, summary);
  return unreadable == 0 && summary.mismatches == 0 ? 0 : 1;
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
