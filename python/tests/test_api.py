"""The package's API: statuses, postsolve with and without duals and basis,
the state file (also with the qzpresolve tool), and bad input."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest
import scipy.sparse as sp

import qzpresolve as qz
from conftest import ROOT, relative, solve

INF = np.inf


def small_lp(**changes):
    """min -x0 - x1 + x2 over x0 + 2 x1 <= 4, 3 x0 + x1 + x2 <= 6, x0 <= 10
    (a singleton row that x0 <= 5 makes redundant), x >= 0 and x2 fixed at
    0.5: optimum at x0 = 1.4, x1 = 1.3 with both long rows tight and nothing
    degenerate."""
    args = dict(c=[-1.0, -1.0, 1.0],
                A=[[1.0, 2.0, 0.0], [3.0, 1.0, 1.0], [1.0, 0.0, 0.0]],
                row_lower=[-INF, -INF, -INF], row_upper=[4.0, 6.0, 10.0],
                col_lower=[0.0, 0.0, 0.5], col_upper=[5.0, INF, 0.5])
    args.update(changes)
    return qz.LP(**args)


@pytest.mark.parametrize("lp, status", [
    # A singleton row no x >= 0 satisfies.
    (qz.LP([1.0], [[1.0]], -INF, -1.0, 0.0, INF), "infeasible"),
    # A column in no row whose cost pulls it to an infinite bound.
    (qz.LP([-1.0], np.zeros((0, 1)), None, None, 0.0, INF), "infeasible or unbounded"),
    (small_lp(), "reduced"),
], ids=["infeasible", "infeasible-or-unbounded", "reduced"])
def test_statuses(lp, status):
    p = qz.presolve(lp)
    assert p.status == status
    if status == "reduced":
        assert p.reduced.num_rows < lp.num_rows
        return
    assert p.reduced is None
    with pytest.raises(RuntimeError, match=f"nothing to postsolve: presolve's status is '{status}'"):
        p.postsolve([])
    with pytest.raises(RuntimeError, match="nothing to save"):
        p.save("never-written.qzstate")


def test_empty_lp_postsolves_without_a_solver():
    # x >= 1 through a singleton row: presolve leaves nothing.
    lp = qz.LP([2.0], [[1.0]], 1.0, INF, 0.0, INF)
    p = qz.presolve(lp, bound_mode="tighten")
    assert p.status == "empty" and p.reduced.num_cols == 0 and p.reduced.num_rows == 0
    sol = p.postsolve([], [])
    assert sol.x.tolist() == [1.0] and sol.objective == 2.0
    assert sol.y.tolist() == [2.0] and sol.d.tolist() == [0.0]
    assert qz.check(lp, sol)


def nonbasic_by_value(values, lower, upper):
    """HiGHS's codes of a nondegenerate vertex: basic between the bounds."""
    tol = 1e-9
    at_lower = np.isfinite(lower) & (np.abs(values - lower) <= tol * (1 + np.abs(lower)))
    at_upper = np.isfinite(upper) & (np.abs(values - upper) <= tol * (1 + np.abs(upper)))
    return np.where(at_lower, qz.AT_LOWER, np.where(at_upper, qz.AT_UPPER, qz.BASIC)).astype(np.int8)


