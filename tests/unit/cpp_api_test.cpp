// The C++ API: input validation, the outcome of each kind of LP, and a small
// LP through presolve, a solution worked out by hand, and postsolve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpp_lp.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "tiny_lp.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using qz::BasisStatus;

// Column-wise builder: each column lists its (row, value) entries.
using qztest::Column;
using qztest::makeLP;

// The same LP, maximised.
qz::LP maximised(qz::LP lp) {
  lp.sense = qz::Sense::maximise;
  return lp;
}

// Three rows, three columns, every entry set.
qz::LP validLP() {
  return makeLP({{1, 0, 4, {{0, 1}, {1, 2}, {2, 1}}},
                 {2, 0, kInf, {{0, 1}, {1, -1}, {2, 3}}},
                 {-1, -kInf, 5, {{0, 2}, {1, 1}, {2, 1}}}},
                {{1, 10}, {-kInf, 8}, {2, kInf}});
}

struct ValidationCase {
  const char* name;
  std::function<void(qz::LP&)> spoil;
  const char* message;
};

TEST(CppApiValidation, EachFaultIsNamedWithItsPlace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ValidationCase> cases = {
      {"negative columns", [](qz::LP& lp) { lp.numCols = -1; },
       "numCols is -1, expected at least 0"},
      {"negative rows", [](qz::LP& lp) { lp.numRows = -2; }, "numRows is -2, expected at least 0"},
      {"short colStart", [](qz::LP& lp) { lp.colStart.pop_back(); },
       "colStart has 3 entries, expected numCols + 1 = 4"},
      {"colStart not from 0", [](qz::LP& lp) { lp.colStart[0] = 1; },
       "colStart[0] is 1, expected 0"},
      {"colStart decreasing", [](qz::LP& lp) { lp.colStart[2] = 2; },
       "colStart[2] = 2 is below colStart[1] = 3"},
      {"short rowIndex", [](qz::LP& lp) { lp.rowIndex.pop_back(); },
       "rowIndex has 8 entries, expected colStart[numCols] = 9"},
      {"long value", [](qz::LP& lp) { lp.value.push_back(1); },
       "value has 10 entries, expected colStart[numCols] = 9"},
      {"short cost", [](qz::LP& lp) { lp.cost.pop_back(); },
       "cost has 2 entries, expected numCols = 3"},
      {"short colLower", [](qz::LP& lp) { lp.colLower.pop_back(); },
       "colLower has 2 entries, expected numCols = 3"},
      {"short colUpper", [](qz::LP& lp) { lp.colUpper.pop_back(); },
       "colUpper has 2 entries, expected numCols = 3"},
      {"short rowLower", [](qz::LP& lp) { lp.rowLower.pop_back(); },
       "rowLower has 2 entries, expected numRows = 3"},
      {"long rowUpper", [](qz::LP& lp) { lp.rowUpper.push_back(0); },
       "rowUpper has 4 entries, expected numRows = 3"},
      {"wrong integer flags", [](qz::LP& lp) { lp.integer = {1, 0}; },
       "integer has 2 entries, expected 0 or numCols = 3"},
      {"row index too large", [](qz::LP& lp) { lp.rowIndex[4] = 7; },
       "column 1: row index 7 out of range 0..2"},
      {"negative row index", [](qz::LP& lp) { lp.rowIndex[8] = -1; },
       "column 2: row index -1 out of range 0..2"},
      // The first index past the end: numRows itself, and the last colStart.
      {"row index numRows", [](qz::LP& lp) { lp.rowIndex[2] = 3; },
       "column 0: row index 3 out of range 0..2"},
      {"last colStart decreasing", [](qz::LP& lp) { lp.colStart[3] = 5; },
       "colStart[3] = 5 is below colStart[2] = 6"},
      {"row twice, apart", [](qz::LP& lp) { lp.rowIndex[5] = 0; },
       "column 1: row index 0 appears twice"},
      {"NaN entry", [nan](qz::LP& lp) { lp.value[7] = nan; }, "column 2, row 1: value is NaN"},
      {"infinite entry", [](qz::LP& lp) { lp.value[0] = -kInf; },
       "column 0, row 0: value is infinite"},
      {"NaN cost", [nan](qz::LP& lp) { lp.cost[2] = nan; }, "column 2: cost is NaN"},
      {"infinite cost", [](qz::LP& lp) { lp.cost[1] = kInf; }, "column 1: cost is infinite"},
      // The library's infinity: finite, but no coefficient it can compute with.
      {"largest double as entry", [](qz::LP& lp) { lp.value[0] = -1.7976931348623157e308; },
       "column 0, row 0: value -1.79769e+308 counts as infinite (magnitude 9e29 or more)"},
      {"cost at the infinity", [](qz::LP& lp) { lp.cost[2] = 9e29; },
       "column 2: cost 9e+29 counts as infinite (magnitude 9e29 or more)"},
      // Fixed at such a bound, a column shifted its rows' bounds to -infinity.
      {"column upper far below", [](qz::LP& lp) { lp.colUpper[0] = -1.03036e305; },
       "column 0: upper bound -1.03036e+305 counts as -infinity (magnitude 9e29 or more)"},
      {"row lower at the infinity", [](qz::LP& lp) { lp.rowLower[1] = 9e29; },
       "row 1: lower bound 9e+29 counts as +infinity (magnitude 9e29 or more)"},
      {"NaN column lower", [nan](qz::LP& lp) { lp.colLower[1] = nan; },
       "column 1: lower bound is NaN"},
      {"NaN column upper", [nan](qz::LP& lp) { lp.colUpper[0] = nan; },
       "column 0: upper bound is NaN"},
      {"lower +infinity", [](qz::LP& lp) { lp.colLower[2] = kInf; },
       "column 2: lower bound is +infinity"},
      {"upper -infinity", [](qz::LP& lp) { lp.rowUpper[0] = -kInf; },
       "row 0: upper bound is -infinity"},
      {"NaN row lower", [nan](qz::LP& lp) { lp.rowLower[2] = nan; }, "row 2: lower bound is NaN"},
      {"NaN row upper", [nan](qz::LP& lp) { lp.rowUpper[1] = nan; }, "row 1: upper bound is NaN"},
      {"lower +infinity on a row", [](qz::LP& lp) { lp.rowLower[1] = kInf; },
       "row 1: lower bound is +infinity"},
      {"upper -infinity on a column", [](qz::LP& lp) { lp.colUpper[0] = -kInf; },
       "column 0: upper bound is -infinity"},
      {"NaN offset", [nan](qz::LP& lp) { lp.objOffset = nan; }, "objective offset is NaN"},
      {"unknown sense", [](qz::LP& lp) { lp.sense = static_cast<qz::Sense>(2); },
       "sense 2 is neither minimise nor maximise"},
  };
  for (const ValidationCase& c : cases) {
    qz::LP lp = validLP();
    c.spoil(lp);
    qz::Presolver presolver;
    try {
      presolver.presolve(lp);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
    EXPECT_EQ(presolver.outcome(), qz::Outcome::none) << c.name;
  }
}

TEST(CppApiValidation, RowIndexWithoutRowsAndBadBoundModeAreNamed) {
  qz::LP lp = makeLP({{1, 0, 1, {{0, 1}}}}, {});
  qz::Presolver presolver;
  EXPECT_THROW(
      {
        try {
          presolver.presolve(lp);
        } catch (const std::invalid_argument& e) {
          EXPECT_STREQ(e.what(), "column 0: row index 0 out of range (the LP has no rows)");
          throw;
        }
      },
      std::invalid_argument);
  qz::Options options;
  options.boundMode = static_cast<qz::BoundMode>(3);
  qz::Presolver bad(options);
  try {
    bad.presolve(validLP());
    ADD_FAILURE() << "bound mode 3 accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "bound mode 3 is not 0, 1 or 2");
  }
}

// A room of the caller's choice: refused below 0 or below the LP's
// nonzeros; the least room of a presolve pass (2*nnz + 1 and nnz) runs the
// pass and skips the aggregator with its message, and the answer is the
// LP's all the same.
TEST(CppApiRoom, ChosenRoomIsCheckedAndSkipsWhatDoesNotFit) {
  const qz::LP lp = validLP();
  const int nnz = lp.colStart[lp.numCols];
  const struct {
    int matrix, rowFile;
    const char* message;
  } refused[] = {{-1, 0, "matrixRoom is -1, below 0"},
                 {0, -2, "rowFileRoom is -2, below 0"},
                 {nnz - 1, 0, "matrixRoom 8 is below the LP's 9 nonzeros"}};
  for (const auto& r : refused) {
    qz::Options options;
    options.matrixRoom = r.matrix;
    options.rowFileRoom = r.rowFile;
    qz::Presolver presolver(options);
    try {
      presolver.presolve(lp);
      ADD_FAILURE() << r.message << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }

  std::vector<std::string> lines;
  qz::Options options;
  options.matrixRoom = 2 * nnz + 1;
  options.rowFileRoom = nnz;
  options.log = [&lines](std::string_view line) { lines.emplace_back(line); };
  qz::Presolver least(options);
  const qz::Outcome outcome = least.presolve(lp);
  EXPECT_TRUE(outcome == qz::Outcome::reduced || outcome == qz::Outcome::empty)
      << qz::toString(outcome);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Aggregator skipped due to memory limit"),
            lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Not enough memory, presolve skipped"),
            lines.end());
}

TEST(CppApiOutcome, EachKindOfLPGetsItsOutcome) {
  struct Case {
    const char* name;
    qz::LP lp;
    qz::Outcome expected;
  };
  // Unsorted row indices are fine; so are lower > upper bounds, which the
  // library reports.
  qz::LP unsorted = validLP();
  std::swap(unsorted.rowIndex[0], unsorted.rowIndex[2]);
  std::swap(unsorted.value[0], unsorted.value[2]);
  const std::vector<Case> cases = {
      {"dense 3x3", validLP(), qz::Outcome::reduced},
      {"unsorted column", unsorted, qz::Outcome::reduced},
      {"nothing at all", makeLP({}, {}), qz::Outcome::empty},
      // A free column alone in its row takes the row with it.
      {"free singleton", makeLP({{1, -kInf, kInf, {{0, 1}}}}, {{1, 5}}), qz::Outcome::empty},
      {"crossed column bounds", makeLP({{1, 2, 1, {{0, 1}}}, {1, 0, 1, {{0, 1}}}}, {{0, 1}}),
       qz::Outcome::infeasible},
      {"crossed row bounds", makeLP({{1, 0, 1, {{0, 1}}}, {1, 0, 1, {{0, 1}}}}, {{3, 2}}),
       qz::Outcome::infeasible},
      // Positive cost on a free column whose row has no lower bound.
      {"unbounded singleton", makeLP({{1, -kInf, kInf, {{0, 1}}}}, {{-kInf, 5}}),
       qz::Outcome::dualInfeasible},
      // A column without entries whose cost drives it to +infinity.
      {"unbounded empty column",
       makeLP({{-1, 0, kInf, {}}, {1, 0, 4, {{0, 1}, {1, 1}}}, {1, 0, 4, {{0, 1}, {1, -1}}}},
              {{1, 3}, {-1, 1}}),
       qz::Outcome::dualInfeasible},
      // Maximised, the same costs pull the other way.
      {"maximised unbounded singleton", maximised(makeLP({{1, -kInf, kInf, {{0, 1}}}}, {{-kInf, 5}})),
       qz::Outcome::empty},
      {"maximised singleton without lower row bound",
       maximised(makeLP({{-1, -kInf, kInf, {{0, 1}}}}, {{-kInf, 5}})), qz::Outcome::unbounded},
      {"maximised empty column held at 0",
       maximised(makeLP(
           {{-1, 0, kInf, {}}, {1, 0, 4, {{0, 1}, {1, 1}}}, {1, 0, 4, {{0, 1}, {1, -1}}}},
           {{1, 3}, {-1, 1}})),
       qz::Outcome::reduced},
      {"maximised empty column driven up",
       maximised(makeLP(
           {{1, 0, kInf, {}}, {1, 0, 4, {{0, 1}, {1, 1}}}, {1, 0, 4, {{0, 1}, {1, -1}}}},
           {{1, 3}, {-1, 1}})),
       qz::Outcome::unbounded},
  };
  for (const Case& c : cases) {
    qz::Presolver presolver;
    EXPECT_EQ(presolver.presolve(c.lp), c.expected) << c.name;
    EXPECT_EQ(presolver.outcome(), c.expected) << c.name;
    // Only a refusal for room has a reason.
    EXPECT_EQ(presolver.reason(), "") << c.name;
  }
}

// An infeasible or dual infeasible verdict names the item the library
// marked (0-based); other outcomes name none.
TEST(CppApiOutcome, TheItemAtFaultIsNamed) {
  struct Case {
    const char* name;
    qz::LP lp;
    std::optional<std::pair<bool, int>> fault;  // (row?, index)
  };
  const std::vector<Case> cases = {
      {"crossed bounds of column 1", makeLP({{1, 0, 1, {{0, 1}}}, {1, 2, 1, {{0, 1}}}}, {{0, 1}}),
       std::pair(false, 1)},
      {"crossed bounds of row 0", makeLP({{1, 0, 1, {{0, 1}}}, {1, 0, 1, {{0, 1}}}}, {{3, 2}}),
       std::pair(true, 0)},
      {"unbounded singleton", makeLP({{1, -kInf, kInf, {{0, 1}}}}, {{-kInf, 5}}),
       std::pair(false, 0)},
      {"dense 3x3", validLP(), std::nullopt},
  };
  for (const Case& c : cases) {
    qz::Presolver presolver;
    presolver.presolve(c.lp);
    const auto item = presolver.faultItem();
    ASSERT_EQ(item.has_value(), c.fault.has_value()) << c.name;
    if (!item) continue;
    EXPECT_EQ(item->isRow, c.fault->first) << c.name;
    EXPECT_EQ(item->index, c.fault->second) << c.name;
  }
}

TEST(CppApiOutcome, ADualInfeasibleVerdictSaysInfeasibleOrUnbounded) {
  // Presolve proves the dual infeasible; the primal may have no feasible
  // point all the same, so the name and the text claim no more than that.
  // The earlier name stays an alias of the same value.
  static_assert(qz::Outcome::unbounded == qz::Outcome::dualInfeasible);
  EXPECT_STREQ(qz::toString(qz::Outcome::dualInfeasible), "infeasible or unbounded");
  const std::vector<std::pair<qz::Outcome, const char*>> others = {
      {qz::Outcome::none, "none"},           {qz::Outcome::reduced, "reduced"},
      {qz::Outcome::empty, "empty"},         {qz::Outcome::infeasible, "infeasible"},
      {qz::Outcome::outOfRoom, "out of room"}};
  for (const auto& [outcome, text] : others) EXPECT_STREQ(qz::toString(outcome), text);
}

TEST(CppApiOutcome, PostsolveNeedsAPresolvedLP) {
  qz::Presolver presolver;
  EXPECT_THROW(presolver.postsolve({}), std::logic_error);
  presolver.presolve(makeLP({{1, 2, 1, {{0, 1}}}}, {{0, 1}}));
  ASSERT_EQ(presolver.outcome(), qz::Outcome::infeasible);
  try {
    presolver.postsolve({});
    ADD_FAILURE() << "postsolve of an infeasible outcome accepted";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "postsolve needs a presolved LP, the outcome is infeasible");
  }
}

