#include "numerical_traps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "rng.hpp"

namespace qzrandom {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The LP as rows of (column, value) with the planted point, duals and
// reduced costs; finish() turns it into a Planted with c = A^T y + d.
class TrapBuilder {
 public:
  explicit TrapBuilder(std::uint64_t seed) : rng_(seed) {}

  // A column at its lower bound, at its upper bound, or strictly between.
  int boxedColumn(double lo, double up) {
    const int state = rng_.between(0, 2);
    const double x = state == 0 ? lo : state == 1 ? up : rng_.nice(lo + 0.125 * (up - lo), up - 0.125 * (up - lo));
    const double d = state == 0 ? rng_.nice(0, 2) : state == 1 ? -rng_.nice(0, 2) : 0.0;
    return addColumn(lo, up, x, d);
  }
  int addColumn(double lo, double up, double x, double d) {
    lo_.push_back(lo);
    up_.push_back(up);
    x_.push_back(x);
    d_.push_back(d);
    return static_cast<int>(x_.size()) - 1;
  }
  // An equality row at the activity of the planted point, with dual y.
  int equality(std::vector<std::pair<int, double>> entries, double y) {
    double a = 0;
    for (const auto& [j, v] : entries) a += v * x_[j];
    rows_.push_back(std::move(entries));
    rhs_.push_back(a);
    y_.push_back(y);
    return static_cast<int>(rows_.size()) - 1;
  }
  const std::vector<std::pair<int, double>>& row(int i) const { return rows_[i]; }
  Rng& rng() { return rng_; }
  void note(std::string what) { structures_.push_back(std::move(what)); }

  Planted finish() {
    Planted p;
    qz::LP& lp = p.lp;
    const int n = static_cast<int>(x_.size()), m = static_cast<int>(rows_.size());
    lp.numRows = m;
    lp.numCols = n;
    std::vector<std::vector<std::pair<int, double>>> byCol(n);
    for (int i = 0; i < m; ++i)
      for (const auto& [j, v] : rows_[i]) byCol[j].emplace_back(i, v);
    lp.colStart.assign(1, 0);
    lp.cost = d_;
    for (int j = 0; j < n; ++j) {
      for (const auto& [i, v] : byCol[j]) {
        lp.rowIndex.push_back(i);
        lp.value.push_back(v);
        lp.cost[j] += v * y_[i];
      }
      lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
    }
    lp.colLower = lo_;
    lp.colUpper = up_;
    lp.rowLower = rhs_;
    lp.rowUpper = rhs_;
    p.kind = Kind::feasible;
    p.x = x_;
    p.rowDual = y_;
    p.reducedCost = d_;
    p.optimum = 0;
    for (int j = 0; j < n; ++j) p.optimum += lp.cost[j] * x_[j];
    p.structures = std::move(structures_);
    for (int i = 0; i < m; ++i) p.rowNames.push_back(itemName('R', i));
    for (int j = 0; j < n; ++j) p.colNames.push_back(itemName('C', j));
    return p;
  }

 private:
  Rng rng_;
  std::vector<double> lo_, up_, x_, d_;
  std::vector<std::vector<std::pair<int, double>>> rows_;
  std::vector<double> rhs_, y_;
  std::vector<std::string> structures_;
};

void badlyScaledDependentRows(TrapBuilder& b) {
  Rng& rng = b.rng();
  // One power of ten for the block: rows of 1e-9 in one block, near 1 in
  // another, each row's entries within a factor of 8 of each other.
  static constexpr double kPowers[] = {1e-9, 1e-8, 1e-6, 1e-3, 1.0, 1e3};
  const double scale = kPowers[rng.between(0, 5)];
  const int n = rng.between(3, 6);
  std::vector<int> cols;
  for (int k = 0; k < n; ++k) cols.push_back(b.boxedColumn(0, rng.nice(1, 4) * 1e4));
  // k independent rows: each holds a column of its own (the diagonal of a
  // triangle) besides random others, so no combination of them cancels.
  const int k = rng.between(2, std::min(n, 4));
  std::vector<int> rows;
  for (int r = 0; r < k; ++r) {
    std::vector<std::pair<int, double>> entries;
    for (int t = r; t < n; ++t)
      if (t == r || rng.chance(0.6))
        entries.emplace_back(cols[t], scale * rng.sign() * rng.nice(0.5, 4));
    rows.push_back(b.equality(std::move(entries), rng.sign() * rng.nice(0, 2)));
  }
  // The combination of two of them.
  const int r1 = rng.between(0, k - 1);
  int r2 = rng.between(0, k - 2);
  if (r2 >= r1) ++r2;
  const double f1 = rng.sign() * rng.nice(0.5, 3);
  const double f2 = rng.sign() * rng.nice(0.5, 3);
  std::vector<double> dense(static_cast<std::size_t>(cols.back() + 1), 0.0);
  for (const auto& [j, v] : b.row(rows[r1])) dense[j] += f1 * v;
  for (const auto& [j, v] : b.row(rows[r2])) dense[j] += f2 * v;
  std::vector<std::pair<int, double>> sum;
  for (const int j : cols)
    if (dense[j] != 0.0) sum.emplace_back(j, dense[j]);
  const int dep = b.equality(std::move(sum), 0.0);
  b.note("dependent row " + std::to_string(dep));
}

void cancelledSmallRhs(TrapBuilder& b) {
  Rng& rng = b.rng();
  const double t = rng.chance(0.5) ? 1e-6 : 1e-7;
  const double big = rng.chance(0.5) ? 5e4 : 2e5;
  const double a = rng.nice(1, 5);
  const double lambda = rng.between(2, 4);
  const double delta = rng.between(1, 2);
  const double lo = rng.nice(0.5, 2);
  const double up = lo + rng.nice(1, 3);
  // s strictly inside its bounds, f free: both basic, reduced costs 0.
  const int s = b.addColumn(lo, up, rng.nice(lo + 0.25, up - 0.25), 0.0);
  const int f = b.addColumn(-kInf, kInf, rng.sign() * rng.nice(1, 10), 0.0);
  const int r1 = b.equality({{s, t * a}, {f, big}}, rng.sign() * rng.nice(0.125, 2));
  b.equality({{s, -t * (lambda + delta) * a}, {f, -lambda * big}}, rng.sign() * rng.nice(0.125, 2));
  b.note("cancelled pair " + std::to_string(r1));
}

}  // namespace

const char* toString(Trap trap) {
  switch (trap) {
    case Trap::badlyScaledDependentRows: return "badly scaled dependent rows";
    case Trap::cancelledSmallRhs: return "cancelled small right-hand sides";
  }
  return "?";
}

Planted generateTrap(std::uint64_t seed, Trap trap) {
  TrapBuilder b(seed);
  const int blocks = b.rng().between(1, 3);
  for (int k = 0; k < blocks; ++k) {
    if (trap == Trap::badlyScaledDependentRows)
      badlyScaledDependentRows(b);
    else
      cancelledSmallRhs(b);
  }
  return b.finish();
}

}  // namespace qzrandom
