// Scaling: the geometric-mean iteration with its counted entries, pass lines
// and stop rules, equilibration, the run after the first presolve pass with
// the factors applied to costs, bounds and shifts, the columns held in their
// own units during the passes, and round trips of scaled problems through
// postsolve back to the original units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lp_builder.hpp"
#include "presolve/pass.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"
#include "scaling/scaling.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::operator+;
using qztest::RoundTrip;
using qztest::RunOptions;
using qztest::Workspace;
using Lines = std::vector<std::string>;

constexpr double kTol = 1e-12;

const Lines kScalingStart = {" ", "Process: scaling"};

// The work storage of a scaling run over a workspace's arrays, as the driver
// lends it: the log slots behind the nnz stored entries.
qz::detail::ScalingWork scalingWork(Workspace& ws) {
  using qz::detail::Vec1;
  qz::detail::ScalingWork w;
  w.runScale = Vec1<double>(ws.runScale.data());
  w.rowWork = Vec1<double>(ws.work10.data());
  w.counts = Vec1<int>(ws.work35.data());
  w.logs = Vec1<double>(ws.value.data() + ws.nnzAtStart());
  return w;
}

// The value the column file holds for the entry of column j in row i (the
// run reorders the areas), or NaN and a failure when there is none.
double storedEntry(const Workspace& ws, int j, int i) {
  for (int p = ws.colStart(j); p < ws.colStart(j + 1); ++p)
    if (ws.rowIdx(p) == i) return ws.value(p);
  ADD_FAILURE() << "no entry of column " << j << " in row " << i;
  return NAN;
}

bool near(double a, double b) { return std::fabs(a - b) <= kTol * (1 + std::fabs(b)); }

// The factor the run gave item k: removed items keep 1.
double factor(const Workspace& ws, int k) { return std::fabs(ws.scale(k)); }

// What scaling makes of a problem, compared with the same call without
// scaling (the first pass comes before the run, so both see the same
// reductions): a_ij/(s_j r_i), costs c_j/s_j, finite column bounds times
// s_j, finite row bounds and shifts over r_i; infinite bounds stay exactly
// what they were. Removed items keep their slots (their records).
void expectScaledRelations(const Workspace& plain, const Workspace& ws) {
  const int n = ws.n();
  const double inf = 0.9 * kInf;
  const auto expectBound = [&](double scaled, double original, double s, const std::string& what) {
    if (original >= inf || original <= -inf) {
      EXPECT_EQ(scaled, original) << what;
    } else {
      EXPECT_TRUE(near(scaled, original * s)) << what << ": " << scaled << ", expected "
                                              << original * s;
    }
  };
  for (int j = 1; j <= n; ++j) {
    const double s = factor(ws, j);
    for (int p = plain.colStart(j); p < plain.colStart(j + 1); ++p) {
      const int i = plain.rowIdx(p);
      const double expected = plain.value(p) / (s * factor(ws, n + i));
      EXPECT_TRUE(near(storedEntry(ws, j, i), expected))
          << "entry of column " << j << " in row " << i << ": " << storedEntry(ws, j, i)
          << ", expected " << expected;
    }
    const std::string col = "column " + std::to_string(j);
    EXPECT_EQ(ws.status(j), plain.status(j)) << col;
    if (ws.status(j) < -1) {
      EXPECT_EQ(ws.obj(j), plain.obj(j)) << col;
      EXPECT_EQ(ws.lo(j), plain.lo(j)) << col;
      EXPECT_EQ(ws.up(j), plain.up(j)) << col;
      continue;
    }
    EXPECT_TRUE(near(ws.obj(j), plain.obj(j) / s)) << "cost of " << col;
    expectBound(ws.lo(j), plain.lo(j), s, "lower bound of " + col);
    expectBound(ws.up(j), plain.up(j), s, "upper bound of " + col);
  }
  for (int i = 1; i <= ws.m(); ++i) {
    const std::string row = "row " + std::to_string(i);
    EXPECT_EQ(ws.rowStatus(i), plain.rowStatus(i)) << row;
    if (ws.rowStatus(i) < -1) {
      EXPECT_EQ(ws.rowLo(i), plain.rowLo(i)) << row;
      EXPECT_EQ(ws.rowUp(i), plain.rowUp(i)) << row;
      EXPECT_EQ(ws.rowShift(i), plain.rowShift(i)) << row;
      continue;
    }
    const double r = 1 / factor(ws, n + i);
    expectBound(ws.rowLo(i), plain.rowLo(i), r, "lower bound of " + row);
    expectBound(ws.rowUp(i), plain.rowUp(i), r, "upper bound of " + row);
    EXPECT_TRUE(near(ws.rowShift(i), plain.rowShift(i) * r)) << "shift of " << row;
  }
}