TEST(CppApiLog, LinesReachTheSinkAndItsExceptionComesBack) {
  std::vector<std::string> lines;
  qz::Options options;
  options.log = [&lines](std::string_view line) { lines.emplace_back(line); };
  qz::Presolver presolver(options);
  presolver.presolve(validLP());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Largest column count :       3");

  int calls = 0;
  options.log = [&calls](std::string_view) {
    ++calls;
    throw std::runtime_error("sink full");
  };
  qz::Presolver throwing(options);
  try {
    throwing.presolve(validLP());
    ADD_FAILURE() << "the sink's exception was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "sink full");
  }
  EXPECT_EQ(calls, 1) << "no message may reach a sink after it threw";
  EXPECT_EQ(throwing.outcome(), qz::Outcome::none);
}

// min -x0 + 3 x1 + x2 - 2 x3 over
//   r0:  x0 + x1 + x3 <= 8
//   r1: -x0 + x2      >= -1
//   r2:  2 x3         <= 30
// with x0 in [0, 4], x1 = 2 (fixed), x2 free, x3 in [0, 10].
// Presolve fixes x1, drops r2 (it implies no more than x3 <= 10) and removes
// the free singleton x2 with r1 (pinned at -1, dual 1, so x0's cost becomes
// 0). Left: min -2 x3 + 5 over x0 + x3 <= 6. The dual checks are off: with
// its cost 0 and r0 bounded above only, the cheap dual check would fix x0 at 0.
class SmallRoundTrip : public ::testing::Test {
 protected:
  static qz::Options withoutDualChecks() {
    qz::Options options;
    options.procedureMask = QZ_PROC_DEFAULT & ~(QZ_PROC_CHEPDU | QZ_PROC_DUCHEK);
    return options;
  }

