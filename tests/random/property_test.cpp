// Random LPs with planted structure and a known answer through presolve, CLP
// on the reduced LP and postsolve, against what the LP is by construction:
// the same verdict (optimal, infeasible or unbounded), the planted optimum
// within 1e-6, and a postsolved solution that is primal feasible, has
// d = c - A^T y, duals of the right signs and exactly m basic items. CLP
// also solves each original LP; where it disagrees with the planted answer
// it is CLP that is wrong (the generator's pair meets every optimality
// condition), which is counted and said, not held against presolve.
//
// QZ_PROPERTY_SEEDS (default: the CMake setting QZ_PROPERTY_SEEDS) seeds are
// run from QZ_PROPERTY_FIRST_SEED (default 1), in the configurations of
// QZ_PROPERTY_CONFIGS ("MASK:MODE,...", default 383, 4351 and 6143 in every
// bound mode). A failing seed prints the line that runs it alone and writes
// the LP as MPS beside the test (random-lp-SEED.mps), printed too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clp_bridge.hpp"
#include "configs.hpp"
#include "qzpresolve.hpp"
#include "random_lp.hpp"

namespace {

using qzconfigs::Config;
using qzrandom::Kind;

constexpr double kTolerance = 1e-6;

// Planted structures a configuration cannot take yet because of a known fault
// of the library: a seed that plants one is not run in that configuration,
// and the count of such seeds is printed. Each entry names the fault.
struct Exclusion {
  int procedureMask;  // -1: every mask
  int boundMode;      // -1: every mode
  const char* structure;  // a planted structure ("forcing row"), a prefix of its phrase
  const char* reason;
};
constexpr Exclusion kExcluded[] = {
    {-1, -1, nullptr, nullptr},  // end of the list
};

const Exclusion* excluded(const Config& c, const qzrandom::Planted& lp) {
  for (const Exclusion& e : kExcluded) {
    if (e.structure == nullptr) break;
    if (e.procedureMask >= 0 && e.procedureMask != c.procedureMask) continue;
    if (e.boundMode >= 0 && e.boundMode != static_cast<int>(c.boundMode)) continue;
    for (const std::string& s : lp.structures)
      if (s.rfind(e.structure, 0) == 0) return &e;
  }
  return nullptr;
}

long envNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < 0) {
    std::fprintf(stderr, "%s: '%s' is not a count\n", name, text);
    std::exit(2);
  }
  return v;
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
};

