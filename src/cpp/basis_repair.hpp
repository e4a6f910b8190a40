// The postsolved basis made optimal where nonzero cancellation left a row
// basic with a dual value.
#pragma once

#include "qzpresolve.hpp"

namespace qz::detail {

// How a nonbasic item with this value, these bounds and this dual sits.
using NonbasicStatusOf = BasisStatus (*)(double value, double lower, double upper, double dual);

// The sparser adds multiples of an equality row to other rows; postsolve
// hands the dual value of such a row back as the sum of its shares. Where the
// solver (or the postsolve rule of a later reduction) kept that row basic, it
// comes back basic with a dual: the values and duals are optimal, the basis
// is not theirs. Each such row leaves the basis in one degenerate dual
// simplex step on the original LP: the values stay, the duals move along the
// direction that keeps every other basic item's reduced cost at 0, as far as
// the first nonbasic item whose reduced cost reaches 0 (which enters), and
// no reduced cost gets the wrong sign. s holds the solution in the library's
// minimisation (duals and reduced costs of sense * cost) with its statuses;
// lp is the LP as given. Rows it cannot settle (the block of the basis that
// the step solves in has more than maxBasicColumns columns, the basis is
// singular, no item can enter) stay as they are.
void settleBasicRowDuals(const LP& lp, Solution& s, NonbasicStatusOf nonbasic,
                         int maxBasicColumns);

}  // namespace qz::detail
