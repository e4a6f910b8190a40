// Dual check: bounds on the dual values, the columns they fix, the rows whose
// dual value they pin, and the dual infeasibility they prove.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cpp_lp.hpp"
#include "lp_builder.hpp"
#include "presolve/procedures.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "round_trip.hpp"

namespace {

using qztest::Contexts;
using qztest::kInf;
using qztest::Lp;
using qztest::Workspace;
using Lines = std::vector<std::string>;

constexpr int kDualRows = QZ_PROC_DUCHEK | QZ_PROC_DUAL_ROWS;

Lines countLine(int columns, int rows) {
  char text[64];
  std::snprintf(text, sizeof text, "DUCHEK:%5d columns,%5d rows removed", columns, rows);
  return {text};
}

// Row 1: x1 + 2 x2 >= 3 with x1 free at cost 2 (so y1 = 2 whatever the
// rest), x2 in [0, 10] at cost 5.
Lp freeSingleton() {
  Lp lp({{1, 2}});
  lp.row(1, 3, kInf).col(1, -kInf, kInf).cost(1, 2).col(2, 0, 10).cost(2, 5);
  return lp;
}

// Row 1: x1 - x2 + a3 x3 = 4. x1 >= 0 at cost 3 needs y1 <= 3, x2 >= 0 at
// cost -3 needs y1 >= 3; x3 in [0, 1] costs 1.
Lp pinnedByAPair(double a3) {
  Lp lp({{1, -1, a3}});
  lp.row(1, 4, 4).col(1, 0, kInf).cost(1, 3).col(2, 0, kInf).cost(2, -3).col(3, 0, 1).cost(3, 1);
  return lp;
}

// Row 1: x1 + x2 >= 2 (y1 >= 0); x1 >= 0 costs nothing (y1 <= 0). Only x1
// could move the row, and only upwards.
Lp pinnedOneWay() {
  Lp lp({{1, 1}});
  lp.row(1, 2, kInf).col(1, 0, kInf).col(2, 0, 5).cost(2, 1);
  return lp;
}

// x1 in [lo, up] at cost c in rows 1 (>= 1) and 2 (>= 0), entries 1 and 2:
// d1 = c - y1 - 2 y2 <= c for every dual-feasible y.
Lp twoLowerSides(double lo, double up, double c, int type = 0) {
  Lp lp({{1}, {2}});
  lp.row(1, 1, kInf).row(2, 0, kInf).col(1, lo, up).cost(1, c).colType(1, type);
  return lp;
}

// Row 1: x1 + x2 = 3, row 2: x1 >= 1. x1 >= 0 at cost 2 gives
// y1 <= 2 - y2 <= 2, so x2 in [0, 4] at cost 3 has d2 >= 1: it goes down.
Lp propagated(int type1 = 0) {
  Lp lp({{1, 1}, {1, 0}});
  lp.row(1, 3, 3).row(2, 1, kInf);
  lp.col(1, 0, kInf).cost(1, 2).colType(1, type1).col(2, 0, 4).cost(2, 3);
  return lp;
}

struct Slots {
  int item;
  double lo, up;
};

struct DualCase {
  std::string name;
  Lp lp;
  int procMask;
  // Expected.
  std::vector<int> eliminated;
  std::vector<int> statuses;  // of the eliminated items, in the same order
  std::vector<Slots> slots;
  std::vector<double> costs;
  double objConst;
  Lines countLine;
};

void PrintTo(const DualCase& c, std::ostream* os) { *os << c.name; }

class DualCheck : public testing::TestWithParam<DualCase> {};

TEST_P(DualCheck, FixesColumnsAndRemovesPinnedRows) {
  const DualCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = c.procMask});
  const bool allGone = static_cast<int>(c.eliminated.size()) == ws.n() + ws.m();
  EXPECT_EQ(ws.resultCode, allGone ? 2 : 0);
  ASSERT_EQ(ws.eliminated(), c.eliminated);
  for (std::size_t t = 0; t < c.eliminated.size(); ++t)
    EXPECT_EQ(ws.status(c.eliminated[t]), c.statuses[t]) << "item " << c.eliminated[t];
  for (const Slots& s : c.slots) {
    EXPECT_DOUBLE_EQ(ws.lo(s.item), s.lo) << "item " << s.item;
    EXPECT_DOUBLE_EQ(ws.up(s.item), s.up) << "item " << s.item;
  }
  for (int j = 1; j <= ws.n(); ++j)
    EXPECT_DOUBLE_EQ(ws.obj(j), c.costs[static_cast<std::size_t>(j - 1)]) << "column " << j;
  EXPECT_DOUBLE_EQ(ws.objConst, c.objConst);
  EXPECT_EQ(ws.capture().startingWith("DUCHEK:"), c.countLine);
}