  qz::LP lp = makeLP({{-1, 0, 4, {{0, 1}, {1, -1}}},
                      {3, 2, 2, {{0, 1}}},
                      {1, -kInf, kInf, {{1, 1}}},
                      {-2, 0, 10, {{2, 2}, {0, 1}}}},
                     {{-kInf, 8}, {-1, kInf}, {-kInf, 30}});

  // The optimum of the reduced LP: x3 = 6 basic, x0 = 0 at its lower bound,
  // the row at its upper bound with dual -2.
  static qz::ReducedSolution handSolution() {
    qz::ReducedSolution s;
    s.x = {0, 6};
    s.rowDual = {-2};
    s.reducedCost = {2, 0};
    s.colStatus = {BasisStatus::atLower, BasisStatus::basic};
    s.rowStatus = {BasisStatus::atUpper};
    return s;
  }
};

TEST_F(SmallRoundTrip, ReducedLPIsReadOffTheLibrary) {
  qz::Presolver presolver(withoutDualChecks());
  ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
  const qz::LP& r = presolver.reduced();
  ASSERT_EQ(r.numRows, 1);
  ASSERT_EQ(r.numCols, 2);
  EXPECT_EQ(presolver.originalRows(), std::vector<int>({0}));
  EXPECT_EQ(presolver.originalCols(), std::vector<int>({0, 3}));
  EXPECT_EQ(r.colStart, std::vector<int>({0, 1, 2}));
  EXPECT_EQ(r.rowIndex, std::vector<int>({0, 0}));
  EXPECT_EQ(r.value, std::vector<double>({1, 1}));
  EXPECT_EQ(r.cost, std::vector<double>({0, -2}));
  EXPECT_EQ(r.colLower, std::vector<double>({0, 0}));
  EXPECT_EQ(r.colUpper, std::vector<double>({4, 10}));
  // The fixed column's shift is folded into the row's bound; infinity stays IEEE.
  EXPECT_EQ(r.rowLower, std::vector<double>({-kInf}));
  EXPECT_EQ(r.rowUpper, std::vector<double>({6}));
  // 3 * 2 from x1, and 1 * (-1) from the pinned row r1.
  EXPECT_DOUBLE_EQ(r.objOffset, 5);
}

