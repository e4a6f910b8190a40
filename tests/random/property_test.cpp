// Random LPs with planted structure and a known answer through presolve, CLP
// on the reduced LP and postsolve, against what the LP is by construction:
// the same verdict (optimal, infeasible or unbounded), the planted optimum
// within 1e-6, and a postsolved solution that is primal feasible, has
// d = c - A^T y, duals of the right signs and exactly m basic items. CLP
// also solves each original LP; where it disagrees with the planted answer
// it is CLP that is wrong (the generator's pair meets every optimality
// condition), which is counted and said, not held against presolve, and
// GLPK (when built with it) gives its own verdict on that LP as a second
// opinion: a planted answer both solvers dispute fails the test. Where CLP
// does not find the planted verdict on the reduced LP, GLPK solves the
// reduced LP instead, and its solution is postsolved and checked.
//
// The same round trip runs on the tiny LPs of chained two-entry equality rows
// (qzrandom::Shape::doubletonChains), and a table of small LPs takes the
// paths on which a column a doubleton row freed once came back wrong.
//
// QZ_PROPERTY_SEEDS (default: the CMake setting QZ_PROPERTY_SEEDS) seeds are
// run from QZ_PROPERTY_FIRST_SEED (default 1), in the configurations of
// QZ_PROPERTY_CONFIGS ("MASK:MODE,...", default 383, 4351 and 6143 in every
// bound mode; QZ_PROPERTY_PARALLEL_CONFIGS for the LPs with dominated
// parallel columns planted, default 383 and 6143 with bit 8192 in every bound
// mode; QZ_PROPERTY_REDUNDANT_CONFIGS for the LPs with rows redundant through
// implied bounds planted, default 383 + 16384 and 6143 + 8192 + 16384 in
// every bound mode; QZ_PROPERTY_IMPLFREE_CONFIGS for the LPs with implied-free
// columns planted, default 383, 24959 and 6143 + 8192 + 16384, each with bit
// 65536, in every bound mode; QZ_PROPERTY_SLACK_CONFIGS for the LPs with slack
// columns planted, default 383, 24959 and 6143 + 8192 + 16384, each + 32768,
// the last two also + 131072, in every bound mode;
// QZ_PROPERTY_SLACK_IMPLFREE_CONFIGS for the LPs with both planted, default
// 24959 + 32768 + 65536, also + 131072, in every bound mode). A failing seed prints the line that runs it alone and writes
// the LP as MPS beside the test (random-lp-SEED.mps), printed too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "check.hpp"
#include "clp_solver.hpp"
#include "configs.hpp"
#include "mps_files.hpp"
#include "numerical_traps.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "random_lp.hpp"
#include "random_support.hpp"

