// Solution and basis files written by HiGHS for Netlib models and two small
// ones of their own: each one read against its model and checked there as
// the tool checks a solution (objective, bounds, activities, d = c - A'y, dual
// signs, basis size).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "check.hpp"
#include "highs_files.hpp"
#include "mps_files.hpp"
#include "solution_file.hpp"
#include "solution_input.hpp"

namespace {

namespace fs = std::filesystem;
constexpr double kTolerance = 1e-6;

fs::path samples() {
  const char* dir = std::getenv("QZ_HIGHS_SAMPLES_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path(QZ_DEFAULT_HIGHS_SAMPLES_DIR);
}

struct Sample {
  std::string name;
  std::string model;  // relative to the samples' folder
  double objective;   // as HiGHS wrote it
};

void PrintTo(const Sample& s, std::ostream* os) { *os << s.name; }

struct Read {
  qzclp::MpsModel model;
  qzclp::SolutionData data;
};

Read readSample(const Sample& s, const std::string& file, const std::string& basis = "") {
  Read r;
  r.model = qzclp::readMps((samples() / s.model).string());
  const qzclp::SolutionLayout layout{r.model.name, &r.model.lp, r.model.rowNames,
                                     r.model.colNames, ""};
  r.data = qzclp::readSolutionFiles((samples() / file).string(),
                                    basis.empty() ? "" : (samples() / basis).string(), layout,
                                    std::nullopt);
  return r;
}

qzclp::Verification verified(const Read& r) {
  const qz::Solution full = qzclp::asFullSolution(r.model.lp, r.data);
  return qzclp::verify(r.model.lp, full, kTolerance, &r.model.rowNames, &r.model.colNames,
                       r.data.basisKnown, r.data.dualsKnown);
}

class HighsSamples : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    if (!fs::exists(samples() / (GetParam().name + ".highs-style0.sol")))
      GTEST_SKIP() << "no HiGHS samples in " << samples();
    if (!fs::exists(samples() / GetParam().model))
      GTEST_SKIP() << "no model " << samples() / GetParam().model;
  }
};

// Style 0: the optimum with its duals and basis, in the model's own sense.
TEST_P(HighsSamples, StyleZeroIsAVerifiedOptimum) {
  const Sample& s = GetParam();
  const Read r = readSample(s, s.name + ".highs-style0.sol");
  EXPECT_EQ(r.data.status, "optimal");
  EXPECT_TRUE(r.data.basisKnown);
  EXPECT_TRUE(r.data.dualsKnown);
  ASSERT_TRUE(r.data.objective);
  EXPECT_EQ(*r.data.objective, s.objective);
  const qzclp::Verification v = verified(r);
  EXPECT_TRUE(v.passed(kTolerance)) << v.summary();
  EXPECT_NEAR(v.objective, s.objective, kTolerance * (1 + std::fabs(s.objective)));
  EXPECT_EQ(v.basicCount, r.model.lp.numRows);
}

// Style 4: the same values from the nonzero ones; no duals, no basis, unless
// the basis file comes beside it, whose statuses are style 0's.
TEST_P(HighsSamples, StyleFourHasTheSameValues) {
  const Sample& s = GetParam();
  const Read full = readSample(s, s.name + ".highs-style0.sol");
  const Read sparse = readSample(s, s.name + ".highs-style4.sol");
  EXPECT_FALSE(sparse.data.dualsKnown);
  EXPECT_FALSE(sparse.data.basisKnown);
  EXPECT_EQ(sparse.data.colValue, full.data.colValue);
  const qzclp::Verification v = verified(sparse);
  EXPECT_TRUE(v.passed(kTolerance)) << v.summary();
  EXPECT_NEAR(v.objective, s.objective, kTolerance * (1 + std::fabs(s.objective)));
  if (!fs::exists(samples() / (s.name + ".highs.bas"))) return;
  const Read withBasis = readSample(s, s.name + ".highs-style4.sol", s.name + ".highs.bas");
  EXPECT_TRUE(withBasis.data.basisKnown);
  EXPECT_EQ(withBasis.data.colStatus, full.data.colStatus);
  EXPECT_EQ(withBasis.data.rowStatus, full.data.rowStatus);
}

// A style-0 file written by the tool reads back to exactly what was written.
TEST_P(HighsSamples, WrittenStyleZeroReadsBack) {
  const Sample& s = GetParam();
  const Read r = readSample(s, s.name + ".highs-style0.sol");
  const qzclp::SolutionLayout layout{r.model.name, &r.model.lp, r.model.rowNames,
                                     r.model.colNames, ""};
  const fs::path written = fs::path(QZ_HIGHS_WORK_DIR) / (s.name + ".written.sol");
  fs::create_directories(written.parent_path());
  qzclp::writeSolution(written.string(), layout, r.data, qzclp::SolutionFormat::highs);
  const qzclp::SolutionData back = qzclp::readSolution(written.string(), layout, std::nullopt);
  EXPECT_EQ(back.colValue, r.data.colValue);
  EXPECT_EQ(back.colDual, r.data.colDual);
  EXPECT_EQ(back.rowValue, r.data.rowValue);
  EXPECT_EQ(back.rowDual, r.data.rowDual);
  EXPECT_EQ(back.colStatus, r.data.colStatus);
  EXPECT_EQ(back.rowStatus, r.data.rowStatus);
  EXPECT_EQ(back.objective, r.data.objective);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HighsSamples,
    ::testing::Values(Sample{"afiro", "../../netlib/afiro.mps.gz", -464.7531428571428},
                      Sample{"adlittle", "../../netlib/adlittle.mps.gz", 225494.9631623803},
                      Sample{"boeing1", "../../netlib/boeing1.mps.gz", -335.2135675071266},
                      Sample{"sc50a", "../../netlib/sc50a.mps.gz", -64.5750770585645},
                      Sample{"maxlp", "maxlp.mps", 10}),
    [](const auto& info) { return info.param.name; });

// The maximisation's duals are in its own sense: both rows bind with dual 1.
TEST(HighsSample, MaximisationDualsInItsOwnSense) {
  const Sample s{"maxlp", "maxlp.mps", 10};
  if (!fs::exists(samples() / s.model)) GTEST_SKIP() << "no HiGHS samples in " << samples();
  const Read r = readSample(s, "maxlp.highs-style0.sol");
  EXPECT_EQ(r.model.lp.sense, qz::Sense::maximise);
  EXPECT_EQ(r.data.rowDual, (std::vector<double>{1, 1}));
  EXPECT_EQ(r.data.colValue, (std::vector<double>{2, 2}));
}

// An infeasible model's files have no values and no basis: the status says
// so and nothing is refused.
TEST(HighsSample, InfeasibleIsAStatusNotAFault) {
  const Sample s{"tinyinf", "tinyinf.mps", 0};
  if (!fs::exists(samples() / s.model)) GTEST_SKIP() << "no HiGHS samples in " << samples();
  for (const char* file : {"tinyinf.highs-style0.sol", "tinyinf.highs-style4.sol"}) {
    SCOPED_TRACE(file);
    const Read r = readSample(s, file);
    EXPECT_EQ(r.data.status, "infeasible");
    EXPECT_FALSE(r.data.basisKnown);
  }
}

}  // namespace
