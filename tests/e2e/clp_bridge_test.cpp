// The CLP bridge's verdicts and its warm start, on LPs small enough to solve
// by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "check.hpp"
#include "clp_solver.hpp"
#include "qzpresolve.hpp"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// An LP from dense rows (0: no entry), all rows and columns given.
qz::LP denseLp(const std::vector<std::vector<double>>& rows, std::vector<double> rowLower,
               std::vector<double> rowUpper, std::vector<double> colLower,
               std::vector<double> colUpper, std::vector<double> cost) {
  qz::LP lp;
  lp.numRows = static_cast<int>(rows.size());
  lp.numCols = static_cast<int>(cost.size());
  lp.colStart.push_back(0);
  for (int j = 0; j < lp.numCols; ++j) {
    for (int i = 0; i < lp.numRows; ++i) {
      const double a = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      if (a == 0) continue;
      lp.rowIndex.push_back(i);
      lp.value.push_back(a);
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
  }
  lp.rowLower = std::move(rowLower);
  lp.rowUpper = std::move(rowUpper);
  lp.colLower = std::move(colLower);
  lp.colUpper = std::move(colUpper);
  lp.cost = std::move(cost);
  return lp;
}

// min -x3 subject to x1 - 3 x2 + 2 x3 = -1, x2 <= -2, x1 and x2 free,
// x3 in [-2, 1]: feasible (x2 = -2, x3 = 1, x1 = -9), optimum -1. CLP's dual
// simplex calls it infeasible.
qz::LP feasibleWithFreeColumns() {
  return denseLp({{1, -3, 2}, {0, 1, 0}}, {-1, -kInf}, {-1, -2}, {-kInf, -kInf, -2},
                 {kInf, kInf, 1}, {0, 0, -1});
}

TEST(ClpBridgeVerdict, FeasibleLPIsNeverReportedInfeasible) {
  const qzclp::SolveResult r = qzclp::solve(feasibleWithFreeColumns());
  ASSERT_NE(r.status, qzclp::SolveStatus::infeasible);
  ASSERT_NE(r.status, qzclp::SolveStatus::unbounded);
  if (r.status == qzclp::SolveStatus::optimal) {
    EXPECT_NEAR(r.objective, -1, 1e-9);
    EXPECT_TRUE(r.dispute.empty());
  } else {
    // The two runs disagree and the bridge says so rather than pick one.
    EXPECT_EQ(r.status, qzclp::SolveStatus::disputed);
    EXPECT_EQ(r.dispute, "dual simplex: infeasible, primal simplex from scratch: optimal");
    EXPECT_STREQ(qzclp::toString(r.status), "disputed");
  }
}

// The reduced LP that presolve leaves of random LP 10312 (mask 383, bound
// mode 1, scaled), whose rows are combinations of rows with entries near 2e7:
// the optimum of CLP's scaled dual simplex puts the first column 1.4e-7 below
// its lower bound (21.968) once unscaled, and the cleanup primal pass then
// ends optimal with reduced costs that still carry its infeasibility weights
// (-1.9e10 and -2.1e11 on the nonbasic columns 3 and 5, against -0.0059 and
// -0.1137 from its own row duals). The bridge hands back d = c - A'y.
TEST(ClpBridgeDuals, ReducedCostsMatchTheRowDuals) {
  const qz::LP lp = denseLp(
      {{1, 0.17120148957381942, -0.08783362301106153, 0.8962798173216029, -0.5218035690972418},
       {0, 1.5792452963726116, -0.16473387561271996, 1, -0.8968402931986329},
       {0, 0.30848689244325794, -0.07593866954125833, 0, -0.7375048058439062},
       {-0.12409534329866008, 1.1222676806930456, -0.012032641418486714, 0, 0.3316603255240729},
       {0, 0.1078982313007523, -0.009461854329969717, 0, -0.7279411764705882},
       {0, 1.8233618233618234, 0, 0, -0.46758034408490834}},
      {-138999.2885486879, -258466.68606187758, -119662.0335807323, -18851.846134012238, -kInf,
       61.279852541518764},
      {-133192.92658618727, -258448.49795833652, -119160.03926646321, -11948.882575034222,
       -14831.949008188694, 76.92612143247672},
      {21.96797213923405, -9.110052551127692, -1345203.8510872088, 16.850742986555684,
       -12.252511792735689},
      {49.427937313276615, 46.461268010751226, 1569404.492935077, kInf, -10.667379178218356},
      {-0.07681637564471336, 0.6927947972909889, -0.012904156265300087, 0.07510796414198324,
       0.09611334157255347});
  const qzclp::SolveResult r = qzclp::solve(lp);
  ASSERT_EQ(r.status, qzclp::SolveStatus::optimal) << r.dispute;
  EXPECT_NEAR(r.objective, -20229.53, 0.01);
  for (int j = 0; j < lp.numCols; ++j) {
    double d = lp.cost[j];
    double size = std::fabs(d);
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      d -= lp.value[k] * r.solution.rowDual[lp.rowIndex[k]];
      size += std::fabs(lp.value[k] * r.solution.rowDual[lp.rowIndex[k]]);
    }
    EXPECT_NEAR(r.solution.reducedCost[j], d, 1e-9 * (1 + size)) << "column " << j;
  }
  // Column 3 at its upper bound with d < 0, column 5 the same.
  EXPECT_NEAR(r.solution.reducedCost[2], -0.00592382, 1e-7);
  EXPECT_NEAR(r.solution.reducedCost[4], -0.113733, 1e-6);
}