namespace {

using qzconfigs::Config;
using qzrandom::Kind;
using qzrandom::envNumber;
using qzrandom::secondOpinion;

constexpr double kTolerance = 1e-6;

// The structures planted: QZ_PROPERTY_STRUCTURES (a mask of
// qzrandom::Structure bits, to shrink a failing seed to what it needs) or all.
unsigned plantedStructures() {
  if (const char* text = std::getenv("QZ_PROPERTY_STRUCTURES"); text != nullptr && *text != '\0')
    return static_cast<unsigned>(std::strtoul(text, nullptr, 0));
  return qzrandom::allStructures;
}

// Seeds that fail in a configuration because of a fault of the library not
// fixed yet, with the first check that fails and the procedures suspected
// (the bits of the mask without which the seed passes). Such a seed still
// runs: its failure is printed as a known fault and not counted against the
// test, and a known fault that no longer shows is said. The list is written
// by scripts/update-property-faults from a run without it.
struct KnownFault {
  std::uint64_t seed;
  int procedureMask, boundMode;
  const char* check;
  const char* suspects;
};
constexpr KnownFault kKnownFaults[] = {
#include "known_faults.inc"
    {0, 0, 0, nullptr, nullptr},  // end of the list
};

const KnownFault* knownFault(std::uint64_t seed, const Config& c) {
  static const bool ignored = [] {
    const char* text = std::getenv("QZ_PROPERTY_KNOWN_FAULTS");
    return text != nullptr && std::string(text) == "0";
  }();
  if (ignored) return nullptr;
  for (const KnownFault& f : kKnownFaults) {
    if (f.check == nullptr) break;
    if (f.seed == seed && f.procedureMask == c.procedureMask &&
        f.boundMode == static_cast<int>(c.boundMode))
      return &f;
  }
  return nullptr;
}


qzclp::SolveStatus expectedStatus(Kind kind) {
  switch (kind) {
    case Kind::infeasible: return qzclp::SolveStatus::infeasible;
    case Kind::unbounded: return qzclp::SolveStatus::unbounded;
    case Kind::feasible: break;
  }
  return qzclp::SolveStatus::optimal;
}

bool sameObjective(double a, double b) {
  return std::fabs(a - b) <= kTolerance * std::max(1.0, std::fabs(b));
}

// One seed's LP and what CLP makes of it, shared by the configurations.
struct Case {
  qzrandom::Planted planted;
  qzclp::SolveResult original;
  bool clpWrong = false;  // CLP's verdict or optimum on the original is not the planted one
  // GLPK's verdict on the original, where CLP is wrong: "" when not asked.
  std::string second;
  bool secondAgrees = false;
};

bool agrees(const qzclp::SolveResult& r, const qzrandom::Planted& p);

const Case& caseOf(std::uint64_t seed, unsigned structures, bool chains) {
  static std::map<std::tuple<std::uint64_t, unsigned, bool>, Case> cases;
  auto found = cases.find({seed, structures, chains});
  if (found != cases.end()) return found->second;
  Case c;
  qzrandom::Shape shape;
  shape.structures = structures;
  shape.doubletonChains = chains;
  c.planted = qzrandom::generate(seed, qzrandom::kindOfSeed(seed), shape);
  c.original = qzclp::solve(c.planted.lp);
  c.clpWrong = !agrees(c.original, c.planted);
  if (c.clpWrong)
    if (const auto glpk = secondOpinion(c.planted.lp)) {
      c.secondAgrees = agrees(*glpk, c.planted);
      c.second = std::string("GLPK says ") + qzclp::toString(glpk->status) + " " +
                 std::to_string(glpk->objective);
    }
  return cases.emplace(std::make_tuple(seed, structures, chains), std::move(c)).first->second;
}

bool agrees(const qzclp::SolveResult& r, const qzrandom::Planted& p) {
  return r.status == expectedStatus(p.kind) &&
         (p.kind != Kind::feasible || sameObjective(r.objective, p.optimum));
}

std::string mpsOf(std::uint64_t seed, const qzrandom::Planted& p) {
  const std::string file = "random-lp-" + std::to_string(seed) + ".mps";
  try {
    qzclp::writeMps(file, p.lp, "SEED" + std::to_string(seed), p.rowNames, p.colNames);
  } catch (const std::exception& e) {
    return std::string("(not written: ") + e.what() + ")";
  }
  std::ifstream in(file);
  std::ostringstream text;
  text << "written to " << file << ":\n" << in.rdbuf();
  return text.str();
}

class RandomRoundTrip : public ::testing::TestWithParam<Config> {};

// Every seed of the run through one configuration, with the given structures;
// chains picks the tiny LPs of chained two-entry equality rows instead of the
// general ones.
// Seeds first .. first + count - 1.
void checkSeeds(const Config& config, const unsigned structures, bool chains, long first,
                long count) {
  const int mode = static_cast<int>(config.boundMode);
  long passed = 0, clpWrong = 0, clpWrongReduced = 0, known = 0, knownGone = 0;
  long kinds[3] = {0, 0, 0};
  long rowsBefore = 0, rowsAfter = 0, colsBefore = 0, colsAfter = 0;
  std::set<std::uint64_t> printed;

  for (long s = first; s < first + count; ++s) {
    const std::uint64_t seed = static_cast<std::uint64_t>(s);
    const Case& c = caseOf(seed, structures, chains);
    const qzrandom::Planted& p = c.planted;
    ++kinds[static_cast<int>(p.kind)];
    if (c.clpWrong) {
      ++clpWrong;
      if (!c.second.empty() && !c.secondAgrees)
        ADD_FAILURE() << "seed " << seed << ": CLP says " << qzclp::toString(c.original.status)
                      << " " << c.original.objective << " and " << c.second << ", the planted "
                      << "answer is " << qzrandom::toString(p.kind) << " " << p.optimum
                      << ": the generator's promise is in doubt";
      if (config.procedureMask == 383 && mode == 0)
        std::printf("seed %lu: CLP on the original says %s %.12g, the LP is %s %.12g%s%s%s%s\n",
                    static_cast<unsigned long>(seed), qzclp::toString(c.original.status),
                    c.original.objective, qzrandom::toString(p.kind), p.optimum,
                    c.original.dispute.empty() ? "" : "; ", c.original.dispute.c_str(),
                    c.second.empty() ? "" : "; ", c.second.c_str());
    }
    bool ok = true;
    const KnownFault* fault = knownFault(seed, config);
    auto fail = [&](const std::string& check, const std::string& what) {
      if (fault != nullptr) {
        if (ok) {
          ++known;
          std::printf("seed %lu, mask %d, bound mode %d: known fault (%s; suspected: %s): %s: %s\n",
                      static_cast<unsigned long>(seed), config.procedureMask, mode, fault->check,
                      fault->suspects, check.c_str(), what.c_str());
        }
        ok = false;
        return;
      }
      ok = false;
      std::string planted;
      for (const std::string& st : p.structures) planted += (planted.empty() ? "" : ", ") + st;
      std::string text = "seed " + std::to_string(seed) + " (" + qzrandom::toString(p.kind) +
                         ", " + std::to_string(p.lp.numRows) + " rows, " +
                         std::to_string(p.lp.numCols) + " columns; " + planted +
                         "), mask " + std::to_string(config.procedureMask) + ", bound mode " +
                         std::to_string(mode) + ": " + check + ": " + what +
                         "\n  run alone: QZ_PROPERTY_FIRST_SEED=" + std::to_string(seed) +
                         " QZ_PROPERTY_SEEDS=1 QZ_PROPERTY_STRUCTURES=" + std::to_string(structures) +
                         (chains ? " --gtest_filter='*Chain*'" : "") +
                         " QZ_PROPERTY_CONFIGS=" +
                         std::to_string(config.procedureMask) + ":" + std::to_string(mode) +
                         " qz_property_tests";
      if (printed.insert(seed).second) text += "\n" + mpsOf(seed, p);
      ADD_FAILURE() << text;
    };

    auto passedSeed = [&] {
      ++passed;
      if (fault != nullptr) {
        ++knownGone;
        std::printf("seed %lu, mask %d, bound mode %d: passes; the known fault (%s) is gone: "
                    "run scripts/update-property-faults\n",
                    static_cast<unsigned long>(seed), config.procedureMask, mode, fault->check);
      }
    };
    // One round trip of an LP through presolve, CLP (GLPK where CLP is
    // wrong) and postsolve, checked against that LP; false when the seed is
    // done with (a verdict, or a failure already reported).
    auto roundTrip = [&](const qz::LP& lp, bool exactDuals, bool counted) {
      qz::Options options;
      options.procedureMask = config.procedureMask;
      options.boundMode = config.boundMode;
      options.scaling = config.scaling;
      qz::Presolver presolver(options);
      qz::Outcome outcome = qz::Outcome::none;
      try {
        outcome = presolver.presolve(lp);
      } catch (const std::exception& e) {
        fail("presolve", std::string("threw ") + e.what());
        return false;
      }
      const qzclp::SolveStatus expected = expectedStatus(p.kind);
      if (outcome == qz::Outcome::infeasible || outcome == qz::Outcome::dualInfeasible) {
        const qzclp::SolveStatus said = outcome == qz::Outcome::infeasible
                                            ? qzclp::SolveStatus::infeasible
                                            : qzclp::SolveStatus::unbounded;
        if (said != expected)
          fail("status", std::string("presolve says ") + qz::toString(outcome) + ", the LP is " +
                             qzrandom::toString(p.kind));
        return false;
      }
      if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) {
        fail("presolve", std::string("outcome ") + qz::toString(outcome));
        return false;
      }
      const qz::LP& reduced = presolver.reduced();
      if (counted) {
        rowsBefore += lp.numRows;
        colsBefore += lp.numCols;
        rowsAfter += reduced.numRows;
        colsAfter += reduced.numCols;
      }
      qzclp::SolveResult solved = qzclp::solve(reduced);
      if (solved.status != expected) {
        std::string what = std::string("CLP says ") + qzclp::toString(solved.status) +
                           " on the reduced LP, the LP is " + qzrandom::toString(p.kind);
        if (!solved.dispute.empty()) what += " (" + solved.dispute + ")";
        const auto glpk = secondOpinion(reduced);
        if (!glpk || glpk->status != expected) {
          if (glpk) what += std::string("; GLPK says ") + qzclp::toString(glpk->status);
          fail("status", what);
          return false;
        }
        if (counted) ++clpWrongReduced;
        solved = *glpk;
      }
      if (expected != qzclp::SolveStatus::optimal) return false;
      qz::Solution full;
      try {
        full = presolver.postsolve(solved.solution);
      } catch (const std::exception& e) {
        fail("postsolve", std::string("threw ") + e.what());
        return false;
      }
      const qzclp::Verification v = qzclp::verify(lp, full, kTolerance, &p.rowNames, &p.colNames);
      if (!sameObjective(v.objective, p.optimum))
        fail("optimum", std::to_string(v.objective) + " against the planted " +
                            std::to_string(p.optimum) + " (reduced LP " +
                            std::to_string(solved.objective) + ")");
      if (v.primalInfeasibility > kTolerance || v.activityError > kTolerance)
        fail("primal", v.summary());
      if (v.dualResidual > kTolerance) fail("d=c-A'y", v.summary());
      if (exactDuals && v.dualSignViolation > kTolerance) fail("dual signs", v.summary());
      if (v.basicCount != v.expectedBasic) fail("basis", v.summary());
      return true;
    };

    // Integer columns let presolve round the bounds it derives for them
    // inward, a cut of the LP that keeps every integer point: the planted
    // optimum (integral there) stays optimal, but the duals come back for the
    // cut LP and need not have the right signs for the LP as written. Such
    // an LP is checked as given without the dual signs, and its relaxation
    // (the marks dropped) with every check.
    const bool integerColumns = std::any_of(p.lp.integer.begin(), p.lp.integer.end(),
                                            [](int flag) { return flag != 0; });
    if (roundTrip(p.lp, !integerColumns, true) && integerColumns) {
      qz::LP relaxation = p.lp;
      relaxation.integer.clear();
      roundTrip(relaxation, true, false);
    }
    if (ok) passedSeed();
  }
  std::printf("%smask %d, bound mode %d: %ld of %ld seeds passed (%ld feasible, %ld infeasible, "
              "%ld unbounded; structures 0x%x; %ld known faults, %ld gone); rows %ld -> %ld, columns %ld -> %ld; CLP wrong on "
              "%ld originals and %ld reduced LPs\n",
              chains ? "doubleton chains, " : "", config.procedureMask, mode, passed, count, kinds[0], kinds[1], kinds[2], structures, known, knownGone,
              rowsBefore, rowsAfter, colsBefore, colsAfter, clpWrong, clpWrongReduced);
}