@pytest.mark.parametrize("sense", ["min", "max"])
def test_postsolve_with_basis_duals_or_values(sense):
    lp = small_lp()
    if sense == "max":  # the same LP as a maximisation of -c'x
        lp = small_lp(c=-lp.c, sense="max")
    p = qz.presolve(lp)
    red = p.reduced
    res, y = solve(red)
    assert res.status == 0
    optimum = -2.2 if sense == "min" else 2.2

    # Values, duals and the basis of the reduced vertex.
    col_status = nonbasic_by_value(res.x, red.col_lower, red.col_upper)
    row_status = nonbasic_by_value(red.A @ res.x, red.row_lower, red.row_upper)
    assert np.count_nonzero(col_status == qz.BASIC) + np.count_nonzero(row_status == qz.BASIC) \
        == red.num_rows
    full = p.postsolve(res.x, y, col_status, row_status)
    assert full.basis_known and full.col_status.dtype == np.int8
    np.testing.assert_allclose(full.x, [1.4, 1.3, 0.5], atol=1e-9)
    assert full.col_status.tolist()[:2] == [qz.BASIC, qz.BASIC]
    assert full.row_status.tolist() == [qz.AT_UPPER, qz.AT_UPPER, qz.BASIC]
    # The duals of the two tight rows: -0.4 and -0.2 in the minimisation.
    np.testing.assert_allclose(full.y, np.array([-0.4, -0.2, 0.0]) * (1 if sense == "min" else -1),
                               atol=1e-9)
    result = qz.check(lp, full)
    assert result and result.basis_checked and result.basic_count == lp.num_rows
    assert relative(full.objective, optimum) <= 1e-12

    duals = p.postsolve(res.x, y)
    assert not duals.basis_known and duals.col_status is None and duals.row_status is None
    np.testing.assert_allclose(duals.y, full.y, atol=1e-12)
    np.testing.assert_allclose(duals.d, full.d, atol=1e-12)
    result = qz.check(lp, duals)
    assert result and result.duals_checked and not result.basis_checked
    assert result.basic_count is None

    values = p.postsolve(res.x)
    assert values.y is None and values.d is None and not values.duals_known
    np.testing.assert_allclose(values.x, full.x, atol=1e-12)
    result = qz.check(lp, values)
    assert result and not result.duals_checked and result.dual_residual is None
    assert "duals not known" in result.summary


def test_check_finds_what_is_wrong():
    lp = small_lp()
    p = qz.presolve(lp)
    res, y = solve(p.reduced)
    sol = p.postsolve(res.x, y)
    assert qz.check(lp, sol)
    sol.x = sol.x + np.array([0.0, 1.0, 0.0])  # row 0 now above its bound
    result = qz.check(lp, sol)
    # The check names items as the tool does, numbered from 1.
    assert not result and result.primal_infeasibility > 0.1 and result.primal_where == "row 1"
    sol = p.postsolve(res.x, y)
    sol.d = sol.d + np.array([0.0, 0.0, 0.1])
    result = qz.check(lp, sol)
    assert not result and result.dual_residual > 1e-3 and result.dual_where == "column 3"


def test_reduced_lp_and_index_maps(refinery):
    p = qz.presolve(refinery)
    red = p.reduced
    assert (red.num_rows, red.num_cols) == (len(p.original_rows), len(p.original_cols))
    assert red.row_names == [refinery.row_names[i] for i in p.original_rows]
    assert red.col_names == [refinery.col_names[j] for j in p.original_cols]
    assert isinstance(red.A, sp.csc_matrix) and red.A.indices.dtype == np.int32
    assert red.sense == refinery.sense and red.name == refinery.name
    # The arrays are read-only: an LP cannot change under a presolve.
    with pytest.raises(ValueError):
        red.c[0] = 1.0
    assert p.messages and any("Presolve done" in line for line in p.messages)


def test_procedures_and_bound_modes(refinery):
    none = qz.presolve(refinery, procedures=0, scaling=False)
    # Without any pass only fixed columns and free rows go.
    assert none.reduced.num_rows >= qz.presolve(refinery).reduced.num_rows
    named = qz.presolve(refinery, procedures=["rowsng", "colsng", "rowact", "chepdu", "duchek",
                                              "bndchk", "duplicates", "aggregate"])
    assert named.procedures == 383
    assert named.reduced.nnz == qz.presolve(refinery, procedures=383).reduced.nnz
    for mode in ("keep", "tighten", "relax"):
        p = qz.presolve(refinery, procedures=6143, bound_mode=mode)
        assert p.bound_mode == mode and p.procedures == 6143
        res, y = solve(p.reduced)
        assert qz.check(refinery, p.postsolve(res.x, y))


def round_trip(lp, p):
    res, y = solve(p.reduced)
    assert res.status == 0
    return p.postsolve(res.x, y)


