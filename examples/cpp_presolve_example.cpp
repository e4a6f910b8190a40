// The workshop LP of presolve_example.c through the C++ API (qzpresolve.hpp):
// presolve, a solve of the reduced LP, postsolve, and a check of the answer
// against the LP as stated. The C++ API owns the workspace, takes 0-based
// indices and IEEE infinities, and hands out the reduced LP ready for a
// solver; here the dense solver of tiny_lp.h stands in for one.
//
//   minimise  -30 tables - 8 chairs - 12 shelves + 15 overtime + 2 delivery
//   wood:     4 tables +   chairs + 2 shelves            + 3 delivery <= 60
//   labour:   2 tables +   chairs +   shelves - overtime              <= 40
//   chairmax:              chairs                                     <= 30
//   output:     tables +   chairs +   shelves                       (free)
//   contract:   tables             +   shelves                 in [5, 20]
//   0 <= chairs <= 30, 0 <= overtime <= 10, delivery = 4, the rest >= 0.
//
// Exit code 0 when the postsolved answer is an optimal solution of the LP.
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "qzpresolve.hpp"
#include "tiny_lp.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

const char* const kColName[] = {"tables", "chairs", "shelves", "overtime", "delivery"};
const char* const kRowName[] = {"wood", "labour", "chairmax", "output", "contract"};

qz::LP workshop() {
  qz::LP lp;
  lp.numRows = 5;
  lp.numCols = 5;
  lp.colStart = {0, 4, 8, 12, 13, 14};
  lp.rowIndex = {0, 1, 3, 4, 0, 1, 2, 3, 0, 1, 3, 4, 1, 0};
  lp.value = {4, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, -1, 3};
  lp.cost = {-30, -8, -12, 15, 2};
  lp.colLower = {0, 0, 0, 0, 4};
  lp.colUpper = {kInf, 30, kInf, 10, 4};
  lp.rowLower = {-kInf, -kInf, -kInf, -kInf, 5};
  lp.rowUpper = {60, 40, 30, kInf, 20};
  return lp;
}

// Solves an LP densely; the solution in the form a simplex solver gives it
// (values, duals, reduced costs and which items are basic). Returns false
// when the LP has no optimum.
bool solveDense(const qz::LP& lp, qz::ReducedSolution& out, double& objective) {
  const int m = lp.numRows, n = lp.numCols;
  std::vector<double> a(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), 0.0);
  for (int j = 0; j < n; ++j)
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      a[static_cast<std::size_t>(lp.rowIndex[p]) * n + j] = lp.value[p];
  const TinyLp tiny = {m,
                       n,
                       a.data(),
                       lp.cost.data(),
                       lp.colLower.data(),
                       lp.colUpper.data(),
                       lp.rowLower.data(),
                       lp.rowUpper.data(),
                       kInf};
  TinyLpSolution s;
  if (tinyLpSolve(&tiny, &s) != TINY_LP_OPTIMAL) return false;
  out = qz::ReducedSolution{};
  for (int j = 0; j < n; ++j) {
    out.x.push_back(s.x[j]);
    out.reducedCost.push_back(s.d[j]);
    // Only basic or not is read; postsolve works out the side itself.
    out.colStatus.push_back(s.colBasic[j] ? qz::BasisStatus::basic : qz::BasisStatus::atLower);
  }
  for (int i = 0; i < m; ++i) {
    out.rowDual.push_back(s.y[i]);
    out.rowStatus.push_back(s.rowBasic[i] ? qz::BasisStatus::basic : qz::BasisStatus::atLower);
  }
  objective = s.objective + lp.objOffset;
  return true;
}

const char* statusText(qz::BasisStatus status) {
  switch (status) {
    case qz::BasisStatus::basic: return "basic";
    case qz::BasisStatus::atLower: return "at lower";
    case qz::BasisStatus::atUpper: return "at upper";
    case qz::BasisStatus::superbasic: return "superbasic";
  }
  return "?";
}

int failures = 0;
void check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("CHECK FAILED: %s\n", what.c_str());
    ++failures;
  }
}

}  // namespace