// The seeds of the run: QZ_PROPERTY_SEEDS from QZ_PROPERTY_FIRST_SEED.
void checkSeeds(const Config& config, const unsigned structures, bool chains) {
  checkSeeds(config, structures, chains, envNumber("QZ_PROPERTY_FIRST_SEED", 1),
             envNumber("QZ_PROPERTY_SEEDS", QZ_PROPERTY_DEFAULT_SEEDS));
}

TEST_P(RandomRoundTrip, EverySeedKeepsItsAnswer) {
  checkSeeds(GetParam(), plantedStructures(), false);
}

// Columns that a two-entry row frees, on the tiny LPs of doubleton chains:
// the same checks in the same configurations.
TEST_P(RandomRoundTrip, EveryDoubletonChainKeepsItsAnswer) {
  checkSeeds(GetParam(), plantedStructures(), true);
}

// The same LPs with groups of dominated parallel columns planted on top, through
// the reductions with dominated parallel columns (bit 8192).
class DominatedParallelRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(DominatedParallelRoundTrip, EverySeedKeepsItsAnswer) {
  checkSeeds(GetParam(), plantedStructures() | qzrandom::dominatedParallelColumns, false);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, DominatedParallelRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom("QZ_PROPERTY_PARALLEL_CONFIGS",
                                               qzconfigs::everyMode({383 | 8192, 6143 | 8192}))),
    qzconfigs::configName);