TEST_F(SmallRoundTrip, HandSolutionMapsBackToEveryItem) {
  lp.objOffset = 0.5;
  qz::Presolver presolver(withoutDualChecks());
  ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
  const qz::ReducedSolution s = handSolution();

  const qz::Solution full = presolver.postsolve(s);
  EXPECT_EQ(full.x, std::vector<double>({0, 2, -1, 6}));
  EXPECT_EQ(full.rowActivity, std::vector<double>({8, -1, 12}));
  EXPECT_EQ(full.rowDual, std::vector<double>({-2, 1, 0}));
  EXPECT_EQ(full.reducedCost, std::vector<double>({2, 5, 0, 0}));
  EXPECT_EQ(full.colStatus, std::vector<BasisStatus>({BasisStatus::atLower, BasisStatus::atLower,
                                                      BasisStatus::basic, BasisStatus::basic}));
  EXPECT_EQ(full.rowStatus, std::vector<BasisStatus>(
                                {BasisStatus::atUpper, BasisStatus::atLower, BasisStatus::basic}));
  EXPECT_DOUBLE_EQ(full.objective, 0.5 - 7);

  // Postsolve works on copies of the records: a second call agrees.
  const qz::Solution again = presolver.postsolve(s);
  EXPECT_EQ(again.x, full.x);
  EXPECT_EQ(again.rowDual, full.rowDual);
  EXPECT_EQ(again.reducedCost, full.reducedCost);
}

// The same LP maximised with every cost negated is the same problem: the
// reduced LP and every solution come in the maximisation's own sense, with
// the costs, the offset, the duals and the reduced costs negated and the
// values and statuses unchanged.
TEST_F(SmallRoundTrip, MaximisationIsTheNegatedMinimisation) {
  lp.objOffset = 0.5;
  qz::LP max = maximised(lp);
  for (double& c : max.cost) c = -c;
  max.objOffset = -0.5;
  qz::Presolver presolver(withoutDualChecks());
  ASSERT_EQ(presolver.presolve(max), qz::Outcome::reduced);
  const qz::LP& r = presolver.reduced();
  EXPECT_EQ(r.sense, qz::Sense::maximise);
  EXPECT_EQ(presolver.originalCols(), std::vector<int>({0, 3}));
  EXPECT_EQ(r.cost, std::vector<double>({0, 2}));
  EXPECT_DOUBLE_EQ(r.objOffset, -0.5 - 5);
  EXPECT_EQ(r.rowUpper, std::vector<double>({6}));

  // The hand solution as a solver reports the maximisation.
  qz::ReducedSolution s = handSolution();
  s.rowDual = {2};
  s.reducedCost = {-2, 0};
  const qz::Solution full = presolver.postsolve(s);
  EXPECT_EQ(full.x, std::vector<double>({0, 2, -1, 6}));
  EXPECT_EQ(full.rowActivity, std::vector<double>({8, -1, 12}));
  EXPECT_EQ(full.rowDual, std::vector<double>({2, -1, 0}));
  EXPECT_EQ(full.reducedCost, std::vector<double>({-2, -5, 0, 0}));
  EXPECT_EQ(full.colStatus, std::vector<BasisStatus>({BasisStatus::atLower, BasisStatus::atLower,
                                                      BasisStatus::basic, BasisStatus::basic}));
  EXPECT_EQ(full.rowStatus, std::vector<BasisStatus>(
                                {BasisStatus::atUpper, BasisStatus::atLower, BasisStatus::basic}));
  EXPECT_DOUBLE_EQ(full.objective, -0.5 + 7);
}

// A solution without a basis (both status vectors empty) maps its values
// and duals as the one with its basis does, and hands back no statuses; one
// status vector alone is still a size fault.
TEST_F(SmallRoundTrip, SolutionWithoutABasisMapsValuesAndDuals) {
  qz::Presolver presolver(withoutDualChecks());
  ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
  const qz::Solution withBasis = presolver.postsolve(handSolution());
  qz::ReducedSolution s = handSolution();
  s.colStatus.clear();
  s.rowStatus.clear();
  const qz::Solution full = presolver.postsolve(s);
  EXPECT_EQ(full.x, withBasis.x);
  EXPECT_EQ(full.rowActivity, withBasis.rowActivity);
  EXPECT_EQ(full.rowDual, withBasis.rowDual);
  EXPECT_EQ(full.reducedCost, withBasis.reducedCost);
  EXPECT_DOUBLE_EQ(full.objective, withBasis.objective);
  EXPECT_TRUE(full.colStatus.empty());
  EXPECT_TRUE(full.rowStatus.empty());
  s.rowStatus = {BasisStatus::basic};
  try {
    presolver.postsolve(s);
    ADD_FAILURE() << "row statuses without column statuses accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "colStatus has 0 entries, expected the reduced LP's numCols = 2");
  }
}

