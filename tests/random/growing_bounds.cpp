#include "growing_bounds.hpp"

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "rng.hpp"

namespace qzrandom {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// One of a few values.
double pick(Rng& draw, std::initializer_list<double> values) {
  return values.begin()[draw.below(static_cast<int>(values.size()))];
}

// Appends columns given as (row, value) lists to the LP's column file.
struct Block {
  qz::LP& lp;
  Planted& p;

  int addRow(double lo, double up) {
    lp.rowLower.push_back(lo);
    lp.rowUpper.push_back(up);
    p.rowNames.push_back(itemName('G', lp.numRows));
    return lp.numRows++;
  }
  void addColumn(const std::vector<std::pair<int, double>>& entries, double cost, double lo,
                 double up) {
    for (const auto& [i, v] : entries) {
      lp.rowIndex.push_back(i);
      lp.value.push_back(v);
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
    // The costs are read as a minimisation's.
    lp.cost.push_back(lp.sense == qz::Sense::maximise ? -cost : cost);
    lp.colLower.push_back(lo);
    lp.colUpper.push_back(up);
    if (!lp.integer.empty()) lp.integer.push_back(0);
    p.colNames.push_back(itemName('H', lp.numCols));
    ++lp.numCols;
  }
};

void addDualGrowth(Block& b, Rng& draw, int k) {
  std::vector<int> rows;
  std::vector<double> sense;  // +1: the row is >= its side, -1: <=
  for (int t = 0; t < k; ++t) {
    const double s = draw.chance(0.5) ? 1.0 : -1.0;
    const double side = draw.chance(0.5) ? 0.0 : pick(draw, {0.5, 2, 10});
    rows.push_back(s > 0 ? b.addRow(-side, kInf) : b.addRow(-kInf, side));
    sense.push_back(s);
  }
  for (int t = 0; t < k; ++t) {
    const int next = (t + 1) % k;
    const double f = pick(draw, {2, 3, 5, 10});
    const double scale = pick(draw, {1, 0.5, 4, 1e-3, 1e3});
    b.addColumn({{rows[t], -f * sense[t] * scale}, {rows[next], sense[next] * scale}}, 0.0, -kInf,
                kInf);
  }
  // y_1 (in the row's sense) >= c/a from a column with one finite bound.
  const double a = pick(draw, {1, 2, 0.25, 100});
  const double c = pick(draw, {1, 3, 0.5, 1e4});
  if (draw.chance(0.5))
    b.addColumn({{rows[0], a * sense[0]}}, c, -kInf, pick(draw, {0, 1, 5}));
  else
    b.addColumn({{rows[0], -a * sense[0]}}, -c, -pick(draw, {0, 1, 5}), kInf);
}

void addDerivedGrowth(Block& b, Rng& draw, int k) {
  std::vector<std::vector<std::pair<int, double>>> cols(static_cast<std::size_t>(k));
  for (int t = 0; t < k; ++t) {
    const int next = (t + 1) % k;
    const double f = pick(draw, {2, 3, 10, 100});
    const double rho = pick(draw, {1, 0.5, 8, 1e-3, 1e3}) * (draw.chance(0.5) ? 1.0 : -1.0);
    const int i = rho > 0 ? b.addRow(0.0, kInf) : b.addRow(-kInf, 0.0);
    cols[static_cast<std::size_t>(next)].emplace_back(i, rho);
    cols[static_cast<std::size_t>(t)].emplace_back(i, -f * rho);
  }
  for (int t = 0; t < k; ++t) {
    const double lo = t == 0 ? pick(draw, {1, 0.5, 3}) : -kInf;
    // No cost: y = 0 on the block's rows is dual feasible, so that the LP is
    // infeasible and no more.
    b.addColumn(cols[static_cast<std::size_t>(t)], 0.0, lo, kInf);
  }
}

}  // namespace

const char* toString(Growth growth) {
  return growth == Growth::dualBounds ? "growing dual bounds" : "growing derived bounds";
}

Planted withGrowingBounds(std::uint64_t seed, Growth growth, const Shape& shape) {
  Planted p = generate(seed, Kind::feasible, shape);
  // A stream of its own, apart from the planted LP's.
  Rng draw(seed ^ 0xD1B54A32D192ED03ULL);
  Block b{p.lp, p};
  const int k = draw.between(2, 4);
  if (growth == Growth::dualBounds)
    addDualGrowth(b, draw, k);
  else
    addDerivedGrowth(b, draw, k);
  p.kind = growth == Growth::dualBounds ? Kind::unbounded : Kind::infeasible;
  p.x.clear();
  p.rowDual.clear();
  p.reducedCost.clear();
  p.optimum = 0.0;
  p.structures.push_back(std::string(toString(growth)) + " over " + std::to_string(k) + " rows");
  return p;
}

}  // namespace qzrandom
