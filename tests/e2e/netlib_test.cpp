// Every Netlib model through presolve, CLP on the reduced LP and postsolve,
// checked against the original model and its known optimum, and the
// postsolved basis handed back to CLP on the original model: an optimal
// basis needs no further simplex iteration. Each configuration of reductions,
// bound mode and scaling is one test; each model prints one line with its sizes
// before -> after and the iterations of that warm start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "clp_solver.hpp"
#include "configs.hpp"
#include "least_room.hpp"
#include "model_set.hpp"
#include "mps_files.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double kTolerance = 1e-6;

// CLP's primal simplex, started on the original model from the postsolved
// basis and values, may take at most this many iterations. An optimal basis
// needs none, and every model needs none today; the slack is a handful, for
// ties that CLP's tolerances may break another way.
constexpr int kMaxWarmStartIterations = 3;

using qzconfigs::Config;
using qzconfigs::configName;

// Rows, columns and nonzeros of an LP, and their sums over the models.
struct Size {
  long rows = 0, cols = 0, nonzeros = 0;
  Size& operator+=(const Size& o) {
    rows += o.rows;
    cols += o.cols;
    nonzeros += o.nonzeros;
    return *this;
  }
};

Size sizeOf(const qz::LP& lp) {
  return {lp.numRows, lp.numCols, lp.colStart.empty() ? 0L : lp.colStart[lp.numCols]};
}

std::string text(const Size& s) {
  char line[64];
  std::snprintf(line, sizeof line, "%5ld %6ld %7ld", s.rows, s.cols, s.nonzeros);
  return line;
}