Lp withRowWord(Lp lp) {
  lp.rowWord(1, 1);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DualCheck,
    testing::Values(
        // y1 = 2 makes d2 = 5 - 4 > 0: x2 goes down. Row 1 stays without
        // QZ_PROC_DUAL_ROWS.
        DualCase{"FreeSingletonPinsTheDual", freeSingleton(), QZ_PROC_DUCHEK, {2}, {-7},
                 {{2, 0, 10}}, {2, 5}, 0, countLine(1, 0)},
        // With it row 1 leaves with x1, which can carry it either way: y1 is
        // kept in the lower and the bound 3 in the upper slot, 2 * (0 + 3) goes
        // to the objective and 2 * 2 out of x2's cost.
        DualCase{"FreeSingletonPinnedRowLeaves", freeSingleton(), kDualRows, {3, 1, 2},
                 {-7, -6, -7}, {{3, 2, 3}, {1, -kInf, kInf}, {2, 0, 10}}, {0, 1}, 6,
                 countLine(2, 1)},
        DualCase{"RowWordKeepsTheSingletonOut", withRowWord(freeSingleton()), kDualRows, {}, {},
                 {{3, 3, kInf}}, {2, 5}, 0, {}},
        // y1 = 3: x1 raises the row, x2 lowers it; both leave with it. x3 then
        // costs 1 - 3 and goes up.
        DualCase{"PairOfSingletonsPinsTheDual", pinnedByAPair(1), kDualRows, {4, 1, 2, 3},
                 {-7, -6, -6, -7}, {{4, 3, 4}, {1, 0, kInf}, {2, 0, kInf}, {3, 1, 0}}, {0, 0, -2},
                 12 - 2, countLine(3, 1)},
        // y1 = 0 is pinned, but postsolve could not lower the row: it stays.
        DualCase{"PinnedRowWithoutAWayDownStays", pinnedOneWay(), kDualRows, {2}, {-7},
                 {{2, 0, 5}, {3, 2, kInf}}, {0, 1}, 0, countLine(1, 0)},
        // Weakly dominated: d1 <= 0, x1 has an infinite lower bound and goes
        // up (crossed slots).
        DualCase{"WeakSignWithAnInfiniteBound", twoLowerSides(-kInf, 5, 0), QZ_PROC_DUCHEK, {1},
                 {-7}, {{1, 5, -kInf}}, {0}, 0, countLine(1, 0)},
        DualCase{"WeakSignWithFiniteBoundsIsNotEnough", twoLowerSides(-3, 5, 0), QZ_PROC_DUCHEK,
                 {}, {}, {{1, -3, 5}}, {0}, 0, {}},
        DualCase{"StrictSignWithFiniteBounds", twoLowerSides(-3, 5, -1), QZ_PROC_DUCHEK, {1},
                 {-7}, {{1, 5, -3}}, {-1}, -5, countLine(1, 0)},
        DualCase{"IntegerColumnIsNeverFixed", twoLowerSides(-3, 5, -1, 2), QZ_PROC_DUCHEK, {}, {},
                 {{1, -3, 5}}, {-1}, 0, {}},
        DualCase{"ExcludedColumnIsNeverFixed", twoLowerSides(-3, 5, -1, 1), QZ_PROC_DUCHEK, {},
                 {}, {{1, -3, 5}}, {-1}, 0, {}},
        DualCase{"PropagatedDualBoundFixesAColumn", propagated(), QZ_PROC_DUCHEK, {2}, {-7},
                 {{2, 0, 4}}, {2, 3}, 0, countLine(1, 0)},
        DualCase{"IntegerColumnBoundsNoDual", propagated(2), QZ_PROC_DUCHEK, {}, {}, {{2, 0, 4}},
                 {2, 3}, 0, {}}),
    [](const auto& info) { return info.param.name; });