// Verdicts that both runs agree on stand; an LP without columns is decided
// without CLP.
struct VerdictCase {
  const char* name;
  qz::LP lp;
  qzclp::SolveStatus expected;
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class ClpBridgeVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ClpBridgeVerdicts, IsTheLPsOwn) {
  const VerdictCase& c = GetParam();
  const qzclp::SolveResult r = qzclp::solve(c.lp);
  EXPECT_EQ(r.status, c.expected) << qzclp::toString(r.status) << ": " << r.dispute;
  EXPECT_TRUE(r.dispute.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClpBridgeVerdicts,
    ::testing::Values(
        // x1 + x2 >= 3 with x1, x2 in [0, 1].
        VerdictCase{"Infeasible",
                    denseLp({{1, 1}, {1, -1}}, {3, -kInf}, {kInf, 5}, {0, 0}, {1, 1}, {1, 1}),
                    qzclp::SolveStatus::infeasible},
        // min -x1 with x1 - x2 <= 1, x1 + x2 >= 0, x1, x2 >= 0.
        VerdictCase{"Unbounded",
                    denseLp({{1, -1}, {1, 1}}, {-kInf, 0}, {1, kInf}, {0, 0}, {kInf, kInf},
                            {-1, 0}),
                    qzclp::SolveStatus::unbounded},
        // A row without columns, as presolve leaves one: feasible when 0 is
        // within its bounds up to a rounding residue.
        VerdictCase{"RowWithoutColumnsAtAResidue", denseLp({{}}, {-kInf}, {-1.1102230246251565e-16},
                                                           {}, {}, {}),
                    qzclp::SolveStatus::optimal},
        VerdictCase{"RowWithoutColumnsOutOfReach", denseLp({{}}, {-kInf}, {-1e-3}, {}, {}, {}),
                    qzclp::SolveStatus::infeasible}),
    [](const auto& info) { return std::string(info.param.name); });

// min -x1 - x2 subject to x1 + 2 x2 <= 4 (row 0), 3 x1 + x2 <= 6 (row 1),
// x >= 0: optimum at x = (1.6, 1.2), both rows binding.
qz::LP twoByTwo() {
  return denseLp({{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}, {0, 0}, {kInf, kInf}, {-1, -1});
}

qz::Solution solutionAt(const qz::LP& lp, std::vector<double> x,
                        std::vector<qz::BasisStatus> colStatus,
                        std::vector<qz::BasisStatus> rowStatus) {
  qz::Solution s;
  s.rowActivity.assign(static_cast<std::size_t>(lp.numRows), 0.0);
  for (int j = 0; j < lp.numCols; ++j)
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      s.rowActivity[static_cast<std::size_t>(lp.rowIndex[p])] +=
          lp.value[p] * x[static_cast<std::size_t>(j)];
  s.x = std::move(x);
  s.colStatus = std::move(colStatus);
  s.rowStatus = std::move(rowStatus);
  s.rowDual.assign(static_cast<std::size_t>(lp.numRows), 0.0);
  s.reducedCost.assign(static_cast<std::size_t>(lp.numCols), 0.0);
  return s;
}

TEST(ClpBridgeWarmStart, OptimalBasisNeedsNoIteration) {
  using B = qz::BasisStatus;
  const qz::LP lp = twoByTwo();
  const qzclp::WarmStart w =
      qzclp::warmStart(lp, solutionAt(lp, {1.6, 1.2}, {B::basic, B::basic}, {B::atUpper, B::atUpper}));
  EXPECT_EQ(w.status, qzclp::SolveStatus::optimal);
  EXPECT_EQ(w.iterations, 0);
}

TEST(ClpBridgeWarmStart, SlackBasisNeedsIterations) {
  using B = qz::BasisStatus;
  const qz::LP lp = twoByTwo();
  const qzclp::WarmStart w =
      qzclp::warmStart(lp, solutionAt(lp, {0, 0}, {B::atLower, B::atLower}, {B::basic, B::basic}));
  EXPECT_EQ(w.status, qzclp::SolveStatus::optimal);
  EXPECT_GE(w.iterations, 2);
}

TEST(ClpBridgeWarmStart, StartOfTheWrongSizeIsRefused) {
  const qz::LP lp = twoByTwo();
  qz::Solution s;
  EXPECT_THROW(qzclp::warmStart(lp, s), std::invalid_argument);
}

// The optimum of twoByTwo has the duals y = (-0.4, -0.2) and d = 0. A row
// flagged basic with its dual breaks the basis's signs; judged by the values
// the dual is still of the right sign at the row's upper bound, and only a
// dual of the wrong sign breaks both.
struct SignCase {
  const char* name;
  qz::BasisStatus row0;
  double y0;
  bool flagsHold, valuesHold;
};

void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class ClpBridgeSigns : public ::testing::TestWithParam<SignCase> {};

TEST_P(ClpBridgeSigns, BasisAndValuesAreJudgedApart) {
  using B = qz::BasisStatus;
  const SignCase& c = GetParam();
  const qz::LP lp = twoByTwo();
  qz::Solution s = solutionAt(lp, {1.6, 1.2}, {B::basic, B::basic}, {c.row0, B::atUpper});
  s.rowDual = {c.y0, -0.2};
  // d = c - A'y with the given duals, so that only the signs can be wrong.
  s.reducedCost = {-1 - (c.y0 + 3 * -0.2), -1 - (2 * c.y0 + -0.2)};
  const qzclp::Verification v = qzclp::verify(lp, s, 1e-9);
  EXPECT_LE(v.dualResidual, 1e-12);
  EXPECT_EQ(v.dualSignViolation <= 1e-9, c.flagsHold) << v.summary();
  EXPECT_EQ(v.valueSignViolation <= 1e-9, c.valuesHold) << v.summary();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClpBridgeSigns,
    ::testing::Values(SignCase{"Optimal", qz::BasisStatus::atUpper, -0.4, true, true},
                      SignCase{"BasicRowWithItsDual", qz::BasisStatus::basic, -0.4, false, true},
                      SignCase{"WrongSign", qz::BasisStatus::atUpper, 0.4, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