// The driver on lp with options, and once more with scaling off; the
// relations between the two are checked.
struct ScaledAndPlain {
  ScaledAndPlain(const Lp& lp, RunOptions options, qztest::Room room = {})
      : ws(lp, room), plain(lp, room) {
    options.scaleSwitch = 1;
    ws.runDriver(options);
    options.scaleSwitch = 0;
    plain.runDriver(options);
  }
  void expectRelations() const { expectScaledRelations(plain, ws); }
  Workspace ws, plain;
};

// ---------------------------------------------------------------------------
// The run through the driver. With a mask of 0 no pass runs, and the scaling
// sees the problem as given (less fixed columns and free rows).

TEST(ScalingRun, UnitEntriesKeepEveryFactorAtOne) {
  Lp lp({{1, -1, 1}, {-1, 0, 1}});
  lp.row(1, -kInf, 4).row(2, 1, 2).col(1, 0, 3).col(2, -1, 5).cost(1, 2).cost(3, -1).shift(2, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0, .scaleSwitch = 1});
  EXPECT_EQ(ws.messages(), (kScalingStart + Lines{"Pass 0. Average def. 1.000000000e+00",
                                                  "Scaling done..."} +
                            qztest::reportLines(2, 3, 0, 5, 2)));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(ws.scale(k), 1.0) << "item " << k;
  for (int j = 1; j <= 3; ++j) {
    for (const Lp::Entry& e : lp.column(j)) EXPECT_EQ(storedEntry(ws, j, e.row), e.value);
    EXPECT_EQ(ws.obj(j), lp.cost(j));
    EXPECT_EQ(ws.lo(j), lp.colLo(j));
    EXPECT_EQ(ws.up(j), lp.colUp(j));
  }
  EXPECT_EQ(ws.rowShift(2), 1.0);
  EXPECT_EQ(ws.rowLo(2), 1.0);
}

// One row x1 + 100 x2: the entries' logs are 0 and ln 100, so D = 10; the
// column step takes each column's log out and leaves no deviation (D = 1).
// Column 2 gets the factor 100: its bounds grow by 100, its cost shrinks by
// 100; x1's infinite bounds, as the caller wrote them, stay.
TEST(ScalingRun, TwoColumnRowMeetsItsTargetInOnePass) {
  Lp lp({{1, 100}});
  lp.row(1, -kInf, 50).col(1, -2e30, 1.5e30).col(2, 0, 3).cost(1, 2).cost(2, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0, .scaleSwitch = 1});
  EXPECT_EQ(ws.messages(), (kScalingStart + Lines{"Pass 0. Average def. 1.000000000e+01",
                                                  "Pass 1. Average def. 1.000000000e+00",
                                                  "Scaling done..."} +
                            qztest::reportLines(1, 2, 1, 2, 1)));
  EXPECT_NEAR(ws.scale(1), 1.0, kTol);
  EXPECT_NEAR(ws.scale(2), 100.0, 100 * kTol);
  EXPECT_NEAR(ws.scale(3), 1.0, kTol);
  EXPECT_EQ(ws.lo(1), -2e30);
  EXPECT_EQ(ws.up(1), 1.5e30);
  EXPECT_EQ(ws.lo(2), 0.0);
  EXPECT_NEAR(ws.up(2), 300.0, 300 * kTol);
  EXPECT_NEAR(ws.obj(2), 0.05, kTol);
  EXPECT_EQ(ws.rowLo(1), -kInf);
  EXPECT_NEAR(ws.rowUp(1), 50.0, 50 * kTol);
  EXPECT_NEAR(storedEntry(ws, 1, 1), 1.0, kTol);
  EXPECT_NEAR(storedEntry(ws, 2, 1), 1.0, kTol);
}