// A singleton column is not weakly dominated by its own dual bound: x1 <= 5
// alone in row 1 (>= 1) at cost 0 stays.
TEST(DualCheckSingleton, OneEntryIsNotEnoughForTheWeakSign) {
  Lp lp({{1}});
  lp.row(1, 1, kInf).col(1, -kInf, 5);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUCHEK});
  EXPECT_TRUE(ws.eliminated().empty());
}

// The propagation gives y1 <= 2, which fixes x2; without sweeps x2 stays.
// Either way the candidates end unmarked and the candidate counts empty.
TEST(DualCheckSweeps, ACounterAtZeroPropagatesNothing) {
  for (const int sweeps : {0, 10}) {
    Workspace ws(propagated());
    Contexts c = ws.passReady({.procMask = QZ_PROC_DUCHEK});
    c.ps.stage = 5;
    int counter = sweeps;
    qz::detail::duchek(ws.params(), c.md, c.ps, c.act, counter);
    EXPECT_EQ(ws.eliminated(), sweeps == 0 ? std::vector<int>{} : std::vector<int>{2})
        << sweeps << " sweeps";
    EXPECT_EQ(ws.candMark(1), -1) << sweeps << " sweeps";
    EXPECT_EQ(c.ps.candCount, 0);
    EXPECT_EQ(c.ps.rowCandCount, 0);
    EXPECT_EQ(ws.resultCode, 0);
  }
}

// Unbounded LPs whose dual bounds grow on every sweep and never cross. Rows 1
// and 2 (both >= 0, so y >= 0) with the free x1 (entries -2, 1) and x2
// (1, -2): y2 = 2 y1 and y1 = 2 y2, which only y = 0 meets. x3 <= 0 at cost
// 1 in row 1 needs y1 >= 1, so the dual is infeasible, and x3 falls without
// end (x1 = 2 x2 = -2t keeps both rows). The propagation raises y1 to 1, 4,
// 16, ... until the sweeps or dualBoundCap stop it, and the box then gives
// x3 a reduced cost below 0, as if x3 belonged at its upper bound 0.
Lp doublingDualBounds() {
  Lp lp({{-2, 1, 1}, {1, -2, 0}});
  lp.row(1, 0, kInf).row(2, 0, kInf);
  lp.col(1, -kInf, kInf).col(2, -kInf, kInf).col(3, -kInf, 0).cost(3, 1);
  return lp;
}

// The same pair of free columns between two rows, with x3 >= 0 at cost -1
// entering row 1 with -1 (y1 >= 1 again) and x4 in [0, 5] at cost 1 in row 2:
// the box would send x3 to 0 and x4 to 5.
Lp doublingDualBoundsFourColumns() {
  Lp lp({{-2, 1, -1, 0}, {1, -2, 0, 1}});
  lp.row(1, 0, kInf).row(2, 0, kInf);
  lp.col(1, -kInf, kInf).col(2, -kInf, kInf).cost(3, -1).col(4, 0, 5).cost(4, 1);
  return lp;
}

struct CutOffCase {
  std::string name;
  Lp lp;
  int procMask;
};

void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.name; }

class DualCheckCutOff : public testing::TestWithParam<CutOffCase> {};