int main() try {
  const qz::LP lp = workshop();

  qz::Options options;  // the default reductions; messages to stdout
  options.log = [](std::string_view line) {
    std::printf("  | %.*s\n", static_cast<int>(line.size()), line.data());
  };
  qz::Presolver presolver(options);
  const qz::Outcome outcome = presolver.presolve(lp);
  std::printf("outcome: %s\n", qz::toString(outcome));
  if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) return 1;

  const qz::LP& reduced = presolver.reduced();
  std::printf("reduced LP: %d rows, %d columns (of %d and %d)\n", reduced.numRows,
              reduced.numCols, lp.numRows, lp.numCols);
  qz::ReducedSolution rs;
  double reducedObjective = 0.0;
  if (!solveDense(reduced, rs, reducedObjective)) {
    std::printf("the reduced LP has no optimum\n");
    return 1;
  }
  const qz::Solution full = presolver.postsolve(rs);

  // The check: feasible, d = c - A^T y with the signs of an optimum, as many
  // basic items as rows, and the optimum of the LP solved as stated.
  const double tol = 1e-7;
  std::vector<double> activity(lp.numRows, 0.0);
  int basic = 0;
  for (int j = 0; j < lp.numCols; ++j) {
    const std::string name = kColName[j];
    double d = lp.cost[j];
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      activity[lp.rowIndex[p]] += lp.value[p] * full.x[j];
      d -= lp.value[p] * full.rowDual[lp.rowIndex[p]];
    }
    check(std::fabs(d - full.reducedCost[j]) <= tol, name + ": reduced cost is c - A^T y");
    check(full.x[j] >= lp.colLower[j] - tol && full.x[j] <= lp.colUpper[j] + tol,
          name + ": within its bounds");
    if (full.x[j] > lp.colLower[j] + tol) check(full.reducedCost[j] <= tol, name + ": d <= 0");
    if (full.x[j] < lp.colUpper[j] - tol) check(full.reducedCost[j] >= -tol, name + ": d >= 0");
    basic += full.colStatus[j] == qz::BasisStatus::basic;
  }
  for (int i = 0; i < lp.numRows; ++i) {
    const std::string name = kRowName[i];
    check(std::fabs(activity[i] - full.rowActivity[i]) <= tol, name + ": activity");
    check(activity[i] >= lp.rowLower[i] - tol && activity[i] <= lp.rowUpper[i] + tol,
          name + ": within its bounds");
    if (activity[i] > lp.rowLower[i] + tol) check(full.rowDual[i] <= tol, name + ": y <= 0");
    if (activity[i] < lp.rowUpper[i] - tol) check(full.rowDual[i] >= -tol, name + ": y >= 0");
    basic += full.rowStatus[i] == qz::BasisStatus::basic;
  }
  check(basic == lp.numRows, "as many basic items as rows");
  check(std::fabs(full.objective - reducedObjective) <= tol * (1 + std::fabs(full.objective)),
        "objective of the reduced LP with its offset");
  qz::ReducedSolution direct;
  double statedObjective = 0.0;
  check(solveDense(lp, direct, statedObjective), "the LP as stated solves");
  check(std::fabs(full.objective - statedObjective) <= tol * (1 + std::fabs(full.objective)),
        "optimum of the LP solved as stated");

  std::printf("\n%-10s %10s %10s  %s\n", "column", "value", "red. cost", "status");
  for (int j = 0; j < lp.numCols; ++j)
    std::printf("%-10s %10.4g %10.4g  %s\n", kColName[j], full.x[j], full.reducedCost[j] + 0.0,
                statusText(full.colStatus[j]));
  std::printf("\n%-10s %10s %10s  %s\n", "row", "activity", "dual", "status");
  for (int i = 0; i < lp.numRows; ++i)
    std::printf("%-10s %10.4g %10.4g  %s\n", kRowName[i], full.rowActivity[i],
                full.rowDual[i] + 0.0, statusText(full.rowStatus[i]));
  std::printf("\nobjective %g (solved as stated: %g): %s\n", full.objective, statedObjective,
              failures == 0 ? "ok" : "WRONG");
  return failures == 0 ? 0 : 1;
} catch (const std::exception& e) {
  std::printf("error: %s\n", e.what());
  return 1;
}