def test_save_and_load(tmp_path, refinery):
    p = qz.presolve(refinery, procedures=6143, bound_mode="tighten")
    path = tmp_path / "refinery.qzstate"
    p.save(path)
    q = qz.load(path)
    assert q.status == p.status and (q.procedures, q.bound_mode, q.scaling) == (6143, "tighten",
                                                                               True)
    assert q.original.name == "REFINERY" and q.original.col_names == refinery.col_names
    for attr in ("c", "row_lower", "row_upper", "col_lower", "col_upper"):
        np.testing.assert_array_equal(getattr(q.reduced, attr), getattr(p.reduced, attr))
    assert (q.reduced.A != p.reduced.A).nnz == 0
    np.testing.assert_array_equal(q.original_cols, p.original_cols)
    res, y = solve(p.reduced)
    a, b = p.postsolve(res.x, y), q.postsolve(res.x, y)
    for attr in ("x", "row_activity", "y", "d"):
        np.testing.assert_array_equal(getattr(a, attr), getattr(b, attr))
    assert qz.check(q.original, b)
    # An LP without names is saved with R0.., C0.. and loads with them.
    unnamed = qz.presolve(small_lp())
    unnamed.save(tmp_path / "small.qzstate")
    loaded = qz.load(tmp_path / "small.qzstate")
    assert loaded.original.col_names == ["C0", "C1", "C2"] and loaded.original.name == ""
    assert qz.check(loaded.original, round_trip(loaded.original, loaded))


