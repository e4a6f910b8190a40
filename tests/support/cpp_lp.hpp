// The C++ API's view of a test LP: the same problem as a qz::LP (0-based,
// row bounds absolute, kInf as IEEE infinity, integer columns flagged).
#pragma once

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "lp_builder.hpp"
#include "qzpresolve.hpp"

namespace qztest {

inline qz::LP toCppLp(const Lp& lp) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto bound = [inf](double b) { return b >= kInf ? inf : b <= -kInf ? -inf : b; };
  qz::LP out;
  out.numRows = lp.m();
  out.numCols = lp.n();
  out.colStart.push_back(0);
  for (int j = 1; j <= lp.n(); ++j) {
    for (const Lp::Entry& e : lp.column(j)) {
      out.rowIndex.push_back(e.row - 1);
      out.value.push_back(e.value);
    }
    out.colStart.push_back(static_cast<int>(out.rowIndex.size()));
    out.cost.push_back(lp.cost(j));
    out.colLower.push_back(bound(lp.colLo(j)));
    out.colUpper.push_back(bound(lp.colUp(j)));
    out.integer.push_back((lp.colType(j) & 2) != 0 ? 1 : 0);
  }
  for (int i = 1; i <= lp.m(); ++i) {
    const double lo = bound(lp.rowLo(i));
    const double up = bound(lp.rowUp(i));
    out.rowLower.push_back(lo == -inf ? lo : lo + lp.shift(i));
    out.rowUpper.push_back(up == inf ? up : up + lp.shift(i));
  }
  out.objOffset = lp.objConst();
  return out;
}

// The driver's LP of a qz::LP: 1-based, minimised (a maximisation's costs
// and offset negated), infinities as kInf.
inline Lp fromCppLp(const qz::LP& r) {
  Lp lp(r.numRows, r.numCols);
  const double sign = r.sense == qz::Sense::maximise ? -1.0 : 1.0;
  auto finite = [](double v) { return std::isinf(v) ? (v > 0 ? kInf : -kInf) : v; };
  for (int j = 0; j < r.numCols; ++j) {
    for (int k = r.colStart[j]; k < r.colStart[j + 1]; ++k)
      lp.entry(r.rowIndex[k] + 1, j + 1, r.value[k]);
    lp.col(j + 1, finite(r.colLower[j]), finite(r.colUpper[j]));
    lp.cost(j + 1, sign * r.cost[j]);
    if (!r.integer.empty() && r.integer[j] != 0) lp.integer(j + 1);
  }
  for (int i = 0; i < r.numRows; ++i) lp.row(i + 1, finite(r.rowLower[i]), finite(r.rowUpper[i]));
  lp.objConst(sign * r.objOffset);
  return lp;
}

// A column of a hand-written qz::LP: cost, bounds and (row, value) entries.
struct Column {
  double cost, lower, upper;
  std::vector<std::pair<int, double>> entries;
};

// A qz::LP from its columns and its rows' (lower, upper) bounds.
inline qz::LP makeLP(const std::vector<Column>& cols,
                     const std::vector<std::pair<double, double>>& rows, double offset = 0.0,
                     qz::Sense sense = qz::Sense::minimise) {
  qz::LP lp;
  lp.numCols = static_cast<int>(cols.size());
  lp.numRows = static_cast<int>(rows.size());
  lp.colStart.push_back(0);
  for (const Column& c : cols) {
    for (const auto& [row, value] : c.entries) {
      lp.rowIndex.push_back(row);
      lp.value.push_back(value);
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
    lp.cost.push_back(c.cost);
    lp.colLower.push_back(c.lower);
    lp.colUpper.push_back(c.upper);
  }
  for (const auto& [lower, upper] : rows) {
    lp.rowLower.push_back(lower);
    lp.rowUpper.push_back(upper);
  }
  lp.objOffset = offset;
  lp.sense = sense;
  return lp;
}

}  // namespace qztest