const Case& caseOf(std::uint64_t seed) {
  static std::map<std::uint64_t, Case> cases;
  auto found = cases.find(seed);
  if (found != cases.end()) return found->second;
  Case c;
  c.planted = qzrandom::generate(seed, qzrandom::kindOfSeed(seed));
  c.original = qzclp::solve(c.planted.lp);
  c.clpWrong = c.original.status != expectedStatus(c.planted.kind) ||
               (c.planted.kind == Kind::feasible &&
                !sameObjective(c.original.objective, c.planted.optimum));
  return cases.emplace(seed, std::move(c)).first->second;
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

TEST_P(RandomRoundTrip, EverySeedKeepsItsAnswer) {
  const Config config = GetParam();
  const int mode = static_cast<int>(config.boundMode);
  const long first = envNumber("QZ_PROPERTY_FIRST_SEED", 1);
  const long count = envNumber("QZ_PROPERTY_SEEDS", QZ_PROPERTY_DEFAULT_SEEDS);
  long passed = 0, skipped = 0, clpWrong = 0;
  long kinds[3] = {0, 0, 0};
  long rowsBefore = 0, rowsAfter = 0, colsBefore = 0, colsAfter = 0;
  std::set<std::uint64_t> printed;

  for (long s = first; s < first + count; ++s) {
    const std::uint64_t seed = static_cast<std::uint64_t>(s);
    const Case& c = caseOf(seed);
    const qzrandom::Planted& p = c.planted;
    ++kinds[static_cast<int>(p.kind)];
    if (c.clpWrong) {
      ++clpWrong;
      if (config.procedureMask == 383 && mode == 0)
        std::printf("seed %lu: CLP on the original says %s %.12g, the LP is %s %.12g%s%s\n",
                    static_cast<unsigned long>(seed), qzclp::toString(c.original.status),
                    c.original.objective, qzrandom::toString(p.kind), p.optimum,
                    c.original.dispute.empty() ? "" : "; ", c.original.dispute.c_str());
    }
    if (const Exclusion* e = excluded(config, p)) {
      (void)e;
      ++skipped;
      continue;
    }
    bool ok = true;
    auto fail = [&](const std::string& check, const std::string& what) {
      ok = false;
      std::string structures;
      for (const std::string& st : p.structures) structures += (structures.empty() ? "" : ", ") + st;
      std::string text = "seed " + std::to_string(seed) + " (" + qzrandom::toString(p.kind) +
                         ", " + std::to_string(p.lp.numRows) + " rows, " +
                         std::to_string(p.lp.numCols) + " columns; " + structures +
                         "), mask " + std::to_string(config.procedureMask) + ", bound mode " +
                         std::to_string(mode) + ": " + check + ": " + what +
                         "\n  run alone: QZ_PROPERTY_FIRST_SEED=" + std::to_string(seed) +
                         " QZ_PROPERTY_SEEDS=1 QZ_PROPERTY_CONFIGS=" +
                         std::to_string(config.procedureMask) + ":" + std::to_string(mode) +
                         " qz_property_tests";
      if (printed.insert(seed).second) text += "\n" + mpsOf(seed, p);
      ADD_FAILURE() << text;
    };

    qz::Options options;
    options.procedureMask = config.procedureMask;
    options.boundMode = config.boundMode;
    qz::Presolver presolver(options);
    qz::Outcome outcome = qz::Outcome::none;
    try {
      outcome = presolver.presolve(p.lp);
    } catch (const std::exception& e) {
      fail("presolve", std::string("threw ") + e.what());
      continue;
    }
    const qzclp::SolveStatus expected = expectedStatus(p.kind);
    if (outcome == qz::Outcome::infeasible || outcome == qz::Outcome::unbounded) {
      const qzclp::SolveStatus said = outcome == qz::Outcome::infeasible
                                          ? qzclp::SolveStatus::infeasible
                                          : qzclp::SolveStatus::unbounded;
      if (said != expected)
        fail("status", std::string("presolve says ") + qz::toString(outcome) + ", the LP is " +
                           qzrandom::toString(p.kind));
      if (ok) ++passed;
      continue;
    }
    if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) {
      fail("presolve", std::string("outcome ") + qz::toString(outcome));
      continue;
    }
    const qz::LP& reduced = presolver.reduced();
    rowsBefore += p.lp.numRows;
    colsBefore += p.lp.numCols;
    rowsAfter += reduced.numRows;
    colsAfter += reduced.numCols;
    const qzclp::SolveResult solved = qzclp::solve(reduced);
    if (solved.status != expected) {
      std::string what = std::string("CLP says ") + qzclp::toString(solved.status) +
                         " on the reduced LP, the LP is " + qzrandom::toString(p.kind);
      if (!solved.dispute.empty()) what += " (" + solved.dispute + ")";
      fail("status", what);
      continue;
    }
    if (expected != qzclp::SolveStatus::optimal) {
      ++passed;
      continue;
    }
    qz::Solution full;
    try {
      full = presolver.postsolve(solved.solution);
    } catch (const std::exception& e) {
      fail("postsolve", std::string("threw ") + e.what());
      continue;
    }
    const qzclp::Verification v = qzclp::verify(p.lp, full, kTolerance, &p.rowNames, &p.colNames);
    if (!sameObjective(v.objective, p.optimum))
      fail("optimum", std::to_string(v.objective) + " against the planted " +
                          std::to_string(p.optimum) + " (reduced LP " +
                          std::to_string(solved.objective) + ")");
    if (v.primalInfeasibility > kTolerance || v.activityError > kTolerance)
      fail("primal", v.summary());
    if (v.dualResidual > kTolerance) fail("d=c-A'y", v.summary());
    if (v.dualSignViolation > kTolerance) fail("dual signs", v.summary());
    if (v.basicCount != v.expectedBasic) fail("basis", v.summary());
    if (ok) ++passed;
  }
  std::printf("mask %d, bound mode %d: %ld of %ld seeds passed (%ld feasible, %ld infeasible, "
              "%ld unbounded; %ld excluded); rows %ld -> %ld, columns %ld -> %ld; CLP wrong on "
              "%ld originals\n",
              config.procedureMask, mode, passed, count, kinds[0], kinds[1], kinds[2], skipped,
              rowsBefore, rowsAfter, colsBefore, colsAfter, clpWrong);
}

// The default reductions, every procedure of a presolve pass with the
// optional ones, and every reduction there is, in every bound mode.
INSTANTIATE_TEST_SUITE_P(
    Configs, RandomRoundTrip,
    ::testing::ValuesIn(qzconfigs::configsFrom("QZ_PROPERTY_CONFIGS",
                                               qzconfigs::everyMode({383, 4351, 6143}))),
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
    if (!caseOf(seed).clpWrong) ++agree;
  }
  EXPECT_GE(agree, total * 9 / 10) << "CLP agrees with the planted answer on " << agree << " of "
                                   << total << " LPs";
}

}  // namespace