// The driver leaves the LP whole for the solver to find the ray.
TEST_P(DualCheckCutOff, FixesNothingFromTheBoxOfAnUnboundedLp) {
  const CutOffCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = c.procMask});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_TRUE(ws.eliminated().empty());
  for (int j = 1; j <= ws.n(); ++j) {
    EXPECT_EQ(ws.lo(j), c.lp.colLo(j)) << "column " << j;
    EXPECT_EQ(ws.up(j), c.lp.colUp(j)) << "column " << j;
  }
  EXPECT_EQ(ws.capture().startingWith("DUCHEK:"), Lines{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DualCheckCutOff,
    testing::Values(CutOffCase{"DefaultMask", doublingDualBounds(), QZ_PROC_DEFAULT},
                    CutOffCase{"DualCheckAlone", doublingDualBounds(), QZ_PROC_DUCHEK},
                    CutOffCase{"DualRows", doublingDualBounds(), kDualRows},
                    CutOffCase{"FourColumnsDualCheckAlone", doublingDualBoundsFourColumns(),
                               QZ_PROC_DUCHEK}),
    [](const auto& info) { return info.param.name; });

// Each way the propagation is cut off, alone: the sweeps run out while the
// bounds are below the cap, or the cap stops a bound that keeps growing
// (after which nothing is queued and the ring runs empty). A box the
// propagation settled still fixes (the last case).
TEST(DualCheckCutOff, EitherTheSweepsOrTheCapLeaveTheBoxUntrusted) {
  struct Run {
    const char* name;
    int sweeps;
    double cap;
    Lp lp;
    std::vector<int> eliminated;
  };
  const Run runs[] = {{"sweeps", 3, 1e30, doublingDualBounds(), {}},
                      {"cap", 1000, 1e4, doublingDualBounds(), {}},
                      {"cap, four columns", 1000, 1e4, doublingDualBoundsFourColumns(), {}},
                      {"settled", 10, 1e4, propagated(), {2}}};
  for (const Run& r : runs) {
    Workspace ws(r.lp);
    Contexts c = ws.passReady({.procMask = QZ_PROC_DUCHEK});
    ws.params().dualBoundCap = r.cap;
    c.ps.stage = 5;
    int counter = r.sweeps;
    qz::detail::duchek(ws.params(), c.md, c.ps, c.act, counter);
    EXPECT_EQ(ws.eliminated(), r.eliminated) << r.name;
    EXPECT_EQ(ws.resultCode, 0) << r.name;
    EXPECT_EQ(c.ps.candCount, 0) << r.name;
    for (int j = 1; j <= ws.n(); ++j) EXPECT_EQ(ws.candMark(j), -1) << r.name << ", column " << j;
  }
}

// With the cheap dual check off, the column candidates of stage 4 are still
// listed when the dual check starts. It lists its own, and a column it does
// not list must not keep a mark: in the first half of candMark that slot is
// also row 1's mark for the row stages.
TEST(DualCheckMarks, CandidatesLeftByTheStageBeforeAreUnmarked) {
  Workspace ws(freeSingleton());
  Contexts c = ws.passReady({.procMask = QZ_PROC_DUCHEK});
  c.ps.stage = 5;
  c.ps.candCount = 2;
  ws.candList(1) = 1;
  ws.candList(2) = 2;
  ws.candMark(1) = 4;
  ws.candMark(2) = 4;
  int counter = 10;
  qz::detail::duchek(ws.params(), c.md, c.ps, c.act, counter);
  EXPECT_LT(ws.candMark(1), 0);
  EXPECT_LT(ws.candMark(2), 0);
  EXPECT_EQ(c.ps.candCount, 0);
}

struct InfeasibleCase {
  std::string name;
  Lp lp;
  std::string stoppedIn;
};

void PrintTo(const InfeasibleCase& c, std::ostream* os) { *os << c.name; }

class DualCheckInfeasible : public testing::TestWithParam<InfeasibleCase> {};

TEST_P(DualCheckInfeasible, ReportsTheItemAndTheStage) {
  const InfeasibleCase& c = GetParam();
  Workspace ws(c.lp);
  ws.runDriver({.procMask = QZ_PROC_DUCHEK});
  EXPECT_EQ(ws.resultCode, QZ_RESULT_DUAL_INFEAS);
  const Lines& m = ws.messages();
  ASSERT_GE(m.size(), 6u);
  EXPECT_EQ(Lines(m.begin(), m.begin() + 6),
            (Lines{" ", "Process: presolv", "Dual infeasibility detected in presolve", c.stoppedIn,
                   "Presolve process: Dual check", "Presolve done..."}));

  qz::Options options;
  options.procedureMask = QZ_PROC_DUCHEK;
  qz::Presolver presolver(options);
  EXPECT_EQ(presolver.presolve(qztest::toCppLp(c.lp)), qz::Outcome::unbounded);
}

// Row 1 (>= 1) needs y1 >= 0; the free x1 at cost -1 needs y1 = -1.
Lp crossingDualBounds() {
  Lp lp({{1, 1}});
  lp.row(1, 1, kInf).col(1, -kInf, kInf).cost(1, -1).col(2, 0, 1);
  return lp;
}

// x1 >= 0 at cost -1e5 in rows 1 and 2 (both >= 1): d1 = -1e5 - y1 - y2 < 0
// for all y >= 0. The bound y1 <= -1e5 that x1 implies is beyond
// dualBoundCap and not applied, so it is x1's reduced cost that shows it.
Lp unboundedDirection() {
  Lp lp({{1, 1}, {1, 0}});
  lp.row(1, 1, kInf).row(2, 1, kInf).col(1, 0, kInf).cost(1, -1e5).col(2, 0, 1);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DualCheckInfeasible,
    testing::Values(
        InfeasibleCase{"CrossingDualBoundsNameTheRow", crossingDualBounds(),
                       "Presolve stopped in row        1"},
        InfeasibleCase{"UnboundedDirectionNamesTheColumn", unboundedDirection(),
                       "Presolve stopped in column        1"}),
    [](const auto& info) { return info.param.name; });

TEST(DualCheckInfeasibleMarks, TheItemAtFaultCarriesTheMarker) {
  Workspace row(crossingDualBounds());
  row.runDriver({.procMask = QZ_PROC_DUCHEK});
  EXPECT_EQ(row.rowStatus(1), 3);
  Workspace column(unboundedDirection());
  column.runDriver({.procMask = QZ_PROC_DUCHEK});
  EXPECT_EQ(column.status(1), 3);
  EXPECT_TRUE(column.eliminated().empty());
}

// ---------------------------------------------------------------------------
// Round trips: presolve, the reduced problem solved by hand, postsolve.

// Everything is removed; x1 moves the row onto its bound 3 and y1 = 2 comes
// back.
TEST(DualCheckRoundTrip, PinnedRowComesBackWithItsDualAndItsFreeMover) {
  const Lp lp = freeSingleton();
  Workspace ws(lp);
  ws.runDriver({.procMask = kDualRows});
  ASSERT_EQ(ws.resultCode, 2);
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  rt.postsolve();
  EXPECT_EQ(rt.columnValues(), (std::vector<double>{3, 0}));
  EXPECT_EQ(rt.y.values(), (std::vector<double>{2}));
  EXPECT_EQ(rt.d.values(), (std::vector<double>{0, 1}));
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(rt.x(2 + 1), 3);
  EXPECT_EQ(ws.rowLo(1), 3);
  EXPECT_EQ(ws.rowUp(1), 3);
  EXPECT_DOUBLE_EQ(ws.objConst, 2 * 3 + 5 * 0);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

struct PairCase {
  std::string name;
  double a3;
  std::vector<double> x;
  std::vector<int> basis;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class DualCheckPairRoundTrip : public testing::TestWithParam<PairCase> {};

// With x3 = 1 the row has a3 of its 4; x1 makes up a shortfall, x2 takes
// away an excess. The one that moves is basic, the row nonbasic.
TEST_P(DualCheckPairRoundTrip, TheMoverOnTheNeededSideCarriesTheRow) {
  const PairCase& c = GetParam();
  const Lp lp = pinnedByAPair(c.a3);
  Workspace ws(lp);
  ws.runDriver({.procMask = kDualRows});
  ASSERT_EQ(ws.resultCode, 2);
  qztest::RoundTrip rt(ws);
  rt.permute();
  rt.postsolve();
  EXPECT_EQ(rt.columnValues(), c.x);
  EXPECT_EQ(rt.y.values(), (std::vector<double>{3}));
  EXPECT_EQ(rt.basis.values(), c.basis);
  EXPECT_EQ(rt.basicCount(), lp.m());
  EXPECT_DOUBLE_EQ(ws.objConst, 3 * c.x[0] - 3 * c.x[1] + c.x[2]);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, DualCheckPairRoundTrip,
    testing::Values(PairCase{"Shortfall", 1, {3, 0, 1}, {1, 0, 0, 0}},
                    PairCase{"Excess", 6, {0, 2, 1}, {0, 1, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// x2 leaves at 0; the solver gets min 2 x1 with x1 = 3 and x1 >= 1.
TEST(DualCheckRoundTrip, ColumnFixedThroughAPropagatedBoundComesBackOptimal) {
  const Lp lp = propagated();
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DUCHEK});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), std::vector<int>{2});
  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.activeCols, 1);
  ASSERT_EQ(rt.activeRows, 2);
  // x1 = 3 basic; row 1 binds with y1 = 2, row 2 is basic.
  rt.x(1) = 3;
  rt.y(1) = 2;
  rt.d(1) = 0;
  ws.status(1) = 1;
  ws.status(2 + 1) = 0;
  ws.status(2 + 2) = 1;
  rt.postsolve();
  EXPECT_EQ(rt.columnValues(), (std::vector<double>{3, 0}));
  EXPECT_EQ(rt.d.values(), (std::vector<double>{0, 1}));
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 0, 0, 1}));
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

}  // namespace
