#include "random_lp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "rng.hpp"

namespace qzrandom {


namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Where the planted point puts a column.
enum class ColState { atLower, atUpper, between, fixed };
// Which bounds a row gets around its activity at the planted point.
enum class RowState {
  equality, atLower, atUpper, slack, free, redundant, impliedRedundant, impliedFreeBound
};

struct Column {
  double lo = 0, up = 0, x = 0;
  ColState state = ColState::between;
  bool integer = false;
  double d = 0;  // planted reduced cost
  int slackRow = -1;  // a planted slack: its only row, and its cost is 0
};

struct Row {
  std::vector<std::pair<int, double>> entries;  // (column, value), one per column
  RowState state = RowState::slack;
  double lo = 0, up = 0, y = 0;
  // impliedRedundant: the row whose upper side bounds column via from above.
  // impliedFreeBound: the column via whose upper (source 0) or lower
  // (source 1) bound the row implies.
  int source = -1, via = -1;
};

class Builder {
 public:
  Builder(std::uint64_t seed, Kind kind, const Shape& shape)
      : rng_(seed), kind_(kind), shape_(shape) {}

  Planted build();

 private:
  // A column of a random kind (or of the one asked for) with its planted value.
  int addColumn(int forceKind = -1);
  int addRow(RowState state) {
    rows_.push_back({});
    rows_.back().state = state;
    return static_cast<int>(rows_.size()) - 1;
  }
  void put(int row, int col, double v) { rows_[row].entries.emplace_back(col, v); }
  bool inRow(int row, int col) const {
    for (const auto& e : rows_[row].entries)
      if (e.first == col) return true;
    return false;
  }
  // An entry of a few significant bits, scaled by the row's and the column's
  // powers of ten.
  double entry(int row, int col) {
    return rng_.sign() * rng_.nice(0.5, 5.0) * rowScale(row) * colScale_[col];
  }
  double rowScale(int row) {
    while (static_cast<int>(rowScale_.size()) <= row)
      rowScale_.push_back(scale());
    return rowScale_[row];
  }
  bool has(unsigned structure) const { return (shape_.structures & structure) != 0; }
  // A power of ten for one in four rows and columns (1 for the others, or
  // for all of them when scaling is not planted); drawn either way.
  double scale() {
    const bool scaled = rng_.chance(0.25);
    const int power = rng_.between(-3, 3);
    return scaled && has(scaledItems) ? std::pow(10.0, power) : 1.0;
  }
  RowState randomRowState() {
    const int r = rng_.below(100);
    if (r < 25) return RowState::equality;
    if (r < 45) return RowState::atLower;
    if (r < 65) return RowState::atUpper;
    if (r < 97) return RowState::slack;
    return RowState::free;
  }
  int randomRow() { return rng_.below(static_cast<int>(rows_.size())); }
  int randomCol() { return rng_.below(static_cast<int>(cols_.size())); }
  // Adds col to k distinct random rows it is not in yet.
  void scatter(int col, int k) {
    for (int t = 0; t < k * 3 && k > 0; ++t) {
      const int i = randomRow();
      if (rows_[i].state == RowState::redundant || rows_[i].state == RowState::impliedRedundant ||
          rows_[i].state == RowState::impliedFreeBound || inRow(i, col))
        continue;
      put(i, col, entry(i, col));
      --k;
    }
  }
  // Gives column j the entries of column src times f, in every row but the
  // redundant ones.
  void copyColumn(int src, int j, double f) {
    for (Row& r : rows_) {
      if (r.state == RowState::redundant) continue;
      for (std::size_t e = 0; e < r.entries.size(); ++e)
        if (r.entries[e].first == src) {
          r.entries.emplace_back(j, f * r.entries[e].second);
          break;
        }
    }
  }
  void note(std::string what, int index) {
    planted_.structures.push_back(std::move(what) + " " + std::to_string(index));
  }
  void plantStructures();
  void buildDoubletonChains();
  void plantForcingRow();
  void plantRedundantRow();
  void plantDependentRow();
  void plantDominatedParallelColumns();
  void plantImpliedRedundantRows();
  void plantImpliedFreeColumns();
  void plantSlackColumns();
  void settleSlackDuals();
  double impliedUpper(const Row& source, int col) const;
  void setRowBounds();
  void setDualsAndCosts();
  void makeInfeasible();
  void makeUnbounded();
  double activity(const Row& r) const {
    double a = 0;
    for (const auto& [j, v] : r.entries) a += v * cols_[j].x;
    return a;
  }
  Planted finish();