// The same LPs with rows planted that are redundant only through the bound
// another row implies, through the reductions with redundant rows under
// implied bounds (bit 16384), alone with the defaults and with every other
// reduction.
class ImpliedRedundantRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(ImpliedRedundantRoundTrip, EverySeedKeepsItsAnswer) {
  checkSeeds(GetParam(), plantedStructures() | qzrandom::impliedRedundantRows, false);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ImpliedRedundantRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom(
        "QZ_PROPERTY_REDUNDANT_CONFIGS",
        qzconfigs::everyMode({383 | 16384, 6143 | 8192 | 16384}))),
    qzconfigs::configName);

// The same LPs with implied-free columns planted (boxed columns in an
// equality row whose bounds two other rows imply), through the substitution
// of implied-free columns (bit 65536) with the defaults, with the C++ API's
// default and with every other reduction.
class ImpliedFreeRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(ImpliedFreeRoundTrip, EverySeedKeepsItsAnswer) {
  checkSeeds(GetParam(), plantedStructures() | qzrandom::impliedFreeColumns, false);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ImpliedFreeRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom(
        "QZ_PROPERTY_IMPLFREE_CONFIGS",
        qzconfigs::everyMode({383 | 65536, 24959 | 65536, 6143 | 8192 | 16384 | 65536}))),
    qzconfigs::configName);

// The same LPs with zero-cost slack columns planted, through the reductions
// with slack column singletons (bit 32768): with the defaults, with the C++
// API's default, with it and the singletons whose cost holds their row at a
// side (bit 131072), and with every reduction there is.
class SlackRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(SlackRoundTrip, EverySeedKeepsItsAnswer) {
  checkSeeds(GetParam(), plantedStructures() | qzrandom::slackColumns, false);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, SlackRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom(
        "QZ_PROPERTY_SLACK_CONFIGS",
        qzconfigs::everyMode({383 | 32768, 24959 | 32768, 24959 | 32768 | 131072,
                              6143 | 8192 | 16384 | 32768 | 131072}))),
    qzconfigs::configName);

// The same LPs with slack columns and implied-free columns planted together,
// through both reductions (bits 32768 and 65536) with the C++ API's default,
// and with the singletons whose cost holds their row at a side as well: the
// substitutions then run on rows the slack folds have changed and scaled.
class SlackImpliedFreeRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(SlackImpliedFreeRoundTrip, EverySeedKeepsItsAnswer) {
  checkSeeds(GetParam(),
             plantedStructures() | qzrandom::slackColumns | qzrandom::impliedFreeColumns, false);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, SlackImpliedFreeRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom(
        "QZ_PROPERTY_SLACK_IMPLFREE_CONFIGS",
        qzconfigs::everyMode({24959 | 32768 | 65536, 24959 | 32768 | 65536 | 131072}))),
    qzconfigs::configName);

// The C library's default reductions, every procedure of a presolve pass
// with the optional ones, every reduction there is, and the C++ API's default
// with dependent rows (25471 = 24959 + 512), in every bound mode.
INSTANTIATE_TEST_SUITE_P(
    Configs, RandomRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom("QZ_PROPERTY_CONFIGS",
                                               qzconfigs::everyMode({383, 4351, 6143, 25471}))),
    qzconfigs::configName);

// The numerical traps (numerical_traps.hpp), each in its own LPs: rows of
// entries near 1e-9 beside rows near 1 with one dependent combination, and
// equality pairs whose cancellation leaves a right-hand side 1e-10 of the
// ones it comes from. Every LP is feasible: presolve must not call it
// infeasible, and the postsolved solution must reach the planted optimum,
// be primal feasible and have d = c - A^T y. Seeds 1 .. QZ_TRAP_SEEDS
// (default 100) of each trap, with the reductions that meet them, scaled and
// unscaled.
class TrapRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(TrapRoundTrip, EveryTrapKeepsItsPlantedOptimum) {
  const Config config = GetParam();
  const long count = envNumber("QZ_TRAP_SEEDS", 100);
  for (const qzrandom::Trap trap :
       {qzrandom::Trap::badlyScaledDependentRows, qzrandom::Trap::cancelledSmallRhs}) {
    long passed = 0;
    for (long s = 1; s <= count; ++s) {
      const std::uint64_t seed = static_cast<std::uint64_t>(s);
      const qzrandom::Planted p = qzrandom::generateTrap(seed, trap);
      const std::string where = std::string(qzrandom::toString(trap)) + ", seed " +
                                std::to_string(seed) + " (" + std::to_string(p.lp.numRows) +
                                " rows)";
      bool failed = false;
      auto fail = [&](const std::string& what) {
        failed = true;
        ADD_FAILURE() << where << ": " << what;
      };
      qz::Options options;
      options.procedureMask = config.procedureMask;
      options.boundMode = config.boundMode;
      options.scaling = config.scaling;
      qz::Presolver presolver(options);
      const qz::Outcome outcome = presolver.presolve(p.lp);
      if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) {
        const qzclp::SolveResult original = qzclp::solve(p.lp);
        fail(std::string("presolve says ") + qz::toString(outcome) +
             " of a feasible LP (CLP on it: " + qzclp::toString(original.status) + " " +
             std::to_string(original.objective) + ", planted " + std::to_string(p.optimum) +
             ")\n" + mpsOf(seed, p));
        continue;
      }
      qzclp::SolveResult solved = qzclp::solve(presolver.reduced());
      if (solved.status != qzclp::SolveStatus::optimal)
        if (const auto glpk = secondOpinion(presolver.reduced())) solved = *glpk;
      if (solved.status != qzclp::SolveStatus::optimal) {
        const qzclp::SolveResult original = qzclp::solve(p.lp);
        fail(std::string("the reduced LP is ") + qzclp::toString(solved.status) +
             " (CLP on the LP: " + qzclp::toString(original.status) + " " +
             std::to_string(original.objective) + ", planted " + std::to_string(p.optimum) +
             ")\n" + mpsOf(seed, p));
        continue;
      }
      const qz::Solution full = presolver.postsolve(solved.solution);
      const qzclp::Verification v = qzclp::verify(p.lp, full, kTolerance, &p.rowNames, &p.colNames);
      const bool ok = sameObjective(v.objective, p.optimum) &&
                      v.primalInfeasibility <= kTolerance && v.dualResidual <= kTolerance;
      if (!ok)
        fail("objective " + std::to_string(v.objective) + " against the planted " +
             std::to_string(p.optimum) + "; " + v.summary());
      if (!failed) ++passed;
    }
    std::printf("%s, mask %d, bound mode %d%s: %ld of %ld seeds passed\n",
                qzrandom::toString(trap), config.procedureMask,
                static_cast<int>(config.boundMode), config.scaling ? "" : ", unscaled", passed,
                count);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Configs, TrapRoundTrip,
    ::testing::ValuesIn([] {
      std::vector<Config> configs = qzconfigs::everyMode({383, 6143});
      for (const Config& c : qzconfigs::everyMode({6143, QZ_PROC_SPARSER}, false))
        configs.push_back(c);
      return configs;
    }()),
    qzconfigs::configName);