TEST_F(SmallRoundTrip, MalformedReducedSolutionIsRefused) {
  qz::Presolver presolver(withoutDualChecks());
  ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
  qz::ReducedSolution s = handSolution();
  s.rowStatus.push_back(BasisStatus::basic);
  try {
    presolver.postsolve(s);
    ADD_FAILURE() << "two row statuses for one row accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "rowStatus has 2 entries, expected the reduced LP's numRows = 1");
  }
  s.rowStatus.pop_back();
  s.x[1] = std::numeric_limits<double>::quiet_NaN();
  try {
    presolver.postsolve(s);
    ADD_FAILURE() << "NaN accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "x[1] is NaN");
  }
  s.x[1] = 6;
  s.rowDual[0] = std::numeric_limits<double>::quiet_NaN();
  try {
    presolver.postsolve(s);
    ADD_FAILURE() << "NaN dual accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "rowDual[0] is NaN");
  }
  s.rowDual[0] = -2;
  s.reducedCost[1] = -kInf;
  try {
    presolver.postsolve(s);
    ADD_FAILURE() << "infinite reduced cost accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "reducedCost[1] is infinite");
  }
}

// The reduced LP solved by the dense solver, as a simplex solver would hand
// its answer over; *objective gets its optimum plus the reduced objOffset.
qz::ReducedSolution solveDense(const qz::LP& lp, double* objective) {
  const int m = lp.numRows, n = lp.numCols;
  std::vector<double> a(static_cast<std::size_t>(m * n), 0.0);
  for (int j = 0; j < n; ++j)
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      a[static_cast<std::size_t>(lp.rowIndex[p] * n + j)] = lp.value[p];
  const TinyLp tiny{m,          n,           a.data(),          lp.cost.data(), lp.colLower.data(),
                    lp.colUpper.data(), lp.rowLower.data(), lp.rowUpper.data(), kInf};
  TinyLpSolution s;
  EXPECT_EQ(tinyLpSolve(&tiny, &s), TINY_LP_OPTIMAL);
  qz::ReducedSolution out;
  for (int j = 0; j < n; ++j) {
    out.x.push_back(s.x[j]);
    out.reducedCost.push_back(s.d[j]);
    out.colStatus.push_back(s.colBasic[j] ? BasisStatus::basic : BasisStatus::atLower);
  }
  for (int i = 0; i < m; ++i) {
    out.rowDual.push_back(s.y[i]);
    out.rowStatus.push_back(s.rowBasic[i] ? BasisStatus::basic : BasisStatus::atLower);
  }
  *objective = s.objective + lp.objOffset;
  return out;
}

// With no presolve pass (a mask of 0 or below) the fixed column x3 and the
// free row r2 still leave, and the reduced LP holds no entry of r2:
//   min -x0 - 2 x1 + x2 + 3 x3
//   r0:  x0 + x1      +   x3 <= 6
//   r1:  x0 - x1 + x2        >= -2
//   r2:  x0 + x1 + x2 +   x3    (free)
//   r3:       x1      + 2 x3 <= 5
//   x0 in [0, 4], x1 in [0, 3], x2 in [0, 5], x3 = 1; optimum -5 at (2, 3, 0, 1).
TEST(CppApiWithoutPass, ReducedLPLeavesOutTheFreeRowAndSolves) {
  const qz::LP lp = makeLP({{-1, 0, 4, {{0, 1}, {1, 1}, {2, 1}}},
                            {-2, 0, 3, {{0, 1}, {1, -1}, {2, 1}, {3, 1}}},
                            {1, 0, 5, {{1, 1}, {2, 1}}},
                            {3, 1, 1, {{0, 1}, {2, 1}, {3, 2}}}},
                           {{-kInf, 6}, {-2, kInf}, {-kInf, kInf}, {-kInf, 5}});
  for (const int mask : {0, -1}) {
    qz::Options options;
    options.procedureMask = mask;
    qz::Presolver presolver(options);
    ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced) << mask;
    const qz::LP& r = presolver.reduced();
    EXPECT_EQ(presolver.originalRows(), std::vector<int>({0, 1, 3})) << mask;
    EXPECT_EQ(presolver.originalCols(), std::vector<int>({0, 1, 2})) << mask;
    EXPECT_EQ(r.colStart, std::vector<int>({0, 2, 5, 6})) << mask;
    EXPECT_DOUBLE_EQ(r.objOffset, 3) << mask;
    EXPECT_EQ(r.rowUpper, std::vector<double>({5, kInf, 3})) << mask;

    double objective = 0;
    const qz::ReducedSolution s = solveDense(r, &objective);
    EXPECT_DOUBLE_EQ(objective, -5) << mask;
    const qz::Solution full = presolver.postsolve(s);
    EXPECT_EQ(full.x, std::vector<double>({2, 3, 0, 1})) << mask;
    EXPECT_DOUBLE_EQ(full.objective, -5) << mask;
    EXPECT_EQ(full.rowActivity, std::vector<double>({6, -1, 6, 5})) << mask;
    EXPECT_EQ(full.rowStatus[2], BasisStatus::basic) << mask;
    for (int j = 0; j < lp.numCols; ++j) {
      double d = lp.cost[j];
      for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
        d -= lp.value[p] * full.rowDual[lp.rowIndex[p]];
      EXPECT_NEAR(full.reducedCost[j], d, 1e-12) << "column " << j << ", mask " << mask;
    }
    const auto basic = std::count(full.colStatus.begin(), full.colStatus.end(),
                                  BasisStatus::basic) +
                       std::count(full.rowStatus.begin(), full.rowStatus.end(), BasisStatus::basic);
    EXPECT_EQ(basic, lp.numRows) << mask;
  }
}