// Column 1 holds 1e3 and 1e-10, which is below 1e3 * scaleTol: only 1e3 and
// column 2's 10 are counted, so D = exp((ln 1e3 + ln 10)/2) = 100 and one
// pass gives the columns the factors 1e3 and 10 exactly as if the small
// entry were not there. It is still divided: 1e-10/1e3.
TEST(ScalingRun, SmallEntryIsDividedButNotCounted) {
  Lp lp(2, 2);
  lp.entry(1, 1, 1e3).entry(2, 1, 1e-10).entry(2, 2, 10);
  lp.row(1, -kInf, 1).row(2, -kInf, 1).col(1, 0, 1).col(2, 0, 1);
  ScaledAndPlain run(lp, {.procMask = 0});
  const Workspace& ws = run.ws;
  EXPECT_EQ(ws.capture().startingWith("Pass"),
            (Lines{"Pass 0. Average def. 1.000000000e+02", "Pass 1. Average def. 1.000000000e+00"}));
  EXPECT_NEAR(ws.scale(1), 1e3, 1e3 * kTol);
  EXPECT_NEAR(ws.scale(2), 10.0, 10 * kTol);
  EXPECT_NEAR(ws.scale(3), 1.0, kTol);
  EXPECT_NEAR(ws.scale(4), 1.0, kTol);
  EXPECT_NEAR(storedEntry(ws, 1, 2), 1e-13, 1e-13 * kTol);
  run.expectRelations();
}

// A column with entries 5, 1e-14 and 1e-40: the first two are in its active
// part, the last is no entry at all (below zeroTol). The iteration moves the
// small ones behind the counted one in an order of its own; the active part
// afterwards still holds exactly the entries of rows 1 and 2.
TEST(ScalingRun, ActivePartsHoldTheActiveEntriesAfterTheRun) {
  Lp lp(3, 2);
  lp.entry(1, 1, 5).entry(2, 1, 1e-14).entry(3, 1, 1e-40);
  lp.entry(1, 2, 1).entry(2, 2, 3).entry(3, 2, 7);
  for (int i = 1; i <= 3; ++i) lp.row(i, -kInf, 10);
  lp.col(1, 0, 1).col(2, 0, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = 0, .scaleSwitch = 1});
  ASSERT_TRUE(ws.capture().has("Scaling done..."));
  std::vector<int> rows;
  for (const Lp::Entry& e : ws.activeColumn(1)) rows.push_back(e.row);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{1, 2}));
  EXPECT_EQ(ws.colCount(1), 2);
  ASSERT_EQ(ws.inactiveColumn(1).size(), 1u);
  EXPECT_EQ(ws.inactiveColumn(1)[0].row, 3);
  EXPECT_EQ(ws.capture().startingWith("No. of A nonzeros")[0].substr(22), "       5");
}

// Removed items get no factor: the entries of a fixed column in rows still
// in the problem are divided by the row's factor, the entries of a free row
// by their column's factor, and an entry of both is left alone. Their bounds
// and costs stay too. With mask 383 a pass removes items first; every active
// column and row ends with largest entry 1 over the active part.
struct RemovedCase {
  std::string name;
  int procMask;
};

void PrintTo(const RemovedCase& c, std::ostream* os) { *os << c.name; }

class ScalingWithRemovedItems : public ::testing::TestWithParam<RemovedCase> {};