// The dual check alone in every bound mode and the bound check alone in bound
// mode relax, so that each reaches its own verdicts without the others (the
// LPs whose propagated bounds grow without end are in growing_bounds_test).
// Not run when QZ_PROPERTY_CONFIGS picks the configurations.
std::vector<Config> aloneConfigs() {
  if (const char* text = std::getenv("QZ_PROPERTY_CONFIGS"); text != nullptr && *text != '\0')
    return {};
  std::vector<Config> configs = qzconfigs::everyMode({QZ_PROC_DUCHEK});
  configs.push_back({QZ_PROC_BNDCHK, qz::BoundMode::relax});
  return configs;
}
INSTANTIATE_TEST_SUITE_P(Alone, RandomRoundTrip, ::testing::ValuesIn(aloneConfigs()),
                         qzconfigs::configName);

// Seeds beyond the default run that once got a wrong verdict or optimum, each
// in the configuration that showed it: a forcing row pinning a column through a
// 4e-9 entry (chains 3072; 12454 and 15401), integer bounds rounded apart
// where they met at an integer (3425), a row singleton's bound crossing by the
// rounding of large terms (10812), bounds handed along a chain of column
// singletons (chain 3760), CLP's reduced costs left with the weights of its
// cleanup pass on a reduced LP made of rows with entries near 2e7 (10312), a
// singleton row left by nearly dependent rows fixing a column a rounding
// inside its own bound (9345).
TEST(FormerFaultSeeds, KeepTheirAnswers) {
  struct Seed {
    std::uint64_t seed;
    int procedureMask, boundMode;
    bool chains;
  };
  const Seed seeds[] = {
      {3072, 127, 1, true},   {3072, 383, 1, true},   {3760, 383, 1, true},
      {3760, 383, 2, true},   {3425, 432, 1, false},  {10812, 6143, 0, false},
      {10812, 6143, 1, false}, {10812, 6143, 2, false}, {12454, 420, 0, false},
      {15401, 420, 0, false}, {15401, 6143, 0, false}, {10312, 383, 1, false},
      {9345, 6143, 0, false},
  };
  for (const Seed& s : seeds) {
    const Config config{s.procedureMask, static_cast<qz::BoundMode>(s.boundMode)};
    checkSeeds(config, qzrandom::allStructures, s.chains, static_cast<long>(s.seed), 1);
  }
}

// Small LPs on which a column that a two-entry equality row freed was left in
// the reduced LP without its record, or free where no record maps a
// degenerate basis back: each through presolve, CLP and postsolve, with
// every check of the round trip above.
struct FreedColumnLP {
  const char* name;
  int procedureMask;
  int boundMode;
  int matrixRoom;  // 0: the C++ API's own
  std::vector<std::vector<double>> rows;  // dense
  std::vector<double> rowLower, rowUpper, colLower, colUpper, cost;
  std::vector<char> integer;
};

qz::LP denseLP(const FreedColumnLP& c) {
  qz::LP lp;
  lp.numRows = static_cast<int>(c.rows.size());
  lp.numCols = static_cast<int>(c.cost.size());
  lp.colStart.push_back(0);
  for (int j = 0; j < lp.numCols; ++j) {
    for (int i = 0; i < lp.numRows; ++i)
      if (c.rows[i][j] != 0.0) {
        lp.rowIndex.push_back(i);
        lp.value.push_back(c.rows[i][j]);
      }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
  }
  lp.cost = c.cost;
  lp.colLower = c.colLower;
  lp.colUpper = c.colUpper;
  lp.rowLower = c.rowLower;
  lp.rowUpper = c.rowUpper;
  lp.integer = c.integer;
  return lp;
}

