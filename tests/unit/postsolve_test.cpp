// Postsolve: the records each removal leaves, built by hand, and the solution
// ts_pstsol makes of them. Expected values come from the LP each record stands
// for: the removed item's value from its rows, its dual value from the
// reduced costs it has to balance, d = c - A'y over the problem before the
// removal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/slack_record.hpp"
#include "guarded_array.hpp"
#include "interface/params.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::expectOptimal;
using qztest::GuardedArray;
using qztest::kInf;
using qztest::RoundTrip;
using Entries = std::vector<qztest::Lp::Entry>;

constexpr int kJunk = -99;

// The arrays of one ts_pstsol call, filled with the records of a few removals.
// Every array has guard regions; run() fails the test when one is damaged, so
// each case also checks that nothing is written outside the caller's arrays
// (the work array has exactly n + m entries).
class Records {
 public:
  Records(int n, int m)
      : n_(n),
        m_(m),
        areas_(static_cast<std::size_t>(n)),
        status(n + m, 0),
        boundCode(n, 0),
        lo(n + m, 0.0),
        up(n + m, 0.0),
        rhs(m, 0.0),
        obj(n, 0.0),
        x(n + m, 0.0),
        y(m, 0.0),
        d(n, 0.0),
        basis(n + m, kJunk),
        elimPos(n + m, kJunk),
        rowAct(m, kJunk),
        scale(n + m, 1.0),
        work(n + m, kJunk) {
    qz::detail::setPresolveDefaults(params);
    params.numCols = n;
    params.numRows = m;
    params.numItems = n + m;
    params.msgCallback = nullptr;
  }

  // The storage area of column j, entries (row, value) in storage order.
  Records& area(int j, Entries entries) {
    areas_.at(static_cast<std::size_t>(j - 1)) = std::move(entries);
    return *this;
  }
  Records& list(std::vector<int> items) {
    list_ = std::move(items);
    return *this;
  }
  Records& colBounds(int j, double l, double u) {
    lo(j) = l;
    up(j) = u;
    return *this;
  }
  Records& rowBounds(int i, double l, double u) {
    lo(n_ + i) = l;
    up(n_ + i) = u;
    return *this;
  }

  int& rowStatus(int i) { return status(n_ + i); }
  double& rowLo(int i) { return lo(n_ + i); }
  double& rowUp(int i) { return up(n_ + i); }
  double& rowX(int i) { return x(n_ + i); }
  int& rowBasis(int i) { return basis(n_ + i); }
  double& rowScale(int i) { return scale(n_ + i); }

  void run(int scaleOn = 0) {
    GuardedArray<int> colStart(n_ + 1, 0);
    int nnz = 0;
    for (const auto& a : areas_) nnz += static_cast<int>(a.size());
    GuardedArray<int> rowIdx(nnz, 0);
    GuardedArray<double> value(nnz, 0.0);
    int q = 1;
    for (int j = 1; j <= n_; ++j) {
      colStart(j) = q;
      for (const auto& e : areas_[static_cast<std::size_t>(j - 1)]) {
        rowIdx(q) = e.row;
        value(q) = e.value;
        ++q;
      }
    }
    colStart(n_ + 1) = q;
    GuardedArray<int> elimList(n_ + m_, kJunk);
    ASSERT_LE(static_cast<int>(list_.size()), n_ + m_);
    for (std::size_t t = 0; t < list_.size(); ++t) elimList(static_cast<int>(t) + 1) = list_[t];

    ts_pstsol(&params, colStart.data(), rowIdx.data(), value.data(), status.data(),
              status.data() + n_, boundCode.data(), up.data(), lo.data(), up.data() + n_,
              lo.data() + n_, rhs.data(), obj.data(), x.data(), y.data(), d.data(), basis.data(),
              elimPos.data(), rowAct.data(), scale.data(), scaleOn, elimList.data(),
              static_cast<int>(list_.size()), work.data());

    const std::vector<std::pair<const char*, bool>> guards = {
        {"status", status.guardsIntact()},   {"boundCode", boundCode.guardsIntact()},
        {"lo", lo.guardsIntact()},           {"up", up.guardsIntact()},
        {"rowRhs", rhs.guardsIntact()},      {"obj", obj.guardsIntact()},
        {"xVal", x.guardsIntact()},          {"yVal", y.guardsIntact()},
        {"dVal", d.guardsIntact()},          {"basisFlag", basis.guardsIntact()},
        {"elimPos", elimPos.guardsIntact()}, {"rowAct", rowAct.guardsIntact()},
        {"scale", scale.guardsIntact()},     {"work", work.guardsIntact()},
        {"colStart", colStart.guardsIntact()}, {"rowIdx", rowIdx.guardsIntact()},
        {"value", value.guardsIntact()},     {"elimList", elimList.guardsIntact()}};
    for (const auto& [name, intact] : guards) EXPECT_TRUE(intact) << "written outside " << name;
  }

 private:
  int n_;
  int m_;
  std::vector<Entries> areas_;
  std::vector<int> list_;

 public:
  PresolveParams params{};
  GuardedArray<int> status, boundCode;
  GuardedArray<double> lo, up, rhs, obj, x, y, d;
  GuardedArray<int> basis, elimPos;
  GuardedArray<double> rowAct, scale, work;
};

// ---------------------------------------------------------------------------
// Preparation: items that never entered the list.