TEST_P(ScalingWithRemovedItems, RemovedItemsTakeThePartnersFactorOnly) {
  //        x1     x2     x3     x4     x5 (fixed at 2)
  Lp lp({{2, 300, 0.5, 0, 4},      // r1
         {40, 0.1, 0, 7, 0},       // r2
         {0.003, 5, 0, 60, 0},     // r3
         {1, 1, 1, 1, 9},          // r4: free
         {0, 0, 2e3, 0.01, 0}});   // r5
  lp.row(1, -kInf, 100).row(2, 2, kInf).row(3, 1, 500).row(5, -3, 20);
  lp.col(1, 0, 10).col(2, 0, 10).col(3, -kInf, 5).col(4, 1, kInf).col(5, 2, 2);
  lp.cost(1, 1).cost(2, -2).cost(3, -3).cost(4, 1).cost(5, 4).shift(3, 0.5);
  ScaledAndPlain run(lp, {.procMask = GetParam().procMask});
  const Workspace& ws = run.ws;
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_TRUE(ws.capture().has("Scaling done..."));
  EXPECT_EQ(ws.status(5), -3);
  EXPECT_EQ(ws.rowStatus(4), -3);
  int activeCols = 0, activeRows = 0;
  for (int k = 1; k <= 10; ++k) {
    if (ws.status(k) < -1) {
      EXPECT_EQ(ws.scale(k), 1.0) << "removed item " << k;
    } else {
      ++(k <= 5 ? activeCols : activeRows);
    }
  }
  ASSERT_GE(activeCols, 2);
  ASSERT_GE(activeRows, 2);
  run.expectRelations();
  EXPECT_EQ(storedEntry(ws, 5, 4), 9.0);  // fixed column in the free row
  EXPECT_EQ(ws.lo(5), 2.0);
  EXPECT_EQ(ws.obj(5), 4.0);

  // Equilibration: every active column and row has largest entry 1 in
  // magnitude over the active part, and no entry there is larger.
  std::vector<double> rowMax(6, 0.0);
  for (int j = 1; j <= 5; ++j) {
    if (ws.status(j) < -1) continue;
    double colMax = 0.0;
    for (const Lp::Entry& e : ws.activeColumn(j)) {
      colMax = std::max(colMax, std::fabs(e.value));
      rowMax[e.row] = std::max(rowMax[e.row], std::fabs(e.value));
    }
    if (!ws.activeColumn(j).empty()) {
      EXPECT_NEAR(colMax, 1.0, kTol) << "column " << j;
    }
  }
  for (int i = 1; i <= 5; ++i)
    if (ws.rowStatus(i) >= -1 && rowMax[i] > 0) {
      EXPECT_NEAR(rowMax[i], 1.0, kTol) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, ScalingWithRemovedItems,
                         ::testing::Values(RemovedCase{"NoPass", 0},
                                           RemovedCase{"DefaultPass", QZ_PROC_DEFAULT}),
                         [](const auto& info) { return info.param.name; });

// The run comes once, after the first presolve pass; scaleSwitch 0 turns it
// off and leaves every factor 1.
TEST(ScalingRun, RunsOnceAfterTheFirstPassUnlessSwitchedOff) {
  Lp lp({{1, 30, 0}, {0.2, 0, 4}, {0, 5, 1e3}});
  lp.row(1, -kInf, 8).row(2, 1, kInf).row(3, -kInf, 900);
  lp.col(1, 0, 5).col(2, 0, 5).col(3, 0, 5).cost(1, -1).cost(2, -1).cost(3, 1);
  ScaledAndPlain run(lp, {.procMask = QZ_PROC_DEFAULT & ~(QZ_PROC_CHEPDU | QZ_PROC_DUCHEK)});
  for (const int scaleSwitch : {1, 0}) {
    const Workspace& ws = scaleSwitch == 1 ? run.ws : run.plain;
    const Lines& lines = ws.messages();
    const auto at = [&](const std::string& text) {
      return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    if (scaleSwitch == 1) {
      EXPECT_EQ(ws.capture().count("Process: scaling"), 1);
      EXPECT_EQ(at("Process: scaling"), at("Presolve done...") + 2);
      EXPECT_EQ(lines[at("Process: scaling") - 1], " ");
      EXPECT_LT(at("Scaling done..."), at("Number of rows       :      3"));
      run.expectRelations();
      EXPECT_NE(ws.scale(3), 1.0);
    } else {
      EXPECT_FALSE(ws.capture().has("Process: scaling"));
      for (int k = 1; k <= 6; ++k) EXPECT_EQ(ws.scale(k), 1.0) << "item " << k;
    }
  }
}

// The log slots need 2*nnz entries of the value array; one fewer skips the
// run with its message (and no presolve pass has room either).
TEST(ScalingRun, SkippedWithoutRoomForTheLogSlots) {
  Lp lp({{1, 100}, {3, 0.5}});
  lp.row(1, -kInf, 4).row(2, -kInf, 4).col(1, 0, 1).col(2, 0, 1);
  for (const int cap : {7, 8}) {
    ScaledAndPlain run(lp, {.procMask = 0}, {.rowIdxCap = cap, .colIdxCap = {}});
    const Workspace& ws = run.ws;
    if (cap < 8) {
      EXPECT_EQ(ws.messages(), Lines{"Not enough memory, scaling skipped"} +
                                   qztest::reportLines(2, 2, 0, 4, 2));
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(ws.scale(k), 1.0);
      EXPECT_EQ(storedEntry(ws, 2, 1), 100.0);
    } else {
      EXPECT_TRUE(ws.capture().has("Scaling done..."));
      run.expectRelations();
    }
  }
}

// A column with colType > 0 keeps its own units while the passes run: after
// the run its factor is taken back out of its entries, bounds and cost and
// kept as a negative mark; the driver puts it back at the end, so that the
// reduced problem is scaled throughout. A removed one ends with factor 1.
TEST(ScalingRun, MarkedColumnsKeepTheirUnitsDuringThePasses) {
  Lp lp({{100, 2, 1}, {1e3, 0.1, 0}});
  lp.row(1, -kInf, 50).row(2, 1, kInf).col(1, 0, 4).col(2, 0, 7).col(3, 3, 3);
  lp.cost(1, 3).cost(2, -1).cost(3, 2).integer(1).colType(3, 1);

  Workspace direct(lp);
  Contexts c = direct.passReady({.procMask = 0, .scaleSwitch = 1});
  qz::detail::runScaling(direct.params(), c.md, scalingWork(direct), direct.rowIdxCap);
  const double s1 = -direct.scale(1);
  ASSERT_GT(s1, 0.0);
  EXPECT_NE(s1, 1.0);
  EXPECT_EQ(direct.lo(1), 0.0);
  EXPECT_DOUBLE_EQ(direct.up(1), 4.0);
  EXPECT_DOUBLE_EQ(direct.obj(1), 3.0);
  for (const Lp::Entry& e : lp.column(1))
    EXPECT_TRUE(near(storedEntry(direct, 1, e.row), e.value / direct.scale(3 + e.row)));
  EXPECT_GT(direct.scale(2), 0.0);

  ScaledAndPlain run(lp, {.procMask = 0});
  EXPECT_GT(run.ws.scale(1), 0.0);
  EXPECT_NE(run.ws.scale(1), 1.0);
  EXPECT_EQ(run.ws.status(3), -3);
  EXPECT_EQ(run.ws.scale(3), 1.0);
  run.expectRelations();
}

// ---------------------------------------------------------------------------
// The iteration alone, with the pass limits the driver never uses (its
// default is 5).

// Rows (1, ., 1), (., ., 0.1), (., 0.01, .): the logs 0, 0, -ln 10, -2 ln 10
// give D = 10^(3/4); the first pass leaves only column 3's spread, 10^(1/4),
// and each further pass lowers it.
struct LimitCase {
  int passLimit;
  int lines;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << "limit " << c.passLimit; }

class GeometricPassLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(GeometricPassLimit, MakesAtLeastOnePassAndAtMostTheLimit) {
  Lp lp(3, 3);
  lp.entry(1, 1, 1).entry(3, 2, 0.01).entry(1, 3, 1).entry(2, 3, 0.1);
  Workspace ws(lp);
  Contexts c = ws.passReady({.procMask = 0, .scaleSwitch = 1});
  qz::detail::ScalingWork w = scalingWork(ws);
  qz::detail::geometricScaling(ws.params(), c.md, w, GetParam().passLimit, 1.0);
  const Lines lines = ws.capture().startingWith("Pass");
  ASSERT_EQ(static_cast<int>(lines.size()), GetParam().lines);
  EXPECT_EQ(lines[0], "Pass 0. Average def. 5.623413252e+00");
  EXPECT_EQ(lines[1], "Pass 1. Average def. 1.778279410e+00");
  double previous = 10.0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "Pass%2d.", static_cast<int>(k));
    EXPECT_EQ(lines[k].substr(0, 7), expected);
    const double d = std::strtod(lines[k].c_str() + 20, nullptr);
    EXPECT_LT(d, previous) << lines[k];
    previous = d;
  }
  // The entries end divided by the factors the iteration left in runScale.
  for (int j = 1; j <= 3; ++j)
    for (const Lp::Entry& e : lp.column(j))
      EXPECT_TRUE(near(storedEntry(ws, j, e.row), e.value / (ws.runScale(j) * ws.runScale(3 + e.row))));
}

