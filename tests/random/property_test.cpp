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
// QZ_PROPERTY_SEEDS (default: the CMake setting QZ_PROPERTY_SEEDS) seeds are
// run from QZ_PROPERTY_FIRST_SEED (default 1), in the configurations of
// QZ_PROPERTY_CONFIGS ("MASK:MODE,...", default 383, 4351 and 6143 in every
// bound mode; QZ_PROPERTY_PARALLEL_CONFIGS for the LPs with dominated
// parallel columns planted, default 383 and 6143 with bit 8192 in every bound
// mode; QZ_PROPERTY_REDUNDANT_CONFIGS for the LPs with rows redundant through
// implied bounds planted, default 383 + 16384 and 6143 + 8192 + 16384 in
// every bound mode). A failing seed prints the line that runs it alone and writes
// the LP as MPS beside the test (random-lp-SEED.mps), printed too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clp_bridge.hpp"
#include "configs.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "numerical_traps.hpp"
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


const Case& caseOf(std::uint64_t seed, unsigned structures) {
  static std::map<std::pair<std::uint64_t, unsigned>, Case> cases;
  auto found = cases.find({seed, structures});
  if (found != cases.end()) return found->second;
  Case c;
  qzrandom::Shape shape;
  shape.structures = structures;
  c.planted = qzrandom::generate(seed, qzrandom::kindOfSeed(seed), shape);
  c.original = qzclp::solve(c.planted.lp);
  c.clpWrong = !agrees(c.original, c.planted);
  if (c.clpWrong)
    if (const auto glpk = secondOpinion(c.planted.lp)) {
      c.secondAgrees = agrees(*glpk, c.planted);
      c.second = std::string("GLPK says ") + qzclp::toString(glpk->status) + " " +
                 std::to_string(glpk->objective);
    }
  return cases.emplace(std::make_pair(seed, structures), std::move(c)).first->second;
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

// Every seed of the run through one configuration, with the given structures.
void checkEverySeed(const Config config, const unsigned structures) {
  const int mode = static_cast<int>(config.boundMode);
  const long first = envNumber("QZ_PROPERTY_FIRST_SEED", 1);
  const long count = envNumber("QZ_PROPERTY_SEEDS", QZ_PROPERTY_DEFAULT_SEEDS);
  long passed = 0, clpWrong = 0, clpWrongReduced = 0, known = 0, knownGone = 0;
  long kinds[3] = {0, 0, 0};
  long rowsBefore = 0, rowsAfter = 0, colsBefore = 0, colsAfter = 0;
  std::set<std::uint64_t> printed;

  for (long s = first; s < first + count; ++s) {
    const std::uint64_t seed = static_cast<std::uint64_t>(s);
    const Case& c = caseOf(seed, structures);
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
      // Nonzero cancellation gives exact duals back but not always an optimal
      // basis (an equality row added into another row and kept basic by the
      // solver comes back basic with a dual): with it the signs are judged by
      // the values, as the Netlib round trip does.
      const bool cancellation = (config.procedureMask & QZ_PROC_SPARSER) != 0;
      const double signs = cancellation ? v.valueSignViolation : v.dualSignViolation;
      if (exactDuals && signs > kTolerance) fail("dual signs", v.summary());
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
  std::printf("mask %d, bound mode %d: %ld of %ld seeds passed (%ld feasible, %ld infeasible, "
              "%ld unbounded; structures 0x%x; %ld known faults, %ld gone); rows %ld -> %ld, columns %ld -> %ld; CLP wrong on "
              "%ld originals and %ld reduced LPs\n",
              config.procedureMask, mode, passed, count, kinds[0], kinds[1], kinds[2], structures, known, knownGone,
              rowsBefore, rowsAfter, colsBefore, colsAfter, clpWrong, clpWrongReduced);
}

TEST_P(RandomRoundTrip, EverySeedKeepsItsAnswer) { checkEverySeed(GetParam(), plantedStructures()); }

// The same LPs with groups of dominated parallel columns planted on top, through
// the reductions with dominated parallel columns (bit 8192).
class DominatedParallelRoundTrip : public ::testing::TestWithParam<Config> {};

TEST_P(DominatedParallelRoundTrip, EverySeedKeepsItsAnswer) {
  checkEverySeed(GetParam(), plantedStructures() | qzrandom::dominatedParallelColumns);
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
  checkEverySeed(GetParam(), plantedStructures() | qzrandom::impliedRedundantRows);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ImpliedRedundantRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom(
        "QZ_PROPERTY_REDUNDANT_CONFIGS",
        qzconfigs::everyMode({383 | 16384, 6143 | 8192 | 16384}))),
    qzconfigs::configName);

// The default reductions, every procedure of a presolve pass with the
// optional ones, and every reduction there is, in every bound mode.
INSTANTIATE_TEST_SUITE_P(
    Configs, RandomRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom("QZ_PROPERTY_CONFIGS",
                                               qzconfigs::everyMode({383, 4351, 6143}))),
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

// The generator keeps its promises: the same seed gives the same LP, the
// planted point, duals and reduced costs of a feasible LP meet every
// optimality condition on it, and the planted answer is what CLP finds on
// most LPs.
TEST(RandomLPs, AreReproducibleAndMeanWhatTheySay) {
  long agree = 0, total = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const qzrandom::Planted a = qzrandom::generate(seed, qzrandom::kindOfSeed(seed));
    const qzrandom::Planted b = qzrandom::generate(seed, qzrandom::kindOfSeed(seed));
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
      EXPECT_TRUE(sameObjective(v.objective, a.optimum)) << "seed " << seed;
    }
    ++total;
    if (!caseOf(seed, qzrandom::allStructures).clpWrong) ++agree;
  }
  EXPECT_GE(agree, total * 9 / 10) << "CLP agrees with the planted answer on " << agree << " of "
                                   << total << " LPs";
}

}  // namespace