// One small LP through presolve, CLP and postsolve, against CLP on the LP
// itself (its relaxation when it has integer columns). integerStays: the LP's
// first column is an integer column that must stay in the problem.
void expectSameAnswerThroughCLP(const FreedColumnLP& c, bool integerStays) {
  SCOPED_TRACE(c.name);
  const qz::LP lp = denseLP(c);
  qz::LP relaxation = lp;
  relaxation.integer.clear();
  const qzclp::SolveResult direct = qzclp::solve(relaxation);
  ASSERT_EQ(direct.status, qzclp::SolveStatus::optimal);
  qz::Options options;
  options.procedureMask = c.procedureMask;
  options.boundMode = static_cast<qz::BoundMode>(c.boundMode);
  options.matrixRoom = c.matrixRoom;
  qz::Presolver presolver(options);
  const qz::Outcome outcome = presolver.presolve(lp);
  ASSERT_TRUE(outcome == qz::Outcome::reduced || outcome == qz::Outcome::empty)
      << qz::toString(outcome);
  if (integerStays) {
    // The integer column stays in the problem, integer.
    const std::vector<int>& kept = presolver.originalCols();
    EXPECT_NE(std::find(kept.begin(), kept.end(), 0), kept.end());
  }
  const qzclp::SolveResult solved = qzclp::solve(presolver.reduced());
  ASSERT_EQ(solved.status, qzclp::SolveStatus::optimal);
  const qz::Solution full = presolver.postsolve(solved.solution);
  const qzclp::Verification v = qzclp::verify(relaxation, full, kTolerance);
  EXPECT_TRUE(sameObjective(v.objective, direct.objective))
      << v.objective << " against " << direct.objective;
  EXPECT_LE(v.primalInfeasibility, kTolerance) << v.summary();
  EXPECT_LE(v.dualResidual, kTolerance) << v.summary();
  if (lp.integer.empty()) {
    EXPECT_LE(v.dualSignViolation, kTolerance) << v.summary();
  }
  EXPECT_EQ(v.basicCount, v.expectedBasic) << v.summary();
}

TEST(FreedColumnLPs, EachKeepsItsAnswerThroughCLP) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const FreedColumnLP cases[] = {
      // Dependent rows without the substitution (767): x2 is freed through
      // -0.25 x2 + 7 x3 = 7.25 and its record has to outlive the pass.
      {"pass without the substitution", 767, 0, 0,
       {{0, -0.25, 7}, {3, 0, 1}}, {7.25, 10}, {7.25, 10}, {0, 0, 0}, {inf, inf, inf},
       {0, 5, 0}, {}},
      // 2 c1 - c3 = 4.6 frees c3 and bounds c1 below by 2.3; 2 c1 + 7000 c2
      // = 4.6 would free c1 and bound c2 above by 0: CLP's basis then has c1
      // and its row both basic, with c2 at the bound c1 gave it.
      {"partner holding freed bounds", 388, 0, 0,
       {{2, 0, -1}, {0, 1, 3}, {2, 7000, 0}, {1, 1, 0}}, {4.6, -inf, 4.6, 2.3},
       {4.6, 0, 4.6, inf}, {0, -inf, 0}, {inf, 5, inf}, {0, -1, 0}, {}},
      // y's entry in 0.001 y + x = 4 is below the substitution's pivot
      // tolerance: freed, y would stay free in the reduced LP.
      {"entry below the pivot tolerance", 384, 0, 0,
       {{0.001, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}}, {4, -inf, -inf}, {4, 100, 100},
       {0, 0, 0, 0}, {1, 10, 5, 5}, {0, -1, 0, 0}, {}},
      // The aggregator pass has no room (that of a presolve pass only): a
      // column freed for it would stay free with its record lost.
      {"aggregator without room", 384, 0, 2 * 4 + 1,
       {{2, 1, 0}, {0, 1, 1}}, {4, -inf}, {4, 100}, {0, 0, 0}, {1, 10, 5}, {0, -1, 0}, {}},
      // An integer y, the shorter column of y + x = 4: in bound mode 0 the
      // substitution never takes it, in mode 1 the doubleton phase must
      // eliminate the continuous x.
      {"integer column, bound mode 0", 384, 0, 0,
       {{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}}, {4, -inf, -inf}, {4, 100, 100},
       {0, 0, 0, 0}, {3, 10, 5, 5}, {0, -1, 0, 0.5}, {1, 0, 0, 0}},
      {"integer column, bound mode 1", 384, 1, 0,
       {{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}}, {4, -inf, -inf}, {4, 100, 100},
       {0, 0, 0, 0}, {3, 10, 5, 5}, {0, -1, 0, 0.5}, {1, 0, 0, 0}},
      // Rows 1 and 4 both come to hold c1 and c2 alone once a forcing row
      // has fixed c3 and c4; c1's entry in row 1 is below the pivot
      // tolerance, so it is freed through row 4 and would be taken to have
      // gone through row 1.
      {"second row of the same two columns", 388, 0, 0,
       {{-0.625, -4.375, 0, 0}, {0, -0.000875, 0.001375, 0}, {0, 0, 4, 4.5},
        {3.125, -2.625, 4.875, 0}, {162.5, 0, 0, 50}},
       {-31.171875, -0.006796875, -24.1875, 3.375, 888.53515625},
       {-31.171875, -0.006796875, -24.1875, 3.375, 1273.125}, {-1.625, 3, -1.125, -4.375},
       {7.875, inf, inf, inf}, {3.96875, -4.591453125, 19.402640625, 12.125}, {}},
      // c1 is freed through row 1 and gives c2 its bounds; the substitution
      // of c3 through row 3 gives row 2 the same two columns, and in scaled
      // units c1's entry in row 1 falls below the pivot tolerance: c1 takes
      // its bounds back through row 1, not row 2.
      {"pair row made by fill", 5119, 0, 0,
       {{1.375, -0.000875, 0}, {0, 0.003625, 7.5e-07}, {3.375, 0, -1.5}},
       {8.11846875, 0.010876125, 17.68359375}, {8.11846875, 0.010876125, 17.68359375},
       {2.125, 3, -inf}, {7.625, 7.625, inf}, {-5.125, -0.006203125, 2.812498875}, {}},
  };
  for (const FreedColumnLP& c : cases) expectSameAnswerThroughCLP(c, !c.integer.empty());
}