  Rng rng_;
  Kind kind_;
  Shape shape_;
  std::vector<Column> cols_;
  std::vector<double> colScale_, rowScale_;
  std::vector<Row> rows_;
  std::vector<double> cost_;
  Planted planted_;
};

int Builder::addColumn(int forceKind) {
  // 0 boxed, 1 lower bound only, 2 upper bound only, 3 free, 4 fixed
  int k = forceKind;
  if (k < 0) {
    const int r = rng_.below(100);
    k = r < 45 ? 0 : r < 70 ? 1 : r < 82 ? 2 : r < 92 ? 3 : 4;
  }
  Column c;
  const bool drawn = rng_.chance(0.12);
  const bool integer = drawn && has(integerColumns) && kind_ == Kind::feasible && k != 3;
  const double base = integer ? std::round(rng_.nice(-5, 5)) : rng_.nice(-5, 5);
  const double width = integer ? rng_.between(1, 6) : rng_.nice(0.5, 10);
  switch (k) {
    case 0: c.lo = base; c.up = base + width; break;
    case 1: c.lo = base; c.up = kInf; break;
    case 2: c.lo = -kInf; c.up = base; break;
    case 3: c.lo = -kInf; c.up = kInf; break;
    default: c.lo = c.up = base; break;
  }
  if (k == 4) {
    c.state = ColState::fixed;
    c.x = base;
  } else if (k == 3) {
    c.state = ColState::between;
    c.x = rng_.nice(-5, 5);
  } else {
    const int r = rng_.below(100);
    const bool lowFinite = std::isfinite(c.lo), upFinite = std::isfinite(c.up);
    if (lowFinite && (r < 40 || (!upFinite && r < 60))) {
      c.state = ColState::atLower;
      c.x = c.lo;
    } else if (upFinite && r < 80) {
      c.state = ColState::atUpper;
      c.x = c.up;
    } else {
      c.state = ColState::between;
      const double from = lowFinite ? c.lo : c.up - 10;
      const double to = upFinite ? c.up : c.lo + 10;
      c.x = from + (to - from) * (0.125 + 0.75 * std::round(rng_.unit() * 8) / 8);
      if (integer) c.x = std::round(c.x);
      // An integer value may land on a bound: it is then at that bound.
      if (c.x <= c.lo) { c.x = c.lo; c.state = ColState::atLower; }
      if (c.x >= c.up) { c.x = c.up; c.state = ColState::atUpper; }
    }
  }
  c.integer = integer;
  cols_.push_back(c);
  colScale_.push_back(scale());
  return static_cast<int>(cols_.size()) - 1;
}

void Builder::plantForcingRow() {
  // Boxed columns at the bound that makes each term smallest, and a row whose
  // lower side is that smallest activity: every column is forced.
  const int i = addRow(RowState::atLower);
  const int k = rng_.between(2, 4);
  for (int t = 0; t < k; ++t) {
    const int j = addColumn(0);
    Column& c = cols_[j];
    const double v = entry(i, j);
    c.x = v > 0 ? c.lo : c.up;
    c.state = v > 0 ? ColState::atLower : ColState::atUpper;
    put(i, j, v);
    scatter(j, rng_.between(0, 2));
  }
  // The row keeps its smallest activity as the lower side; the upper side
  // is infinite or above the largest.
  rows_[i].state = RowState::atLower;
  note("forcing row", i);
}

void Builder::plantRedundantRow() {
  // A row over boxed columns whose sides lie beyond what the columns allow.
  const int i = addRow(RowState::redundant);
  const int k = rng_.between(1, 3);
  for (int t = 0; t < k; ++t) {
    int j = -1;
    for (int tries = 0; tries < 10 && j < 0; ++tries) {
      const int c = randomCol();
      if (std::isfinite(cols_[c].lo) && std::isfinite(cols_[c].up) && !inRow(i, c)) j = c;
    }
    if (j < 0) j = addColumn(0);
    put(i, j, entry(i, j));
  }
  note("redundant row", i);
}

void Builder::plantDependentRow() {
  // Two equalities and their combination, an equality too.
  const int r1 = randomRow(), r2 = randomRow();
  if (r1 == r2 || rows_[r1].state == RowState::redundant ||
      rows_[r2].state == RowState::redundant)
    return;
  const double a = rng_.sign() * rng_.nice(0.5, 3), b = rng_.sign() * rng_.nice(0.5, 3);
  const int i = addRow(RowState::equality);
  std::vector<std::pair<int, double>> sum;
  for (const auto& [j, v] : rows_[r1].entries) sum.emplace_back(j, a * v);
  for (const auto& [j, v] : rows_[r2].entries) {
    auto at = std::find_if(sum.begin(), sum.end(), [j = j](const auto& e) { return e.first == j; });
    if (at != sum.end())
      at->second += b * v;
    else
      sum.emplace_back(j, b * v);
  }
  for (const auto& [j, v] : sum)
    if (v != 0.0) put(i, j, v);
  rows_[r1].state = rows_[r2].state = RowState::equality;
  note("dependent row", i);
}

void Builder::plantStructures() {
  // Each structure draws its count whether or not it is planted, so that
  // leaving one out keeps the rest of the LP as it was as far as it can.
  auto some = [&](double p, unsigned structure) {
    const int k = rng_.chance(p) ? rng_.between(1, 2) : 0;
    return has(structure) ? k : 0;
  };
  for (int t = some(0.5, fixedColumns); t > 0; --t) {
    const int j = addColumn(4);
    scatter(j, rng_.between(1, 3));
    note("fixed column", j);
  }
  for (int t = some(0.4, emptyColumns); t > 0; --t) note("empty column", addColumn());
  for (int t = some(0.5, freeColumns); t > 0; --t) {
    const int j = addColumn(3);
    scatter(j, rng_.between(1, 3));
    note("free column", j);
  }
  for (int t = some(0.6, singletonColumns); t > 0; --t) {
    const int j = addColumn();
    scatter(j, 1);
    note("singleton column", j);
  }
  for (int t = some(0.6, singletonRows); t > 0; --t) {
    const int i = addRow(randomRowState());
    const int j = randomCol();
    put(i, j, entry(i, j));
    note("singleton row", i);
  }
  for (int t = some(0.5, forcingRows); t > 0; --t) plantForcingRow();
  for (int t = some(0.4, redundantRows); t > 0; --t) plantRedundantRow();
  for (int t = some(0.5, duplicateRows); t > 0; --t) {
    // The same pattern times a factor, with bounds of its own.
    const int r = randomRow();
    if (rows_[r].entries.empty() || rows_[r].state == RowState::redundant) continue;
    const double f = rng_.sign() * rng_.nice(0.25, 4) * (rng_.chance(0.2) ? 1000.0 : 1.0);
    const int i = addRow(randomRowState());
    for (const auto& [j, v] : rows_[r].entries) put(i, j, f * v);
    note("duplicate row", i);
  }
  for (int t = some(0.4, dependentRows); t > 0; --t) plantDependentRow();
  for (int t = some(0.5, doubletonEqualities); t > 0; --t) {
    const int i = addRow(RowState::equality);
    int j1 = randomCol(), j2 = randomCol();
    if (j1 == j2) j2 = addColumn();
    put(i, j1, entry(i, j1));
    put(i, j2, entry(i, j2));
    note("doubleton equality", i);
  }
  for (int t = some(0.5, parallelColumns); t > 0; --t) {
    // A column with the pattern of another times a factor.
    const int src = randomCol();
    const int j = addColumn();
    const double f = rng_.sign() * rng_.nice(0.25, 4);
    copyColumn(src, j, f);
    note("parallel column", j);
  }
  for (int t = some(0.5, substitutableColumns); t > 0; --t) {
    // A free column in an equality and a few more rows: the equality can
    // substitute it out of the others.
    const int j = addColumn(3);
    const int i = addRow(RowState::equality);
    put(i, j, entry(i, j));
    for (int k = rng_.between(1, 3); k > 0; --k) {
      const int o = randomCol();
      if (!inRow(i, o)) put(i, o, entry(i, o));
    }
    scatter(j, rng_.between(0, 2));
    note("free column to substitute", j);
  }
  if (rng_.chance(0.15) && has(emptyRows)) note("empty row", addRow(rng_.chance(0.5) ? RowState::slack : RowState::equality));
  // Draws nothing when it is not planted (it came after the others).
  if (has(dominatedParallelColumns)) plantDominatedParallelColumns();
  if (has(impliedRedundantRows)) plantImpliedRedundantRows();
  if (has(impliedFreeColumns)) plantImpliedFreeColumns();
  if (has(slackColumns)) plantSlackColumns();
}

void Builder::plantImpliedFreeColumns() {
  for (int g = rng_.between(1, 3); g > 0; --g) {
    // A boxed column x in an equality row with one to three other columns
    // (its substitution fills the rows below with them), and two rows
    // x + boxed columns <= u and x + boxed columns >= l whose sides imply
    // x's bounds. The boxed columns of those rows sit at the bound that
    // makes the row's side reachable, so the planted point meets the rows.
    const int x = addColumn(0);
    const int e = addRow(RowState::equality);
    put(e, x, entry(e, x));
    for (int k = rng_.between(1, 3); k > 0; --k) {
      const int o = randomCol();
      if (!inRow(e, o)) put(e, o, entry(e, o));
    }
    for (int side = 0; side < 2; ++side) {
      const int r = addRow(RowState::impliedFreeBound);
      rows_[r].via = x;
      rows_[r].source = side;
      put(r, x, std::fabs(entry(r, x)));
      for (int k = rng_.between(1, 2); k > 0; --k) {
        const int j = addColumn(0);
        const double v = entry(r, j);
        Column& c = cols_[j];
        // The upper row's other terms at their least, the lower row's at
        // their most.
        const bool low = (v > 0) == (side == 0);
        c.x = low ? c.lo : c.up;
        c.state = low ? ColState::atLower : ColState::atUpper;
        put(r, j, v);
      }
    }
    note("implied-free column", x);
  }
}

void Builder::plantSlackColumns() {
  for (int g = rng_.between(1, 4); g > 0; --g) {
    // The slack's row: a new equality over a few columns (the classic case,
    // half the time), or a row already there that holds its activity at a
    // side or has room (not a row whose side is the activity bound over
    // boxed columns that implies another column's bound: a slack with an
    // infinite bound there would make that side infinite).
    int i = -1;
    if (rng_.chance(0.5) || rows_.empty()) {
      i = addRow(RowState::equality);
      for (int k = rng_.between(1, 3); k > 0; --k) {
        const int o = randomCol();
        if (!inRow(i, o) && cols_[o].slackRow < 0) put(i, o, entry(i, o));
      }
    } else {
      for (int tries = 0; tries < 10 && i < 0; ++tries) {
        const int r = randomRow();
        const RowState st = rows_[r].state;
        if (st != RowState::redundant && st != RowState::impliedRedundant &&
            st != RowState::impliedFreeBound && st != RowState::free)
          i = r;
      }
      if (i < 0) continue;
    }
    // Boxed, bounded below or bounded above; never free or fixed.
    const int j = addColumn(rng_.below(3));
    cols_[j].slackRow = i;
    put(i, j, entry(i, j));
    note("slack column", j);
  }
}

// A slack's cost is 0: its reduced cost is -a y of its row, which must have
// the sign of its position; where it has not, the row's dual becomes 0 (a
// degenerate optimum).
void Builder::settleSlackDuals() {
  for (const Column& c : cols_) {
    if (c.slackRow < 0) continue;
    Row& r = rows_[c.slackRow];
    double a = 0;
    for (const auto& [k, v] : r.entries)
      if (&cols_[k] == &c) a = v;
    const double d = -a * r.y;
    const bool fits = c.state == ColState::atLower   ? d >= 0
                      : c.state == ColState::atUpper ? d <= 0
                                                     : d == 0;
    if (!fits) r.y = 0;
  }
}

void Builder::plantImpliedRedundantRows() {
  for (int g = rng_.between(1, 3); g > 0; --g) {
    // A column without an upper bound, a row s with a finite upper side over
    // it and boxed columns (so that s bounds it from above), and rows over it
    // and boxed columns whose sides lie beyond their range with that bound
    // (on the dot, one time in three), though not with the column's own.
    const int x = addColumn(1);
    const int s = addRow(RowState::atUpper);
    put(s, x, std::fabs(entry(s, x)));
    for (int k = rng_.between(1, 2); k > 0; --k) {
      const int j = addColumn(0);
      put(s, j, entry(s, j));
    }
    for (int k = rng_.between(1, 2); k > 0; --k) {
      const int r = addRow(RowState::impliedRedundant);
      rows_[r].source = s;
      rows_[r].via = x;
      put(r, x, entry(r, x));
      for (int t = rng_.between(1, 2); t > 0; --t) {
        int j = -1;
        for (int tries = 0; tries < 10 && j < 0; ++tries) {
          const int c = randomCol();
          if (c != x && std::isfinite(cols_[c].lo) && std::isfinite(cols_[c].up) && !inRow(r, c))
            j = c;
        }
        if (j < 0) j = addColumn(0);
        put(r, j, entry(r, j));
      }
      note("row redundant through row " + std::to_string(s) + ", row", r);
    }
  }
}

// The upper bound that the upper side of row source implies on column col
// (a positive entry) from the other columns' bounds; infinite when it implies
// none.
double Builder::impliedUpper(const Row& source, int col) const {
  double a = 0, rest = 0;
  for (const auto& [j, v] : source.entries) {
    if (j == col) {
      a = v;
      continue;
    }
    rest += v > 0 ? v * cols_[j].lo : v * cols_[j].up;
  }
  if (!(a > 0) || !std::isfinite(source.up) || !std::isfinite(rest)) return kInf;
  return (source.up - rest) / a;
}

void Builder::plantDominatedParallelColumns() {
  for (int g = rng_.between(1, 3); g > 0; --g) {
    // The group's first column has no upper bound (half the time no lower
    // one instead), so that it can take over from the others whatever their
    // costs per unit; the costs come from the planted duals and the reduced
    // costs of each column's position, so both orders occur.
    const int src = addColumn(rng_.chance(0.5) ? 1 : 2);
    const bool partitioning = rng_.chance(0.4);
    if (partitioning) {
      for (int k = rng_.between(1, 3); k > 0; --k) {
        const int i = addRow(rng_.chance(0.7) ? RowState::equality : RowState::atLower);
        put(i, src, 1.0);
      }
    } else {
      scatter(src, rng_.between(1, 3));
    }
    const int members = rng_.between(2, partitioning ? 8 : 4);
    for (int t = 0; t < members; ++t) {
      const int j = addColumn();
      const double f = partitioning ? 1.0 : rng_.sign() * rng_.nice(0.25, 4);
      copyColumn(src, j, f);
    }
    note("dominated parallel group", src);
  }
}

void Builder::setRowBounds() {
  for (Row& r : rows_) {
    const double a = activity(r);
    const double room = rng_.nice(0.5, 5) * std::max(1.0, 0.1 * std::fabs(a));
    switch (r.state) {
      case RowState::equality: r.lo = r.up = a; break;
      case RowState::atLower: r.lo = a; r.up = rng_.chance(0.5) ? kInf : a + room; break;
      case RowState::atUpper: r.up = a; r.lo = rng_.chance(0.5) ? -kInf : a - room; break;
      case RowState::slack:
        r.lo = rng_.chance(0.2) ? -kInf : a - room;
        r.up = rng_.chance(0.2) ? kInf : a + rng_.nice(0.5, 5) * std::max(1.0, 0.1 * std::fabs(a));
        break;
      case RowState::free: r.lo = -kInf; r.up = kInf; break;
      case RowState::redundant: {
        double least = 0, most = 0;
        for (const auto& [j, v] : r.entries) {
          least += v > 0 ? v * cols_[j].lo : v * cols_[j].up;
          most += v > 0 ? v * cols_[j].up : v * cols_[j].lo;
        }
        const double pad = room * (std::fabs(least) + std::fabs(most) + 1.0);
        r.lo = rng_.chance(0.3) ? -kInf : least - pad;
        r.up = rng_.chance(0.3) ? kInf : most + pad;
        break;
      }
      case RowState::impliedFreeBound: {
        // The side that puts the implied bound of column via on its own
        // bound, or (one time in three) between it and the planted value.
        const Column& v = cols_[r.via];
        double a = 0, others = 0;
        for (const auto& [j, e] : r.entries) {
          if (j == r.via) {
            a = e;
            continue;
          }
          const bool least = (e > 0) == (r.source == 0);
          others += e * (least ? cols_[j].lo : cols_[j].up);
        }
        const bool tighter = rng_.chance(0.35);
        if (r.source == 0) {
          const double bound = tighter ? v.up - (v.up - v.x) / 2 : v.up;
          r.up = a * bound + others;
          r.lo = -kInf;
        } else {
          const double bound = tighter ? v.lo + (v.x - v.lo) / 2 : v.lo;
          r.lo = a * bound + others;
          r.up = kInf;
        }
        break;
      }
      case RowState::impliedRedundant: {
        // The source row comes first and has its sides already.
        const double bound = impliedUpper(rows_[r.source], r.via);
        double least = 0, most = 0;
        for (const auto& [j, v] : r.entries) {
          const double up = j == r.via ? std::min(cols_[j].up, bound) : cols_[j].up;
          least += v > 0 ? v * cols_[j].lo : v * up;
          most += v > 0 ? v * up : v * cols_[j].lo;
        }
        const bool onTheDot = rng_.chance(0.35);
        const double pad = onTheDot ? 0.0 : room * 0.01 * (std::fabs(least) + std::fabs(most) + 1.0);
        r.lo = rng_.chance(0.5) ? -kInf : least - pad;
        r.up = rng_.chance(0.2) ? kInf : most + pad;
        break;
      }
    }
  }
}

void Builder::setDualsAndCosts() {
  // A dual of the right sign (or zero, for a degenerate optimum) for each
  // row its activity holds at a side, a reduced cost of the right sign for
  // each column at a bound, and c = A^T y + d.
  auto magnitude = [&] { return rng_.chance(0.2) ? 0.0 : rng_.nice(0.125, 3); };
  for (Row& r : rows_) {
    const bool atLo = std::isfinite(r.lo) && r.lo == activity(r);
    const bool atUp = std::isfinite(r.up) && r.up == activity(r);
    if (r.state == RowState::equality)
      r.y = rng_.sign() * magnitude();
    else if (r.state == RowState::atLower && atLo)
      r.y = magnitude();
    else if (r.state == RowState::atUpper && atUp)
      r.y = -magnitude();
    else
      r.y = 0;
  }
  settleSlackDuals();
  cost_.assign(cols_.size(), 0.0);
  for (std::size_t j = 0; j < cols_.size(); ++j) {
    Column& c = cols_[j];
    if (c.slackRow >= 0) {
      // The reduced cost that cancels the row's dual in the cost.
      for (const auto& [k, v] : rows_[c.slackRow].entries)
        if (k == static_cast<int>(j)) c.d = -v * rows_[c.slackRow].y;
      cost_[j] = c.d;
      continue;
    }
    switch (c.state) {
      case ColState::atLower: c.d = magnitude() * colScale_[j]; break;
      case ColState::atUpper: c.d = -magnitude() * colScale_[j]; break;
      case ColState::fixed: c.d = rng_.sign() * magnitude() * colScale_[j]; break;
      case ColState::between: c.d = 0; break;
    }
    cost_[j] = c.d;
  }
  for (const Row& r : rows_)
    for (const auto& [j, v] : r.entries) cost_[j] += v * r.y;
}

void Builder::makeInfeasible() {
  const int how = rng_.below(3);
  const double gap = 1.0;
  if (how == 0) {
    // A twin of a row with a side the row's own range cannot reach.
    for (int tries = 0; tries < 20; ++tries) {
      const int r = randomRow();
      const Row& src = rows_[r];
      if (src.entries.empty() || (!std::isfinite(src.lo) && !std::isfinite(src.up))) continue;
      const double f = rng_.sign() * rng_.nice(0.5, 4);
      const int i = addRow(RowState::slack);
      for (const auto& [j, v] : rows_[r].entries) put(i, j, f * v);
      // f * (row r) lies within f*[lo, up]; ask for more than that.
      const double lo = rows_[r].lo, up = rows_[r].up;
      const double hiEnd = f > 0 ? f * up : f * lo;  // largest f*activity, may be inf
      const double loEnd = f > 0 ? f * lo : f * up;  // smallest
      if (std::isfinite(hiEnd)) {
        rows_[i].lo = hiEnd + gap * (1 + 0.1 * std::fabs(hiEnd));
        rows_[i].up = kInf;
      } else {
        rows_[i].up = loEnd - gap * (1 + 0.1 * std::fabs(loEnd));
        rows_[i].lo = -kInf;
      }
      note("infeasible twin row", i);
      return;
    }
  }
  if (how <= 1) {
    // A row over boxed columns asking for more than their largest activity.
    const int i = addRow(RowState::slack);
    double most = 0;
    for (int t = rng_.between(1, 3); t > 0; --t) {
      const int j = addColumn(0);
      const double v = entry(i, j);
      put(i, j, v);
      scatter(j, rng_.between(0, 2));
      most += v > 0 ? v * cols_[j].up : v * cols_[j].lo;
    }
    rows_[i].lo = most + gap * (1 + 0.1 * std::fabs(most));
    rows_[i].up = kInf;
    note("infeasible row", i);
    return;
  }
  // The sum of two rows with finite upper sides, asked to exceed their sum.
  int r1 = -1, r2 = -1;
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
    if (std::isfinite(rows_[i].up) && !rows_[i].entries.empty()) (r1 < 0 ? r1 : r2) = i;
  if (r1 < 0 || r2 < 0 || r1 == r2) {
    r1 = randomRow();
    Row& r = rows_[r1];
    r.up = std::isfinite(r.up) ? r.up : activity(r) + 1;
    r2 = r1 == 0 && rows_.size() > 1 ? 1 : 0;
    rows_[r2].up = std::isfinite(rows_[r2].up) ? rows_[r2].up : activity(rows_[r2]) + 1;
  }
  const int i = addRow(RowState::slack);
  std::vector<std::pair<int, double>> sum = rows_[r1].entries;
  for (const auto& [j, v] : rows_[r2].entries) {
    auto at = std::find_if(sum.begin(), sum.end(), [j = j](const auto& e) { return e.first == j; });
    if (at != sum.end())
      at->second += v;
    else
      sum.emplace_back(j, v);
  }
  for (const auto& [j, v] : sum)
    if (v != 0.0) put(i, j, v);
  const double top = r1 == r2 ? rows_[r1].up : rows_[r1].up + rows_[r2].up;
  const double need = (r1 == r2 ? 2 * top : top);
  rows_[i].lo = need + gap * (1 + 0.1 * std::fabs(need));
  rows_[i].up = kInf;
  note("infeasible sum row", i);
}

void Builder::makeUnbounded() {
  const int how = rng_.below(3);
  if (how == 0) {
    // An empty column whose cost falls along its open side.
    Column c;
    c.lo = rng_.nice(-5, 5);
    c.up = kInf;
    c.x = c.lo;
    c.state = ColState::atLower;
    cols_.push_back(c);
    colScale_.push_back(1.0);
    cost_.push_back(-rng_.nice(0.125, 3));
    note("unbounded empty column", static_cast<int>(cols_.size()) - 1);
    return;
  }
  if (how == 1) {
    // A column that only loosens its rows as it grows: positive entries in
    // rows without an upper side, negative ones in rows without a lower side.
    Column c;
    c.lo = 0;
    c.up = kInf;
    c.x = 0;
    c.state = ColState::atLower;
    cols_.push_back(c);
    colScale_.push_back(1.0);
    const int j = static_cast<int>(cols_.size()) - 1;
    int placed = 0;
    for (int i = 0; i < static_cast<int>(rows_.size()) && placed < 3; ++i) {
      if (!std::isfinite(rows_[i].up) && std::isfinite(rows_[i].lo)) {
        put(i, j, rng_.nice(0.5, 5));
        ++placed;
      } else if (!std::isfinite(rows_[i].lo) && std::isfinite(rows_[i].up)) {
        put(i, j, -rng_.nice(0.5, 5));
        ++placed;
      }
    }
    cost_.push_back(-rng_.nice(0.125, 3));
    note("unbounded column", j);
    return;
  }
  // Two columns an equality keeps equal; together their cost falls.
  const int i = addRow(RowState::equality);
  int pair[2];
  for (int& j : pair) {
    Column c;
    c.lo = 0;
    c.up = kInf;
    c.x = 0;
    c.state = ColState::atLower;
    cols_.push_back(c);
    colScale_.push_back(1.0);
    j = static_cast<int>(cols_.size()) - 1;
  }
  const double v = rng_.nice(0.5, 5);
  put(i, pair[0], v);
  put(i, pair[1], -v);
  rows_[i].lo = rows_[i].up = 0;
  const double falls = rng_.nice(0.5, 3);
  cost_.push_back(-falls - 1);
  cost_.push_back(1);
  note("unbounded column pair", pair[0]);
}

Planted Builder::finish() {
  qz::LP& lp = planted_.lp;
  const int n = static_cast<int>(cols_.size()), m = static_cast<int>(rows_.size());
  lp.numRows = m;
  lp.numCols = n;
  std::vector<std::vector<std::pair<int, double>>> byCol(n);
  for (int i = 0; i < m; ++i)
    for (const auto& [j, v] : rows_[i].entries) byCol[j].emplace_back(i, v);
  lp.colStart.assign(1, 0);
  for (int j = 0; j < n; ++j) {
    for (const auto& [i, v] : byCol[j]) {
      lp.rowIndex.push_back(i);
      lp.value.push_back(v);
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
  }
  // Columns an infeasible variant added cost nothing.
  cost_.resize(n, 0.0);
  lp.cost = cost_;
  bool anyInteger = false;
  for (const Column& c : cols_) {
    lp.colLower.push_back(c.lo);
    lp.colUpper.push_back(c.up);
    anyInteger = anyInteger || c.integer;
  }
  if (anyInteger)
    for (const Column& c : cols_) lp.integer.push_back(c.integer ? 1 : 0);
  for (const Row& r : rows_) {
    lp.rowLower.push_back(r.lo);
    lp.rowUpper.push_back(r.up);
  }
  lp.objOffset = rng_.chance(0.3) ? rng_.nice(-100, 100) : 0.0;
  double optimum = lp.objOffset;
  for (int j = 0; j < n; ++j) {
    planted_.x.push_back(cols_[j].x);
    planted_.reducedCost.push_back(cols_[j].d);
    optimum += lp.cost[j] * cols_[j].x;
  }
  for (const Row& r : rows_) planted_.rowDual.push_back(r.y);
  if (rng_.chance(0.25)) {
    // The same LP as a maximisation of the negated objective: its duals and
    // reduced costs change sign with the costs.
    lp.sense = qz::Sense::maximise;
    for (double& c : lp.cost) c = -c;
    for (double& d : planted_.reducedCost) d = -d;
    for (double& y : planted_.rowDual) y = -y;
    lp.objOffset = -lp.objOffset;
    optimum = -optimum;
  }
  planted_.optimum = optimum;
  planted_.kind = kind_;
  for (int i = 0; i < m; ++i) planted_.rowNames.push_back(itemName('R', i));
  for (int j = 0; j < n; ++j) planted_.colNames.push_back(itemName('C', j));
  if (kind_ != Kind::feasible) {
    planted_.x.clear();
    planted_.rowDual.clear();
    planted_.reducedCost.clear();
  }
  return std::move(planted_);
}

// Two to six columns, each consecutive pair (and now and then a pair further
// apart) tied by an equality row of two entries, so that freeing one column
// moves its bounds onto the next and may free that one in turn; a column's
// entry in such a row is at times a thousandth of its others (below the
// substitution's pivot tolerance), columns are integer more often than in
// the other LPs, and up to two rows of three or more entries give the
// columns more than the one row.
void Builder::buildDoubletonChains() {
  const int n0 = rng_.between(2, 6);
  for (int j = 0; j < n0; ++j) {
    const int before = static_cast<int>(cols_.size());
    addColumn(rng_.chance(0.15) ? 3 : rng_.below(3));
    Column& c = cols_[before];
    if (!c.integer && kind_ == Kind::feasible && rng_.chance(0.2) && std::isfinite(c.lo) &&
        std::isfinite(c.up) && c.state != ColState::fixed) {
      // Integer with integer bounds and value.
      c.lo = std::round(c.lo);
      c.up = std::max(c.lo + 1, std::round(c.up));
      c.x = c.state == ColState::atUpper ? c.up : c.state == ColState::atLower
                                                      ? c.lo : std::round(0.5 * (c.lo + c.up));
      if (c.x <= c.lo) { c.x = c.lo; c.state = ColState::atLower; }
      if (c.x >= c.up) { c.x = c.up; c.state = ColState::atUpper; }
      c.integer = true;
    }
  }
  auto doubleton = [&](int a, int b) {
    const int i = addRow(RowState::equality);
    put(i, a, entry(i, a));
    put(i, b, entry(i, b));
    if (rng_.chance(0.12)) rows_[i].entries[rng_.below(2)].second *= 1e-3;
    note("doubleton equality", i);
  };
  for (int j = 0; j + 1 < n0; ++j)
    if (rng_.chance(0.8)) doubleton(j, j + 1);
  if (n0 > 2 && rng_.chance(0.3)) doubleton(0, rng_.between(2, n0 - 1));
  for (int t = rng_.between(0, 2); t > 0; --t) {
    const int i = addRow(randomRowState());
    for (int k = rng_.between(2, std::min(n0, 4)); k > 0; --k) {
      const int j = randomCol();
      if (!inRow(i, j)) put(i, j, entry(i, j));
    }
  }
  if (rows_.empty()) doubleton(0, n0 > 1 ? 1 : addColumn(0));
}

Planted Builder::build() {
  if (shape_.doubletonChains) {
    buildDoubletonChains();
    setRowBounds();
    setDualsAndCosts();
    if (kind_ == Kind::infeasible) makeInfeasible();
    if (kind_ == Kind::unbounded) makeUnbounded();
    return finish();
  }
  const int n0 = rng_.between(shape_.minCols, shape_.maxCols);
  const int m0 = rng_.between(shape_.minRows, shape_.maxRows);
  for (int j = 0; j < n0; ++j) addColumn();
  for (int i = 0; i < m0; ++i) {
    addRow(randomRowState());
    const int k = std::min(n0, rng_.between(2, 6));
    for (int t = 0; t < k; ++t) {
      const int j = randomCol();
      if (!inRow(i, j)) put(i, j, entry(i, j));
    }
  }
  plantStructures();
  setRowBounds();
  setDualsAndCosts();
  if (kind_ == Kind::infeasible) makeInfeasible();
  if (kind_ == Kind::unbounded) makeUnbounded();
  return finish();
}

}  // namespace

const char* toString(Kind kind) {
  switch (kind) {
    case Kind::feasible: return "feasible";
    case Kind::infeasible: return "infeasible";
    case Kind::unbounded: return "unbounded";
  }
  return "?";
}

Kind kindOfSeed(std::uint64_t seed) {
  switch (seed % 5) {
    case 3: return Kind::infeasible;
    case 4: return Kind::unbounded;
    default: return Kind::feasible;
  }
}

Planted generate(std::uint64_t seed, Kind kind, const Shape& shape) {
  return Builder(seed, kind, shape).build();
}

}  // namespace qzrandom
