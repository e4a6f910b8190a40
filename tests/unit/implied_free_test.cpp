// Implied-free columns (bit 65536): a continuous column whose bounds the other
// rows it is in imply goes out through an equality row like a free column,
// while the substitutions of a pass leave no more entries than they found.
// Which columns go, which stay (fill, bounds implied only within the
// tolerance, integer and kept columns), and round trips through postsolve in
// every bound mode, scaled and not.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "aggregator_work.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::kInf;
using qztest::Lp;
using qztest::Room;
using qztest::Workspace;
using Lines = std::vector<std::string>;

constexpr int kImplFree = QZ_PROC_AGGREGATE | QZ_PROC_IMPLFREE;
constexpr int kEliminated = -10;

// Room as the C++ API gives it, so that no substitution waits for the room of
// the next aggregator pass.
Room ample(const Lp& lp) {
  int nnz = 0;
  for (int j = 1; j <= lp.n(); ++j) nnz += static_cast<int>(lp.column(j).size());
  return Room{6 * nnz + 2 * (lp.n() + lp.m()) + 64, 3 * nnz + lp.n() + lp.m() + 64};
}

std::string substitutedLine(long count) {
  char text[128];
  std::snprintf(text, sizeof text, "%7ld implied-free columns substituted", count);
  return text;
}

// One aggregator pass as the driver runs it (bound mode 0: no doubleton
// phase); its message lines.
Lines runPass(Workspace& ws, int procMask) {
  qztest::AggregatorRun run = qztest::aggregatorReady(ws, {.procMask = procMask});
  ws.clearMessages();
  qztest::runAggregatorPass(ws, run);
  EXPECT_EQ(ws.resultCode, 0);
  return ws.messages();
}