// Scaling is on by default: the reduced LP comes out scaled (every column's
// largest entry 1 in magnitude) and postsolve hands back the answer in the
// LP's own units, the same as without scaling.
//   min -x0 - 2 x1 + x2
//   r0: 1000 x0 + 2 x1            <= 5000
//   r1:  0.5 x0         + 0.01 x2 >= 1
//   r2:         300 x1  +   40 x2 <= 900
//   x0 in [0, 10], x1 in [0, 5], x2 >= 0
TEST(CppApiScaling, ReducedLPIsScaledAndTheAnswerComesBackInTheLPsUnits) {
  const qz::LP lp = makeLP({{-1, 0, 10, {{0, 1000}, {1, 0.5}}},
                            {-2, 0, 5, {{0, 2}, {2, 300}}},
                            {1, 0, kInf, {{1, 0.01}, {2, 40}}}},
                           {{-kInf, 5000}, {1, kInf}, {-kInf, 900}});
  EXPECT_TRUE(qz::Options{}.scaling);
  // The C library's reductions, which leave this LP as it is.
  qz::Options scaledOptions;
  scaledOptions.procedureMask = QZ_PROC_DEFAULT;
  qz::Options unscaledOptions = scaledOptions;
  unscaledOptions.scaling = false;
  qz::Presolver scaled(scaledOptions), unscaled(unscaledOptions);
  ASSERT_EQ(scaled.presolve(lp), qz::Outcome::reduced);
  ASSERT_EQ(unscaled.presolve(lp), qz::Outcome::reduced);
  const qz::LP& r = scaled.reduced();
  const qz::LP& u = unscaled.reduced();
  ASSERT_EQ(r.numCols, 3);
  ASSERT_EQ(u.colStart, r.colStart);
  EXPECT_EQ(u.value, lp.value);
  for (int j = 0; j < r.numCols; ++j) {
    double largest = 0;
    for (int p = r.colStart[j]; p < r.colStart[j + 1]; ++p)
      largest = std::max(largest, std::fabs(r.value[p]));
    EXPECT_NEAR(largest, 1.0, 1e-12) << "column " << j;
  }
  EXPECT_NE(r.colUpper[0], u.colUpper[0]);
  EXPECT_EQ(r.colUpper[2], kInf);

  double scaledObjective = 0, unscaledObjective = 0;
  const qz::Solution a = scaled.postsolve(solveDense(r, &scaledObjective));
  const qz::Solution b = unscaled.postsolve(solveDense(u, &unscaledObjective));
  EXPECT_NEAR(scaledObjective, unscaledObjective, 1e-9);
  EXPECT_NEAR(a.objective, b.objective, 1e-9);
  for (int j = 0; j < lp.numCols; ++j) {
    EXPECT_NEAR(a.x[j], b.x[j], 1e-9) << "column " << j;
    EXPECT_NEAR(a.reducedCost[j], b.reducedCost[j], 1e-9) << "column " << j;
  }
  for (int i = 0; i < lp.numRows; ++i) {
    EXPECT_NEAR(a.rowActivity[i], b.rowActivity[i], 1e-9) << "row " << i;
    EXPECT_NEAR(a.rowDual[i], b.rowDual[i], 1e-9) << "row " << i;
  }
  EXPECT_EQ(a.colStatus, b.colStatus);
  EXPECT_EQ(a.rowStatus, b.rowStatus);
}

// Postsolve reads the records the way the presolve that made them ran:
// switching scaling off in between changes nothing until the next presolve.
// The singleton row r0 (1000 x0 <= 4000) leaves in bound mode 1 before the
// scaling and x0, at the bound it gave, is scaled; the row's dual comes from
// x0's reduced cost in x0's scaled units.
//   min -5 x0 + 2 x1 - 0.1 x2
//   r0: 1000 x0                   <= 4000
//   r1:    3 x0 + 0.02 x1 + x2    <= 20
//   r2:  0.5 x0 +   50 x1         >= 10
//   x0, x1 in [0, 10], x2 in [0, 100]
TEST(CppApiScaling, PostsolveKeepsTheScalingOfItsPresolve) {
  const qz::LP lp = makeLP({{-5, 0, 10, {{0, 1000}, {1, 3}, {2, 0.5}}},
                            {2, 0, 10, {{1, 0.02}, {2, 50}}},
                            {-0.1, 0, 100, {{1, 1}}}},
                           {{-kInf, 4000}, {-kInf, 20}, {10, kInf}});
  qz::Options options;
  options.boundMode = qz::BoundMode::tighten;
  qz::Presolver presolver(options);
  ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
  ASSERT_EQ(presolver.originalRows().size(), 2u);  // r0 has left
  double objective = 0;
  const qz::ReducedSolution solution = solveDense(presolver.reduced(), &objective);
  const qz::Solution scaled = presolver.postsolve(solution);
  EXPECT_LT(scaled.rowDual[0], -1e-6);  // r0 binds
  options.scaling = false;
  presolver.setOptions(options);
  const qz::Solution later = presolver.postsolve(solution);
  EXPECT_EQ(later.x, scaled.x);
  EXPECT_EQ(later.rowDual, scaled.rowDual);
  EXPECT_EQ(later.reducedCost, scaled.reducedCost);
  EXPECT_EQ(later.colStatus, scaled.colStatus);
  EXPECT_EQ(later.rowStatus, scaled.rowStatus);
}