TEST(PostsolvePreparation, WithNothingRemovedOnlyRowValuesAreFormed) {
  // Row 1: 1 <= x1 + 2 x2 - 0.5 <= 10, row 2: 3 x1 - x2 <= 4.
  Records r(2, 2);
  r.area(1, {{1, 1.0}, {2, 3.0}}).area(2, {{1, 2.0}, {2, -1.0}});
  r.rowBounds(1, 1, 10).rowBounds(2, -kInf, 4).colBounds(1, 0, 5).colBounds(2, -1, 3);
  r.rhs(1) = 0.5;
  r.obj(1) = 1;
  r.obj(2) = 1;
  r.x(1) = 1;
  r.x(2) = 2;
  r.y(1) = 0.3;
  r.y(2) = -0.1;
  r.d(1) = 0.25;
  r.d(2) = -0.5;
  r.status(1) = 1;
  r.rowStatus(1) = 1;
  r.run();

  // A row still in the problem gets its activity with its finite lower bound added back.
  EXPECT_DOUBLE_EQ(r.rowX(1), 1 + 4 - 0.5 + 1);
  EXPECT_DOUBLE_EQ(r.rowX(2), 3 - 2);
  EXPECT_EQ(r.x(1), 1);
  EXPECT_EQ(r.x(2), 2);
  EXPECT_EQ(r.y(1), 0.3);
  EXPECT_EQ(r.y(2), -0.1);
  EXPECT_EQ(r.d(1), 0.25);
  EXPECT_EQ(r.d(2), -0.5);
  EXPECT_EQ(r.basis.values(), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(r.lo.values(), (std::vector<double>{0, -1, 1, -kInf}));
  EXPECT_EQ(r.up.values(), (std::vector<double>{5, 3, 10, 4}));
}

TEST(PostsolvePreparation, DriverFixedColumnAndFreeRowGetValuesAndDuals) {
  // x1 was fixed at 2 by the driver (its value is in both shifts); row 2 is a
  // free row the driver dropped. Row 1: x1 + x2 >= 3, row 2: 4 x1 + x2 free.
  Records r(2, 2);
  r.area(1, {{1, 1.0}, {2, 4.0}}).area(2, {{1, 1.0}, {2, 1.0}});
  r.colBounds(1, 2, 2).colBounds(2, 0, 10).rowBounds(1, 3, kInf).rowBounds(2, -kInf, kInf);
  r.status(1) = -3;
  r.boundCode(1) = 1;
  r.rowStatus(2) = -3;
  r.rhs(1) = -2;
  r.rhs(2) = -8;
  r.obj(1) = 5;
  r.obj(2) = 0.7;
  r.x(1) = 99;  // not the caller's to give
  r.x(2) = 1.5;
  r.y(1) = 0.7;
  r.y(2) = 0.9;  // a dropped row has no dual value
  r.status(2) = 1;
  r.rowStatus(1) = 1;
  r.run();

  EXPECT_EQ(r.x(1), 2);
  EXPECT_DOUBLE_EQ(r.rowX(1), 2 + 1.5 + 3);  // kept row: lower bound added back
  EXPECT_DOUBLE_EQ(r.rowX(2), 8 + 1.5);
  EXPECT_EQ(r.y(2), 0);
  EXPECT_DOUBLE_EQ(r.d(1), 5 - 0.7);
  EXPECT_EQ(r.basis(1), 0);
  EXPECT_EQ(r.rowBasis(2), 1);
  EXPECT_EQ(r.basis(2), 1);
  EXPECT_EQ(r.rowBasis(1), 1);
}

TEST(PostsolvePreparation, ItemsTheCallerTookOutGetReducedCostAndBasisFlag) {
  // Column 1 and row 2 carry status -2: the column's value is the caller's.
  Records r(2, 2);
  r.area(1, {{1, 2.0}, {2, 1.0}}).area(2, {{1, 1.0}});
  r.rowBounds(1, 0, 10).rowBounds(2, -kInf, 5).colBounds(1, 0, 4).colBounds(2, 0, 4);
  r.status(1) = -2;
  r.rowStatus(2) = -2;
  r.obj(1) = 3;
  r.x(1) = 4;
  r.x(2) = 1;
  r.y(1) = 0.5;
  r.y(2) = 7;
  r.run();

  EXPECT_EQ(r.y(2), 0);
  EXPECT_DOUBLE_EQ(r.d(1), 3 - 2 * 0.5);
  EXPECT_EQ(r.basis(1), 0);
  EXPECT_EQ(r.rowBasis(2), 1);
  EXPECT_DOUBLE_EQ(r.rowX(1), 8 + 1);
  EXPECT_DOUBLE_EQ(r.rowX(2), 4);
}

TEST(PostsolvePreparation, NegatedRowFlipsItsSlotsAfterTheLowerBoundIsTakenOff) {
  Records r(1, 1);
  r.area(1, {{1, 2.0}});
  r.rowBounds(1, 1, 3).colBounds(1, 0, 5);
  r.rowScale(1) = -1;
  r.rhs(1) = 0.5;
  r.x(1) = 1;
  r.y(1) = 2;
  r.run();

  EXPECT_EQ(r.rowLo(1), -3);
  EXPECT_EQ(r.rowUp(1), -1);
  EXPECT_EQ(r.y(1), -2);
  // The running shift is -(0.5 - 1) = 0.5.
  EXPECT_DOUBLE_EQ(r.rowX(1), 2 - 0.5);
}

// ---------------------------------------------------------------------------
// Columns fixed at a value.

struct FixedCase {
  int code;
  double loSlot, upSlot;  // the record
  double value, lo, up;   // expected value and bound slots afterwards
};

void PrintTo(const FixedCase& c, std::ostream* os) {
  *os << "code " << c.code << ", slots [" << c.loSlot << ", " << c.upSlot << "] -> value "
      << c.value << " in [" << c.lo << ", " << c.up << "]";
}

class PostsolveFixedColumns : public ::testing::TestWithParam<FixedCase> {};

TEST_P(PostsolveFixedColumns, TakeTheirValueAndGetTheirBoundsBackInOrder) {
  const FixedCase& c = GetParam();
  // Row 1: x1 + 2 x2 <= 10 with x1 = 2 left; x2 fixed at v, so the row's shift is -2v.
  Records r(2, 1);
  r.area(1, {{1, 1.0}}).area(2, {{1, 2.0}});
  r.colBounds(1, 0, 5).colBounds(2, c.loSlot, c.upSlot).rowBounds(1, -kInf, 10);
  r.status(2) = c.code;
  r.list({2});
  r.rhs(1) = -2 * c.value;
  r.obj(2) = -3;
  r.x(1) = 2;
  r.y(1) = -1;
  r.basis(2) = 7;
  r.run();

  EXPECT_EQ(r.x(2), c.value);
  EXPECT_EQ(r.lo(2), c.lo);
  EXPECT_EQ(r.up(2), c.up);
  EXPECT_DOUBLE_EQ(r.d(2), -3 - 2 * -1.0);
  EXPECT_EQ(r.basis(2), 0);
  EXPECT_DOUBLE_EQ(r.rowX(1), 2 + 2 * c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PostsolveFixedColumns,
    ::testing::Values(FixedCase{-3, 1, 1, 1, 1, 1},   // fixed with a singleton row
                      FixedCase{-7, 4, 0, 4, 0, 4},   // dual check, at its upper bound
                      FixedCase{-7, 0, 4, 0, 0, 4},   // dual check, at its lower bound
                      FixedCase{-8, 4, 4, 4, 4, 4},   // bound check
                      FixedCase{-6, 4, 0, 4, 0, 4},   // cheap dual check, at its upper bound
                      FixedCase{-6, 0, 4, 0, 0, 4})); // cheap dual check, no rows behind it

// ---------------------------------------------------------------------------
// Forcing rows: the columns they fixed come first in the walk, then the row.

struct ForcingCase {
  const char* name;
  double a1, a2;          // the forcing row's entries
  double rowLo, rowUp;
  double sigma;           // +1 forced to its lower bound, -1 to its upper bound
  double v1, v2;          // the values the columns were fixed at
  double c1, c2;
  double dual, d1, d2;    // expected
  int basicColumn;        // the column that takes the binding row's basic position, 0 if none
};

void PrintTo(const ForcingCase& c, std::ostream* os) { *os << c.name; }

class PostsolveForcingRows : public ::testing::TestWithParam<ForcingCase> {};

TEST_P(PostsolveForcingRows, RowDualKeepsEveryFixedColumnOnTheRightSide) {
  const ForcingCase& c = GetParam();
  // Row 1: x1 + x2 <= 5 was removed as redundant before row 2 forced x1 and x2.
  Records r(2, 2);
  r.area(1, {{1, 1.0}, {2, c.a1}}).area(2, {{1, 1.0}, {2, c.a2}});
  r.rowBounds(1, -kInf, 5).rowBounds(2, c.rowLo, c.rowUp);
  r.rowStatus(1) = -5;
  r.rowStatus(2) = -5;
  r.status(1) = -5;
  r.status(2) = -5;
  r.colBounds(1, c.v1, c.sigma).colBounds(2, c.v2, c.sigma);
  r.list({3, 4, 1, 2});
  r.obj(1) = c.c1;
  r.obj(2) = c.c2;
  r.run();

  EXPECT_EQ(r.x(1), c.v1);
  EXPECT_EQ(r.x(2), c.v2);
  EXPECT_DOUBLE_EQ(r.y(2), c.dual);
  EXPECT_EQ(r.y(1), 0);
  EXPECT_DOUBLE_EQ(r.d(1), c.d1);
  EXPECT_DOUBLE_EQ(r.d(2), c.d2);
  EXPECT_DOUBLE_EQ(r.d(1), c.c1 - c.a1 * r.y(2));
  EXPECT_DOUBLE_EQ(r.d(2), c.c2 - c.a2 * r.y(2));
  EXPECT_DOUBLE_EQ(r.rowX(2), c.a1 * c.v1 + c.a2 * c.v2);
  EXPECT_DOUBLE_EQ(r.rowX(1), c.v1 + c.v2);
  // A binding row (non-zero dual) is nonbasic; the column whose ratio gave the
  // dual has a zero reduced cost and is basic in its place.
  EXPECT_EQ(r.basis(1), c.basicColumn == 1 ? 1 : 0);
  EXPECT_EQ(r.basis(2), c.basicColumn == 2 ? 1 : 0);
  if (c.basicColumn != 0) {
    EXPECT_EQ(r.d(c.basicColumn), 0.0);
  }
  EXPECT_EQ(r.rowBasis(1), 1);
  EXPECT_EQ(r.rowBasis(2), c.basicColumn == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveForcingRows,
    ::testing::Values(
        // x + y >= 2 with x, y in [0, 1]: both at 1; y >= max(0, 3, 5).
        ForcingCase{"AtLowerBound", 1, 1, 2, kInf, 1, 1, 1, 3, 5, 5, -2, 0, 2},
        // x - y <= -1: x at 0, y at 1; y <= min(0, -2/1, 1/-1).
        ForcingCase{"AtUpperBound", 1, -1, -kInf, -1, -1, 0, 1, -2, 1, -2, 0, -1, 1},
        // Costs that the bounds already suit: the dual stays 0.
        ForcingCase{"CostsAgree", 1, 1, 2, kInf, 1, 1, 1, -3, -1, 0, -3, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Columns that left with a row: column singletons (-4) and substitutions (-10).

TEST(PostsolvePivotColumns, ColumnSingletonGetsItsValueFromTheRowAndGivesTheRowItsDual) {
  // min 2 x1 + 0 x2 with x1 free, row 1: 1 <= 2 x1 + x2 <= 5, row 2: x2 <= 4.
  // x1 left with row 1, holding it at 1 (y1 = 2/2 = 1, so x2's cost became -1).
  // The reduced problem min -x2, x2 <= 4 has x2 = 4 with y2 = -1.
  Records r(2, 2);
  r.area(1, {{1, 2.0}}).area(2, {{2, 1.0}, {1, 1.0}});
  r.colBounds(1, -kInf, kInf).colBounds(2, 0, 10).rowBounds(1, 1, 1).rowBounds(2, -kInf, 4);
  r.status(1) = -4;
  r.rowStatus(1) = -4;
  r.list({1, 3});
  r.rhs(1) = 1;
  r.obj(1) = 2;
  r.obj(2) = -1;
  r.x(2) = 4;
  r.y(2) = -1;
  r.d(2) = 0;
  r.status(2) = 1;
  r.rowStatus(2) = 0;
  r.run();

  EXPECT_DOUBLE_EQ(r.x(1), (1 - 4) / 2.0);
  EXPECT_DOUBLE_EQ(r.y(1), 1);
  EXPECT_EQ(r.d(1), 0);
  EXPECT_EQ(r.rowX(1), 1);
  EXPECT_EQ(r.basis(1), 1);
  EXPECT_EQ(r.rowBasis(1), 0);
  // x2's reduced cost in the original costs: 0 - 1*y1 - 1*y2.
  EXPECT_DOUBLE_EQ(r.d(2), 0 - r.y(1) - r.y(2));
  EXPECT_DOUBLE_EQ(r.rowX(2), 4);
}

TEST(PostsolvePivotColumns, SubstitutedColumnUndoesTheTransformedMatrix) {
  // min x1 + x2 - 3 x3; row 1: x1 + 2 x2 - x3 = 6, row 2: x1 + x2 <= 8;
  // x1 free, x2 in [0, 1], x3 in [0, 5]. x1 was substituted through row 1:
  // row 2 became -x2 + x3 <= 2 (shift -6, fill-in at x3), the costs -1 and -2.
  // Reduced optimum: x2 = 1, x3 = 3 with row 2 binding, y2 = -2, d2 = -3.
  Records r(3, 2);
  r.area(1, {{1, 1.0}, {2, 1.0}}).area(2, {{2, -1.0}, {1, 2.0}}).area(3, {{2, 1.0}, {1, -1.0}});
  r.colBounds(1, -kInf, kInf).colBounds(2, 0, 1).colBounds(3, 0, 5);
  r.rowBounds(1, 6, 6).rowBounds(2, -kInf, 8);
  r.status(1) = -10;
  r.rowStatus(1) = -10;
  r.list({1, 4});
  r.rhs(1) = 6;
  r.rhs(2) = -6;
  r.obj(1) = 1;
  r.obj(2) = -1;
  r.obj(3) = -2;
  r.x(2) = 1;
  r.x(3) = 3;
  r.y(2) = -2;
  r.d(2) = -3;
  r.d(3) = 0;
  r.status(3) = 1;
  r.run();

  EXPECT_DOUBLE_EQ(r.x(1), 7);
  EXPECT_DOUBLE_EQ(r.y(1), 3);
  EXPECT_EQ(r.d(1), 0);
  EXPECT_EQ(r.rowX(1), 6);
  EXPECT_DOUBLE_EQ(r.rowX(2), 8);
  EXPECT_EQ(r.basis(1), 1);
  EXPECT_EQ(r.rowBasis(1), 0);
  // d = c - A'y with the original matrix and costs.
  const double A[2][3] = {{1, 2, -1}, {1, 1, 0}};
  const double c[3] = {1, 1, -3};
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(r.d(j + 1), c[j] - A[0][j] * r.y(1) - A[1][j] * r.y(2), 1e-12)
        << "column " << j + 1;
}

struct PartnerCase {
  const char* name;
  int flags;                  // which bounds of x2 came from x1
  double lo1, up1, lo2, up2;  // x2's bounds as the transfer left them
  double x2;
  int basis2;
  double x1;                  // expected
  int expectBasis1, expectBasis2;
};

void PrintTo(const PartnerCase& c, std::ostream* os) { *os << c.name; }

// Row 1: x1 + x2 = 4 with x1 (cost 1) removed with the row as a column
// singleton after moving its bounds [lo1, up1] onto x2, which now has
// [lo2, up2]; flags say which of x2's bounds came from x1.
void recordSingletonWithPartner(Records& r, int flags, double lo1, double up1, double lo2,
                                double up2) {
  r.area(1, {{1, 1.0}}).area(2, {{1, 1.0}});
  r.colBounds(1, lo1, up1).colBounds(2, lo2, up2).rowBounds(1, 4, 4);
  r.status(1) = -4;
  r.rowStatus(1) = -4;
  r.boundCode(1) = 4 * 2 + flags;
  r.list({1, 3});
  r.rhs(1) = 4;
  r.obj(1) = 1;
}

class PostsolvePartnerBasis : public ::testing::TestWithParam<PartnerCase> {};

TEST_P(PostsolvePartnerBasis, SingletonAndPartnerShareOneBasicPosition) {
  const PartnerCase& c = GetParam();
  // Row 1: x1 + x2 = 4; x1 (cost 1) moved its bounds onto x2 and left with
  // the row (y1 = 1).
  Records r(2, 1);
  recordSingletonWithPartner(r, c.flags, c.lo1, c.up1, c.lo2, c.up2);
  r.x(2) = c.x2;
  r.status(2) = c.basis2;
  r.run();

  EXPECT_DOUBLE_EQ(r.x(1), c.x1);
  EXPECT_DOUBLE_EQ(r.y(1), 1);
  EXPECT_EQ(r.basis(1), c.expectBasis1);
  EXPECT_EQ(r.basis(2), c.expectBasis2);
  EXPECT_EQ(r.rowBasis(1), 0);
  // One basic column for the one row that came back.
  EXPECT_EQ(r.basis(1) + r.basis(2), 1 + c.basis2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolvePartnerBasis,
    ::testing::Values(
        // x1 in [0, 3.5] gave x2 its lower bound 0.5.
        PartnerCase{"AtTheLowerBoundFromTheSingleton", 1, 0, 3.5, 0.5, 1, 0.5, 0, 3.5, 0, 1},
        PartnerCase{"AtItsOwnUpperBound", 1, 0, 3.5, 0.5, 1, 1, 0, 3, 1, 0},
        // x2 basic inside its bounds: x1 = 3.25 lies inside [0, 3.5] and is basic too.
        PartnerCase{"PartnerBasic", 1, 0, 3.5, 0.5, 1, 0.75, 1, 3.25, 1, 1},
        // x1 in [3.2, 10] gave x2 its upper bound 0.8.
        PartnerCase{"AtTheUpperBoundFromTheSingleton", 2, 3.2, 10, 0, 0.8, 0.8, 0, 3.2, 0, 1},
        PartnerCase{"AtItsOwnLowerBound", 2, 3.2, 10, 0, 0.8, 0, 0, 4, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PartnerDualCase {
  const char* name;
  int flags;
  double lo1, up1, lo2, up2;  // x1's bounds, and x2's after the move
  double x2, d2;              // the reduced LP's answer for x2 (at a bound from x1)
  double x1, y1, d1;          // expected
};

void PrintTo(const PartnerDualCase& c, std::ostream* os) { *os << c.name; }

class PostsolvePartnerDual : public ::testing::TestWithParam<PartnerDualCase> {};

TEST_P(PostsolvePartnerDual, PartnerAtABoundFromTheSingletonHandsItsReducedCostToTheRow) {
  const PartnerDualCase& c = GetParam();
  // min x1 + 3 x2 subject to x1 + x2 = 4. x1 left with the row (y = 1), so x2
  // carries the cost 3 - 1 = 2 in the reduced LP. When x2 sits at a bound that
  // x1 gave it, x1 is the one at its bound: x2 becomes basic, its reduced cost
  // moves into the row's dual, and d = c - A^T y holds with the original costs.
  Records r(2, 1);
  recordSingletonWithPartner(r, c.flags, c.lo1, c.up1, c.lo2, c.up2);
  r.obj(2) = 2;
  r.x(2) = c.x2;
  r.d(2) = c.d2;
  r.status(2) = 0;
  r.run();

  EXPECT_DOUBLE_EQ(r.x(1), c.x1);
  EXPECT_DOUBLE_EQ(r.y(1), c.y1);
  EXPECT_DOUBLE_EQ(r.d(1), c.d1);
  EXPECT_DOUBLE_EQ(r.d(1), 1 - r.y(1));  // original cost of x1 is 1
  EXPECT_EQ(r.d(2), 0);
  EXPECT_DOUBLE_EQ(3 - r.y(1), 0);       // original cost of x2 is 3
  EXPECT_EQ(r.basis(1), 0);
  EXPECT_EQ(r.basis(2), 1);
  EXPECT_EQ(r.rowBasis(1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolvePartnerDual,
    ::testing::Values(
        // x1 <= 3.5 gave x2 >= 0.5; the reduced LP puts x2 there (d2 = 2), so
        // x1 = 3.5 at its upper bound with d1 = 1 - 3 = -2.
        PartnerDualCase{"LowerBoundFromTheSingleton", 1, 0, 3.5, 0.5, 1, 0.5, 2, 3.5, 3, -2},
        // x2 fixed at 0.5 by the move as well: its reduced cost decides the side.
        PartnerDualCase{"PartnerLeftFixed", 1, 0, 3.5, 0.5, 0.5, 0.5, 2, 3.5, 3, -2},
        // The same with the partner's value a rounding error above its
        // bounds, as a solver or a later substitution leaves it.
        PartnerDualCase{"PartnerLeftFixedWithRoundingInItsValue", 1, 0, 3.5, 0.5, 0.5,
                        0.5 + 1e-15, 2, 3.5, 3, -2}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound the partner x2 sits at. When x2 was left fixed after the move,
// its two bounds a rounding residue apart (0.5 and the double next to it),
// its value sits at both and its reduced cost says which one, even when the
// value is a hair nearer the other.
struct PartnerSideCase {
  const char* name;
  double lo2, up2, x2, d2;  // x1 gave x2 its lower bound
  int expectBasis1, expectBasis2;
  double y1;
};

void PrintTo(const PartnerSideCase& c, std::ostream* os) { *os << c.name; }

class PostsolvePartnerSide : public ::testing::TestWithParam<PartnerSideCase> {};

TEST_P(PostsolvePartnerSide, ReducedCostSaysWhichBoundThePartnerSitsAt) {
  const PartnerSideCase& c = GetParam();
  // min x1 + c2 x2 subject to x1 + x2 = 4, x1 <= 3.5 moved onto x2 >= 0.5;
  // x2 carries the cost c2 - 1 = d2 in the reduced LP.
  Records r(2, 1);
  recordSingletonWithPartner(r, 1, 0, 3.5, c.lo2, c.up2);
  r.obj(2) = c.d2;
  r.x(2) = c.x2;
  r.d(2) = c.d2;
  r.status(2) = 0;
  r.run();

  EXPECT_EQ(r.basis(1), c.expectBasis1);
  EXPECT_EQ(r.basis(2), c.expectBasis2);
  EXPECT_EQ(r.rowBasis(1), 0);
  EXPECT_DOUBLE_EQ(r.y(1), c.y1);
  EXPECT_DOUBLE_EQ(r.d(1), 1 - r.y(1));
  EXPECT_DOUBLE_EQ(r.d(2), r.basis(2) == 1 ? 0 : c.d2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolvePartnerSide,
    ::testing::Values(
        // d2 < 0: x2 is at its own upper bound 0.5, x1 stays basic.
        PartnerSideCase{"AtItsOwnUpperBound", 0.49999999999999994, 0.5, 0.49999999999999994, -2,
                        1, 0, 1},
        // d2 > 0: x2 is at the lower bound from x1, so x1 is at its bound.
        PartnerSideCase{"AtTheLowerBoundFromTheSingleton", 0.5, 0.5000000000000001,
                        0.5000000000000001, 2, 0, 1, 3},
        // x2 clearly at its own upper bound 1: the value decides, and a reduced
        // cost of the other sign is noise.
        PartnerSideCase{"NoiseAtItsOwnUpperBound", 0.5, 1, 1, 1e-14, 1, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Dual checks: a zero-cost column that absorbed the rows behind it.

TEST(PostsolveDualCheck, ColumnTakesTheValueItsTightestRowNeeds) {
  // x3 (cost 0, [0, inf)) left with row 1: x1 + 2 x3 >= 4 and row 2:
  // x2 - x3 <= -2. With x1 = 1 and x2 = 0, row 1 needs x3 >= 1.5, row 2 x3 >= 2.
  Records r(3, 2);
  r.area(1, {{1, 1.0}}).area(2, {{2, 1.0}}).area(3, {{1, 2.0}, {2, -1.0}});
  r.colBounds(1, 0, 1).colBounds(2, 0, 10).colBounds(3, 0, kInf);
  r.rowBounds(1, 4, kInf).rowBounds(2, -kInf, -2);
  r.status(3) = -6;
  r.rowStatus(1) = -6;
  r.rowStatus(2) = -6;
  r.list({3, 4, 5});
  r.obj(1) = -1;
  r.obj(2) = 1;
  r.x(1) = 1;
  r.d(1) = -1;
  r.d(2) = 1;
  r.run();

  EXPECT_DOUBLE_EQ(r.x(3), 2);
  EXPECT_EQ(r.d(3), 0);
  EXPECT_EQ(r.basis(3), 1);
  EXPECT_EQ(r.rowBasis(2), 0);  // the row that decides the value
  EXPECT_EQ(r.rowBasis(1), 1);
  EXPECT_DOUBLE_EQ(r.rowX(1), 1 + 2 * 2);
  EXPECT_DOUBLE_EQ(r.rowX(2), 0 - 2);
  EXPECT_EQ(r.y(1), 0);
  EXPECT_EQ(r.y(2), 0);
  EXPECT_EQ(r.lo(3), 0);
  EXPECT_EQ(r.up(3), kInf);
}

struct NoRatioCase {
  double lo, up, value;
};

void PrintTo(const NoRatioCase& c, std::ostream* os) {
  *os << "bounds [" << c.lo << ", " << c.up << "] -> value " << c.value;
}

class PostsolveDualCheckWithoutRatio : public ::testing::TestWithParam<NoRatioCase> {};

TEST_P(PostsolveDualCheckWithoutRatio, ColumnStaysNonbasicAtAFiniteBoundOrZero) {
  const NoRatioCase& c = GetParam();
  // The row behind the column has no finite bound, so it decides nothing.
  Records r(1, 1);
  r.area(1, {{1, 3.0}});
  r.colBounds(1, c.lo, c.up).rowBounds(1, -kInf, kInf);
  r.status(1) = -6;
  r.rowStatus(1) = -6;
  r.list({1, 2});
  r.run();

  EXPECT_EQ(r.x(1), c.value);
  EXPECT_EQ(r.basis(1), 0);
  EXPECT_EQ(r.rowBasis(1), 1);
  EXPECT_DOUBLE_EQ(r.rowX(1), 3 * c.value);
}

INSTANTIATE_TEST_SUITE_P(Bounds, PostsolveDualCheckWithoutRatio,
                         ::testing::Values(NoRatioCase{1, kInf, 1}, NoRatioCase{-kInf, 3, 3},
                                           NoRatioCase{-kInf, kInf, 0}));

// A row whose dual value the dual check pinned: its lower bound slot holds the
// value, its upper bound slot the bound it is held at, and the free column
// that left behind it moves to put the row there. A row held negated has both
// slots turned round with its bounds.
class PostsolvePinnedRow : public ::testing::TestWithParam<bool> {};

TEST_P(PostsolvePinnedRow, DualComesBackAndTheMoverPutsTheRowOnItsBound) {
  const bool negated = GetParam();
  // Row 1: x1 + 2 x2 - 0.5 >= 3, pinned at y = 2 by the free x1 (cost 2);
  // x2 (cost 5, 1 once y is moved out) was fixed at 0.
  Records r(2, 1);
  r.area(1, {{1, 1.0}}).area(2, {{1, 2.0}});
  r.colBounds(1, -kInf, kInf).colBounds(2, 0, 10);
  r.rowBounds(1, negated ? -2 : 2, negated ? -3 : 3);
  r.rowScale(1) = negated ? -1 : 1;
  r.rhs(1) = negated ? -0.5 : 0.5;
  r.rowStatus(1) = -7;
  r.status(1) = -6;
  r.status(2) = -7;
  r.list({3, 1, 2});
  r.obj(2) = 1;
  r.run();

  EXPECT_EQ(r.y(1), 2);
  EXPECT_DOUBLE_EQ(r.x(1), 3.5);
  EXPECT_EQ(r.x(2), 0);
  EXPECT_EQ(r.d(1), 0);
  EXPECT_EQ(r.d(2), 1);
  EXPECT_EQ(r.basis(1), 1);
  EXPECT_EQ(r.basis(2), 0);
  EXPECT_EQ(r.rowBasis(1), 0);
  EXPECT_DOUBLE_EQ(r.rowX(1), 3);
  EXPECT_DOUBLE_EQ(r.rowLo(1), 3);
  EXPECT_DOUBLE_EQ(r.rowUp(1), 3);
  EXPECT_EQ(r.lo(1), -kInf);
  EXPECT_EQ(r.up(1), kInf);
}

INSTANTIATE_TEST_SUITE_P(Orientation, PostsolvePinnedRow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Negated" : "AsGiven"; });

// ---------------------------------------------------------------------------
// Slack columns: x2 in [0, 10] (cost 0) folded into row 1, x1 + x2 - 0.5 = 4,
// which the reduced LP has as -6 <= x1 - 0.5 <= 4; x1 in [0, 5] stays. A row
// held negated has its slots, right-hand side and dual turned round.

struct SlackCase {
  const char* name;
  bool negated;
  double x1, y;   // the reduced solution
  int rowBasic;   // the reduced row's basis flag (x1 takes the other place)
  double x2, d2;  // expected
  int basis2, rowBasis;
};

void PrintTo(const SlackCase& c, std::ostream* os) { *os << c.name; }

class PostsolveSlack : public ::testing::TestWithParam<SlackCase> {};

TEST_P(PostsolveSlack, SlackMeetsTheRowAsItWas) {
  const SlackCase& c = GetParam();
  Records r(2, 1);
  r.area(1, {{1, 1.0}}).area(2, {{1, 1.0}});
  r.colBounds(1, 0, 5);
  qz::detail::SlackSlots slots{};
  ASSERT_TRUE(qz::detail::packSlack({0, 10, 4, 4}, 1, r.params.infBound, slots));
  r.colBounds(2, slots.lo, slots.up);
  r.obj(2) = slots.obj;
  r.boundCode(2) = slots.code;
  r.status(2) = -13;
  r.obj(1) = c.y;  // x1's cost: d1 = 0 when x1 is basic
  r.x(1) = c.x1;
  r.status(1) = 1 - c.rowBasic;
  r.rowStatus(1) = c.rowBasic;
  r.rowBounds(1, c.negated ? -4 : -6, c.negated ? 6 : 4);
  r.rowScale(1) = c.negated ? -1 : 1;
  r.rhs(1) = c.negated ? -0.5 : 0.5;
  r.y(1) = c.negated ? -c.y : c.y;
  r.list({2});
  r.run();

  EXPECT_DOUBLE_EQ(r.x(2), c.x2);
  EXPECT_DOUBLE_EQ(r.d(2), c.d2);
  EXPECT_EQ(r.basis(2), c.basis2);
  EXPECT_EQ(r.rowBasis(1), c.rowBasis);
  EXPECT_EQ(r.basis(1), 1 - c.rowBasic);
  EXPECT_DOUBLE_EQ(r.y(1), c.y);
  // The slots hold x2's bounds and cost again.
  EXPECT_EQ(r.lo(2), 0);
  EXPECT_EQ(r.up(2), 10);
  EXPECT_EQ(r.obj(2), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveSlack,
    ::testing::Values(
        // The reduced row is basic at x1 = 3: x2 = 1.5 puts the row back at
        // 4 and takes its place in the basis.
        SlackCase{"BasicRow", false, 3, 0, 1, 1.5, 0, 1, 0},
        SlackCase{"BasicRowNegated", true, 3, 0, 1, 1.5, 0, 1, 0},
        // The reduced row sits at 4 with dual -1 (x1 basic at 4.5): x2 stays
        // at its bound 0, nonbasic, with d2 = -y.
        SlackCase{"RowAtItsSide", false, 4.5, -1, 0, 0, 1, 0, 0},
        SlackCase{"RowAtItsSideNegated", true, 4.5, -1, 0, 0, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Row singletons: the row's slots hold which bound of x1 it moved.

struct SingletonCase {
  const char* name;
  double a;               // the stored entry
  double lo1, up1;        // x1's bounds in the reduced LP
  double loMark, upMark;  // the record
  double x1, d1;
  int basis1;
  double scale1;
  int scaleOn;
  double dual;            // expected
  int expectRowBasis, expectBasis1;
  double expectD1;
};

void PrintTo(const SingletonCase& c, std::ostream* os) { *os << c.name; }

class PostsolveRowSingletons : public ::testing::TestWithParam<SingletonCase> {};

TEST_P(PostsolveRowSingletons, BindingRowTakesTheColumnsReducedCost) {
  const SingletonCase& c = GetParam();
  Records r(1, 1);
  r.area(1, {{1, c.a}});
  r.colBounds(1, c.lo1, c.up1).rowBounds(1, c.loMark, c.upMark);
  r.rowStatus(1) = -13 - 1;
  r.list({2});
  r.x(1) = c.x1;
  r.d(1) = c.d1;
  r.status(1) = c.basis1;
  r.scale(1) = c.scale1;
  r.run(c.scaleOn);

  EXPECT_DOUBLE_EQ(r.y(1), c.dual);
  EXPECT_DOUBLE_EQ(r.d(1), c.expectD1);
  EXPECT_EQ(r.rowBasis(1), c.expectRowBasis);
  EXPECT_EQ(r.basis(1), c.expectBasis1);
  EXPECT_DOUBLE_EQ(r.rowX(1), c.a * c.x1);
  EXPECT_EQ(r.rowLo(1), r.rowX(1));
  EXPECT_EQ(r.rowUp(1), r.rowX(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveRowSingletons,
    ::testing::Values(
        // 2 x1 <= 6 made x1 <= 3; cost -1 pushes x1 there: y = -1/2.
        SingletonCase{"UpperBoundFromTheRow", 2, 0, 3, 0, 2, 3, -1, 0, 1, 0, -0.5, 0, 1, 0},
        // -2 x1 <= -4 made x1 >= 2; cost 1 pushes x1 there: y = 1/-2.
        SingletonCase{"LowerBoundFromTheRow", -2, 2, 10, -2, 0, 2, 1, 0, 1, 0, -0.5, 0, 1, 0},
        // -2 x1 >= -6 made x1 <= 3 (the negative entry moved the upper bound);
        // cost -1 pushes x1 there: y = -1/-2, the row at its lower bound.
        SingletonCase{"UpperBoundFromANegativeEntry", -2, 0, 3, 0, -2, 3, -1, 0, 1, 0, 0.5, 0, 1,
                      0},
        // 2 x1 >= 4 made x1 >= 2; cost 1 pushes x1 there: y = 1/2.
        SingletonCase{"LowerBoundFromAPositiveEntry", 2, 2, 10, 2, 0, 2, 1, 0, 1, 0, 0.5, 0, 1, 0},
        // The same negative entry on a column scaled by 2: stored entry -1,
        // marker -1*2, reduced cost -1/2, so y = (-1/2)/(-2/2).
        SingletonCase{"ScaledNegativeEntry", -1, 0, 6, 0, -2, 6, -0.5, 0, 2, 1, 0.5, 0, 1, 0},
        // The row moved no bound: it is basic with dual 0.
        SingletonCase{"NothingMoved", 1, 0, 10, 0, 0, 0, 2, 0, 1, 0, 0, 1, 0, 2},
        // The cost pulls away from the row's bound: the row is not binding.
        SingletonCase{"CostAgainstTheRow", 2, 0, 3, 0, 2, 0, 1, 0, 1, 0, 0, 1, 0, 1},
        // A reduced cost of the wrong sign for where x1 is, as noise: x1 sits at
        // its own lower bound, far from the row's bound, and the row stays basic.
        SingletonCase{"NoiseAwayFromTheRowsBound", 2, 0, 3, 0, 2, 0, -1e-14, 0, 1, 0, 0, 1, 0,
                      -1e-14},
        // Column scaled by 2: stored entry 1, marker 1*2, reduced cost -1/2.
        SingletonCase{"Scaled", 1, 0, 6, 0, 2, 6, -0.5, 0, 2, 1, -0.5, 0, 1, 0},
        SingletonCase{"ScaleFactorsIgnored", 1, 0, 6, 0, 2, 6, -0.5, 0, 2, 0, -0.25, 0, 1, 0},
        // No reduced cost, x1 nonbasic at the bound the row gave it: the row
        // binds and x1 is basic.
        SingletonCase{"NoCostAtTheUpperBoundFromTheRow", 2, 0, 3, 0, 2, 3, 0, 0, 1, 0, 0, 0, 1, 0},
        SingletonCase{"NoCostAtTheLowerBoundFromTheRow", -2, 2, 10, -2, 0, 2, 0, 0, 1, 0, 0, 0, 1,
                      0},
        // No reduced cost, x1 at a bound of its own: nothing moves.
        SingletonCase{"NoCostAtItsOwnBound", 2, 0, 3, 0, 2, 0, 0, 0, 1, 0, 0, 1, 0, 0},
        SingletonCase{"NoCostBasic", 2, 0, 3, 0, 2, 3, 0, 1, 1, 0, 0, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PostsolveRowSingletons, ColumnFixedWithItsRowIsRestoredFirst) {
  // 2 <= 2 x1 <= 2 fixed x1 at 1 (both bounds moved); cost -3.
  Records r(1, 1);
  r.area(1, {{1, 2.0}});
  r.colBounds(1, 1, 1).rowBounds(1, 2, 2);
  r.rowStatus(1) = -14;
  r.status(1) = -3;
  r.list({2, 1});
  r.obj(1) = -3;
  r.run();

  EXPECT_EQ(r.x(1), 1);
  EXPECT_DOUBLE_EQ(r.y(1), -1.5);
  EXPECT_EQ(r.d(1), 0);
  EXPECT_EQ(r.basis(1), 1);
  EXPECT_EQ(r.rowBasis(1), 0);
  EXPECT_DOUBLE_EQ(r.rowX(1), 2);
  EXPECT_EQ(r.rowLo(1), 2);
  EXPECT_EQ(r.rowUp(1), 2);
}

// ---------------------------------------------------------------------------
// Duplicate rows: row 1 = ratio * row 2 was merged into row 2.

struct DuplicateCase {
  const char* name;
  double a11, a12, a21, a22;
  double sideCode, ratio;
  double x1, x2, y2, d1, d2;
  int basis1, basis2, rowBasis2;
  double c1, c2;
  double expectY1, expectY2;  // expected
  int expectRowBasis1, expectRowBasis2;
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class PostsolveDuplicateRows : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(PostsolveDuplicateRows, DualMovesBackWhenTheBindingBoundCameFromTheRemovedRow) {
  const DuplicateCase& c = GetParam();
  Records r(2, 2);
  r.area(1, {{1, c.a11}, {2, c.a21}}).area(2, {{1, c.a12}, {2, c.a22}});
  r.colBounds(1, 0, 10).colBounds(2, 0, 10).rowBounds(1, c.sideCode, c.ratio);
  r.rowBounds(2, -kInf, kInf);  // row 2's own bounds are not read
  r.rowStatus(1) = -19 - 2 - 2;
  r.list({3});
  r.obj(1) = c.c1;
  r.obj(2) = c.c2;
  r.x(1) = c.x1;
  r.x(2) = c.x2;
  r.y(2) = c.y2;
  r.d(1) = c.d1;
  r.d(2) = c.d2;
  r.status(1) = c.basis1;
  r.status(2) = c.basis2;
  r.rowStatus(2) = c.rowBasis2;
  r.run();

  EXPECT_DOUBLE_EQ(r.y(1), c.expectY1);
  EXPECT_DOUBLE_EQ(r.y(2), c.expectY2);
  EXPECT_EQ(r.rowBasis(1), c.expectRowBasis1);
  EXPECT_EQ(r.rowBasis(2), c.expectRowBasis2);
  const double value = c.a11 * c.x1 + c.a12 * c.x2;
  EXPECT_DOUBLE_EQ(r.rowX(1), value);
  EXPECT_EQ(r.rowLo(1), value);
  EXPECT_EQ(r.rowUp(1), value);
  // The reduced costs the solver gave stay right for the original rows.
  EXPECT_DOUBLE_EQ(r.d(1), c.c1 - c.a11 * r.y(1) - c.a21 * r.y(2));
  EXPECT_DOUBLE_EQ(r.d(2), c.c2 - c.a12 * r.y(1) - c.a22 * r.y(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveDuplicateRows,
    ::testing::Values(
        // 1 <= x + y <= 4 into 2 <= 2x + 2y <= 10: row 2's upper bound 8 came
        // from row 1. min -x - 2y: y = 4 on row 2's upper bound, y2 = -1.
        DuplicateCase{"UpperBoundFromTheRemovedRow", 1, 1, 2, 2, 2, 0.5, 0, 4, -1, 1, 0, 0, 1, 0,
                      -1, -2, -2, 0, 0, 1},
        // Same rows, min x + 2y: row 2 binds at its own lower bound 2.
        DuplicateCase{"LowerBoundOfItsOwn", 1, 1, 2, 2, 2, 0.5, 1, 0, 0.5, 0, 1, 1, 0, 0, 1, 2, 0,
                      0.5, 1, 0},
        // 1 <= x + y <= 4 into 1 <= 2x + 2y <= 10: both bounds came from row 1.
        DuplicateCase{"BothBoundsFromTheRemovedRow", 1, 1, 2, 2, 3, 0.5, 1, 0, 0.5, 0, 1, 1, 0, 0,
                      1, 2, 1, 0, 0, 1},
        // x - y >= 1 into -x + y >= -3 (ratio -1): row 2's upper bound -1 came
        // from row 1. min x + y: x = 1 with row 2 binding, y2 = -1.
        DuplicateCase{"NegativeRatio", 1, -1, -1, 1, 2, -1, 1, 0, -1, 0, 2, 1, 0, 0, 1, 1, 1, 0, 0,
                      1},
        // Only the lower bound came from row 1, but the upper one binds.
        DuplicateCase{"OtherSideBinds", 1, 1, 2, 2, 1, 0.5, 0, 4, -1, 1, 0, 0, 1, 0, -1, -2, 0, -1,
                      1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same merges in a scaled problem: entry a_ij is stored as
// a_ij/(s_j*R_i), values as s_j*x_j, costs as c_j/s_j, duals as R_i*y_i and
// reduced costs as d_j/s_j. A row merged before the scaling run was not
// scaled (R = 1) and its ratio was taken from the unscaled rows; a row merged
// afterwards has its own factor and a ratio taken from the stored rows, kept
// over the factor of the row it went into. Mapped back through the factors,
// the answer must be the unscaled one.
struct ScaledDuplicateCase {
  const char* name;
  double a11, a12, a21, a22;  // unscaled rows, row 1 = ratio * row 2
  double sideCode, ratio;
  double x1, x2, y2, c1, c2;  // the unscaled solution of the reduced problem
  double s1, s2, R1, R2;      // column and row factors
  bool mergedAfterScaling;
  double expectY1;            // unscaled
};

void PrintTo(const ScaledDuplicateCase& c, std::ostream* os) { *os << c.name; }

class PostsolveScaledDuplicateRows : public ::testing::TestWithParam<ScaledDuplicateCase> {};

TEST_P(PostsolveScaledDuplicateRows, DualMapsBackThroughBothRowFactors) {
  const ScaledDuplicateCase& c = GetParam();
  const double s[] = {c.s1, c.s2};
  const double R[] = {c.R1, c.R2};
  const double a[2][2] = {{c.a11, c.a12}, {c.a21, c.a22}};
  const double cost[] = {c.c1, c.c2};
  const double x[] = {c.x1, c.x2};
  double stored[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) stored[i][j] = a[i][j] / (s[j] * R[i]);
  const double record =
      c.mergedAfterScaling ? stored[0][0] / stored[1][0] / c.R2 : c.ratio;

  Records r(2, 2);
  r.area(1, {{1, stored[0][0]}, {2, stored[1][0]}}).area(2, {{1, stored[0][1]}, {2, stored[1][1]}});
  r.colBounds(1, 0, 10 * c.s1).colBounds(2, 0, 10 * c.s2).rowBounds(1, c.sideCode, record);
  r.rowBounds(2, -kInf, kInf);
  r.rowStatus(1) = -19 - 2 - 2;
  r.list({3});
  for (int j = 1; j <= 2; ++j) {
    r.obj(j) = cost[j - 1] / s[j - 1];
    r.x(j) = s[j - 1] * x[j - 1];
    const double dj = cost[j - 1] - a[0][j - 1] * 0 - a[1][j - 1] * c.y2;
    r.d(j) = dj / s[j - 1];
    r.scale(j) = s[j - 1];
  }
  r.y(2) = c.R2 * c.y2;
  r.rowScale(1) = c.R1;
  r.rowScale(2) = c.R2;
  r.status(1) = 0;
  r.status(2) = 1;
  r.rowStatus(2) = 0;
  r.run(1);

  const double y1 = r.y(1) / c.R1;
  const double y2 = r.y(2) / c.R2;
  EXPECT_NEAR(y1, c.expectY1, 1e-12);
  EXPECT_EQ(y2, 0.0);
  EXPECT_EQ(r.rowBasis(1), 0);
  EXPECT_EQ(r.rowBasis(2), 1);
  EXPECT_NEAR(r.rowX(1) * c.R1, c.a11 * c.x1 + c.a12 * c.x2, 1e-12);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(r.d(j) * s[j - 1], cost[j - 1] - a[0][j - 1] * y1 - a[1][j - 1] * y2, 1e-12)
        << "d = c - A'y, column " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveScaledDuplicateRows,
    ::testing::Values(
        // The first case of the unscaled table: y1 = -1/0.5.
        ScaledDuplicateCase{"MergedBeforeScaling", 1, 1, 2, 2, 2, 0.5, 0, 4, -1, -1, -2, 2, 4, 1,
                            5, false, -2},
        ScaledDuplicateCase{"MergedAfterScaling", 1, 1, 2, 2, 2, 0.5, 0, 4, -1, -1, -2, 2, 4, 3,
                            5, true, -2},
        // x - y >= 1 into -x + y >= -3: y1 = -1/-1.
        ScaledDuplicateCase{"NegativeRatioMergedAfterScaling", 1, -1, -1, 1, 2, -1, 1, 0, -1, 1,
                            1, 0.5, 8, 0.25, 3, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Merged columns: column 1 (entries rho times those of column 2) was merged
// into column 2, which carried x2 + rho*x1. Row 3 was removed before the
// merge and holds entries of both columns that are not parallel.

struct MergedCase {
  const char* name;
  double rho;
  int flags;
  double loSlot1, upSlot1;  // the record: the term's range, or k's old bound
  double lo2, up2;          // the merged column's bounds
  double a1[3], a2[3];      // column entries in rows 1..3
  double scale2;
  int scaleOn;
  double X;                 // the solver's value of column 2
  // expected
  double x1, x2;
  int basis1, basis2;
  double lo1, up1, newLo2, newUp2;
};

void PrintTo(const MergedCase& c, std::ostream* os) { *os << c.name; }

class PostsolveMergedColumns : public ::testing::TestWithParam<MergedCase> {};

TEST_P(PostsolveMergedColumns, MergedValueIsSplitWithinBothColumnsBounds) {
  const MergedCase& c = GetParam();
  Records r(2, 3);
  r.area(1, {{1, c.a1[0]}, {2, c.a1[1]}, {3, c.a1[2]}});
  r.area(2, {{1, c.a2[0]}, {2, c.a2[1]}, {3, c.a2[2]}});
  r.colBounds(1, c.loSlot1, c.upSlot1).colBounds(2, c.lo2, c.up2);
  r.rowBounds(1, -kInf, 100).rowBounds(2, -kInf, 100).rowBounds(3, -kInf, 100);
  r.status(1) = -19 - 2;
  r.boundCode(1) = c.flags;
  r.rowStatus(3) = -5;
  r.list({5, 1});
  r.obj(1) = c.rho;
  r.obj(2) = 2 / c.scale2;
  r.scale(2) = c.scale2;
  r.x(2) = c.X;
  r.y(1) = 0.1;
  r.y(2) = 0.2;
  r.d(2) = (2 - (c.a2[0] * c.scale2 * 0.1 + c.a2[1] * c.scale2 * 0.2)) / c.scale2;
  r.status(2) = 1;
  r.run(c.scaleOn);

  EXPECT_DOUBLE_EQ(r.x(1), c.x1);
  EXPECT_DOUBLE_EQ(r.x(2), c.x2);
  EXPECT_EQ(r.basis(1), c.basis1);
  EXPECT_EQ(r.basis(2), c.basis2);
  EXPECT_DOUBLE_EQ(r.lo(1), c.lo1);
  EXPECT_DOUBLE_EQ(r.up(1), c.up1);
  EXPECT_DOUBLE_EQ(r.lo(2), c.newLo2);
  EXPECT_DOUBLE_EQ(r.up(2), c.newUp2);
  EXPECT_DOUBLE_EQ(r.obj(1), c.rho * 2);  // original cost of column 1
  // Reduced cost of column 1 in the original units: c1 - a1'y.
  EXPECT_DOUBLE_EQ(r.d(1), c.rho * 2 - (c.a1[0] * 0.1 + c.a1[1] * 0.2));
  // Rows kept in the problem see the same sum; row 3 sees both values.
  EXPECT_DOUBLE_EQ(r.rowX(1), c.a2[0] * c.X);
  EXPECT_DOUBLE_EQ(r.rowX(3), c.a1[2] * c.x1 + c.a2[2] * c.x2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveMergedColumns,
    ::testing::Values(
        // x1 in [0, 3], x2 in [1, 5], rho 0.5: the term 0.5 x1 in [0, 1.5], the sum in [1, 6.5].
        MergedCase{"TermAtItsLowerEnd", 0.5, 0, 0, 1.5, 1, 6.5, {1, 2, 1}, {2, 4, 1}, 1, 0, 4,
                   0, 4, 0, 1, 0, 3, 1, 5},
        MergedCase{"PartnerOnItsUpperBound", 0.5, 0, 0, 1.5, 1, 6.5, {1, 2, 1}, {2, 4, 1}, 1, 0, 6,
                   2, 5, 1, 0, 0, 3, 1, 5},
        // x1 in [0, inf), rho -2: the term in (-inf, 0]; x2 had [1, 5], the sum (-inf, 5].
        MergedCase{"OpenTermPartnerOnItsLowerBound", -2, 4, 1, 0, -kInf, 5, {-2, -4, 5},
                   {1, 2, 1}, 1, 0, -3, 2, 1, 1, 0, 0, kInf, 1, 5},
        MergedCase{"OpenTermAtZero", -2, 4, 1, 0, -kInf, 5, {-2, -4, 5}, {1, 2, 1}, 1, 0, 3, 0, 3,
                   0, 1, 0, kInf, 1, 5},
        // Column 2 scaled by 2 (stored entries halved, value and bounds doubled).
        MergedCase{"ScaledPartner", 0.5, 0, 0, 1.5, 2, 13, {1, 2, 1}, {1, 2, 0.5}, 2, 1, 12, 2, 10,
                   1, 0, 0, 3, 2, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// A merged column that a forcing row fixed later: its slots hold that row's
// record (the value and the row's direction), not the bounds of the sum. The
// sum sat at one end of its range, and both parts sit at the same end of
// theirs. Column 1 (entries rho times column 2's) merged into column 2; row 2
// forced column 2 afterwards, row 3 left before the merge, row 1 stays (its
// dual enters the reduced costs).
struct ForcedMergeCase {
  const char* name;
  double rho;
  double lo1, up1;  // column 1's own bounds
  double lo2, up2;  // column 2's own bounds
  double a2;        // column 2's entry in the forcing row
  double sigma;     // the forcing row's direction
  double x1, x2;    // expected
};

void PrintTo(const ForcedMergeCase& c, std::ostream* os) { *os << c.name; }

class PostsolveForcedMergedColumns : public ::testing::TestWithParam<ForcedMergeCase> {};

TEST_P(PostsolveForcedMergedColumns, BothPartsSitAtTheEndTheForcingRowChose) {
  const ForcedMergeCase& c = GetParam();
  const double termLo = c.rho > 0 ? c.rho * c.lo1 : c.rho * c.up1;
  const double termUp = c.rho > 0 ? c.rho * c.up1 : c.rho * c.lo1;
  const bool atUpper = c.sigma * c.a2 > 0;
  const double X = atUpper ? termUp + c.up2 : termLo + c.lo2;
  Records r(2, 3);
  r.area(1, {{1, c.rho}, {2, c.rho * c.a2}, {3, 1.0}});
  r.area(2, {{1, 1.0}, {2, c.a2}, {3, -1.0}});
  r.colBounds(1, termLo, termUp).colBounds(2, X, c.sigma);
  r.rowBounds(1, -kInf, 100).rowBounds(3, -kInf, 100);
  if (c.sigma > 0)
    r.rowBounds(2, c.a2 * X, kInf);
  else
    r.rowBounds(2, -kInf, c.a2 * X);
  r.status(1) = -19 - 2;
  r.obj(1) = c.rho;
  r.status(2) = -5;
  r.obj(2) = 2;
  r.rowStatus(2) = -5;
  r.rowStatus(3) = -5;
  r.list({5, 1, 4, 2});
  r.y(1) = 0.1;
  r.run();

  EXPECT_DOUBLE_EQ(r.x(1), c.x1);
  EXPECT_DOUBLE_EQ(r.x(2), c.x2);
  EXPECT_GE(r.x(1), c.lo1);
  EXPECT_LE(r.x(1), c.up1);
  EXPECT_GE(r.x(2), c.lo2);
  EXPECT_LE(r.x(2), c.up2);
  // Column 1 is nonbasic; column 2 and the forcing row share one basic
  // position as the row's dual decided.
  EXPECT_EQ(r.basis(1), 0);
  EXPECT_EQ(r.basis(2) + r.rowBasis(2), 1);
  EXPECT_DOUBLE_EQ(r.lo(1), c.lo1);
  EXPECT_DOUBLE_EQ(r.up(1), c.up1);
  EXPECT_DOUBLE_EQ(r.obj(1), c.rho * 2);
  EXPECT_DOUBLE_EQ(r.d(1), c.rho * r.d(2));
  EXPECT_DOUBLE_EQ(r.rowX(2), c.a2 * X);
  EXPECT_DOUBLE_EQ(r.rowX(3), c.x1 - c.x2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveForcedMergedColumns,
    ::testing::Values(
        // x1 in [0, 3], x2 in [1, 5], rho 0.5: the sum in [1, 6.5].
        ForcedMergeCase{"ForcedToTheUpperEnd", 0.5, 0, 3, 1, 5, 4, 1, 3, 5},
        ForcedMergeCase{"ForcedToTheLowerEnd", 0.5, 0, 3, 1, 5, 4, -1, 0, 1},
        ForcedMergeCase{"NegativeEntryForcedToTheUpperEnd", 0.5, 0, 3, 1, 5, -4, -1, 3, 5},
        // x1 in [0, 1], rho -2: the term in [-2, 0], the sum in [-1, 5].
        ForcedMergeCase{"NegativeRatioAtTheUpperEnd", -2, 0, 1, 1, 5, 4, 1, 0, 5},
        ForcedMergeCase{"NegativeRatioAtTheLowerEnd", -2, 0, 1, 1, 5, 4, -1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Rows that need nothing but their value.

TEST(PostsolveRemovedRows, DependentAndRedundantRowsAreBasicAtTheirValues) {
  // Row 2 (x1 + x2 = 3) depended on row 1; row 3 (-5 <= x1 - x2 <= 5) was redundant.
  Records r(2, 3);
  r.area(1, {{1, 1.0}, {2, 1.0}, {3, 1.0}}).area(2, {{1, 1.0}, {2, 1.0}, {3, -1.0}});
  r.colBounds(1, 0, 10).colBounds(2, 0, 10);
  r.rowBounds(1, 3, 3).rowBounds(2, 3, 3).rowBounds(3, -5, 5);
  r.rowStatus(2) = -11;
  r.rowStatus(3) = -5;
  r.list({4, 5});
  r.rhs(2) = 3;  // the equality value stays in a dependent row's shift
  r.x(1) = 2;
  r.x(2) = 1;
  r.y(1) = 0.3;
  r.y(2) = 4;
  r.y(3) = 5;
  r.run();

  EXPECT_EQ(r.rowX(2), 3);
  EXPECT_DOUBLE_EQ(r.rowX(3), 1);
  EXPECT_DOUBLE_EQ(r.rowX(1), 3 + 3);  // kept row: its lower bound added back
  EXPECT_EQ(r.y(2), 0);
  EXPECT_EQ(r.y(3), 0);
  EXPECT_EQ(r.y(1), 0.3);
  EXPECT_EQ(r.rowBasis(2), 1);
  EXPECT_EQ(r.rowBasis(3), 1);
  EXPECT_EQ(r.rowLo(3), -5);
  EXPECT_EQ(r.rowUp(3), 5);
}

// ---------------------------------------------------------------------------
// List entries no removal writes: the walk stays inside the arrays and leaves
// the column at a finite bound.

struct UnrecordedCase {
  const char* name;
  int code;
  int follower;  // list entry after the column, 0 for none
  double lo, up, value;
};

void PrintTo(const UnrecordedCase& c, std::ostream* os) { *os << c.name; }

class PostsolveUnrecordedColumns : public ::testing::TestWithParam<UnrecordedCase> {};

TEST_P(PostsolveUnrecordedColumns, AreLeftNonbasicAtAFiniteBound) {
  const UnrecordedCase& c = GetParam();
  Records r(2, 1);
  r.area(1, {{1, 2.0}}).area(2, {{1, 1.0}});
  r.colBounds(1, c.lo, c.up).colBounds(2, 0, 1).rowBounds(1, -kInf, 100);
  r.status(1) = c.code;
  r.status(2) = -8;
  r.list(c.follower == 0 ? std::vector<int>{1} : std::vector<int>{1, c.follower});
  r.obj(1) = 1.5;
  r.y(1) = 0.25;
  r.run();

  EXPECT_EQ(r.x(1), c.value);
  EXPECT_EQ(r.basis(1), 0);
  EXPECT_DOUBLE_EQ(r.d(1), 1.5 - 2 * 0.25);
  EXPECT_EQ(r.lo(1), c.lo);
  EXPECT_EQ(r.up(1), c.up);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveUnrecordedColumns,
    ::testing::Values(UnrecordedCase{"UnknownCode", -9, 0, 2, 5, 2},
                      UnrecordedCase{"ActiveCode", 0, 0, -kInf, 5, 5},
                      UnrecordedCase{"FreeColumn", -13, 0, -kInf, kInf, 0},
                      UnrecordedCase{"SingletonWithoutItsRow", -4, 0, 1, 2, 1},
                      UnrecordedCase{"SubstitutionFollowedByAColumn", -10, 2, 1, 2, 1},
                      UnrecordedCase{"MergedIntoAMissingColumn", -19 - 7, 0, 3, 4, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// From presolveDriver to ts_pstsol.

// An optimal basis of the original problem, on top of expectOptimal: m basic
// items whose matrix (columns of A, unit columns of rows) is nonsingular, a
// basic item without reduced cost or dual value, and a nonbasic item at one of
// its own bounds, so that a simplex method could start from it.
void expectOptimalBasis(const qztest::Lp& lp, const std::vector<double>& x,
                        const std::vector<double>& y, const std::vector<double>& d,
                        const std::vector<int>& basis) {
  expectOptimal(lp, x, y, d);
  const double tol = 1e-9;
  const int n = lp.n(), m = lp.m();
  auto at = [&](double v, double lo, double up) {
    return std::fabs(v - lo) <= tol * (1 + std::fabs(lo)) ||
           std::fabs(v - up) <= tol * (1 + std::fabs(up));
  };
  std::vector<double> activity(static_cast<std::size_t>(m), 0.0);
  for (int j = 1; j <= n; ++j)
    for (const auto& e : lp.column(j))
      activity[static_cast<std::size_t>(e.row - 1)] += e.value * x[static_cast<std::size_t>(j - 1)];

  // Basis matrix, dense, one column per basic item.
  std::vector<std::vector<double>> B;
  for (int j = 1; j <= n; ++j) {
    const auto k = static_cast<std::size_t>(j - 1);
    if (basis[k] == 1) {
      EXPECT_NEAR(d[k], 0, tol) << "basic column " << j;
      std::vector<double> col(static_cast<std::size_t>(m), 0.0);
      for (const auto& e : lp.column(j)) col[static_cast<std::size_t>(e.row - 1)] += e.value;
      B.push_back(col);
    } else {
      EXPECT_EQ(basis[k], 0) << "column " << j;
      EXPECT_TRUE(at(x[k], lp.colLo(j), lp.colUp(j)))
          << "nonbasic column " << j << " at " << x[k] << ", off its bounds";
    }
  }
  for (int i = 1; i <= m; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if (basis[static_cast<std::size_t>(n + i - 1)] == 1) {
      EXPECT_NEAR(y[k], 0, tol) << "basic row " << i;
      std::vector<double> col(static_cast<std::size_t>(m), 0.0);
      col[k] = 1.0;
      B.push_back(col);
    } else {
      EXPECT_EQ(basis[static_cast<std::size_t>(n + i - 1)], 0) << "row " << i;
      EXPECT_TRUE(at(activity[k] - lp.shift(i), lp.rowLo(i), lp.rowUp(i)))
          << "nonbasic row " << i << " off its bounds";
    }
  }
  ASSERT_EQ(static_cast<int>(B.size()), m) << "basic items";
  // Gaussian elimination with partial pivoting, B held by columns.
  const std::size_t size = B.size();
  for (std::size_t c = 0; c < size; ++c) {
    std::size_t best = c;
    for (std::size_t r = c + 1; r < size; ++r)
      if (std::fabs(B[c][r]) > std::fabs(B[c][best])) best = r;
    ASSERT_GT(std::fabs(B[c][best]), 1e-12) << "the basis matrix is singular";
    for (auto& col : B) std::swap(col[c], col[best]);
    for (std::size_t k = c + 1; k < size; ++k) {
      const double f = B[k][c] / B[c][c];
      for (std::size_t r = c; r < size; ++r) B[k][r] -= f * B[c][r];
    }
  }
}

TEST(PostsolveRoundTrip, FixedColumnRowSingletonAndColumnSingletonComeBackOptimal) {
  // min x1 - x2 + x3 + 2 x4
  //   row 1: 2 x1 + x4 = 7            (x4 fixed at 1 leaves 2 x1 = 6: x1 fixed at 3)
  //   row 2: x1 + x2 + x4 <= 6        (stays, as x2 <= 2)
  //   row 3: x1 + x2 + x3 >= 2        (x3 free: leaves with row 3, y3 = 1)
  qztest::Lp lp({{2, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}});
  lp.row(1, 7, 7).row(2, -kInf, 6).row(3, 2, kInf);
  lp.col(1, 0, 5).col(2, 0, 5).col(3, -kInf, kInf).col(4, 1, 1);
  lp.cost(1, 1).cost(2, -1).cost(3, 1).cost(4, 2);
  qztest::Workspace ws(lp);
  ws.runDriver();
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.status(4), -3);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{4 + 1, 1, 3, 4 + 3}));
  ASSERT_GE(ws.status(2), -1);
  ASSERT_GE(ws.rowStatus(2), -1);

  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  EXPECT_EQ(rt.activeRows, 1);
  EXPECT_EQ(rt.activeCols, 1);
  EXPECT_EQ(rt.rowPerm.values(), (std::vector<int>{3, 1, 2}));

  // The reduced problem: min -2 x2 over x2 in [0, 5] with x2 + 4 <= 6.
  ASSERT_DOUBLE_EQ(ws.obj(2), -2);
  ASSERT_DOUBLE_EQ(ws.rowShift(2), -4);
  ASSERT_EQ(ws.rowUp(2), 6);
  ASSERT_EQ(ws.up(2), 5);
  // Solved by hand: x2 = 2 basic, the row binds with y2 = -2.
  rt.x(2) = 2;
  rt.y(2) = -2;
  rt.d(2) = 0;
  ws.status(2) = 1;
  ws.status(4 + 2) = 0;
  EXPECT_DOUBLE_EQ(ws.objConst + ws.obj(2) * 2, 3 - 2 - 3 + 2);
  rt.postsolve();

  EXPECT_EQ(rt.columnValues(), (std::vector<double>{3, 2, -3, 1}));
  EXPECT_EQ(rt.y.values(), (std::vector<double>{1, -2, 1}));
  EXPECT_EQ(rt.d.values(), (std::vector<double>{0, 0, 0, 3}));
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(rt.x(4 + 1), 7);
  EXPECT_EQ(rt.x(4 + 2), 6);
  EXPECT_EQ(rt.x(4 + 3), 2);
  expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

TEST(PostsolveRoundTrip, BoundsMovedOntoAnEmptiedPartnerComeBackOptimal) {
  // min x1 over x1 + x2 = 4 (row 1) and x2 <= 0.9 (row 2), x1 in [0, 3.5],
  // x2 in [0, 1]. With bound mode 1 row 2 becomes x2's bound, x1 moves its
  // upper bound onto x2 (x2 >= 0.5) and leaves with row 1 (y1 = 1); x2 is
  // left without entries and costs -1, so it goes to its upper bound 0.9.
  // The dual checks are off, so that x2 reaches the permutation empty.
  qztest::Lp lp({{1, 1}, {0, 1}});
  lp.row(1, 4, 4).row(2, -kInf, 0.9).col(1, 0, 3.5).col(2, 0, 1).cost(1, 1);
  qztest::Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DEFAULT & ~(QZ_PROC_CHEPDU | QZ_PROC_DUCHEK), .boundMode = 1});
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{2 + 2, 1, 2 + 1}));
  ASSERT_EQ(ws.boundCode(1), 4 * 2 + 1);

  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  ASSERT_EQ(ws.status(2), QZ_STATUS_EMPTY_COLUMN);
  EXPECT_EQ(rt.activeCols, 0);
  EXPECT_EQ(rt.activeRows, 0);
  ASSERT_DOUBLE_EQ(ws.obj(2), -1);
  ASSERT_DOUBLE_EQ(ws.lo(2), 0.5);
  ASSERT_DOUBLE_EQ(ws.up(2), 0.9);
  // The column taken out by the permutation: at the bound its cost favours.
  rt.x(2) = 0.9;
  rt.d(2) = ws.obj(2);
  ws.status(2) = 0;
  rt.postsolve();

  EXPECT_DOUBLE_EQ(rt.x(1), 3.1);
  EXPECT_DOUBLE_EQ(rt.x(2), 0.9);
  EXPECT_DOUBLE_EQ(rt.y(1), 1);
  EXPECT_DOUBLE_EQ(rt.y(2), -1);
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 1, 0, 0}));
  expectOptimal(lp, rt.columnValues(), rt.y.values(), rt.d.values());
}

// The partner of a column singleton left fixed by the move, its bounds a
// rounding residue apart. min 4 x1 - x2 subject to 3 x1 + 2 x2 = 1, x1 <= 1,
// x2 in [-3, -1]: x1 moves x1 <= 1 onto x2 >= (1/3 - 1)/(2/3), which rounds
// to just below -1, and leaves with the row; the driver then removes x2 as
// fixed. x2 sits at its own upper bound (d2 = -11/3), so x1 is basic.
TEST(PostsolveRoundTrip, PartnerFixedByTheMoveKeepsTheSingletonBasic) {
  qztest::Lp lp({{3, 2}});
  lp.row(1, 1, 1).col(1, 0, 1).col(2, -3, -1).cost(1, 4).cost(2, -1);
  qztest::Workspace ws(lp);
  ws.runDriver({.procMask = QZ_PROC_DEFAULT & ~(QZ_PROC_CHEPDU | QZ_PROC_DUCHEK), .boundMode = 1});
  ASSERT_EQ(ws.resultCode, 2);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{1, 3, 2}));
  ASSERT_EQ(ws.status(1), -4);
  ASSERT_EQ(ws.status(2), -8);
  ASSERT_EQ(ws.boundCode(1), 4 * 2 + 1);

  RoundTrip rt(ws);
  rt.postsolve();
  EXPECT_DOUBLE_EQ(rt.x(1), 1);
  EXPECT_DOUBLE_EQ(rt.x(2), -1);
  EXPECT_DOUBLE_EQ(rt.y(1), 4.0 / 3);
  EXPECT_DOUBLE_EQ(rt.d(2), -11.0 / 3);
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 0, 0}));
  expectOptimalBasis(lp, rt.columnValues(), rt.y.values(), rt.d.values(), rt.basis.values());
}

// 2 <= -3 x1 <= 2 with x1 >= -1 and no cost: the row fixes x1 at -2/3, off
// x1's own bounds, so x1 is basic and the row is the nonbasic one.
TEST(PostsolveRoundTrip, ColumnFixedByItsRowWithoutCostIsBasic) {
  qztest::Lp lp({{-3}});
  lp.row(1, 2, 2).col(1, -1, kInf);
  qztest::Workspace ws(lp);
  ws.runDriver();
  ASSERT_EQ(ws.resultCode, 2);
  ASSERT_EQ(ws.eliminated(), (std::vector<int>{2, 1}));
  ASSERT_EQ(ws.rowStatus(1), -14);

  RoundTrip rt(ws);
  rt.postsolve();
  EXPECT_DOUBLE_EQ(rt.x(1), -2.0 / 3);
  EXPECT_EQ(rt.basis.values(), (std::vector<int>{1, 0}));
  expectOptimalBasis(lp, rt.columnValues(), rt.y.values(), rt.d.values(), rt.basis.values());
}

// A column whose bounds meet within fixTol but are not equal, fixed by the
// driver at its start or after its loop: postsolve gives it the value its
// rows' shifts and the objective constant were built with.
struct FixedValueCase {
  const char* name;
  qztest::Lp lp;
  qztest::RunOptions run;
  double value;  // the column's value in the reduced problem's offsets
};

void PrintTo(const FixedValueCase& c, std::ostream* os) { *os << c.name; }

class PostsolveFixedValue : public ::testing::TestWithParam<FixedValueCase> {};

TEST_P(PostsolveFixedValue, ColumnComesBackAtTheValueItLeftAt) {
  const FixedValueCase& c = GetParam();
  // Column 1 costs 1e8, column 2 nothing; row 2 keeps x2 in the problem.
  qztest::Workspace ws(c.lp);
  ws.runDriver(c.run);
  ASSERT_EQ(ws.resultCode, 0);
  ASSERT_LT(ws.status(1), -1);
  ASSERT_GE(ws.status(2), -1);
  EXPECT_EQ(ws.lo(1), c.value);
  EXPECT_EQ(ws.up(1), c.value);
  EXPECT_EQ(ws.objConst, 1e8 * c.value);

  RoundTrip rt(ws);
  rt.permute();
  ASSERT_EQ(rt.resultCode, 0);
  ASSERT_EQ(rt.activeCols, 1);
  // The reduced problem: x2 >= 0 without cost, in a row it cannot leave
  // (row 2 <= 100 less x1's share): x2 = 0 at its bound, the row basic.
  ws.status(2) = 0;
  ws.status(2 + 2) = 1;
  rt.postsolve();

  EXPECT_EQ(rt.x(1), c.value);
  EXPECT_DOUBLE_EQ(rt.x(2 + 2), c.value);  // row 2: x1 + x2
  EXPECT_EQ(ws.objConst, c.lp.cost(1) * rt.x(1));
  expectOptimalBasis(c.lp, rt.columnValues(), rt.y.values(), rt.d.values(), rt.basis.values());
}

qztest::Lp fixedValueLp(double lo1, double up1, double rowLo1, double rowUp1) {
  qztest::Lp lp({{1, 0}, {1, 1}});
  lp.row(1, rowLo1, rowUp1).row(2, -kInf, 100).col(1, lo1, up1).col(2, 0, 10).cost(1, 1e8);
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsolveFixedValue,
    ::testing::Values(
        // Slots [0, 1e-11] from the caller: removed at the start.
        FixedValueCase{"FixedByTheCaller", fixedValueLp(0, 1e-11, -kInf, kInf),
                       {.procMask = 0}, 1e-11},
        // Row 1 narrows x1 to [1, 1 + 1e-11] (bound mode 1): removed after the loop.
        FixedValueCase{"FixedByThePasses", fixedValueLp(0, 10, 1, 1 + 1e-11),
                       {.procMask = QZ_PROC_ROWSNG, .boundMode = 1}, 1 + 1e-11}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
