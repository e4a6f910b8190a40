// Cheap dual check: columns whose rows' sides and signs fix the sign of their
// reduced cost go to a bound, or take their rows with them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cpp_lp.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "round_trip.hpp"

namespace {

using qztest::kInf;
using qztest::Lp;
using qztest::Workspace;
using Lines = std::vector<std::string>;

// One column x1 in the rows of the case; rows hold nothing else.
struct Row {
  double lo, up, a;  // the row's bounds and x1's entry in it
};

struct CheapCase {
  std::string name;
  std::vector<Row> rows;
  double lo, up, cost;
  int colType;
  // Expected.
  std::vector<int> eliminated;  // all with status -6
  double loSlot, upSlot;
  double objConst;
  std::vector<double> shifts;
  Lines countLine;
};

void PrintTo(const CheapCase& c, std::ostream* os) { *os << c.name; }

Lp caseLp(const CheapCase& c) {
  Lp lp(static_cast<int>(c.rows.size()), 1);
  for (int i = 1; i <= lp.m(); ++i) {
    const Row& r = c.rows[static_cast<std::size_t>(i - 1)];
    lp.row(i, r.lo, r.up);
    if (r.a != 0) lp.entry(i, 1, r.a);
  }
  lp.col(1, c.lo, c.up).cost(1, c.cost).colType(1, c.colType);
  return lp;
}

class CheapDualCheck : public testing::TestWithParam<CheapCase> {};

TEST_P(CheapDualCheck, FixesTheColumnOrTakesItsRows) {
  const CheapCase& c = GetParam();
  Workspace ws(caseLp(c));
  ws.runDriver({.procMask = QZ_PROC_CHEPDU});

  const bool rowsLeft = c.eliminated.size() < 1 + c.rows.size();
  EXPECT_EQ(ws.resultCode, rowsLeft ? 0 : 2);
  EXPECT_EQ(ws.eliminated(), c.eliminated);
  for (int k : c.eliminated) EXPECT_EQ(ws.status(k), -6) << "item " << k;
  EXPECT_EQ(ws.lo(1), c.loSlot);
  EXPECT_EQ(ws.up(1), c.upSlot);
  EXPECT_DOUBLE_EQ(ws.objConst, c.objConst);
  for (int i = 1; i <= ws.m(); ++i)
    EXPECT_DOUBLE_EQ(ws.rowShift(i), c.shifts[static_cast<std::size_t>(i - 1)]) << "row " << i;
  EXPECT_EQ(ws.capture().startingWith("CHEPDU:"), c.countLine);
}

const Lines kOneColumn{"CHEPDU:    1 columns,    0 rows removed"};

INSTANTIATE_TEST_SUITE_P(
    Columns, CheapDualCheck,
    testing::Values(
        // Rows with only a lower bound and positive entries: d <= c, so a
        // column that does not cost goes up; the slots cross.
        CheapCase{"LowerSidesPositiveEntries", {{1, kInf, 1}, {2, kInf, 2}}, 0, 4, -1, 0,
                  {1}, 4, 0, -4, {-4, -8}, kOneColumn},
        // An upper-only row with a negative entry counts like a lower-only row
        // with a positive one; zero cost goes up too.
        CheapCase{"UpperSideNegativeEntry", {{-kInf, 5, -1}, {0, kInf, 3}}, 1, 3, 0, 0, {1}, 3, 1,
                  0, {3, -9}, kOneColumn},
        CheapCase{"UpperSidePositiveEntryGoesDown", {{-kInf, 5, 1}}, 1, 6, 2, 0, {1}, 1, 6, 2,
                  {-1}, kOneColumn},
        CheapCase{"EqualityRowKeepsIt", {{1, 1, 1}, {0, kInf, 1}}, 0, 4, -1, 0, {}, 0, 4, 0,
                  {0, 0}, {}},
        CheapCase{"RangedRowKeepsIt", {{0, kInf, 1}, {0, 5, 1}}, 0, 4, -1, 0, {}, 0, 4, 0, {0, 0},
                  {}},
        CheapCase{"MixedSignPatternsKeepIt", {{1, kInf, 1}, {1, kInf, -1}}, 0, 4, -1, 0, {}, 0, 4,
                  0, {0, 0}, {}},
        CheapCase{"CostAgainstTheRowsKeepsIt", {{1, kInf, 1}}, 0, 4, 1, 0, {}, 0, 4, 0, {0}, {}},
        CheapCase{"CostAgainstUpperSidesKeepsIt", {{-kInf, 5, 1}}, 0, 4, -1, 0, {}, 0, 4, 0, {0},
                  {}},
        // Without entries the cost alone decides; zero cost takes the
        // infinite upper bound (bounds kept) or else the lower one.
        CheapCase{"EmptyNegativeCost", {{0, 1, 0}}, 0, 4, -2, 0, {1}, 4, 0, -8, {0}, kOneColumn},
        CheapCase{"EmptyPositiveCost", {{0, 1, 0}}, -1, 4, 3, 0, {1}, -1, 4, -3, {0}, kOneColumn},
        CheapCase{"EmptyZeroCostInfiniteUpper", {{0, 1, 0}}, 0, kInf, 0, 0, {1}, 0, kInf, 0, {0},
                  kOneColumn},
        CheapCase{"EmptyZeroCostFiniteUpper", {{0, 1, 0}}, -2, 3, 0, 0, {1}, -2, 3, 0, {0},
                  kOneColumn},
        // Zero cost and nothing stopping it: the rows leave with the column,
        // whose bounds and shifts stay as they were.
        CheapCase{"ZeroCostInfiniteBoundTakesItsRows", {{1, kInf, 1}, {-kInf, 4, -1}}, 0, kInf, 0,
                  0, {1, 2, 3}, 0, kInf, 0, {0, 0},
                  Lines{"CHEPDU:    1 columns,    2 rows removed"}},
        CheapCase{"ZeroCostInfiniteLowerBound", {{-kInf, 4, 1}}, -kInf, 0, 0, 0, {1, 2}, -kInf, 0,
                  0, {0}, Lines{"CHEPDU:    1 columns,    1 rows removed"}},
        // A negligible entry neither decides the pattern (row 2 is an
        // equality) nor leaves with the column, but still takes the value.
        CheapCase{"TinyEntryTakesTheValueOnly", {{1, kInf, 1}, {1, 1, 1e-16}}, 0, 4, -1, 0, {1},
                  4, 0, -4, {-4, -4e-16}, kOneColumn},
        CheapCase{"TinyEntryRowStays", {{1, kInf, 1}, {1, 1, 1e-16}}, 0, kInf, 0, 0, {1, 2}, 0,
                  kInf, 0, {0, 0}, Lines{"CHEPDU:    1 columns,    1 rows removed"}},
        CheapCase{"ExcludedColumnStays", {{1, kInf, 1}, {2, kInf, 2}}, 0, 4, -1, 1, {}, 0, 4, 0,
                  {0, 0}, {}},
        CheapCase{"IntegerColumnIsFixedToo", {{1, kInf, 1}, {2, kInf, 2}}, 0, 4, -1, 2, {1}, 4,
                  0, -4, {-4, -8}, kOneColumn}),
    [](const auto& info) { return info.param.name; });

// x1 has mixed patterns until x2, free of cost and unbounded above, takes
// row 1 away; x1 is examined again in the same call and goes to its upper
// bound.
TEST(CheapDualCheckChain, ColumnsOfRemovedRowsAreExaminedAgain) {
  Lp lp({{-1, 1}, {1, 0}});
  lp.row(1, 1, kInf).row(2, 1, kInf);
  lp.col(1, 0, 3).cost(1, -1).col(2, 0, kInf);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_CHEPDU});
  EXPECT_EQ(ws.resultCode, 0);
  EXPECT_EQ(ws.eliminated(), (std::vector<int>{2, 2 + 1, 1}));
  EXPECT_EQ(ws.lo(1), 3);
  EXPECT_EQ(ws.up(1), 0);
  EXPECT_EQ(ws.rowStatus(2), 0);
  EXPECT_EQ(ws.rowShift(2), -3);
  EXPECT_EQ(ws.colCount(1), 0);
  EXPECT_EQ(ws.capture().startingWith("CHEPDU:"),
            Lines{"CHEPDU:    2 columns,    1 rows removed"});
}