// Every model in one configuration. With a least room (least_room.hpp) the
// library gets only that much workspace: passes it has no room for are
// skipped with their messages, and a pass that runs out of room inside ends
// in Outcome::outOfRoom, which leaves nothing to check and is counted; every
// model presolve reduces is checked as with the generous room.
void roundTripModels(const Config& config, const std::optional<qzroom::Level>& least) {
  const fs::path dir = qzclp::findModelDir(QZ_DEFAULT_NETLIB_DIR);
  if (dir.empty())
    GTEST_SKIP() << "no Netlib folder: set QZ_NETLIB_DIR, or put the models at "
                 << QZ_DEFAULT_NETLIB_DIR;
  // Without optima.csv every check but the one against the known optimum runs.
  const bool knownOptima = fs::exists(dir / "optima.csv");
  static const bool toldOnce = [&] {
    if (!knownOptima)
      std::printf("no optima.csv in %s: the objectives are not checked against known optima\n",
                  dir.c_str());
    return true;
  }();
  (void)toldOnce;
  const std::map<std::string, double> optima = qzclp::readOptima(dir / "optima.csv");
  const std::map<std::string, fs::path> models = qzclp::modelFiles(dir);
  ASSERT_FALSE(models.empty()) << "no MPS model in " << dir;
  const int mode = static_cast<int>(config.boundMode);
  const int mask = config.procedureMask;
  const bool scaling = config.scaling;
  const std::string roomTag = least ? std::string(", least room for ") + qzroom::toString(*least) : "";
  const std::string tags = std::string(scaling ? "" : ", unscaled") + roomTag;
  const char* const unscaledTag = tags.c_str();
  int outOfRoom = 0;
  int passed = 0;
  Size totalBefore, totalAfter;
  int warmModels = 0;  // models whose warm start needs any iteration
  long warmTotal = 0;
  std::printf("%-10s %4s %4s  %5s %6s %7s -> %5s %6s %7s  %20s  %4s  %s\n", "model", "mask", "mode",
              "rows", "cols", "nnz", "rows", "cols", "nnz", "objective", "warm", "status");

  for (const auto& [name, file] : models) {
    std::string status = "ok";
    auto failCheck = [&](const std::string& what) {
      ADD_FAILURE() << name << " (mask " << mask << ", bound mode " << mode << unscaledTag
                    << "): " << what;
      if (status == "ok") status = what.substr(0, what.find(':'));
    };
    const auto optimum = optima.find(name);
    Size before, after;
    bool reduced = false;
    double objective = NAN;
    int warm = -1;
    if (optimum == optima.end() && knownOptima) failCheck("no optimum in optima.csv");
    qzclp::MpsModel model;
    qz::Options options;
    options.procedureMask = mask;
    options.boundMode = config.boundMode;
    options.scaling = scaling;
    // The generous workspace is sized for every step: none may be skipped
    // for room.
    std::vector<std::string> roomLines;
    options.log = [&roomLines](std::string_view line) {
      if (line.find("memory") != std::string_view::npos ||
          line.find("MEMORY") != std::string_view::npos)
        roomLines.emplace_back(line);
    };
    qz::Outcome outcome = qz::Outcome::none;
    std::optional<qz::Presolver> presolverSlot;
    try {
      model = qzclp::readMps(file.string());
      before = sizeOf(model.lp);
      if (least) {
        const qzroom::Room room = qzroom::leastRoom(before.nonzeros, mask, *least);
        options.matrixRoom = room.matrix;
        options.rowFileRoom = room.rowFile;
      }
      presolverSlot.emplace(options);
      outcome = presolverSlot->presolve(model.lp);
    } catch (const std::exception& e) {
      failCheck(std::string("read/presolve: ") + e.what());
    }
    if (!least)
      for (const std::string& line : roomLines) failCheck("room: " + line);
    if (outcome == qz::Outcome::outOfRoom && least) {
      ++outOfRoom;
      status = "out of room";
      ++passed;  // as the header says it may end; nothing to check
    } else if (outcome == qz::Outcome::none) {
      // the read or presolve failure is reported above
    } else if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) {
      failCheck(std::string("presolve: outcome ") + qz::toString(outcome));
    } else {
      qz::Presolver& presolver = *presolverSlot;
      try {
        after = sizeOf(presolver.reduced());
        reduced = true;
        const qzclp::SolveResult solved = qzclp::solve(presolver.reduced());
        if (solved.status != qzclp::SolveStatus::optimal) {
          std::string what =
              std::string("CLP: ") + qzclp::toString(solved.status) + " on the reduced LP";
          if (!solved.dispute.empty()) what += " (" + solved.dispute + ")";
          failCheck(what);
        } else {
          const qz::Solution full = presolver.postsolve(solved.solution);
          objective = full.objective;
          const qzclp::Verification v =
              qzclp::verify(model.lp, full, kTolerance, &model.rowNames, &model.colNames);
          if (optimum != optima.end()) {
            const double ref = optimum->second;
            const double rel = std::fabs(v.objective - ref) / std::max(1.0, std::fabs(ref));
            if (rel > kTolerance)
              failCheck("objective: " + std::to_string(v.objective) + " against the optimum " +
                        std::to_string(ref));
          }
          // The reduced LP's offset carries everything presolve took out.
          if (std::fabs(solved.objective - v.objective) >
              kTolerance * std::max(1.0, std::fabs(v.objective)))
            failCheck("reduced objective: " + std::to_string(solved.objective) +
                      " against the postsolved " + std::to_string(v.objective));
          if (v.primalInfeasibility > kTolerance || v.activityError > kTolerance)
            failCheck("primal: " + v.summary());
          if (v.dualResidual > kTolerance) failCheck("d=c-A'y: " + v.summary());
          if (v.dualSignViolation > kTolerance) failCheck("dual signs: " + v.summary());
          if (v.basicCount != v.expectedBasic) failCheck("basis: " + v.summary());
          // The postsolved basis should be optimal for the original model.
          const qzclp::WarmStart restart = qzclp::warmStart(model.lp, full);
          warm = restart.iterations;
          if (restart.status != qzclp::SolveStatus::optimal)
            failCheck(std::string("warm start: ") + qzclp::toString(restart.status));
          if (warm > kMaxWarmStartIterations)
            failCheck("warm start: " + std::to_string(warm) + " iterations, more than " +
                      std::to_string(kMaxWarmStartIterations));
          if (warm > 0) ++warmModels;
          warmTotal += warm;
        }
      } catch (const std::exception& e) {
        failCheck(std::string("solve/postsolve: ") + e.what());
      }
    }
    if (status == "ok") ++passed;
    if (reduced) {
      totalBefore += before;
      totalAfter += after;
    }
    const std::string warmText = warm < 0 ? "-" : std::to_string(warm);
    std::printf("%-10s %4d %4d  %s -> %s  %20.12e  %4s  %s\n", name.c_str(), mask, mode,
                text(before).c_str(), reduced ? text(after).c_str() : "    -      -       -",
                objective, warmText.c_str(), status.c_str());
    std::fflush(stdout);
  }
  std::printf("mask %d, bound mode %d%s: %d of %zu models passed; rows %ld -> %ld, columns %ld "
              "-> %ld, nonzeros %ld -> %ld; warm start: %d models need %ld iterations%s\n",
              mask, mode, unscaledTag, passed, models.size(), totalBefore.rows, totalAfter.rows,
              totalBefore.cols, totalAfter.cols, totalBefore.nonzeros, totalAfter.nonzeros,
              warmModels, warmTotal,
              least ? ("; out of room: " + std::to_string(outOfRoom) + " models").c_str() : "");
}

class NetlibRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(NetlibRoundTrip, EveryModelSolvesToItsOptimum) { roundTripModels(GetParam(), std::nullopt); }

struct LeastRoomConfig {
  Config config;
  qzroom::Level level;
};

