// The geometric-mean iteration. Only the entries that matter are counted: in
// each active column those of active rows above scaleTol times the column's
// largest entry (or times 1 when that is smaller). Each counted entry
// contributes l = ln|a|; the iteration alternates
//   gamma_j = mean over column j of (l - rho_i),
//   rho_i   = mean over row i of (l - gamma_j),
// and measures the spread left as D = exp(mean |l - gamma_j - rho_i|), the
// average factor by which an entry is off 1. It stops when D reaches the
// target, when the pass limit is used up, or when a pass no longer lowers D;
// the last pass's factors stand.
#include <cmath>
#include <utility>

#include "common/message.hpp"
#include "scaling/scaling.hpp"

namespace qz::detail {

namespace {

void sendPassLine(PresolveParams& params, long pass, double deviation) {
  sendMessage(params, "%s%2ld%s%16.9e", "Pass", pass, ". Average def.", deviation);
}

void swapEntries(const Model& md, int p, int q) {
  std::swap(md.rowIdx[p], md.rowIdx[q]);
  std::swap(md.colVal[p], md.colVal[q]);
}

// The counted entries of every active column to the front of its area, with
// their logarithms; returns their number and adds their |l| to sumAbs.
long countEntries(const PresolveParams& params, const Model& md, const ScalingWork& w,
                  double& sumAbs) {
  const int n = md.n;
  Vec1<int> rowCount = w.counts.offset(n);
  long total = 0;
  for (int j = 1; j <= n; ++j) {
    if (!md.columnActive(j)) continue;
    const int first = md.colStart[j];
    // Entries of removed rows go to the back; the largest of the others sets
    // the threshold.
    int end = md.colStart[j + 1] - 1;
    double largest = 0.0;
    for (int p = first; p <= end;) {
      if (md.rowActive(md.rowIdx[p])) {
        largest = largerOf(largest, std::fabs(md.colVal[p]));
        ++p;
      } else {
        swapEntries(md, p, end--);
      }
    }
    const double threshold = largerOf(1.0, largest) * params.scaleTol;
    for (int p = first; p <= end;) {
      const double a = std::fabs(md.colVal[p]);
      if (a <= threshold) {
        swapEntries(md, p, end);
        w.logs[end--] = 0.0;
        continue;
      }
      // ln 1 is exactly 0, and entries of 1 are common.
      const double l = a == 1.0 ? 0.0 : std::log(a);
      w.logs[p] = l;
      sumAbs += std::fabs(l);
      ++w.counts[j];
      ++rowCount[md.rowIdx[p]];
      ++total;
      ++p;
    }
  }
  return total;
}

// One pass of the iteration, column by column: gamma_j = mean of (l - rho_i)
// over the counted entries of column j, then column j's share of the row step
// rho_i = mean of (l - gamma_j) over the counted entries of row i. Returns the
// sum of |l - gamma_j - rho_i| with the row factors from before the pass.
double iterationPass(const Model& md, const ScalingWork& w) {
  const int n = md.n;
  const Vec1<double> gamma = w.runScale;
  const Vec1<double> rho = w.runScale.offset(n);
  const Vec1<int> rowCount = w.counts.offset(n);
  for (int i = 1; i <= md.m; ++i) w.rowWork[i] = 0.0;
  double deviation = 0.0;
  for (int j = 1; j <= n; ++j) {
    const int count = w.counts[j];
    if (count == 0) continue;
    const int first = md.colStart[j];
    double sum = 0.0;
    for (int p = first; p < first + count; ++p) sum += w.logs[p] - rho[md.rowIdx[p]];
    const double g = sum / count;
    gamma[j] = g;
    for (int p = first; p < first + count; ++p) {
      const int i = md.rowIdx[p];
      const double t = w.logs[p] - g;
      w.rowWork[i] += t;
      deviation += std::fabs(t - rho[i]);
    }
  }
  for (int i = 1; i <= md.m; ++i)
    if (rowCount[i] > 0) rho[i] = w.rowWork[i] / rowCount[i];
  return deviation;
}

}  // namespace

void geometricScaling(PresolveParams& params, const Model& md, const ScalingWork& w,
                      int passLimit, double target) {
  const int n = md.n;
  const int items = n + md.m;
  for (int k = 1; k <= items; ++k) {
    w.counts[k] = 0;
    w.runScale[k] = 0.0;  // the log-factors while the iteration runs
  }
  double sumAbs = 0.0;
  const long counted = countEntries(params, md, w, sumAbs);
  double deviation = counted > 0 ? std::exp(sumAbs / counted) : 0.0;
  if (counted == 0 || deviation <= target) {
    // Nothing to even out: every factor stays 1.
    sendPassLine(params, 0, 1.0);
    for (int k = 1; k <= items; ++k) w.runScale[k] = 1.0;
    return;
  }

  for (long pass = 0;; ++pass) {
    sendPassLine(params, pass, deviation);
    const double next = std::exp(iterationPass(md, w) / counted);
    if (next <= target || pass + 1 >= passLimit || next >= deviation) {
      sendPassLine(params, pass + 1, next);
      break;
    }
    deviation = next;
  }

  for (int k = 1; k <= items; ++k) w.runScale[k] = std::exp(w.runScale[k]);
  const Vec1<double> rowFactor = w.runScale.offset(n);
  for (int j = 1; j <= n; ++j) {
    const double s = w.runScale[j];
    for (int p = md.colStart[j]; p < md.colStart[j + 1]; ++p)
      md.colVal[p] /= s * rowFactor[md.rowIdx[p]];
  }
}

}  // namespace qz::detail
