/*
 * Recomputes what a solution implies and compares it with what the solution reports. verify()
 * makes one pass over the matrix for the row activities and A'y, then measures each column and
 * row, with track() keeping the largest violation and its item. passed() and summary() only read
 * the figures verify() left, so they mean something only after it has run.
 */
#include "check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "model.hpp"

namespace qzclp {
namespace {

// The comparison is strict: the first of equal violations keeps its name, and a zero leaves where
// empty.
void track(double value, double& worst, std::string& where, const std::string& item) {
  if (value > worst) {
    worst = value;
    where = item;
  }
}

}  // namespace

// valueSignViolation takes no part in the verdict. Duals that were not checked pass, because
// verify() sets their figures to 0.
bool Verification::passed(double tol) const {
  return primalInfeasibility <= tol && activityError <= tol && dualResidual <= tol &&
         dualSignViolation <= tol && (!basisChecked || basicCount == expectedBasic);
}

std::string Verification::summary() const {
  // Gives, for example, "primal 2.5e-07 at row 12 (R0012)", or the figure alone when where is
  // empty.
  auto figure = [](const char* what, double value, const std::string& where) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %.1e", what, value);
    return where.empty() ? std::string(text) : text + (" at " + where);
  };
  return figure("primal", primalInfeasibility, primalWhere) + ", " +
         figure("activity", activityError, "") + ", " +
         (dualsChecked ? figure("d=c-A'y", dualResidual, dualWhere) + ", " +
                             figure("dual signs", dualSignViolation, signWhere)
                       : std::string("duals not known")) +
         ", " +
         (basisChecked ? "basic " + std::to_string(basicCount) + "/" + std::to_string(expectedBasic)
                       : std::string("basis not known"));
}