// Everything removed: postsolve alone gives the answer. A column without
// entries is taken out at the bound its cost favours, nonbasic; maximised,
// the costs favour the other bounds and the free singleton's row is pinned at
// its upper bound instead.
TEST(CppApiEmpty, NothingLeftStillPostsolves) {
  struct Case {
    qz::Sense sense;
    double offset;
    std::vector<double> x, rowActivity, rowDual, reducedCost;
    std::vector<BasisStatus> colStatus, rowStatus;
    double objective;
  };
  const std::vector<Case> cases = {
      // The pinned row's 1 * 1 and the emptied column's 2 * 1.
      {qz::Sense::minimise, 3, {1, 1, -2}, {1}, {1}, {0, 2, 0},
       {BasisStatus::basic, BasisStatus::atLower, BasisStatus::atUpper}, {BasisStatus::atLower},
       1 + 2},
      // 1 * 5 and 2 * 3.
      {qz::Sense::maximise, 11, {5, 3, -2}, {5}, {1}, {0, 2, 0},
       {BasisStatus::basic, BasisStatus::atUpper, BasisStatus::atUpper}, {BasisStatus::atUpper},
       5 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sense == qz::Sense::minimise ? "minimise" : "maximise");
    qz::LP lp = makeLP({{1, -kInf, kInf, {{0, 1}}}, {2, 1, 3, {}}, {0, -4, -2, {}}}, {{1, 5}});
    lp.sense = c.sense;
    // The cheap dual check, off here, would take the empty columns out itself.
    qz::Options options;
    options.procedureMask = QZ_PROC_DEFAULT & ~QZ_PROC_CHEPDU;
    qz::Presolver presolver(options);
    ASSERT_EQ(presolver.presolve(lp), qz::Outcome::empty);
    EXPECT_EQ(presolver.reduced().numRows, 0);
    EXPECT_EQ(presolver.reduced().numCols, 0);
    EXPECT_DOUBLE_EQ(presolver.reduced().objOffset, c.offset);
    qz::ReducedSolution none;
    const qz::Solution full = presolver.postsolve(none);
    EXPECT_EQ(full.x, c.x);
    EXPECT_EQ(full.rowActivity, c.rowActivity);
    EXPECT_EQ(full.rowDual, c.rowDual);
    EXPECT_EQ(full.reducedCost, c.reducedCost);
    EXPECT_EQ(full.colStatus, c.colStatus);
    EXPECT_EQ(full.rowStatus, c.rowStatus);
    EXPECT_DOUBLE_EQ(full.objective, c.objective);
  }
}

// A column without cost and without entries is nonbasic at a bound, the one
// nearer to 0, so that the basis is a vertex; only a free column stays at 0.
struct ZeroCostCase {
  const char* name;
  double lower, upper, value;
  BasisStatus status;
};

void PrintTo(const ZeroCostCase& c, std::ostream* os) { *os << c.name; }

class CppApiZeroCostColumn : public ::testing::TestWithParam<ZeroCostCase> {};

