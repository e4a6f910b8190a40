#include "presolve/activity.hpp"

#include <cfloat>
#include <cmath>
#include <utility>

namespace qz::detail {

namespace {

// How a bound enters the sums: as an infinite term (a count), as a zero term
// (nothing: a*0 is +-0, and adding +-0 leaves a sum as it is unless the sum
// is -0, which the sums of the presolve passes never are: they start at +0
// and change only by additions, and x + y is -0 only for x = y = -0; the
// aggregator's sums, which may start at -0, are only compared), or as the
// product with the entry.
enum class Term { infinite, zero, finite };

Term finiteTerm(double bound) { return bound == 0.0 ? Term::zero : Term::finite; }

// The loop of accumulateActivity for one pair of bound kinds, so that the
// entries are not tested for them one by one. su and sl are the bounds times
// the sign, which changes no product: (u*s)*a equals (u*a)*s for s = +-1.
template <Term up, Term lo>
void accumulateEntries(int first, int last, Vec1<const int> idx, Vec1<const double> val,
                       const Activity& act, int sign, double su, double sl) {
  if constexpr (up == Term::zero && lo == Term::zero) return;
  for (int p = first; p <= last; ++p) {
    const double a = val[p];
    const int i = idx[p];
    if (a > 0) {
      if constexpr (up == Term::infinite) act.maxInf[i] += sign;
      if constexpr (up == Term::finite) act.maxAct[i] += su * a;
      if constexpr (lo == Term::infinite) act.minInf[i] += sign;
      if constexpr (lo == Term::finite) act.minAct[i] += a * sl;
    } else {
      if constexpr (up == Term::infinite) act.minInf[i] += sign;
      if constexpr (up == Term::finite) act.minAct[i] += su * a;
      if constexpr (lo == Term::infinite) act.maxInf[i] += sign;
      if constexpr (lo == Term::finite) act.maxAct[i] += a * sl;
    }
  }
}

template <Term up>
void accumulateWithLower(Term lo, int first, int last, Vec1<const int> idx,
                         Vec1<const double> val, const Activity& act, int sign, double su,
                         double sl) {
  switch (lo) {
    case Term::infinite:
      accumulateEntries<up, Term::infinite>(first, last, idx, val, act, sign, su, sl);
      break;
    case Term::zero:
      accumulateEntries<up, Term::zero>(first, last, idx, val, act, sign, su, sl);
      break;
    case Term::finite:
      accumulateEntries<up, Term::finite>(first, last, idx, val, act, sign, su, sl);
      break;
  }
}

}  // namespace

void accumulateActivity(const PresolveParams& params, int first, int last, Vec1<const int> idx,
                        Vec1<const double> val, const Activity& act, int sign, double upper,
                        double lower) {
  const double inf = params.infBound;
  const Term up = upper >= inf ? Term::infinite : finiteTerm(upper);
  const Term lo = lower <= -inf ? Term::infinite : finiteTerm(lower);
  const double su = upper * sign, sl = lower * sign;
  switch (up) {
    case Term::infinite:
      accumulateWithLower<Term::infinite>(lo, first, last, idx, val, act, sign, su, sl);
      break;
    case Term::zero:
      accumulateWithLower<Term::zero>(lo, first, last, idx, val, act, sign, su, sl);
      break;
    case Term::finite:
      accumulateWithLower<Term::finite>(lo, first, last, idx, val, act, sign, su, sl);
      break;
  }
}

void rebuildActivities(const PresolveParams& params, const Model& md, const Activity& act) {
  for (int i = 1; i <= md.m; ++i) {
    act.minAct[i] = 0.0;
    act.maxAct[i] = 0.0;
    act.minInf[i] = 0;
    act.maxInf[i] = 0;
  }
  for (int j = 1; j <= md.n; ++j) {
    if (!md.columnActive(j)) continue;
    accumulateActivity(params, md.colBeg[j], md.colEnd[j], md.rowIdx, md.colVal, act, 1, md.up[j],
                       md.lo[j]);
  }
}

void moveRowBoundsIn(const PresolveParams& params, const Model& md, const Activity& act, int i) {
  const double inf = params.infBound;
  if (md.rowUp[i] > inf) act.minInf[i] += 1; else act.minAct[i] -= md.rowUp[i];
  if (md.rowLo[i] < -inf) act.maxInf[i] += 1; else act.maxAct[i] -= md.rowLo[i];
}

void rebuildSlackActivity(const PresolveParams& params, const Model& md, const Activity& act) {
  rebuildActivities(params, md, act);
  for (int i = 1; i <= md.m; ++i) moveRowBoundsIn(params, md, act, i);
}

void refreshSlackActivity(const PresolveParams& params, const Model& md, const Activity& act,
                          int first, int last, Vec1<const int> rows) {
  const double inf = params.infBound;
  for (int t = first; t <= last; ++t) {
    const int i = rows[t];
    act.maxAct[i] = 0.0;
    act.minAct[i] = 0.0;
    act.maxInf[i] = 0;
    act.minInf[i] = 0;
    moveRowBoundsIn(params, md, act, i);
    for (int p = md.rowBeg[i]; p <= md.rowEnd[i]; ++p) {
      const int k = md.colIdx[p];
      const double a = md.rowVal[p];
      const bool upInf = md.up[k] >= inf;
      const bool loInf = md.lo[k] <= -inf;
      if (a > 0) {
        if (upInf) act.maxInf[i] += 1; else act.maxAct[i] += md.up[k] * a;
        if (loInf) act.minInf[i] += 1; else act.minAct[i] += a * md.lo[k];
      } else if (a < 0) {
        if (upInf) act.minInf[i] += 1; else act.minAct[i] += md.up[k] * a;
        if (loInf) act.maxInf[i] += 1; else act.maxAct[i] += a * md.lo[k];
      }
    }
  }
}

void updateActivityBound(const PresolveParams& params, int first, int last, double oldBound,
                         double newBound, Vec1<const int> idx, Vec1<const double> val,
                         const Activity& act, int& side) {
  const double inf = params.infBound;
  const bool oldInf = std::fabs(oldBound) > inf;
  const bool newInf = std::fabs(newBound) > inf;
  if (oldInf) {
    side = oldBound > 0 ? 1 : -1;
    for (int p = first; p <= last; ++p) {
      if (side * val[p] > 0) act.maxInf[idx[p]] -= 1; else act.minInf[idx[p]] -= 1;
    }
  }
  if (newInf) {
    side = newBound > 0 ? 1 : -1;
    for (int p = first; p <= last; ++p) {
      if (side * val[p] > 0) act.maxInf[idx[p]] += 1; else act.minInf[idx[p]] += 1;
    }
  }
  if (oldInf && newInf) return;
  for (int p = first; p <= last; ++p) {
    const double a = val[p];
    Vec1<double> sum = side * a > 0 ? act.maxAct : act.minAct;
    if (!oldInf) sum[idx[p]] -= oldBound * a;
    if (!newInf) sum[idx[p]] += a * newBound;
  }
}

RowTolerance rowTolerance(const PresolveParams& params, const Model& md, int i) {
  const double inf = params.infBound;
  const double shift = md.rowShift[i];
  double rhs = 0.0;
  if (md.rowLo[i] > -inf) rhs = std::fabs(md.rowLo[i] + shift);
  if (md.rowUp[i] < inf) rhs = std::fmax(rhs, std::fabs(md.rowUp[i] + shift));
  // The largest magnitudes by comparison: every term is a finite bound times
  // a finite entry, never NaN, and never -0 as a magnitude.
  double minSum = rhs, maxSum = rhs;
  for (int p = md.rowBeg[i]; p <= md.rowEnd[i]; ++p) {
    const int k = md.colIdx[p];
    const double a = md.rowVal[p];
    const double lo = md.lo[k] > -inf ? std::fabs(a * md.lo[k]) : 0.0;
    const double up = md.up[k] < inf ? std::fabs(a * md.up[k]) : 0.0;
    const double towardMin = a > 0 ? lo : up;
    const double towardMax = a > 0 ? up : lo;
    if (towardMin > minSum) minSum = towardMin;
    if (towardMax > maxSum) maxSum = towardMax;
  }
  // A few hundred roundings of the shift, which sums what left the row.
  const double shiftRounding = 256 * DBL_EPSILON * std::fabs(shift);
  const double ownMin = (minSum + 1) * params.feasTol + shiftRounding;
  const double ownMax = (maxSum + 1) * params.feasTol + shiftRounding;
  const double ofShift = shiftTolerance(params, md, i);
  return {std::fmin(ownMin, ofShift), std::fmin(ownMax, ofShift), std::fmax(ownMin, ofShift),
          std::fmax(ownMax, ofShift)};
}

void detachEntries(const PresolveParams& /*params*/, int k, const FileView& own,
                   const FileView& other, Vec1<double> shift, double value, bool doShift) {
  const bool mapped = own.cross.data() != nullptr;
  for (int p = own.beg[k]; p <= own.end[k]; ++p) {
    const int i = own.idx[p];
    const int last = other.end[i];
    int at = last;
    if (mapped) {
      const int q = own.cross[p];
      if (q >= other.beg[i] && q < last) at = q;
    } else {
      for (int q = other.beg[i]; q < last; ++q) {
        if (other.idx[q] == k) {
          at = q;
          break;
        }
      }
    }
    if (at != last) swapEntries(other, own, at, last);
    other.end[i] = last - 1;
  }
  if (doShift) {
    for (int p = own.beg[k]; p <= own.end[k]; ++p) shift[own.idx[p]] -= value * own.val[p];
  }
}

}  // namespace qz::detail
