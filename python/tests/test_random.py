"""Random small LPs, built with from_linprog, through presolve, HiGHS on the
reduced LP and postsolve, against linprog on the LP as given: the same
verdict, the same optimum, and a postsolved solution that passes the check.
The LPs have what presolve works on: fixed, free and empty columns,
singleton and duplicate rows, equality rows, crossing and tight bounds."""

import os

import numpy as np
import pytest
from scipy.optimize import linprog

import qzpresolve as qz
from conftest import objective_of, relative, solve

# HiGHS's own presolve (scipy 1.10) is off: it aborts the process on some of
# these LPs (a std::length_error), and the reference is then plain simplex.
HIGHS = {"presolve": False}

CONFIGS = [(None, "keep", True), (6143, "tighten", True), (6143, "relax", False),
           (383, "tighten", False)]


def random_linprog(rng):
    """linprog's arguments of a random LP, feasible about four times in five."""
    n = int(rng.integers(2, 10))
    m_ub, m_eq = int(rng.integers(0, 7)), int(rng.integers(0, 4))

    def block(rows):
        A = rng.integers(-4, 5, size=(rows, n)).astype(float)
        A[rng.random((rows, n)) < 0.5] = 0.0
        for i in range(rows):
            kind = rng.random()
            if kind < 0.15:  # a singleton row
                A[i] = 0.0
                A[i, rng.integers(n)] = float(rng.choice([-2, -1, 1, 3]))
            elif kind < 0.25 and i > 0:  # a multiple of the row before
                A[i] = A[i - 1] * float(rng.choice([-2, 1, 0.5]))
        return A

    bounds = []
    for _ in range(n):
        kind = rng.random()
        lo = float(rng.integers(-3, 2))
        if kind < 0.15:
            bounds.append((None, None))
        elif kind < 0.3:
            bounds.append((lo, lo))  # fixed
        elif kind < 0.5:
            bounds.append((lo, lo + float(rng.integers(1, 6))))
        elif kind < 0.6:
            bounds.append((None, float(rng.integers(0, 4))))
        else:
            bounds.append((lo, None))
    # A point within the bounds, which the rows are made to hold.
    x0 = np.array([(0.0 if lo is None else lo) if up is None else
                   (up if lo is None else rng.uniform(lo, up)) for lo, up in bounds])
    c = rng.integers(-5, 6, size=n).astype(float)
    c[rng.random(n) < 0.2] = 0.0
    kw = {"c": c, "bounds": bounds}
    if m_ub:
        A_ub = block(m_ub)
        b_ub = A_ub @ x0 + rng.choice([0.0, 0.0, 1.0, 3.0], size=m_ub)
        if rng.random() < 0.2:
            b_ub[rng.integers(m_ub)] -= 20.0  # most likely infeasible now
        kw.update(A_ub=A_ub, b_ub=b_ub)
    if m_eq:
        A_eq = block(m_eq)
        kw.update(A_eq=A_eq, b_eq=A_eq @ x0)
    return kw


# QZ_RANDOM_LPS sets how many (600 by default).
@pytest.mark.parametrize("seed", range(int(os.environ.get("QZ_RANDOM_LPS", "600"))))
def test_random_lp(seed):
    rng = np.random.default_rng(seed)
    kw = random_linprog(rng)
    procedures, bound_mode, scaling = CONFIGS[seed % len(CONFIGS)]
    lp = qz.from_linprog(**kw)
    reference = linprog(**kw, method="highs", options=HIGHS)
    if reference.status == 4:
        # Without its presolve HiGHS leaves some unbounded LPs undecided.
        reference = linprog(**kw, method="highs")
    assert reference.status in (0, 2, 3), reference.message
    optimum = reference.fun if reference.status == 0 else None
    if seed % 3 == 2:
        # The same LP as a maximisation of -c'x.
        lp = qz.LP(-lp.c, lp.A, lp.row_lower, lp.row_upper, lp.col_lower, lp.col_upper,
                   sense="max")
        optimum = None if optimum is None else -optimum
    p = qz.presolve(lp, procedures=procedures, bound_mode=bound_mode, scaling=scaling)
    if reference.status == 0:
        assert p.status in ("reduced", "empty"), p.status
    elif reference.status == 2:
        assert p.status in ("reduced", "empty", "infeasible", "infeasible or unbounded")
    else:
        # An unbounded LP has feasible points: presolve cannot prove it infeasible.
        assert p.status in ("reduced", "empty", "infeasible or unbounded")
    if p.status not in ("reduced", "empty"):
        return
    red = p.reduced
    if red.num_cols == 0:
        # Nothing to solve; the rows left must hold at x = [].
        assert np.all(red.row_lower <= 0) and np.all(red.row_upper >= 0) or \
            reference.status == 2
        if reference.status != 0:
            return
        sol = p.postsolve(np.empty(0), np.zeros(red.num_rows))
    else:
        res, y = solve(red, **HIGHS)
        if reference.status != 0:
            # No optimum, and none in the reduced LP: the dual check does not
            # bound an unbounded LP (seed 1476, default mask), nor does relax
            # mode make an infeasible LP feasible (seed 62, mask 6143).
            assert res.status in (2, 3), res.message
            return
        assert res.status == 0, res.message
        sol = p.postsolve(res.x, y)
        assert relative(objective_of(red, res), sol.objective) <= 1e-7
    assert relative(sol.objective, optimum) <= 1e-7, (sol.objective, optimum)
    result = qz.check(lp, sol)
    assert result, result.summary