INSTANTIATE_TEST_SUITE_P(Limits, GeometricPassLimit,
                         ::testing::Values(LimitCase{0, 2}, LimitCase{1, 2}, LimitCase{5, 6}),
                         [](const auto& info) {
                           return "Limit" + std::to_string(info.param.passLimit);
                         });

// One column (100, 1, 1): D = 100^(1/3). The column step alone spreads the
// logs further, so the pass reports 100^(4/9) and the iteration stops at
// once; the pass's factors stand, and they make every entry 1.
TEST(GeometricIteration, StopsWhenAPassDoesNotLowerTheDeviation) {
  Lp lp(3, 1);
  lp.entry(1, 1, 100).entry(2, 1, 1).entry(3, 1, 1);
  Workspace ws(lp);
  Contexts c = ws.passReady({.procMask = 0, .scaleSwitch = 1});
  qz::detail::geometricScaling(ws.params(), c.md, scalingWork(ws), 5, 1.0);
  EXPECT_EQ(ws.capture().startingWith("Pass"),
            (Lines{"Pass 0. Average def. 4.641588834e+00", "Pass 1. Average def. 7.742636827e+00"}));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(storedEntry(ws, 1, i), 1.0, kTol) << "row " << i;
}

// Entries of removed rows and columns are left out of the counts and divided
// by the factor of the active partner only.
TEST(GeometricIteration, CountsOnlyEntriesOfActiveItems) {
  Lp lp({{10, 1e3, 2}, {1e4, 5, 0}, {3, 0, 7}});
  Workspace ws(lp);
  Contexts c = ws.passReady({.procMask = 0, .scaleSwitch = 1});
  ws.status(3) = -5;           // column 3 removed
  ws.status(3 + 3) = -5;       // row 3 removed
  qz::detail::geometricScaling(ws.params(), c.md, scalingWork(ws), 5, 1.0);
  EXPECT_EQ(ws.work35(1), 2);
  EXPECT_EQ(ws.work35(2), 2);
  EXPECT_EQ(ws.work35(3), 0);
  EXPECT_EQ(ws.work35(4), 2);  // row 1
  EXPECT_EQ(ws.work35(5), 2);  // row 2
  EXPECT_EQ(ws.work35(6), 0);  // row 3
  EXPECT_EQ(ws.runScale(3), 1.0);
  EXPECT_EQ(ws.runScale(6), 1.0);
  EXPECT_NE(ws.runScale(1), 1.0);
  EXPECT_TRUE(near(storedEntry(ws, 3, 1), 2 / ws.runScale(4)));
  EXPECT_TRUE(near(storedEntry(ws, 1, 3), 3 / ws.runScale(1)));
  EXPECT_EQ(storedEntry(ws, 3, 3), 7.0);
}

