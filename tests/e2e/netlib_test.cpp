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
#include <vector>

#include "clp_bridge.hpp"
#include "model_set.hpp"
#include "qzpresolve.hpp"

namespace qz {
// Test names and failure messages show the mode by name.
void PrintTo(BoundMode mode, std::ostream* os) { *os << "bound mode " << static_cast<int>(mode); }
}  // namespace qz

namespace {

namespace fs = std::filesystem;

constexpr double kTolerance = 1e-6;

std::string sizes(const qz::LP& lp) {
  return std::to_string(lp.numRows) + "x" + std::to_string(lp.numCols);
}

class NetlibRoundTrip : public ::testing::TestWithParam<qz::BoundMode> {};

TEST_P(NetlibRoundTrip, EveryModelSolvesToItsOptimum) {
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
  const int mode = static_cast<int>(GetParam());
  int passed = 0;

  for (const auto& [name, file] : models) {
    std::string status = "ok";
    auto failCheck = [&](const std::string& what) {
      ADD_FAILURE() << name << " (bound mode " << mode << "): " << what;
      if (status == "ok") status = what.substr(0, what.find(':'));
    };
    const auto optimum = optima.find(name);
    std::string before = "-", after = "-";
    double objective = NAN;
    if (optimum == optima.end() && knownOptima) failCheck("no optimum in optima.csv");
    qzclp::MpsModel model;
    qz::Options options;
    options.boundMode = GetParam();
    qz::Presolver presolver(options);
    qz::Outcome outcome = qz::Outcome::none;
    try {
      model = qzclp::readMps(file.string());
      before = sizes(model.lp);
      outcome = presolver.presolve(model.lp);
    } catch (const std::exception& e) {
      failCheck(std::string("read/presolve: ") + e.what());
    }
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
    std::printf("%-10s mode %d  %11s -> %-11s  %20.12e  %s\n", name.c_str(), mode,
                before.c_str(), after.c_str(), objective, status.c_str());
    std::fflush(stdout);
  }
  std::printf("bound mode %d: %d of %zu models passed\n", mode, passed, models.size());
}

INSTANTIATE_TEST_SUITE_P(BoundModes, NetlibRoundTrip,
                         ::testing::Values(qz::BoundMode::keep, qz::BoundMode::tighten,
                                           qz::BoundMode::relax),
                         [](const ::testing::TestParamInfo<qz::BoundMode>& info) {
                           switch (info.param) {
                             case qz::BoundMode::keep: return std::string("Keep");
                             case qz::BoundMode::tighten: return std::string("Tighten");
                             case qz::BoundMode::relax: return std::string("Relax");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