// Small LPs cut down from random ones (rows dropped, columns fixed at the
// planted point) on which presolve once called a feasible LP infeasible or
// missed its optimum: each through presolve, CLP and postsolve.
TEST(SmallRandomFaultLPs, EachKeepsItsAnswerThroughCLP) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const FreedColumnLP cases[] = {
      // A chain of two-entry rows, maximised (costs negated here). Once the
      // column singletons are gone, -4.125e-9 c1 - 0.00225 c2 = -0.0079277...
      // has its largest activity 7.1e-9 from its bound, within the row's
      // tolerance, but c1's tiny entry gives it the room from 3.875 to
      // 5.59375 (c2 at its bound): a forcing row would fix c1 at 3.875 and
      // miss the optimum by 0.37.
      {"tiny entry in a row near forcing", QZ_PROC_COLSNG | QZ_PROC_ROWACT, 1, 0,
       {{-2.75, 0.001375, 0, 0, 0},
        {0, -4.1250000000000005e-09, -0.0022500000000000003, 0, 0},
        {0, 0, -3.5, -3.5, 0},
        {0, 0, 0, 0.0375, -0.03125},
        {150, 0, 75, 0, 0},
        {0, 7.5e-06, 0, -0.01375, 0}},
       {12.72644140625, -0.00792775744921875, -50.39453125, 0.5953124999999999, -inf,
        -1.5244892968750001},
       {12.72644140625, -0.00792775744921875, -50.39453125, 0.5953124999999999, -429.4921875,
        1.4755107031249999},
       {-inf, 3.875, -1.75, 4.875, -inf}, {inf, 6.375, 5, 10.875, 0},
       {-426.4375, -0.002406241234375, -215.62021875, -2.665625, -0.0703125}, {}},
      // Doubleton rows carry the bounds of the last column's partners onto it,
      // an integer column in [3, 4]: through the small entries they meet at 4
      // crossed by 5e-8, and rounded one by one they would cross by 1.
      {"integer bounds meeting at an integer", QZ_PROC_DBLROW | QZ_PROC_AGGREGATE, 1, 0,
       {{0, 0, 0, -0.125, 0, 0, 0, 0},
        {-2.875, 0, 0, 0, 0, -3.25, 0, 0},
        {0, -162.5, -0.22500000000000001, 0, 0.26250000000000001, 0, 0, 0},
        {0, 0, 0, 4.625, -0.0021250000000000002, 0, 0, 0},
        {0, 3.25, 0, 0, 0, 0, -3.5, 0},
        {0, 0.625, 0, -1.75, 0, -3.25, 0, -0.00087500000000000002},
        {0.017187500000000001, 0, 0, 0.054687500000000007, 0, 0, -0.056249999999999994, 0}},
       {0.015625, -8.896484375, 222.52226562499982, -0.57387500000004366, -21.3125,
        -10.394125000000001, -0.28264160156277285},
       {0.015625, -8.896484375, 222.52226562499982, -0.57387500000004366, -21.3125,
        -10.394125000000001, -0.28264160156277285},
       {-1.25, -2.125, -1, -inf, -inf, -2.5, 2.625, 3}, {6.375, -1.375, 7.75, -0.125, -2, 3, inf, 4},
       {-22.351523437500003, -422.609375, -0.69564937500000001, -28.219335937499999,
        0.67193749999999997, -27.015625, -6.2917187500000002, -0.006796875},
       {0, 0, 0, 0, 0, 0, 0, 1}},
      // Row 1 fixes x1 at 11.25; row 2 is then a singleton whose bound is
      // what is left of terms near 2.9e8, and divided by -0.0012 its rounding
      // puts x2 below -4.25 by 1.9e-5: beyond x2's tolerance but well within
      // the row's, so x2 closes at its own bound.
      {"singleton row left by large terms", QZ_PROC_ROWSNG, 0, 0,
       {{9843750, 0}, {25839843.75, -0.001203125}}, {110742187.5, 290698242.1926133},
       {110742187.5, 290698242.1926133}, {3.875, -4.25}, {11.25, inf},
       {50757273.4375, 6.7156054687499998}, {}},
      // A chain of two-entry rows: x0 leaves as a column singleton and gives
      // x1 its bounds through 350 x0 + 0.00125 x1 = 2974.99484375, with a
      // rounding of 1e-10; x1 leaves the same way and hands them on through
      // 4.875 x1 - 0.003125 x2 = -20.098046875, 1560 times larger, so that
      // x2's lower bound crosses its own upper one (-3.625) by 1.7e-7.
      {"bounds handed on along a chain", QZ_PROC_COLSNG, 1, 0,
       {{0, 4.875, -0.0031250000000000002, 0},
        {0, 0, 0.48750000000000004, -0.27500000000000002},
        {350, 0.00125, 0, 0}},
       {-20.098046875000001, -2.3515625, 2974.9948437500002},
       {-20.098046875000001, -2.3515625, 2974.9948437500002}, {0.25, -4.125, -inf, -1.375},
       {8.5, inf, -3.625, 2.625}, {643.75, 0.00296875, -94, -13.125}, {}},
      // Seed 9345 (its integer column taken as continuous). Rows 9 and 12
      // agree but for 0.0415625 x4 against entries up to 3.9e6 (row 12 is
      // 2.75 times row 9 on x2, x3 and x5): after the aggregator, row 12 is a
      // singleton 2.7e-6 x4 = -3.6e-4 (scaled) whose value is the rounding of
      // terms near 2e4, 6e-7 inside x4's lower bound. Fixed there rather
      // than at the bound, x4 moves the other rows off their common point
      // and CLP and GLPK call the reduced LP infeasible.
      {"singleton row fixing a column a rounding inside its bound", 6143, 0, 0,
       {{0, 0.5, 1, -42.5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, -2.25, 0, 0, -450, -2, -4.5, 0, 0, -5.0625, 18, 0, 0},
       {0, -4.125, 2.5, 0, 475, 0, 0, 0, 0, 0, 0, 0, 0.5},
       {0, 3.875, -2.5, 6.25, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0.875, 4, 40, 200, 0, -3.625, 0, 0, -4.078125, 14.5, 0, 0},
       {17.5, 0, 0, 47.5, -337.5, 0, 2.75, 0, 0, 3.09375, -11, 0, 2.25},
       {0, 0, 0, -0.02375, 0, 0, 0, 0, 0, 0, 0, 0.003375, 0},
       {0, 0, 0, 0, 0, 4.75, 0, 0, 0, 0, 0, 0, 0},
       {0, 12375, -7500, 0, -1425000, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0.8125, 1.625, -69.0625, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {41.5625, -6.1875, 3.75, 112.8125, -89.0625, 0, 6.53125, 0, 0, 7.34765625, -26.125, 0, 0},
       {0, 34031.25, -20625, 0.0415625, -3918750, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, -2.625, 0, 0, 0, 0, 0, 0, 4, 0, 0, 3.625, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 3.375, 0.75, 0, 0, -3.75}},
       {30.6734375, -72.398828125, 106.421875, 2.578125, 41.141552734375, -210.6484375,
        0.005171875000000001, -inf, -317765.625, 38.68515625, -346.7509765625, -873855.5051171875,
        16.15625, 28.546875},
       {54.9375, -49.8595703125, 106.421875, 6.828125, 78.796533203125, -210.6484375,
        0.005171875000000001, 155.975341796875, -317765.625, 79.6021484375, -346.7509765625,
        -873855.5051171875, 16.15625, 28.546875},
       {-3, 2.125, -1.625, -0.875, 0.25, -3.125, 0.75, 1.625, 1.625, -inf, -1.625, -inf, -inf},
       {2, 9.5, inf, inf, 1.375, -3.125, 0.75, inf, 9.625, inf, 3.25, inf, inf},
       {78.3984375, -100955.8515625, 61187.90625, 158.8594140625, 11623874.4140625, -0.5,
        8.60546875, 0, -0.25, 10.10302734375, -37.671875, 0.00928125, 1.1875}, {}},
  };
  for (const FreedColumnLP& c : cases) expectSameAnswerThroughCLP(c, false);
}