Verification verify(const qz::LP& lp, const qz::Solution& s, double tol,
                    const std::vector<std::string>* rowNames,
                    const std::vector<std::string>* colNames, bool checkBasis,
                    bool checkDuals) {
  const int n = lp.numCols, m = lp.numRows;
  Verification v;
  v.expectedBasic = m;
  v.basisChecked = checkBasis;
  v.dualsChecked = checkDuals;
  // The dual vectors need their full sizes even without checkDuals, since the loops below read
  // them regardless; only the statuses may be missing.
  if (static_cast<int>(s.x.size()) != n || static_cast<int>(s.rowActivity.size()) != m ||
      static_cast<int>(s.rowDual.size()) != m || static_cast<int>(s.reducedCost.size()) != n ||
      (checkBasis && (static_cast<int>(s.colStatus.size()) != n ||
                      static_cast<int>(s.rowStatus.size()) != m)))
    throw std::invalid_argument("the solution's sizes do not match the LP");

  // Violation of the bounds [lower, upper] by value, relative to the bound.
  auto boundViolation = [](double value, double lower, double upper) {
    // A value of 8 under a lower bound of 9 gives 1 / 10 = 0.1. An infinite bound is never
    // violated by a finite value.
    double worst = 0.0;
    if (value < lower) worst = (lower - value) / (1 + std::fabs(lower));
    if (value > upper) worst = std::max(worst, (value - upper) / (1 + std::fabs(upper)));
    return worst;
  };
  // The wrong-signed part of a dual: d >= 0 at a lower bound, <= 0 at an
  // upper bound (the other way round in a maximisation), 0 away from both and
  // for a basic item; any sign when the item sits on both.
  const double sense = lp.sense == qz::Sense::maximise ? -1.0 : 1.0;
  auto signViolation = [tol, sense, checkBasis](double value, double lower, double upper,
                                                double d, bool basic, bool byValue = false) {
    // Turned to the minimisation's sign, so the tests below serve both senses. At a lower bound, d
    // = -0.2 counts 0.2 when minimising and 0 when maximising.
    const double dual = sense * d;
    const bool atLower = std::isfinite(lower) && value - lower <= tol * (1 + std::fabs(lower));
    const bool atUpper = std::isfinite(upper) && upper - value <= tol * (1 + std::fabs(upper));
    // byValue skips this test, so a basic item sitting at a bound is judged like a nonbasic one.
    if (basic && !byValue) return std::fabs(dual);
    if (atLower && atUpper) return 0.0;
    if (atLower) return std::max(0.0, -dual);
    if (atUpper) return std::max(0.0, dual);
    // Without a basis the solution need not be a vertex (an interior-point
    // one stops near its bounds): between its bounds an item's dual counts
    // times its distance to the bound the dual's sign belongs to.
    if (!checkBasis && dual > 0 && std::isfinite(lower))
      return dual * std::min(1.0, value - lower);
    // With dual -0.01 and a distance of 1e-4 to the upper bound this gives 1e-6; distances above 1
    // count as 1.
    if (!checkBasis && dual < 0 && std::isfinite(upper))
      return -dual * std::min(1.0, upper - value);
    // Reached between the bounds when a basis is given, or when the bound matching the dual's sign
    // is infinite: the whole dual is then wrong.
    return std::fabs(dual);
  };

  // Summed from x rather than taken from s.rowActivity, so that a misreported activity cannot hide
  // a violated row.
  std::vector<double> activity(m, 0.0);
  std::vector<double> aty(n, 0.0), atyScale(n, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int i = lp.rowIndex[p];
      activity[i] += lp.value[p] * s.x[j];
      const double term = lp.value[p] * s.rowDual[i];
      aty[j] += term;
      // The largest term sets the scale of the residual: where terms near 1e6 cancel, a rounding
      // error of 1e-4 counts as about 1e-10.
      atyScale[j] = std::max(atyScale[j], std::fabs(term));
    }
  }
  v.objective = lp.objOffset;
  for (int j = 0; j < n; ++j) {
    const std::string item = itemName("column", j, colNames);
    v.objective += lp.cost[j] * s.x[j];
    track(boundViolation(s.x[j], lp.colLower[j], lp.colUpper[j]), v.primalInfeasibility,
          v.primalWhere, item);
    const double residual = std::fabs(s.reducedCost[j] - (lp.cost[j] - aty[j]));
    track(residual / (1 + std::fabs(lp.cost[j]) + atyScale[j]), v.dualResidual, v.dualWhere, item);
    const bool basic = checkBasis && s.colStatus[j] == qz::BasisStatus::basic;
    // Column duals are taken relative to the cost; the row duals below are used undivided.
    track(signViolation(s.x[j], lp.colLower[j], lp.colUpper[j], s.reducedCost[j], basic) /
              (1 + std::fabs(lp.cost[j])),
          v.dualSignViolation, v.signWhere, item);
    track(signViolation(s.x[j], lp.colLower[j], lp.colUpper[j], s.reducedCost[j], basic, true) /
              (1 + std::fabs(lp.cost[j])),
          v.valueSignViolation, v.valueSignWhere, item);
    if (basic) ++v.basicCount;
  }
  for (int i = 0; i < m; ++i) {
    const std::string item = itemName("row", i, rowNames);
    // Columns and rows compete for the same maximum, so primalWhere names a row only if it is
    // worse than every column.
    track(boundViolation(activity[i], lp.rowLower[i], lp.rowUpper[i]), v.primalInfeasibility,
          v.primalWhere, item);
    track(std::fabs(s.rowActivity[i] - activity[i]) / (1 + std::fabs(activity[i])),
          v.activityError, v.activityWhere, item);
    const bool basic = checkBasis && s.rowStatus[i] == qz::BasisStatus::basic;
    track(signViolation(activity[i], lp.rowLower[i], lp.rowUpper[i], s.rowDual[i], basic),
          v.dualSignViolation, v.signWhere, item);
    track(signViolation(activity[i], lp.rowLower[i], lp.rowUpper[i], s.rowDual[i], basic, true),
          v.valueSignViolation, v.valueSignWhere, item);
    // Basic columns and basic rows add up in one count, which passed() compares with the number of
    // rows.
    if (basic) ++v.basicCount;
  }
  // The dual figures were computed above from whatever the vectors hold; they are dropped here so
  // that they affect neither the verdict nor the texts.
  if (!checkDuals) {
    v.dualResidual = v.dualSignViolation = v.valueSignViolation = 0.0;
    v.dualWhere.clear();
    v.signWhere.clear();
    v.valueSignWhere.clear();
  }
  return v;
}

}  // namespace qzclp