// x1 could go up without end at a profit: the objective is unbounded. The
// C interface reports dual infeasibility, the C++ API Outcome::unbounded.
Lp unboundedColumn() {
  Lp lp({{1, 1}, {1, 2}});
  lp.row(1, 1, kInf).row(2, 2, kInf);
  lp.col(1, 0, kInf).cost(1, -1).col(2, 0, 1);
  return lp;
}

TEST(CheapDualCheckUnbounded, CInterfaceReportsDualInfeasibility) {
  Workspace ws(unboundedColumn());
  ws.runDriver();
  EXPECT_EQ(ws.resultCode, QZ_RESULT_DUAL_INFEAS);
  EXPECT_EQ(ws.status(1), 3);
  const Lines& m = ws.messages();
  ASSERT_GE(m.size(), 7u);
  EXPECT_EQ(Lines(m.begin(), m.begin() + 7),
            (Lines{" ", "Process: presolv", "CHEPDU:    1 columns,    0 rows removed",
                   "Dual infeasibility detected in presolve", "Presolve stopped in column        1",
                   "Presolve process: Cheap dual check", "Presolve done..."}));
}

TEST(CheapDualCheckUnbounded, CppApiSaysUnbounded) {
  qz::Presolver presolver;
  EXPECT_EQ(presolver.presolve(qztest::toCppLp(unboundedColumn())), qz::Outcome::unbounded);
}

