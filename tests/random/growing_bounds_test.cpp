// Random LPs whose propagated bounds grow without end (growing_bounds.hpp):
// unbounded ones through dual bounds that never cross, infeasible ones
// through derived bounds that never cross. Presolve may find the verdict
// itself or leave it to the solver, but the reduced LP must keep it: CLP (or
// GLPK where CLP says otherwise) on the reduced LP finds the LP's verdict,
// never an optimum. Run in the configurations that reach those paths alone
// (the dual check, the bound check in bound mode relax) and with the default
// and every reduction.
//
// QZ_PROPERTY_SEEDS seeds (default: the CMake setting) from
// QZ_PROPERTY_FIRST_SEED (default 1), in the configurations of
// QZ_GROWTH_CONFIGS ("MASK:MODE,...").
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "clp_solver.hpp"
#include "configs.hpp"
#include "growing_bounds.hpp"
#include "mps_files.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "random_support.hpp"

namespace {

using qzconfigs::Config;
using qzrandom::envNumber;
using qzrandom::Growth;
using qzrandom::secondOpinion;

class GrowingBounds : public ::testing::TestWithParam<Config> {};

TEST_P(GrowingBounds, TheReducedLpKeepsTheVerdict) {
  const Config config = GetParam();
  const long first = envNumber("QZ_PROPERTY_FIRST_SEED", 1);
  const long count = envNumber("QZ_PROPERTY_SEEDS", QZ_PROPERTY_DEFAULT_SEEDS);
  long byPresolve = 0, bySolver = 0;
  for (const Growth growth : {Growth::dualBounds, Growth::derivedBounds}) {
    const qzclp::SolveStatus expected =
        growth == Growth::dualBounds ? qzclp::SolveStatus::unbounded : qzclp::SolveStatus::infeasible;
    const qz::Outcome proved =
        growth == Growth::dualBounds ? qz::Outcome::unbounded : qz::Outcome::infeasible;
    for (long s = first; s < first + count; ++s) {
      const qzrandom::Planted p = qzrandom::withGrowingBounds(static_cast<std::uint64_t>(s), growth);
      const std::string where = "seed " + std::to_string(s) + " (" + qzrandom::toString(growth) +
                                "), mask " + std::to_string(config.procedureMask) +
                                ", bound mode " + std::to_string(static_cast<int>(config.boundMode));
      qz::Options options;
      options.procedureMask = config.procedureMask;
      options.boundMode = config.boundMode;
      options.scaling = config.scaling;
      // A failing LP is written beside the test, and the line that runs it
      // alone is printed.
      auto fail = [&](const std::string& what) {
        const std::string file = "growing-bounds-" + std::to_string(s) + "-" +
                                 (growth == Growth::dualBounds ? "dual" : "derived") + ".mps";
        qzclp::writeMps(file, p.lp, "GROW" + std::to_string(s), p.rowNames, p.colNames);
        ADD_FAILURE() << where << ": " << what << " (written to " << file << ")"
                      << "\n  run alone: QZ_PROPERTY_FIRST_SEED=" << s
                      << " QZ_PROPERTY_SEEDS=1 QZ_GROWTH_CONFIGS=" << config.procedureMask << ":"
                      << static_cast<int>(config.boundMode) << " qz_growing_bounds_tests";
      };
      qz::Presolver presolver(options);
      const qz::Outcome outcome = presolver.presolve(p.lp);
      if (outcome == proved) {
        ++byPresolve;
        continue;
      }
      if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) {
        fail(std::string("presolve says ") + qz::toString(outcome));
        continue;
      }
      qzclp::SolveResult solved = qzclp::solve(presolver.reduced());
      if (solved.status != expected) {
        const auto glpk = secondOpinion(presolver.reduced());
        if (!glpk || glpk->status != expected) {
          fail(std::string("the reduced LP is ") + qzclp::toString(solved.status) +
               (glpk ? std::string(" (GLPK: ") + qzclp::toString(glpk->status) + ")"
                     : std::string()) +
               ", the LP is " + qzclp::toString(expected));
          continue;
        }
      }
      ++bySolver;
    }
  }
  std::printf("mask %d, bound mode %d: %ld verdicts by presolve, %ld by the solver\n",
              config.procedureMask, static_cast<int>(config.boundMode), byPresolve, bySolver);
}

std::vector<Config> defaultConfigs() {
  std::vector<Config> configs = qzconfigs::everyMode({QZ_PROC_DUCHEK, QZ_PROC_DEFAULT, 6143});
  configs.push_back({QZ_PROC_BNDCHK, qz::BoundMode::relax});
  return configs;
}

INSTANTIATE_TEST_SUITE_P(Configs, GrowingBounds,
                         ::testing::ValuesIn(qzconfigs::configsFrom("QZ_GROWTH_CONFIGS",
                                                                    defaultConfigs())),
                         qzconfigs::configName);

}  // namespace
