// Presolvers on many threads at once give what they give one after another,
// byte for byte: the reduced LP, the log lines and the postsolved solution.
// The library keeps no global state, so any difference is a data race (run
// under ThreadSanitizer in CI) or a dependence on something outside the call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qzpresolve.hpp"
#include "random_lp.hpp"

namespace {

// Everything one presolve and postsolve hands back, as bytes.
struct Result {
  std::string outcome;
  std::vector<std::string> log;
  std::vector<unsigned char> reduced, solution;
  bool operator==(const Result&) const = default;
};

template <typename T>
void append(std::vector<unsigned char>& bytes, const std::vector<T>& v) {
  const std::size_t at = bytes.size();
  bytes.resize(at + v.size() * sizeof(T) + sizeof(std::size_t));
  const std::size_t count = v.size();
  std::memcpy(bytes.data() + at, &count, sizeof count);
  if (!v.empty()) std::memcpy(bytes.data() + at + sizeof count, v.data(), v.size() * sizeof(T));
}

void append(std::vector<unsigned char>& bytes, double v) { append(bytes, std::vector<double>{v}); }

// A reduced solution made up from the reduced LP alone (each column at its
// finite bound nearer 0, every row basic): postsolve need not be handed an
// optimum to be deterministic.
qz::ReducedSolution madeUp(const qz::LP& r) {
  qz::ReducedSolution s;
  for (int j = 0; j < r.numCols; ++j) {
    const double lo = r.colLower[j], up = r.colUpper[j];
    s.x.push_back(std::isfinite(lo) ? lo : std::isfinite(up) ? up : 0.0);
    s.reducedCost.push_back(r.cost[j]);
    s.colStatus.push_back(qz::BasisStatus::atLower);
  }
  s.rowDual.assign(r.numRows, 0.0);
  s.rowStatus.assign(r.numRows, qz::BasisStatus::basic);
  return s;
}

Result run(const qz::LP& lp, int mask, qz::BoundMode mode) {
  Result res;
  qz::Options options;
  options.procedureMask = mask;
  options.boundMode = mode;
  options.messageLevel = 3;
  options.log = [&res](std::string_view line) { res.log.emplace_back(line); };
  qz::Presolver presolver(options);
  const qz::Outcome outcome = presolver.presolve(lp);
  res.outcome = qz::toString(outcome);
  if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) return res;
  const qz::LP& r = presolver.reduced();
  append(res.reduced, r.colStart);
  append(res.reduced, r.rowIndex);
  append(res.reduced, r.value);
  append(res.reduced, r.cost);
  append(res.reduced, r.colLower);
  append(res.reduced, r.colUpper);
  append(res.reduced, r.rowLower);
  append(res.reduced, r.rowUpper);
  append(res.reduced, r.objOffset);
  append(res.reduced, presolver.originalRows());
  append(res.reduced, presolver.originalCols());
  const qz::Solution s = presolver.postsolve(madeUp(r));
  append(res.solution, s.x);
  append(res.solution, s.rowActivity);
  append(res.solution, s.rowDual);
  append(res.solution, s.reducedCost);
  append(res.solution, s.colStatus);
  append(res.solution, s.rowStatus);
  append(res.solution, s.objective);
  return res;
}

struct Job {
  qz::LP lp;
  int mask;
  qz::BoundMode mode;
};

std::vector<Job> jobs() {
  std::vector<Job> all;
  const int masks[] = {383, 4351, 6143};
  for (std::uint64_t seed = 1; seed <= 48; ++seed)
    all.push_back({qzrandom::generate(seed, qzrandom::kindOfSeed(seed)).lp,
                   masks[seed % 3], static_cast<qz::BoundMode>(seed / 3 % 3)});
  return all;
}

TEST(Threads, ConcurrentRunsMatchSequentialOnes) {
  const std::vector<Job> all = jobs();
  std::vector<Result> sequential, again(all.size()), concurrent(all.size());
  for (const Job& j : all) sequential.push_back(run(j.lp, j.mask, j.mode));
  // Run after run, the same bytes.
  for (std::size_t k = 0; k < all.size(); ++k) again[k] = run(all[k].lp, all[k].mask, all[k].mode);
  // Each job on its own thread, all at once, twice over so that every
  // thread also runs while others start and finish.
  for (int round = 0; round < 2; ++round) {
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < all.size(); ++k)
      threads.emplace_back([&, k] { concurrent[k] = run(all[k].lp, all[k].mask, all[k].mode); });
    for (std::thread& t : threads) t.join();
    for (std::size_t k = 0; k < all.size(); ++k)
      EXPECT_TRUE(concurrent[k] == sequential[k]) << "job " << k << " (round " << round << ")";
  }
  int reducedRuns = 0;
  for (std::size_t k = 0; k < all.size(); ++k) {
    EXPECT_TRUE(again[k] == sequential[k]) << "job " << k << " run twice";
    reducedRuns += sequential[k].solution.empty() ? 0 : 1;
  }
  // The jobs must reach postsolve, or the comparison says little.
  EXPECT_GE(reducedRuns, static_cast<int>(all.size()) / 2);
}

}  // namespace