// Seed 18050 of the random LPs, shrunk (a feasible LP, optimum 298.418): the
// substitution takes a free column out through row 1, the column singleton
// check then takes row 2 with the free column left in it, and the dual value
// of row 2 cancels the cost of x2, whose reduced cost is 0 at the optimum,
// to a residue of about -2.4e-12. x2 has no entry left and no upper bound:
// such a cost proves no unbounded objective.
TEST(CheapDualCheckUnbounded, CostCancelledToRoundingIsNoUnboundedObjective) {
  Lp lp({{212.5, 0, 462.5, -49.21875}, {0, 0.002125, 0.25, -0.02671875}});
  lp.row(1, -203.173828125, -203.173828125).row(2, -0.7486875000000001, kInf);
  lp.col(1, -4.875, 2).col(2, 0.25, kInf).col(3, -kInf, kInf).col(4, -kInf, kInf);
  lp.cost(1, -321.640625).cost(2, 0.00159375).cost(3, -693.5625).cost(4, 73.8080859375);
  ASSERT_NEAR(qztest::statedOptimum(lp).value_or(0), 298.4179765625, 1e-6);
  for (int scaleSwitch : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "scaling " << scaleSwitch);
    Workspace ws(lp);
    ws.runDriver({.scaleSwitch = scaleSwitch});
    EXPECT_TRUE(ws.resultCode == QZ_RESULT_DONE || ws.resultCode == QZ_RESULT_EMPTY)
        << ws.resultCode;
    EXPECT_FALSE(ws.capture().has("Dual infeasibility detected in presolve"));
    qztest::expectRoundTripOptimal(lp, ws, scaleSwitch);
  }
}

// min -x1 + x2 + x4 over
//   row 1: x1 + x2 >= 5,  row 2: x3 + x4 >= 2,  row 3: -x3 <= 4,
// x1 in [0, 4], x2 in [0, 10], x3 >= 0, x4 in [0, 1]. x1 goes up to 4; x3
// costs nothing and may grow, so rows 2 and 3 leave with it; x4, left
// without entries, goes down to 0. The solver sees min x2 with x2 + 4 >= 5.
TEST(CheapDualCheckRoundTrip, FixedAndAbsorbingColumnsComeBackOptimal) {
  Lp lp({{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}});
  lp.row(1, 5, kInf).row(2, 2, kInf).row(3, -kInf, 4);
  lp.col(1, 0, 4).col(2, 0, 10).col(3, 0, kInf).col(4, 0, 1);
  lp.cost(1, -1).cost(2, 1).cost(4, 1);
  Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_CHEPDU});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{1, 3, 4 + 2, 4 + 3, 4}));
  ASSERT_DOUBLE_EQ(ws.objConst, -4);

  qztest::RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  ASSERT_EQ(rt.activeCols, 1);
  ASSERT_EQ(rt.activeRows, 1);
  // x2 = 1 basic, row 1 at its lower bound with dual 1.
  rt.x(2) = 1;
  rt.y(1) = 1;
  rt.d(2) = 0;
  ws.status(2) = 1;
  ws.status(4 + 1) = 0;
  rt.postsolve();

  EXPECT_EQ(rt.columnValues(), (std::vector<double>{4, 1, 2, 0}));
  EXPECT_EQ(rt.y.values(), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(rt.d.values(), (std::vector<double>{-2, 0, 0, 1}));
  // x3 is basic and row 2, which decided its value, nonbasic.
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{0, 1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(rt.basicCount(), lp.m());
  EXPECT_EQ(ws.lo(1), 0);  // the crossed slots are in order again
  EXPECT_EQ(ws.up(1), 4);
  qztest::expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

}  // namespace