// ---------------------------------------------------------------------------
// Round trips of scaled problems: presolve, the reduced problem solved in
// its scaled units, postsolve with scaleOn, and the answer mapped back must
// be an optimum of the LP as stated, with a basis that fits it. Each record
// is met both ways a problem gets scaled: removed by the first pass and then
// scaled with its partners (the driver), and removed by a pass that comes
// after the scaling (the driver's second cycle).

struct ScaledCase {
  std::string name;
  std::function<Lp()> lp;
  int procMask;
  int boundMode;
  // The removal the case is about has been made.
  std::function<bool(const Workspace&)> removed;
  // Items whose factor is not 1 once the problem is reduced, so that the
  // record is read with a scale.
  std::vector<int> scaledItems;
  int dualRow;  // a removed row whose dual postsolve has to set (0: none)
};

void PrintTo(const ScaledCase& c, std::ostream* os) { *os << c.name; }

enum class Order { passThenScaling, scalingThenPass };

// The driver's second cycle: the problem is scaled, then a pass removes
// items in scaled units; colCount as the driver's report leaves it.
void scaleThenPass(Workspace& ws, const RunOptions& options) {
  Contexts c = ws.passReady(options);
  qz::detail::runScaling(ws.params(), c.md, scalingWork(ws), ws.rowIdxCap);
  ASSERT_TRUE(ws.capture().has("Scaling done..."));
  qz::detail::presolvePass(ws.params(), c.md, c.ps, c.act);
  ASSERT_EQ(ws.resultCode, 0);
  for (int j = 1; j <= ws.n(); ++j)
    ws.colCount(j) = ws.status(j) >= -1 ? ws.colEnd(j) - ws.colBeg(j) + 1 : 0;
}

