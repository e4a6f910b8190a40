"""Every Netlib model through presolve, scipy's HiGHS on the reduced LP and
postsolve with HiGHS's marginals, checked against the model as read: the
known optimum, feasibility, d = c - A'y and the signs of the duals."""

import numpy as np
import pytest

import qzpresolve as qz
from conftest import netlib_dir, netlib_models, objective_of, optima, relative, solve

TOL = 1e-6
OPTIMA = optima()

# (label, procedures, bound mode, scaling, HiGHS options). HiGHS's own presolve
# (scipy 1.10) calls sierra's reduced LP of the last configuration infeasible,
# which it is not: that one is solved without it.
CONFIGS = [
    ("default", None, "keep", True, {}),
    ("all-tighten", 6143, "tighten", True, {}),
    ("all-relax-unscaled", 6143, "relax", False, {"presolve": False}),
]

if netlib_dir() is None:
    pytest.skip("no Netlib folder (../shared/netlib or QZ_NETLIB_DIR): the round trip is "
                "skipped", allow_module_level=True)


@pytest.fixture(scope="module")
def models():
    return {}


@pytest.mark.parametrize("config", CONFIGS, ids=[c[0] for c in CONFIGS])
@pytest.mark.parametrize("path", netlib_models(), ids=lambda p: p.name[:-len(".mps.gz")])
def test_round_trip(path, config, models):
    _, procedures, bound_mode, scaling, options = config
    name = path.name[:-len(".mps.gz")]
    if name not in models:
        models[name] = qz.read_mps(path)
    lp = models[name]
    p = qz.presolve(lp, procedures=procedures, bound_mode=bound_mode, scaling=scaling)
    assert p.status in ("reduced", "empty"), p.messages[-8:]
    red = p.reduced
    assert red.num_rows <= lp.num_rows and red.num_cols <= lp.num_cols
    if p.status == "empty":
        sol = p.postsolve(np.empty(0), np.empty(0))
    else:
        res, y = solve(red, **options)
        assert res.status == 0, res.message
        sol = p.postsolve(res.x, y)
        # The reduced LP's offset carries everything presolve took out.
        assert relative(objective_of(red, res), sol.objective) <= TOL
        # The values alone map to the same values.
        values = p.postsolve(res.x)
        assert values.y is None and np.array_equal(values.x, sol.x)
    assert not sol.basis_known and sol.col_status is None
    result = qz.check(lp, sol)
    assert result, result.summary
    assert result.duals_checked and not result.basis_checked
    # d = c - A'y over the model as read, recomputed here as well.
    d = lp.c - lp.A.T @ sol.y
    assert np.max(np.abs(sol.d - d) / (1 + np.abs(lp.c))) <= TOL
    assert np.allclose(sol.row_activity, lp.A @ sol.x, rtol=1e-9, atol=1e-9)
    if OPTIMA:
        assert name in OPTIMA, f"no optimum for {name} in optima.csv"
        assert relative(sol.objective, OPTIMA[name]) <= TOL, (sol.objective, OPTIMA[name])