void PrintTo(const LeastRoomConfig& c, std::ostream* os) {
  qzconfigs::PrintTo(c.config, os);
  *os << ", least room for " << qzroom::toString(c.level);
}

class NetlibLeastRoomTrip : public ::testing::TestWithParam<LeastRoomConfig> {};

TEST_P(NetlibLeastRoomTrip, EveryModelSolvesToItsOptimum) {
  roundTripModels(GetParam().config, GetParam().level);
}

// The library's default reductions (383 = 1 + 2 + 4 + 8 + 16 + 32 + 64 + 256,
// with the aggregator's substitutions), the presolve-pass set without the dual
// checks (231 = 1 + 2 + 4 + 32 + 64 + 128), every procedure of a presolve pass
// with the optional doubleton rows and the removal of rows whose dual is
// pinned (4351 = 255 + 4096), and every reduction with the aggregator's
// dependent rows and sparser (6143 = 383 + 128 + 512 + 1024 + 4096), in every
// bound mode, scaled as by default; the default reductions and every
// reduction with dominated parallel columns (8575 = 383 + 8192, 14335 =
// 6143 + 8192) in every bound mode; the default reductions and every
// reduction there is with redundant rows under implied bounds (16767 = 383 +
// 16384, 30719 = 6143 + 8192 + 16384) in every bound mode; the C++ API's
// default and what it may grow into, with dependent rows (25471 = 24959 +
// 512), the sparser (25983 = 24959 + 1024), both (26495) and the rows the
// dual check pins (29055 = 24959 + 4096), in every bound mode; the C++ API's
// default and every reduction there is with implied-free columns (90495 =
// 24959 + 65536, 96255 = 30719 + 65536) in every bound mode; the default
// reductions, the C++ API's default and every reduction there is with slack
// column singletons (33151 = 383 + 32768, 57727 = 24959 + 32768, 63487 =
// 30719 + 32768) in every bound mode; the same with the singletons whose cost
// holds their row at a side (131455 = 383 + 131072, 188799 = 57727 + 131072,
// 194559 = 63487 + 131072) in every bound mode; the C++ API's default with
// slack column singletons and implied-free columns together (123263 = 24959 +
// 32768 + 65536) in every bound mode; and 383, 8575, 16767, 24959, 25471,
// 25983, 33151, 57727, 90495, 123263 and 188799 unscaled.
//
// QZ_E2E_CONFIGS="MASK:MODE[:SCALING],..." (say "4607:0,4607:1:0") runs those
// configurations instead, to look at one reduction while working on it;
// SCALING is 1 (scaled, when left out) or 0.
std::vector<Config> configs() {
  std::vector<Config> defaults =
      qzconfigs::everyMode({383, 231, 4351, 6143, 8575, 14335, 16767, 24959, 25471, 25983, 26495,
                            29055, 30719, 90495, 96255, 33151, 57727, 63487, 131455, 188799,
                            194559, 123263});
  for (const Config& c : qzconfigs::everyMode(
           {383, 8575, 16767, 24959, 25471, 25983, 33151, 57727, 90495, 123263, 188799}, false))
    defaults.push_back(c);
  return qzconfigs::configsFrom("QZ_E2E_CONFIGS", defaults);
}

INSTANTIATE_TEST_SUITE_P(Configs, NetlibRoundTrip, ::testing::ValuesIn(configs()), configName);

// The same round trip with the least room the header allows: every
// configuration of configs(), each with the room of a presolve pass and,
// where the mask has an aggregator step, with the row file of a pass alone
// and with the room of the aggregator.
// QZ_E2E_LEAST_CONFIGS picks other configurations, as QZ_E2E_CONFIGS does.
std::vector<LeastRoomConfig> leastRoomConfigs() {
  const std::vector<Config> defaults = configs();
  std::vector<LeastRoomConfig> chosen;
  for (const Config& c : qzconfigs::configsFrom("QZ_E2E_LEAST_CONFIGS", defaults)) {
    chosen.push_back({c, qzroom::Level::passes});
    if (c.procedureMask & (QZ_PROC_AGGREGATE | QZ_PROC_DEPROWS | QZ_PROC_SPARSER)) {
      chosen.push_back({c, qzroom::Level::rowFile});
      chosen.push_back({c, qzroom::Level::aggregator});
    }
  }
  return chosen;
}

INSTANTIATE_TEST_SUITE_P(LeastRoom, NetlibLeastRoomTrip, ::testing::ValuesIn(leastRoomConfigs()),
                         [](const ::testing::TestParamInfo<LeastRoomConfig>& info) {
                           const qzroom::Level level = info.param.level;
                           return configName({info.param.config, info.index}) + "_" +
                                  (level == qzroom::Level::passes    ? "Passes"
                                   : level == qzroom::Level::rowFile ? "RowFile"
                                                                     : "Aggregator");
                         });

}  // namespace