TEST_P(CppApiZeroCostColumn, SitsAtTheBoundNearerToZero) {
  const ZeroCostCase& c = GetParam();
  const qz::LP lp = makeLP({{0, c.lower, c.upper, {}}}, {});
  // The cheap dual check would fix the column itself; this is the API's rule.
  qz::Options options;
  options.procedureMask = QZ_PROC_DEFAULT & ~QZ_PROC_CHEPDU;
  qz::Presolver presolver(options);
  ASSERT_EQ(presolver.presolve(lp), qz::Outcome::empty);
  const qz::Solution full = presolver.postsolve(qz::ReducedSolution{});
  EXPECT_EQ(full.x, std::vector<double>({c.value}));
  EXPECT_EQ(full.colStatus, std::vector<BasisStatus>({c.status}));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, CppApiZeroCostColumn,
    ::testing::Values(ZeroCostCase{"LowerNearer", -1, 2, -1, BasisStatus::atLower},
                      ZeroCostCase{"UpperNearer", -3, 0.5, 0.5, BasisStatus::atUpper},
                      ZeroCostCase{"TieTakesTheLower", -2, 2, -2, BasisStatus::atLower},
                      ZeroCostCase{"OnlyUpperFinite", -kInf, 4, 4, BasisStatus::atUpper},
                      ZeroCostCase{"OnlyLowerFinite", -3, kInf, -3, BasisStatus::atLower},
                      ZeroCostCase{"Free", -kInf, kInf, 0, BasisStatus::superbasic}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The reduced rows' bounds carry the shift of the fixed column x2 on every
// finite side, a ranged and an equality row included; infinite sides stay
// infinite:
//   r0:  1 <= x0 + x1 + 2 x2 <= 9     r1:  x0 - x2 >= 2
//   r2:  x1 + x2 <= 4                 r3:  x0 + x1 + x2 = 5,   x2 = 1.
TEST(CppApiReducedRows, EveryFiniteSideTakesTheShift) {
  const qz::LP lp = makeLP({{1, 0, 10, {{0, 1}, {1, 1}, {3, 1}}},
                            {1, 0, 10, {{0, 1}, {2, 1}, {3, 1}}},
                            {0, 1, 1, {{0, 2}, {1, -1}, {2, 1}, {3, 1}}}},
                           {{1, 9}, {2, kInf}, {-kInf, 4}, {5, 5}});
  qz::Options options;
  options.procedureMask = 0;  // the driver's fixed column only
  qz::Presolver presolver(options);
  ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
  const qz::LP& r = presolver.reduced();
  EXPECT_EQ(presolver.originalRows(), std::vector<int>({0, 1, 2, 3}));
  EXPECT_EQ(presolver.originalCols(), std::vector<int>({0, 1}));
  EXPECT_EQ(r.rowLower, std::vector<double>({-1, 3, -kInf, 4}));
  EXPECT_EQ(r.rowUpper, std::vector<double>({7, kInf, 3, 4}));
}

// A fixed item that is nonbasic with a dual of exactly 0 is at its lower
// bound, in either sense: the driver's fixed column x1 (no entries, no cost)
// and the equality row r0, held nonbasic by the solver with dual 0.
TEST(CppApiBasisStatus, FixedItemWithDualZeroIsAtLower) {
  for (const qz::Sense sense : {qz::Sense::minimise, qz::Sense::maximise}) {
    SCOPED_TRACE(sense == qz::Sense::minimise ? "minimise" : "maximise");
    qz::LP lp = makeLP({{0, 0, 4, {{0, 1}}}, {0, 2, 2, {}}}, {{0, 0}});
    lp.sense = sense;
    qz::Options options;
    options.procedureMask = 0;
    qz::Presolver presolver(options);
    ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
    ASSERT_EQ(presolver.originalCols(), std::vector<int>({0}));
    qz::ReducedSolution s;
    s.x = {0};
    s.rowDual = {0};
    s.reducedCost = {0};
    s.colStatus = {BasisStatus::basic};
    s.rowStatus = {BasisStatus::atLower};
    const qz::Solution full = presolver.postsolve(s);
    EXPECT_EQ(full.x, std::vector<double>({0, 2}));
    EXPECT_EQ(full.reducedCost[1], 0.0);
    EXPECT_EQ(full.rowDual[0], 0.0);
    EXPECT_EQ(full.colStatus, std::vector<BasisStatus>({BasisStatus::basic, BasisStatus::atLower}));
    EXPECT_EQ(full.rowStatus, std::vector<BasisStatus>({BasisStatus::atLower}));
  }
}

// Nonzero cancellation alone, unscaled, in either sense:
//   min x0 + 2 x1 + x2
//   r0:  x0 + x1      = 1
//   r1:  x0 + x1 + x2 >= 1   (takes -1 times r0: x2 >= 0)
//   r2:  x0           >= 1
//   x0, x1, x2 in [0, 10]; optimum 1 at (1, 0, 0).
// At the optimum r0 and r2 are both tight, and the solver may keep r0 basic
// (degenerate) with x0 and x2: reduced duals 0, 1, 1. Postsolve hands r0 its
// share -1 of r1's dual, so r0 may not stay basic: the full basis must have
// its basic items at reduced cost 0, its nonbasic ones with the signs of
// their bounds, and a basis matrix that is not singular.
TEST(CppApiBasisStatus, ARowAddedIntoAnotherLeavesTheBasisWithItsDualShare) {
  for (const qz::Sense sense : {qz::Sense::minimise, qz::Sense::maximise}) {
    SCOPED_TRACE(sense == qz::Sense::minimise ? "minimise" : "maximise");
    const double sign = sense == qz::Sense::minimise ? 1.0 : -1.0;
    qz::LP lp = makeLP({{sign * 1, 0, 10, {{0, 1}, {1, 1}, {2, 1}}},
                        {sign * 2, 0, 10, {{0, 1}, {1, 1}}},
                        {sign * 1, 0, 10, {{1, 1}}}},
                       {{1, 1}, {1, kInf}, {1, kInf}}, 0.0, sense);
    qz::Options options;
    options.procedureMask = QZ_PROC_SPARSER;
    options.scaling = false;
    qz::Presolver presolver(options);
    ASSERT_EQ(presolver.presolve(lp), qz::Outcome::reduced);
    const qz::LP& r = presolver.reduced();
    ASSERT_EQ(r.numRows, 3);
    ASSERT_EQ(r.numCols, 3);
    ASSERT_EQ(presolver.originalCols(), std::vector<int>({0, 1, 2}));
    const std::vector<int>& rows = presolver.originalRows();
    ASSERT_EQ(rows.size(), 3u);
    // r1 holds x2 alone now.
    int r1 = -1;
    for (int i = 0; i < 3; ++i)
      if (rows[i] == 1) r1 = i;
    ASSERT_GE(r1, 0);
    int r1Entries = 0;
    for (int q = 0; q < r.colStart[3]; ++q) r1Entries += r.rowIndex[q] == r1 ? 1 : 0;
    ASSERT_EQ(r1Entries, 1);

    qz::ReducedSolution s;
    s.x = {1, 0, 0};
    s.reducedCost = {0, sign * 2, 0};
    s.colStatus = {BasisStatus::basic, BasisStatus::atLower, BasisStatus::basic};
    for (int i = 0; i < 3; ++i) {
      s.rowDual.push_back(rows[i] == 0 ? 0.0 : sign * 1);
      s.rowStatus.push_back(rows[i] == 0 ? BasisStatus::basic : BasisStatus::atLower);
    }
    const qz::Solution full = presolver.postsolve(s);
    EXPECT_NEAR(full.objective, sign * 1, 1e-12);

    // In the minimisation: d = c - A'y, and each item's reduced cost fits
    // its status (a fixed item takes any sign).
    const double tol = 1e-12;
    std::vector<double> d(3);
    for (int j = 0; j < 3; ++j) {
      d[j] = sign * lp.cost[j];
      for (int q = lp.colStart[j]; q < lp.colStart[j + 1]; ++q)
        d[j] -= lp.value[q] * sign * full.rowDual[lp.rowIndex[q]];
      EXPECT_NEAR(d[j], sign * full.reducedCost[j], tol) << "column " << j;
    }
    auto fits = [&](BasisStatus st, double dual, bool fixed) {
      switch (st) {
        case BasisStatus::basic: return std::fabs(dual) <= tol;
        case BasisStatus::atLower: return fixed || dual >= -tol;
        case BasisStatus::atUpper: return fixed || dual <= tol;
        case BasisStatus::superbasic: return std::fabs(dual) <= tol;
      }
      return false;
    };
    int basic = 0;
    std::vector<std::vector<double>> basis;  // the basic columns of [A, -I]
    for (int j = 0; j < 3; ++j) {
      EXPECT_TRUE(fits(full.colStatus[j], d[j], false)) << "column " << j;
      if (full.colStatus[j] != BasisStatus::basic) continue;
      ++basic;
      std::vector<double> col(3, 0.0);
      for (int q = lp.colStart[j]; q < lp.colStart[j + 1]; ++q) col[lp.rowIndex[q]] = lp.value[q];
      basis.push_back(col);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(fits(full.rowStatus[i], sign * full.rowDual[i], i == 0))
          << "row " << i << " dual " << full.rowDual[i];
      if (full.rowStatus[i] != BasisStatus::basic) continue;
      ++basic;
      std::vector<double> col(3, 0.0);
      col[i] = -1.0;
      basis.push_back(col);
    }
    ASSERT_EQ(basic, 3);
    const auto& b = basis;
    const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                       b[1][0] * (b[0][1] * b[2][2] - b[0][2] * b[2][1]) +
                       b[2][0] * (b[0][1] * b[1][2] - b[0][2] * b[1][1]);
    EXPECT_GT(std::fabs(det), 1e-9);
  }
}