// The generator keeps its promises: the same seed gives the same LP, the
// planted point, duals and reduced costs of a feasible LP meet every
// optimality condition on it, and the planted answer is what CLP finds on
// most LPs.
TEST(RandomLPs, AreReproducibleAndMeanWhatTheySay) {
  long agree = 0, total = 0;
  for (const bool chains : {false, true})
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    qzrandom::Shape shape;
    shape.doubletonChains = chains;
    const qzrandom::Planted a = qzrandom::generate(seed, qzrandom::kindOfSeed(seed), shape);
    const qzrandom::Planted b = qzrandom::generate(seed, qzrandom::kindOfSeed(seed), shape);
    ASSERT_EQ(a.lp.value, b.lp.value) << "seed " << seed;
    ASSERT_EQ(a.lp.rowIndex, b.lp.rowIndex) << "seed " << seed;
    ASSERT_EQ(a.lp.cost, b.lp.cost) << "seed " << seed;
    ASSERT_EQ(a.lp.rowLower, b.lp.rowLower) << "seed " << seed;
    ASSERT_EQ(a.structures, b.structures) << "seed " << seed;
    if (a.kind == Kind::feasible) {
      qz::Solution s;
      s.x = a.x;
      s.rowDual = a.rowDual;
      s.reducedCost = a.reducedCost;
      s.rowActivity.assign(a.lp.numRows, 0.0);
      for (int j = 0; j < a.lp.numCols; ++j)
        for (int k = a.lp.colStart[j]; k < a.lp.colStart[j + 1]; ++k)
          s.rowActivity[a.lp.rowIndex[k]] += a.lp.value[k] * a.x[j];
      s.colStatus.assign(a.lp.numCols, qz::BasisStatus::superbasic);
      s.rowStatus.assign(a.lp.numRows, qz::BasisStatus::superbasic);
      const qzclp::Verification v = qzclp::verify(a.lp, s, 1e-12);
      EXPECT_LE(v.primalInfeasibility, 1e-12) << "seed " << seed << ": " << v.summary();
      EXPECT_LE(v.dualResidual, 1e-12) << "seed " << seed << ": " << v.summary();
      EXPECT_LE(v.dualSignViolation, 1e-12) << "seed " << seed << ": " << v.summary();
      EXPECT_TRUE(sameObjective(v.objective, a.optimum)) << "seed " << seed << (chains ? " (chains)" : "");
    }
    ++total;
    if (!caseOf(seed, qzrandom::allStructures, chains).clpWrong) ++agree;
  }
  EXPECT_GE(agree, total * 9 / 10) << "CLP agrees with the planted answer on " << agree << " of "
                                   << total << " LPs";
}

}  // namespace