class ScaledRoundTrip
    : public ::testing::TestWithParam<std::tuple<ScaledCase, Order>> {};

TEST_P(ScaledRoundTrip, AnswerInOriginalUnitsIsOptimal) {
  const ScaledCase& c = std::get<0>(GetParam());
  const Order order = std::get<1>(GetParam());
  const Lp lp = c.lp();
  const std::optional<double> optimum = qztest::statedOptimum(lp);
  ASSERT_TRUE(optimum.has_value());

  Workspace ws(lp);
  const RunOptions options{.procMask = c.procMask, .boundMode = c.boundMode, .scaleSwitch = 1};
  if (order == Order::passThenScaling) {
    ws.runDriver(options);
    ASSERT_EQ(ws.resultCode, 0);
  } else {
    scaleThenPass(ws, options);
  }
  ASSERT_TRUE(c.removed(ws)) << "the reduction was not made";
  for (const int k : c.scaledItems) EXPECT_GT(std::fabs(factor(ws, k) - 1), 1e-3) << "item " << k;

  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  const std::optional<double> reduced = rt.solveReduced();
  ASSERT_TRUE(reduced.has_value());
  EXPECT_NEAR(*reduced, *optimum, 1e-9 * (1 + std::fabs(*optimum)));
  rt.postsolve(1);
  rt.toOriginalUnits();
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
  qztest::expectBasisFits(lp, rt);
  if (c.dualRow != 0) {
    EXPECT_GT(std::fabs(rt.y(c.dualRow)), 1e-6) << "row " << c.dualRow;
  }
}