bool hasLine(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// x1 in [0, 6], its bounds implied by rows 2 and 3 (row 2 up to delta):
//   row 1: x1 + x2 - x3 = 5     the equality row (x1 = 5 - x2 + x3 in [-5, 15]
//                               implies nothing)
//   row 2: x1 + x4 <= 6 + delta x1 <= 6 + delta
//   row 3: x1 - x5 >= 0         x1 >= 0
// x2, x3 in [0, 10], x4 in [0, 1], x5 in [0, 2]; min -x1 + x2 + x3/2 + x4 + x5:
// x1 = 6 (with delta 0), x3 = 1, optimum -5.5. Substituting x1 through row 1
// fills rows 2 and 3 with x2 and x3 (4 entries) and removes 5.
Lp tripletonLp(double delta) {
  Lp lp(3, 5);
  lp.entry(1, 1, 1).entry(1, 2, 1).entry(1, 3, -1);
  lp.entry(2, 1, 1).entry(2, 4, 1);
  lp.entry(3, 1, 1).entry(3, 5, -1);
  lp.row(1, 5, 5).row(2, -kInf, 6 + delta).row(3, 0, kInf);
  lp.col(1, 0, 6).col(2, 0, 10).col(3, 0, 10).col(4, 0, 1).col(5, 0, 2);
  lp.cost(1, -1).cost(2, 1).cost(3, 0.5).cost(4, 1).cost(5, 1);
  return lp;
}

// The same with a doubleton equality row x1 + x2 = 5, x2 in [-2, 4.5]: the row
// implies x1 >= 0.5 but not x1 <= 6 (x1 <= 7); row 2 does.
Lp doubletonLp() {
  Lp lp(3, 4);
  lp.entry(1, 1, 1).entry(1, 2, 1);
  lp.entry(2, 1, 1).entry(2, 3, 1);
  lp.entry(3, 1, 1).entry(3, 4, -1);
  lp.row(1, 5, 5).row(2, -kInf, 6).row(3, 0, kInf);
  lp.col(1, 0, 6).col(2, -2, 4.5).col(3, 0, 1).col(4, 0, 2);
  lp.cost(1, -1).cost(2, 0.5).cost(3, 1).cost(4, 1);
  return lp;
}

// x1's equality row has four other columns: substituting x1 would fill rows 2
// and 3 with 8 entries and remove 3 + 5 - 1 = 7. Its bounds are implied, so
// the free-column phase takes it within its fill-in limit.
Lp fillLp() {
  Lp lp(3, 7);
  lp.entry(1, 1, 1).entry(1, 2, 1).entry(1, 3, 1).entry(1, 4, 1).entry(1, 5, -1);
  lp.entry(2, 1, 1).entry(2, 6, 1);
  lp.entry(3, 1, 1).entry(3, 7, -1);
  lp.row(1, 5, 5).row(2, -kInf, 6).row(3, 0, kInf);
  lp.col(1, 0, 6).col(6, 0, 1).col(7, 0, 2);
  for (int j = 2; j <= 5; ++j) lp.col(j, 0, 10);
  lp.cost(1, -1).cost(2, 1).cost(3, 2).cost(4, 1).cost(5, 0.5).cost(6, 1).cost(7, 1);
  return lp;
}

// x1's upper bound is implied only once the free column f (column 2) has gone
// through row 1, which takes f out of row 2:
//   row 1: f + x3 = 3             f free, x3 in [0, 1]
//   row 2: x1 + f - x3 <= 7       with f = 3 - x3: x1 - 2 x3 <= 4, so x1 <= 6
//   row 3: x1 - x4 >= 0           x1 >= 0
//   row 4: x1 + x5 - x6 = 5       x1's equality row (implies nothing)
// x1 in [0, 6], x4 in [0, 2], x5, x6 in [0, 10]; min -x1 + x3 + x4 + x5 + x6:
// optimum -4.5 at x1 = 5, x3 = 0.5.
Lp laterLp() {
  Lp lp(4, 6);
  lp.entry(1, 2, 1).entry(1, 3, 1);
  lp.entry(2, 1, 1).entry(2, 2, 1).entry(2, 3, -1);
  lp.entry(3, 1, 1).entry(3, 4, -1);
  lp.entry(4, 1, 1).entry(4, 5, 1).entry(4, 6, -1);
  lp.row(1, 3, 3).row(2, -kInf, 7).row(3, 0, kInf).row(4, 5, 5);
  lp.col(1, 0, 6).col(2, -kInf, kInf).col(3, 0, 1).col(4, 0, 2).col(5, 0, 10).col(6, 0, 10);
  lp.cost(1, -1).cost(3, 1).cost(4, 1).cost(5, 1).cost(6, 1);
  return lp;
}

// laterLp with two more columns in x1's equality row (x7, x8 in [0, 10]):
// the substitution of x1 would fill rows 2 and 3 with 8 entries and remove
// 3 + 5 - 1 = 7, one more than it found.
Lp laterFillLp() {
  Lp lp(4, 8);
  lp.entry(1, 2, 1).entry(1, 3, 1);
  lp.entry(2, 1, 1).entry(2, 2, 1).entry(2, 3, -1);
  lp.entry(3, 1, 1).entry(3, 4, -1);
  lp.entry(4, 1, 1).entry(4, 5, 1).entry(4, 6, -1).entry(4, 7, 1).entry(4, 8, 2);
  lp.row(1, 3, 3).row(2, -kInf, 7).row(3, 0, kInf).row(4, 5, 5);
  lp.col(1, 0, 6).col(2, -kInf, kInf).col(3, 0, 1).col(4, 0, 2);
  for (int j = 5; j <= 8; ++j) lp.col(j, 0, 10);
  lp.cost(1, -1).cost(3, 1).cost(4, 1).cost(5, 1).cost(6, 1).cost(7, 2).cost(8, 0.5);
  return lp;
}

// A column singleton s (column 1) in the equality row 1 that implies its
// bounds only once the free column f (column 2) has gone through row 2:
//   row 1: s + f + x = 5      s in [0, 10], x in [0, 2]
//   row 2: f + y = 2          f free, y in [0, 1]; with f = 2 - y row 1 reads
//                             s = 3 + y - x, in [1, 4]
//   row 3: x + y <= 2.5
// min s - x + y: optimum -1 at x = 2, y = 0, s = 1. Neither the column
// singletons of a presolve pass before nor the free-column phase see it.
Lp singletonLp() {
  Lp lp(3, 4);
  lp.entry(1, 1, 1).entry(1, 2, 1).entry(1, 3, 1);
  lp.entry(2, 2, 1).entry(2, 4, 1);
  lp.entry(3, 3, 1).entry(3, 4, 1);
  lp.row(1, 5, 5).row(2, 2, 2).row(3, -kInf, 2.5);
  lp.col(1, 0, 10).col(2, -kInf, kInf).col(3, 0, 2).col(4, 0, 1);
  lp.cost(1, 1).cost(3, -1).cost(4, 1);
  return lp;
}

struct PairCase {
  std::string name;
  Lp lp;
  int procMask;
  bool eliminated;  // whether x1 goes, through row pivotRow
  int pivotRow = 1;
  int freeColumn = 0;  // a free column that goes first, 0 for none
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ImpliedFreeColumn : public testing::TestWithParam<PairCase> {};

TEST_P(ImpliedFreeColumn, GoesThroughItsEqualityRowOrStays) {
  const PairCase& c = GetParam();
  Workspace ws(c.lp, ample(c.lp));
  runPass(ws, c.procMask);
  const int n = c.lp.n();
  const int pivotRow = c.pivotRow;
  EXPECT_EQ(ws.status(1), c.eliminated ? kEliminated : 0);
  EXPECT_EQ(ws.rowStatus(pivotRow), c.eliminated ? kEliminated : 0);
  if (c.eliminated) {
    const std::vector<int> list = ws.eliminated();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[list.size() - 2], 1);
    EXPECT_EQ(list.back(), n + pivotRow);
  }
  // The other columns stay, but for a free column that goes before x1.
  for (int j = 2; j <= n; ++j) EXPECT_EQ(ws.status(j), j == c.freeColumn ? kEliminated : 0) << j;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImpliedFreeColumn,
    testing::Values(
        PairCase{"Tripleton", tripletonLp(0), kImplFree, true},
        PairCase{"TripletonImpliedTighter", tripletonLp(-1e-9), kImplFree, true},
        // Implied only within the tolerance (x1 <= 6 + 1e-9): x1 could come
        // back above 6. Without the bit, the free-column phase takes it.
        PairCase{"ImpliedBoundLooserStays", tripletonLp(1e-9), kImplFree, false},
        PairCase{"ImpliedBoundLooserWithoutTheBit", tripletonLp(1e-9), QZ_PROC_AGGREGATE, true},
        PairCase{"Doubleton", doubletonLp(), kImplFree, true},
        // Implied free for the free-column phase, which takes it within its
        // fill-in limit, with the bit or without.
        PairCase{"FreeColumnPhaseKeepsItsFillLimit", fillLp(), kImplFree, true},
        PairCase{"FreeColumnPhaseWithoutTheBit", fillLp(), QZ_PROC_AGGREGATE, true},
        // Implied free only after the free column went, and one entry more
        // than it removes: left alone.
        PairCase{"MoreFillThanItRemovesStays", laterFillLp(), kImplFree, false, 4, 2},
        PairCase{"ImpliedAfterAnotherSubstitution", laterLp(), kImplFree, true, 4, 2},
        PairCase{"NotImpliedWithoutTheBit", laterLp(), QZ_PROC_AGGREGATE, false, 4, 2},
        PairCase{"SingletonImpliedByItsRow", singletonLp(), kImplFree, true, 1, 2},
        PairCase{"SingletonWithoutTheBit", singletonLp(), QZ_PROC_AGGREGATE, false, 1, 2},
        PairCase{"IntegerColumnStays", tripletonLp(0).colType(1, 2), kImplFree, false},
        PairCase{"KeptColumnStays", tripletonLp(0).colType(1, 1), kImplFree, false}),
    [](const auto& info) { return info.param.name; });

// The pivot is judged in the model's units as well as in the scaled matrix:
// laterLp read as a scaled problem whose row 4, x1's equality row, the
// scaling divided by rowFactor. x1's entry there is rowFactor in the model's
// units, beside 1 in rows 2 and 3: x1 would come back from row 4 with the
// rounding of the row's other terms magnified 1/rowFactor times in rows 2
// and 3. The free column still goes through row 1.
TEST(ImpliedFreeColumns, PivotSmallInTheModelsUnitsStays) {
  struct Case {
    double rowFactor;
    bool eliminated;
  };
  for (const Case c : {Case{1.0, true}, Case{0.5, true}, Case{4.0, true}, Case{0.05, false},
                       Case{0.005, false}}) {
    SCOPED_TRACE(testing::Message() << "row factor " << c.rowFactor);
    const Lp lp = laterLp();
    Workspace ws(lp, ample(lp));
    qztest::AggregatorRun run = qztest::aggregatorReady(ws, {.procMask = kImplFree});
    ws.scale(lp.n() + 4) = c.rowFactor;
    ws.clearMessages();
    qztest::runAggregatorPass(ws, run);
    EXPECT_EQ(ws.resultCode, 0);
    EXPECT_EQ(ws.status(2), kEliminated);
    EXPECT_EQ(ws.status(1), c.eliminated ? kEliminated : 0);
    EXPECT_EQ(ws.rowStatus(4), c.eliminated ? kEliminated : 0);
    EXPECT_TRUE(hasLine(ws.messages(), substitutedLine(c.eliminated ? 1 : 0)));
  }
}

TEST(ImpliedFreeColumns, CountLineOnlyWithTheBit) {
  {
    Workspace ws(laterLp());
    EXPECT_TRUE(hasLine(runPass(ws, kImplFree), substitutedLine(1)));
  }
  {
    Workspace ws(laterLp());
    for (const std::string& line : runPass(ws, QZ_PROC_AGGREGATE))
      EXPECT_EQ(line.find("implied-free"), std::string::npos) << line;
  }
}

TEST(ImpliedFreeColumns, RoundTripsInEveryBoundModeScaledAndNot) {
  const std::vector<std::pair<std::string, Lp>> lps = {
      {"tripleton", tripletonLp(0)},       {"tighter", tripletonLp(-1e-9)},
      {"looser", tripletonLp(1e-9)},       {"doubleton", doubletonLp()},
      {"fill", fillLp()},                  {"later", laterLp()},
      {"later fill", laterFillLp()},       {"singleton", singletonLp()},
      {"integer", tripletonLp(0).colType(1, 2)}};
  for (const auto& [name, lp] : lps) {
    ASSERT_TRUE(qztest::statedOptimum(lp).has_value()) << name;
    for (const int mask : {kImplFree, QZ_PROC_DEFAULT | QZ_PROC_IMPLFREE,
                           QZ_PROC_DEFAULT | QZ_PROC_PARCOL | QZ_PROC_REDROW | QZ_PROC_IMPLFREE}) {
      for (const int mode : {0, 1, 2}) {
        for (const int scaleSwitch : {0, 1}) {
          SCOPED_TRACE(testing::Message() << name << ", mask " << mask << ", bound mode " << mode
                                          << ", scaling " << scaleSwitch);
          Workspace ws(lp);
          ws.runDriver({.procMask = mask, .boundMode = mode, .scaleSwitch = scaleSwitch});
          ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << ws.resultCode;
          qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
        }
      }
    }
  }
}

}  // namespace