def test_bad_state_files(tmp_path, refinery):
    path = tmp_path / "good.qzstate"
    qz.presolve(refinery).save(path)
    data = path.read_bytes()
    cases = {
        "flipped": (data[:200] + bytes([data[200] ^ 1]) + data[201:], "checksum mismatch"),
        "truncated": (data[:len(data) // 2], "truncated"),
        "foreign": (b"PK\x03\x04" + data[4:], 'no magic word "QZPSTATE"'),
        "empty": (b"", "not a qzpresolve state file"),
    }
    for name, (content, fault) in cases.items():
        bad = tmp_path / f"{name}.qzstate"
        bad.write_bytes(content)
        with pytest.raises(ValueError, match=fault):
            qz.load(bad)
    with pytest.raises(FileNotFoundError):
        qz.load(tmp_path / "missing.qzstate")
    with pytest.raises(OSError):
        qz.presolve(refinery).save(tmp_path / "no-such-folder" / "x.qzstate")


def tool():
    path = Path(os.environ.get("QZ_TOOL", ROOT / "build" / "tools" / "qzpresolve" / "qzpresolve"))
    if not path.exists():
        pytest.skip(f"no qzpresolve tool at {path} (QZ_TOOL names another)")
    return str(path)


def test_state_file_is_the_tools(tmp_path, refinery):
    """The tool postsolves from a state file the package saved, and the
    package from one the tool wrote."""
    qzpresolve = tool()
    p = qz.presolve(refinery)
    red = p.reduced
    res, y = solve(red)
    state = tmp_path / "py.qzstate"
    p.save(state)
    d = red.c - red.A.T @ y
    lines = ["qzpresolve solution 1", "status optimal", "basis unknown"]
    lines += [f"column {n} {v!r} {r!r} -" for n, v, r in zip(red.col_names, res.x, d)]
    lines += [f"row {n} {a!r} {u!r} -" for n, a, u in zip(red.row_names, red.A @ res.x, y)]
    solution = tmp_path / "reduced.sol"
    solution.write_text("\n".join(lines) + "\n")
    run = subprocess.run([qzpresolve, "postsolve", "--state", str(state), "--solution",
                          str(solution)], capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "\nverify      ok" in run.stdout

    tool_state = tmp_path / "tool.qzstate"
    run = subprocess.run([qzpresolve, "presolve", str(ROOT / "examples" / "refinery.mps"), "-o",
                          str(tmp_path / "reduced.mps"), "--state", str(tool_state)],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    q = qz.load(tool_state)
    assert q.original.row_names == refinery.row_names
    assert qz.check(refinery, round_trip(refinery, q))


def test_read_mps(tmp_path, refinery):
    fixtures = ROOT / "tools" / "qzpresolve" / "tests"
    lp = qz.read_mps(fixtures / "integer.mps")
    assert lp.name == "INTLP" and lp.col_names == ["X", "Y"] and lp.row_names == ["CAP", "BOTH"]
    assert lp.integer.tolist() == [True, False] and refinery.integer is None
    assert lp.col_upper.tolist() == [10.0, 4.0] and lp.row_upper.tolist() == [2.5, 10.0]
    assert qz.read_mps(fixtures / "maximise.mps").sense == "max"
    with pytest.raises(FileNotFoundError):
        qz.read_mps(tmp_path / "missing.mps")
    with pytest.raises(ValueError, match=r"bad_number\.mps: line 8: field 3 '2x5' is not a number$"):
        qz.read_mps(fixtures / "bad_number.mps")
    with pytest.raises(ValueError, match=r"crossed_bounds\.mps: column X: lower bound 3 above "
                                         r"upper bound 1\.5 \(line 13\)$"):
        qz.read_mps(fixtures / "crossed_bounds.mps")


A2 = [[1.0, 2.0], [3.0, 4.0]]
LP_ARGS = dict(c=[1.0, 1.0], A=A2, row_lower=[0.0, 0.0], row_upper=[5.0, 5.0],
               col_lower=[0.0, 0.0], col_upper=[1.0, 1.0])
BAD_CSC = sp.csc_matrix((np.ones(2), np.array([0, 5]), np.array([0, 1, 2])), shape=(2, 2))
BAD_CSR = sp.csr_matrix((np.ones(2), np.array([0, 3]), np.array([0, 1, 2])), shape=(2, 2))
NAN_SPARSE = sp.csc_matrix(np.array([[1.0, 0.0], [np.nan, 1.0]]))


@pytest.mark.parametrize("changes, fault", [
    (dict(c=[1.0, 2.0, 3.0]), r"^c has 3 entries, A has 2 columns$"),
    (dict(c=[1.0, np.nan]), r"^c\[1\] is NaN$"),
    (dict(c=[np.inf, 1.0]), r"^c\[0\] is inf$"),
    (dict(A=[[1.0, 2.0], [np.nan, 4.0]]), r"^A\[1, 0\] is NaN$"),
    (dict(A=NAN_SPARSE), r"^A: the entry in row 1, column 0 is NaN$"),
    (dict(A=[1.0, 2.0]), r"^A has shape \(2,\), expected a 2-D array$"),
    (dict(A="matrix"), r"^A is neither a scipy.sparse matrix nor an array of numbers$"),
    (dict(A=BAD_CSC), r"^A: row index 5 in column 1 is outside 0\.\.1$"),
    (dict(A=BAD_CSR), r"^A: column index 3 in row 1 is outside 0\.\.1$"),
    (dict(row_lower=[0.0, 0.0, 0.0]), r"^row_lower has 3 entries, A has 2 rows$"),
    (dict(row_upper=[5.0, np.nan]), r"^row_upper\[1\] is NaN$"),
    (dict(col_lower=[0.0, 5.0]), r"^col_lower\[1\] = 5 is above col_upper\[1\] = 1$"),
    (dict(row_lower=[6.0, 0.0]), r"^row_lower\[0\] = 6 is above row_upper\[0\] = 5$"),
    (dict(col_lower=[INF, 0.0], col_upper=[INF, 1.0]), r"^col_lower\[0\] is \+inf"),
    (dict(col_upper=[1.0, -INF], col_lower=[-INF, -INF]), r"^col_upper\[1\] is -inf"),
    (dict(sense="up"), r"^sense is 'up', expected 'min' or 'max'$"),
    (dict(offset=np.nan), r"^offset is nan, expected a finite number$"),
    (dict(integer=[0, 2]), r"^integer\[1\] is 2, expected a flag \(0 or 1\)$"),
    (dict(integer=[1]), r"^integer has shape \(1,\), expected 2 flags"),
    (dict(col_names=["x"]), r"^col_names has 1 entries, A has 2 columns$"),
    (dict(row_names=["r0", 7]), r"^row_names\[1\] is int, not a string$"),
])
def test_bad_lp(changes, fault):
    with pytest.raises(ValueError, match=fault):
        qz.LP(**{**LP_ARGS, **changes})


@pytest.mark.parametrize("kwargs, fault", [
    (dict(A_ub=[[1.0, 1.0, 1.0]], b_ub=[1.0]), r"^A_ub has 3 columns, c has 2 entries$"),
    (dict(A_ub=A2, b_ub=[1.0]), r"^b_ub has 1 entries, A_ub has 2 rows$"),
    (dict(A_ub=A2, b_ub=[1.0, -INF]), r"^b_ub\[1\] is -inf"),
    (dict(A_eq=A2), r"^A_eq and b_eq go together$"),
    (dict(A_eq=A2, b_eq=[INF, 0.0]), r"^b_eq\[0\] is inf$"),
    (dict(bounds=[(0, 1), (3, 1)]), r"^bounds\[1\]: the lower bound 3 is above the upper bound 1$"),
    (dict(bounds=[(0, 1)] * 3), r"^bounds has shape \(3, 2\), expected one pair"),
    (dict(bounds=[(0, "x"), (0, 1)]), r"^bounds\[0\] = \(0, 'x'\) holds no numbers$"),
])
def test_bad_linprog_arguments(kwargs, fault):
    with pytest.raises(ValueError, match=fault):
        qz.from_linprog([1.0, 1.0], **kwargs)


def test_from_linprog_layout():
    lp = qz.from_linprog([1.0, -1.0], A_ub=[[1.0, 1.0]], b_ub=[4.0], A_eq=sp.csr_matrix(A2),
                         b_eq=[1.0, 2.0], bounds=(None, 3))
    assert lp.row_lower.tolist() == [-INF, 1.0, 2.0] and lp.row_upper.tolist() == [4.0, 1.0, 2.0]
    assert lp.col_lower.tolist() == [-INF, -INF] and lp.col_upper.tolist() == [3.0, 3.0]
    assert lp.A.toarray().tolist() == [[1.0, 1.0], [1.0, 2.0], [3.0, 4.0]]
    # Duplicates are summed, explicit zeros dropped.
    coo = sp.coo_matrix(([1.0, 2.0, 0.0], ([0, 0, 1], [1, 1, 0])), shape=(2, 2))
    lp = qz.LP([0.0, 0.0], coo, None, [1.0, 1.0], 0.0, None)
    assert lp.A.nnz == 1 and lp.A[0, 1] == 3.0


@pytest.mark.parametrize("call, fault", [
    (lambda p: p.postsolve([1.0]), r"^x has shape \(1,\), expected \(2,\): the reduced LP has 2 "
                                   r"columns$"),
    (lambda p: p.postsolve([np.nan, 0.0]), r"^x\[0\] is NaN$"),
    (lambda p: p.postsolve([0.0, 0.0], [0.0]), r"^y has shape \(1,\), expected \(2,\)"),
    (lambda p: p.postsolve([0.0, 0.0], [0.0, np.inf]), r"^y\[1\] is inf$"),
    (lambda p: p.postsolve([0.0, 0.0], [0.0, 0.0], [1, 1]), r"^col_status and row_status go "
                                                            r"together"),
    (lambda p: p.postsolve([0.0, 0.0], None, [1, 1], [0, 0]), r"needs the duals y$"),
    (lambda p: p.postsolve([0.0, 0.0], [0.0, 0.0], [1, 7], [0, 0]),
     r"^col_status\[1\] is 7, not a basis status"),
    (lambda p: p.postsolve([0.0, 0.0], [0.0, 0.0], [1, 1], [0.5, 0]),
     r"^row_status holds no integer codes"),
])
def test_bad_postsolve_arguments(call, fault):
    p = qz.presolve(small_lp())
    assert (p.reduced.num_rows, p.reduced.num_cols) == (2, 2)
    with pytest.raises(ValueError, match=fault):
        call(p)


def test_bad_presolve_arguments():
    lp = small_lp()
    with pytest.raises(ValueError, match=r"^procedures: 'rowsingletons' is no procedure; the "
                                         r"names are rowsng, colsng"):
        qz.presolve(lp, procedures=["rowsng", "rowsingletons"])
    with pytest.raises(ValueError, match=r"^procedures is -1"):
        qz.presolve(lp, procedures=-1)
    with pytest.raises(ValueError, match=r"^bound_mode is 'loose', expected 'keep', 'tighten' or "
                                         r"'relax'$"):
        qz.presolve(lp, bound_mode="loose")
    with pytest.raises(TypeError, match="expected a qzpresolve.LP"):
        qz.presolve({"c": [1.0]})
    swapped = small_lp()
    swapped.A = swapped.A.tocsr()
    with pytest.raises(ValueError, match="the LP's A is no scipy.sparse csc_matrix"):
        qz.presolve(swapped)
    # The C++ API's own checks come through as ValueError too.
    with pytest.raises(ValueError, match=r"column 0, row 0: value 1e\+30 counts as infinite"):
        qz.presolve(small_lp(A=[[1e30, 2.0, 0.0], [3.0, 1.0, 1.0], [1.0, 0.0, 0.0]]))
    with pytest.raises(ValueError, match=r"^sol\.x has shape \(2,\), the LP has 3 columns$"):
        qz.check(lp, qz.Solution(np.zeros(2), np.zeros(3), None, None, None, None, 0.0))