const ScaledCase kScaledCases[] = {
    // r1 is the singleton 1000 x1 <= 4000, which lowers x1's bound to 4 and
    // leaves (bound mode 1); x1 ends at 4 with its reduced cost moved to r1.
    {"RowSingleton",
     [] {
       Lp lp({{1000, 0, 0}, {3, 0.02, 1}, {0.5, 50, 0}});
       lp.row(1, -kInf, 4000).row(2, -kInf, 20).row(3, 10, kInf);
       lp.col(1, 0, 10).col(2, 0, 10).col(3, 0, 100).cost(1, -5).cost(2, 2).cost(3, -0.1);
       return lp;
     },
     QZ_PROC_ROWSNG, 1, [](const Workspace& ws) { return ws.rowStatus(1) == -14; }, {1}, 1},
    // 2 x1 + 300 x2 >= 302 with x1, x2 in [0, 1] forces both to 1.
    {"ForcingRow",
     [] {
       Lp lp({{2, 300, 0, 0}, {0.5, 0, 40, 0.01}, {0, 7, 0.2, 900}});
       lp.row(1, 302, kInf).row(2, -kInf, 30).row(3, 8, kInf);
       lp.col(1, 0, 1).col(2, 0, 1).col(3, 0, 10).col(4, 0, 10);
       lp.cost(1, 3).cost(2, -1).cost(3, -2).cost(4, 1);
       return lp;
     },
     QZ_PROC_ROWACT,
     0,
     [](const Workspace& ws) { return ws.rowStatus(1) == -5 && ws.status(1) == -5; },
     {4 + 2, 4 + 3},
     0},
    // r1 = 2 r2 with the tighter bound: r1 goes into r2, r2's binding upper
    // bound came from r1, and so does its dual. The two rows have different
    // factors (r2 is scaled, r1 too when it is merged after the scaling).
    {"DuplicateRows",
     [] {
       Lp lp({{2, 4, 0}, {1, 2, 0}, {30, 0, 0.1}});
       lp.row(1, -kInf, 8).row(2, -kInf, 10).row(3, 3, kInf);
       lp.col(1, 0, 10).col(2, 0, 10).col(3, 0, 100).cost(1, -1).cost(2, -3).cost(3, 0.05);
       return lp;
     },
     QZ_PROC_DUPLICATES,
     0,
     [](const Workspace& ws) { return ws.rowStatus(1) == -19 - 3 - 2; },
     {3 + 2},
     1},
    // Column 1 is half of column 2 in entries and cost: it is merged into
    // column 2, which carries x2 + x1/2 and is scaled.
    {"MergedColumns",
     [] {
       Lp lp({{1, 2, 50}, {3, 6, -0.02}});
       lp.row(1, -kInf, 100).row(2, -kInf, 20);
       lp.col(1, 1, 3).col(2, 1, 5).col(3, 0, 10).cost(1, -1).cost(2, -2).cost(3, -0.5);
       return lp;
     },
     QZ_PROC_DUPLICATES,
     0,
     [](const Workspace& ws) { return ws.status(1) == -19 - 2; },
     {2},
     0},
};

// The aggregator comes after the scaling in the driver, so its pairs are
// always eliminated in scaled units; the pivot row's dual is set from the
// pivot column's scaled cost.
const ScaledCase kAggregatedCases[] = {
    // 100 x1 + 2 x2 = 40 with x1 free: x1 is substituted out through row 1.
    {"FreeColumnSubstituted",
     [] {
       Lp lp({{100, 2, 0}, {3, 0.05, 7}, {0, 30, 0.2}});
       lp.row(1, 40, 40).row(2, -kInf, 80).row(3, 6, kInf);
       lp.col(1, -kInf, kInf).col(2, 0, 10).col(3, 0, 50).cost(1, 1).cost(2, -2).cost(3, -0.5);
       return lp;
     },
     QZ_PROC_AGGREGATE,
     0,
     [](const Workspace& ws) { return ws.status(1) == -10 && ws.rowStatus(1) == -10; },
     {2, 3 + 2, 3 + 3},
     1},
    // 20 x1 - 3 x2 = 5: a doubleton equality row, one column substituted into
    // the other, which takes its bounds.
    {"DoubletonRowAggregated",
     [] {
       Lp lp({{20, -3, 0}, {1, 40, 0.1}, {0.5, 0, 1}});
       lp.row(1, 5, 5).row(2, -kInf, 200).row(3, 1, kInf);
       lp.col(1, 0, 4).col(2, 0, 10).col(3, 0, 100).cost(1, -1).cost(2, -1).cost(3, 2);
       return lp;
     },
     QZ_PROC_AGGREGATE,
     0,
     [](const Workspace& ws) {
       return ws.rowStatus(1) == -10 && (ws.status(1) == -10 || ws.status(2) == -10);
     },
     {3 + 2},
     1},
};

INSTANTIATE_TEST_SUITE_P(
    AggregatedPairs, ScaledRoundTrip,
    ::testing::Combine(::testing::ValuesIn(kAggregatedCases),
                       ::testing::Values(Order::passThenScaling)),
    [](const auto& info) { return std::get<0>(info.param).name; });

INSTANTIATE_TEST_SUITE_P(
    Records, ScaledRoundTrip,
    ::testing::Combine(::testing::ValuesIn(kScaledCases),
                       ::testing::Values(Order::passThenScaling, Order::scalingThenPass)),
    [](const auto& info) {
      return std::get<0>(info.param).name +
             (std::get<1>(info.param) == Order::passThenScaling ? "_PassThenScaling"
                                                                : "_ScalingThenPass");
    });

}  // namespace
