// The record of a slack column singleton, shared by the reduction that makes
// it and the postsolve rule that reads it.
//
// A column x_j in [l, u] with cost 0 and one entry a in row i folds into the
// row's sides. What the row asked of x_j is kept in x_j's own units: with V
// the value of the row's other terms (less its shift), the row held when
// x_j lies in [betaLo - V/a, betaHi - V/a], betaLo and betaHi being the
// row's sides divided by a (sides swapped for a < 0). Those units do not move
// when the row is scaled later: V and a are then divided by the same factor.
//
// The slots of column j hold l, u and the finite betas: obj[j] (the cost is
// 0) holds one beta, and a second one goes into the bound slot of an infinite
// bound of x_j. A column with both bounds finite in a row with two distinct
// finite sides needs four values and is left alone. boundCode[j] is
// 128 * i + flags.
//
// A costed slack (its cost holds the row at one side) keeps its cost in
// obj[j] and the beta of that side in the slot of x_j's bound on the same
// side, which is infinite or, flagged, a 0 that the held row implies.
#pragma once

#include <climits>

namespace qz::detail {

// The status of a column folded into its row.
constexpr int kSlackStatus = -13;

struct SlackValues {
  double l, u;            // x_j's bounds
  double betaLo, betaHi;  // the row's sides over a, in x_j's direction
  double cost = 0.0;      // x_j's cost (a costed slack's)
};

struct SlackSlots {
  double lo, up, obj;
  int code;
};

namespace slack_flags {
constexpr int kLowFinite = 1;    // betaLo is finite
constexpr int kHighFinite = 2;   // betaHi is finite
constexpr int kEquality = 4;     // betaLo = betaHi, held in obj
constexpr int kHighInUp = 8;     // betaHi in the up slot, u is infinite
constexpr int kLowInLo = 16;     // betaLo in the lo slot, l is infinite
constexpr int kCosted = 32;      // obj holds the cost; the row is held at its one beta
constexpr int kZeroBound = 64;   // with kCosted: the bound whose slot holds the beta is 0
constexpr int kSpan = 128;
}  // namespace slack_flags

// The largest row number boundCode can name.
constexpr int kSlackMaxRow = (INT_MAX - slack_flags::kSpan + 1) / slack_flags::kSpan;

// Packs the record of x_j in row i; false when the values do not fit the
// slots. Bounds beyond infBound are infinite; betas are infinite when they
// are +-infValue or beyond infBound.
inline bool packSlack(const SlackValues& v, int i, double infBound, SlackSlots& s) {
  using namespace slack_flags;
  if (i < 1 || i > kSlackMaxRow) return false;
  const bool lowFinite = v.betaLo > -infBound;
  const bool highFinite = v.betaHi < infBound;
  int flags = (lowFinite ? kLowFinite : 0) | (highFinite ? kHighFinite : 0);
  s.lo = v.l;
  s.up = v.u;
  s.obj = 0.0;
  if (lowFinite && highFinite && v.betaLo == v.betaHi) {
    flags |= kEquality;
    s.obj = v.betaLo;
  } else if (lowFinite && highFinite) {
    if (v.u >= infBound) {
      flags |= kHighInUp;
      s.up = v.betaHi;
      s.obj = v.betaLo;
    } else if (v.l <= -infBound) {
      flags |= kLowInLo;
      s.lo = v.betaLo;
      s.obj = v.betaHi;
    } else {
      return false;
    }
  } else if (lowFinite) {
    s.obj = v.betaLo;
  } else if (highFinite) {
    s.obj = v.betaHi;
  } else {
    return false;
  }
  s.code = kSpan * i + flags;
  return true;
}

// The record of a costed slack held at the side whose beta bounds x_j from
// above (heldHigh) or below; the bound of x_j on that side is infinite, or 0
// (zeroBound).
inline bool packCostedSlack(double l, double u, bool heldHigh, double beta, bool zeroBound,
                            double cost, int i, SlackSlots& s) {
  using namespace slack_flags;
  if (i < 1 || i > kSlackMaxRow) return false;
  s.lo = heldHigh ? l : beta;
  s.up = heldHigh ? beta : u;
  s.obj = cost;
  const int flags = kCosted | (zeroBound ? kZeroBound : 0) |
                    (heldHigh ? kHighFinite | kHighInUp : kLowFinite | kLowInLo);
  s.code = kSpan * i + flags;
  return true;
}

inline bool isCostedSlack(int code) { return (code % slack_flags::kSpan & slack_flags::kCosted) != 0; }

inline int slackRow(int code) { return code / slack_flags::kSpan; }

// The values back from the slots; infinite ones as +-infValue.
inline SlackValues unpackSlack(const SlackSlots& s, double infValue) {
  using namespace slack_flags;
  const int flags = s.code % kSpan;
  SlackValues v{s.lo, s.up, -infValue, infValue};
  if (flags & kEquality) {
    v.betaLo = v.betaHi = s.obj;
    return v;
  }
  const bool zero = (flags & kZeroBound) != 0;
  if (flags & kHighInUp) {
    v.u = zero ? 0.0 : infValue;
    v.betaHi = s.up;
  } else if (flags & kHighFinite) {
    v.betaHi = s.obj;
  }
  if (flags & kLowInLo) {
    v.l = zero ? 0.0 : -infValue;
    v.betaLo = s.lo;
  } else if (flags & kLowFinite) {
    v.betaLo = s.obj;
  }
  if (flags & kCosted) v.cost = s.obj;
  return v;
}

}  // namespace qz::detail
