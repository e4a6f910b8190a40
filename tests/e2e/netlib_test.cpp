// Every Netlib model through presolve, CLP on the reduced LP and postsolve,
// checked against the original model and its known optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "clp_bridge.hpp"
#include "model_set.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double kTolerance = 1e-6;

// rows x columns / nonzeros
std::string sizes(const qz::LP& lp) {
  return std::to_string(lp.numRows) + "x" + std::to_string(lp.numCols) + "/" +
         std::to_string(lp.colStart.empty() ? 0 : lp.colStart.back());
}

// The default set of reductions, and every optional one on top of it
// (doubleton rows, dependent rows, sparser, rows removed by the dual check).
constexpr int kDefaultMask = QZ_PROC_DEFAULT;
constexpr int kEveryMask = QZ_PROC_DEFAULT | QZ_PROC_DBLROW | QZ_PROC_DEPROWS | QZ_PROC_SPARSER |
                           QZ_PROC_DUAL_ROWS;

struct RunCase {
  int mask;
  qz::BoundMode mode;
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << "mask " << c.mask << ", bound mode " << static_cast<int>(c.mode);
}

class NetlibRoundTrip : public ::testing::TestWithParam<RunCase> {};

TEST_P(NetlibRoundTrip, EveryModelSolvesToItsOptimum) {
  const fs::path dir = qzclp::findModelDir(QZ_DEFAULT_NETLIB_DIR);
  if (dir.empty())
    GTEST_SKIP() << "no Netlib folder: set QZ_NETLIB_DIR, or put the models at "
                 << QZ_DEFAULT_NETLIB_DIR;
  const std::map<std::string, double> optima = qzclp::readOptima(dir / "optima.csv");
  const std::map<std::string, fs::path> models = qzclp::modelFiles(dir);
  ASSERT_FALSE(models.empty()) << "no MPS model in " << dir;
  const int mask = GetParam().mask;
  const int mode = static_cast<int>(GetParam().mode);
  int passed = 0;

  for (const auto& [name, file] : models) {
    std::string status = "ok";
    auto failCheck = [&](const std::string& what) {
      ADD_FAILURE() << name << " (mask " << mask << ", bound mode " << mode << "): " << what;
      if (status == "ok") status = what.substr(0, what.find(':'));
    };
    const auto optimum = optima.find(name);
    std::string before = "-", after = "-";
    double objective = NAN;
    if (optimum == optima.end()) failCheck("no optimum in optima.csv");
    qzclp::MpsModel model;
    qz::Options options;
    options.procedureMask = mask;
    options.boundMode = GetParam().mode;
    // The workspace is sized for every step: none may be skipped for room.
    std::vector<std::string> roomLines;
    options.log = [&roomLines](std::string_view line) {
      if (line.find("memory") != std::string_view::npos ||
          line.find("MEMORY") != std::string_view::npos)
        roomLines.emplace_back(line);
    };
    qz::Presolver presolver(options);
    qz::Outcome outcome = qz::Outcome::none;
    try {
      model = qzclp::readMps(file.string());
      before = sizes(model.lp);
      outcome = presolver.presolve(model.lp);
    } catch (const std::exception& e) {
      failCheck(std::string("read/presolve: ") + e.what());
    }
    for (const std::string& line : roomLines) failCheck("room: " + line);
    if (outcome == qz::Outcome::none) {
      // the read or presolve failure is reported above
    } else if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) {
      failCheck(std::string("presolve: outcome ") + qz::toString(outcome));
    } else {
      try {
        after = sizes(presolver.reduced());
        const qzclp::SolveResult solved = qzclp::solve(presolver.reduced());
        if (solved.status != qzclp::SolveStatus::optimal) {
          failCheck(std::string("CLP: ") + qzclp::toString(solved.status) + " on the reduced LP");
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
        }
      } catch (const std::exception& e) {
        failCheck(std::string("solve/postsolve: ") + e.what());
      }
    }
    if (status == "ok") ++passed;
    std::printf("%-10s mask %4d mode %d  %18s -> %-18s  %20.12e  %s\n", name.c_str(), mask,
                mode, before.c_str(), after.c_str(), objective, status.c_str());
    std::fflush(stdout);
  }
  std::printf("mask %d, bound mode %d: %d of %zu models passed\n", mask, mode, passed,
              models.size());
}

INSTANTIATE_TEST_SUITE_P(
    Masks, NetlibRoundTrip,
    ::testing::Values(RunCase{kDefaultMask, qz::BoundMode::keep},
                      RunCase{kDefaultMask, qz::BoundMode::tighten},
                      RunCase{kDefaultMask, qz::BoundMode::relax},
                      RunCase{kEveryMask, qz::BoundMode::keep},
                      RunCase{kEveryMask, qz::BoundMode::tighten},
                      RunCase{kEveryMask, qz::BoundMode::relax}),
    [](const ::testing::TestParamInfo<RunCase>& info) {
      const char* mode = "Unknown";
      switch (info.param.mode) {
        case qz::BoundMode::keep: mode = "Keep"; break;
        case qz::BoundMode::tighten: mode = "Tighten"; break;
        case qz::BoundMode::relax: mode = "Relax"; break;
      }
      return "Mask" + std::to_string(info.param.mask) + mode;
    });

}  // namespace
