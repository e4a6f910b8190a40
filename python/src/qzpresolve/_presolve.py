"""presolve, postsolve, the check, MPS files and the state file."""

import numbers
import os

import numpy as np

from . import _core
from ._lp import LP, _first

#: HiGHS's basis status codes, as postsolve takes and gives them.
AT_LOWER = _core.AT_LOWER
BASIC = _core.BASIC
AT_UPPER = _core.AT_UPPER
ZERO = _core.ZERO

#: The reductions by name and their bits of the procedure mask.
PROCEDURES = dict(_core.PROCEDURES)
#: The mask presolve uses when procedures is None.
DEFAULT_PROCEDURES = _core.DEFAULT_MASK

_BOUND_MODES = {"keep": 0, "tighten": 1, "relax": 2}


def _mask(procedures):
    if procedures is None:
        return DEFAULT_PROCEDURES
    if isinstance(procedures, bool):
        raise ValueError("procedures is a bool, expected a mask or names of procedures")
    if isinstance(procedures, numbers.Integral):
        if not 0 <= procedures <= np.iinfo(np.int32).max:
            raise ValueError(f"procedures is {procedures}, expected a mask from 0 to 2**31 - 1")
        return int(procedures)
    if isinstance(procedures, str):
        procedures = [procedures]
    mask = 0
    for name in procedures:
        if name not in PROCEDURES:
            raise ValueError(f"procedures: {name!r} is no procedure; the names are "
                             + ", ".join(PROCEDURES))
        mask |= PROCEDURES[name]
    return mask


def _bound_mode(mode):
    if isinstance(mode, str) and mode in _BOUND_MODES:
        return _BOUND_MODES[mode]
    if isinstance(mode, numbers.Integral) and not isinstance(mode, bool) and 0 <= mode <= 2:
        return int(mode)
    raise ValueError(f"bound_mode is {mode!r}, expected 'keep', 'tighten' or 'relax'")


def _solution_vector(value, name, length, what):
    try:
        arr = np.array(value, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError(f"{name} is not an array of numbers") from None
    if arr.ndim != 1 or arr.size != length:
        raise ValueError(f"{name} has shape {arr.shape}, expected ({length},): {what}")
    bad = ~np.isfinite(arr)
    if bad.any():
        k = _first(bad)
        raise ValueError(f"{name}[{k}] is {'NaN' if np.isnan(arr[k]) else arr[k]}")
    return arr


def _statuses(value, name, length, what):
    arr = np.asarray(value)
    if arr.ndim != 1 or arr.size != length:
        raise ValueError(f"{name} has shape {arr.shape}, expected ({length},): {what}")
    if arr.size and not np.issubdtype(arr.dtype, np.integer):
        if not np.issubdtype(arr.dtype, np.floating) or np.any(arr != np.round(arr)):
            raise ValueError(f"{name} holds no integer codes (0 at lower, 1 basic, 2 at upper, "
                             "3 zero)")
    bad = (arr < 0) | (arr > 3)
    if bad.any():
        k = _first(bad)
        raise ValueError(f"{name}[{k}] is {arr[k]}, not a basis status (0 at lower, 1 basic, "
                         "2 at upper, 3 zero)")
    return arr.astype(np.int8)


def _default_names(prefix, count):
    return [f"{prefix}{k}" for k in range(count)]


class Solution:
    """A solution of the LP as it was given, from ``Presolved.postsolve``.

    ``x`` (column values), ``row_activity`` (A x), ``y`` (row duals), ``d``
    (reduced costs, ``d = c - A'y`` in the LP's own sense), ``col_status``
    and ``row_status`` (int8 arrays of HiGHS's codes ``AT_LOWER``, ``BASIC``,
    ``AT_UPPER``, ``ZERO``), ``objective`` (offset + c'x). ``y`` and ``d``
    are None when postsolve had no duals, the statuses None when it had no
    basis (``basis_known`` is then False).

    Signs, in a minimisation at an optimum: d_j >= 0 at a lower bound, d_j <= 0
    at an upper bound, y_i >= 0 for a row at its lower bound and y_i <= 0 at
    its upper bound; in a maximisation the other way round.
    """

    def __init__(self, x, row_activity, y, d, col_status, row_status, objective):
        self.x, self.row_activity, self.y, self.d = x, row_activity, y, d
        self.col_status, self.row_status = col_status, row_status
        self.objective = objective

    @property
    def basis_known(self):
        """True when the solution has a basis."""
        return self.col_status is not None

    @property
    def duals_known(self):
        """True when the solution has duals and reduced costs."""
        return self.y is not None

    def __repr__(self):
        what = "basis" if self.basis_known else "duals" if self.duals_known else "values only"
        return (f"Solution({self.x.size} columns, {self.row_activity.size} rows, "
                f"objective {self.objective:.12g}, {what})")


class Check:
    """The result of ``check``: true when it passed. The measures are the
    largest over all items, relative (divided by 1 + the magnitude compared
    with); each ``*_where`` names the item as the tool's messages do, numbered
    from 1 and with its name when the LP has names: "row 12 (R0012)" is
    ``row_lower[11]``."""

    _FIELDS = ("passed", "objective", "primal_infeasibility", "primal_where", "activity_error",
               "activity_where", "dual_residual", "dual_where", "dual_sign_violation",
               "sign_where", "basic_count", "expected_basic", "duals_checked", "basis_checked")

    def __init__(self, result, tol):
        for field in self._FIELDS:
            setattr(self, field, result[field])
        self.tol = tol
        self._summary = result["summary"]

    def __bool__(self):
        return bool(self.passed)

    @property
    def summary(self):
        """One line with every measure, as the tool prints it."""
        if self._summary is not None:
            return self._summary
        where = f" at {self.primal_where}" if self.primal_where else ""
        return (f"primal {self.primal_infeasibility:.1e}{where}, activity "
                f"{self.activity_error:.1e}, duals not known")

    def __repr__(self):
        return f"Check({'ok' if self.passed else 'FAILED'}: {self.summary})"


def check(lp, sol, tol=_core.CHECK_TOLERANCE):
    """The tool's check of a full solution against an LP: bounds of columns
    and row activities (primal feasibility), the row activities reported
    against A x, ``d = c - A'y``, the signs of the duals for the bounds the
    items are at, and that exactly ``num_rows`` items are basic. Without a
    basis the dual signs are judged by the values (an item strictly between
    its bounds counts its dual times its distance to the bound) and the basis
    size is not checked; without duals only the primal side is. Returns a
    ``Check``, true when every measure is within tol (relative)."""
    if not isinstance(lp, LP):
        raise TypeError(f"lp is {type(lp).__name__}, expected a qzpresolve.LP")
    n, m = lp.num_cols, lp.num_rows
    for name, arr, size, what in (("x", sol.x, n, "columns"), ("row_activity", sol.row_activity, m,
                                                                   "rows"),
                                  ("y", sol.y, m, "rows"), ("d", sol.d, n, "columns"),
                                  ("col_status", sol.col_status, n, "columns"),
                                  ("row_status", sol.row_status, m, "rows")):
        if arr is not None and np.asarray(arr).shape != (size,):
            raise ValueError(f"sol.{name} has shape {np.asarray(arr).shape}, the LP has {size} "
                             f"{what}")
    result = _core.check(lp, sol, float(tol), lp.row_names, lp.col_names)
    return Check(result, tol)


class Presolved:
    """The outcome of ``presolve``.

    ``status``: "reduced" (``reduced`` is the LP to solve), "empty" (nothing
    is left: ``postsolve([], [])``), "infeasible", "infeasible or unbounded"
    (presolve proved that the dual has no feasible point: the objective is
    unbounded if the LP has a feasible point at all), or "out of room" (the
    library ran out of workspace); only "reduced" and "empty" can be
    postsolved and saved.

    ``reduced``: the reduced LP (None unless reduced or empty), in the LP's
    own sense, with the removed columns' contribution in its offset, in scaled
    units when scaling ran; its rows and columns are the original ones
    ``original_rows`` and ``original_cols``. ``original``: the LP as given.
    ``messages``: the library's message lines of the presolve run.
    """

    def __init__(self, core, original, messages=None):
        self._core = core
        self.status = core.status
        self.original = original
        self.messages = list(core.messages if messages is None else messages)
        mask, mode, scaling = core.options()
        self.procedures, self.bound_mode, self.scaling = mask, \
            {v: k for k, v in _BOUND_MODES.items()}[mode], scaling
        if core.solvable:
            self.original_rows = core.original_rows()
            self.original_cols = core.original_cols()
            rows = None if original.row_names is None else \
                [original.row_names[i] for i in self.original_rows]
            cols = None if original.col_names is None else \
                [original.col_names[j] for j in self.original_cols]
            self.reduced = LP._from_parts(core.reduced(), original.name, rows, cols)
        else:
            self.original_rows = self.original_cols = None
            self.reduced = None

    def __repr__(self):
        if self.reduced is None:
            return f"Presolved({self.status})"
        r, o = self.reduced, self.original
        return (f"Presolved({self.status}: {o.num_rows} rows, {o.num_cols} columns, {o.nnz} "
                f"nonzeros to {r.num_rows}, {r.num_cols}, {r.nnz})")

    def _need_solution(self, what):
        if self.reduced is None:
            raise RuntimeError(f"nothing to {what}: presolve's status is '{self.status}'")

    def postsolve(self, x, y=None, col_status=None, row_status=None):
        """Maps a solution of the reduced LP back to the LP as given.

        ``x``: the reduced LP's column values; ``y``: its row duals in its own
        sense (``d = c - A'y``; with ``reduced.linprog_duals(res)`` from a
        linprog result); ``col_status`` and ``row_status``: its basis in
        HiGHS's codes (0 at lower, 1 basic, 2 at upper, 3 zero; only basic or
        not matters). Without the statuses values and duals are mapped and the
        basis is not known; without y the values alone. Returns a
        ``Solution``. The GIL is released while it runs."""
        self._need_solution("postsolve")
        r = self.reduced
        cols, rows = f"the reduced LP has {r.num_cols} columns", \
            f"the reduced LP has {r.num_rows} rows"
        x = _solution_vector(x, "x", r.num_cols, cols)
        if y is not None:
            y = _solution_vector(y, "y", r.num_rows, rows)
        if (col_status is None) != (row_status is None):
            raise ValueError("col_status and row_status go together: give both or neither")
        if col_status is not None:
            if y is None:
                raise ValueError("a basis (col_status, row_status) needs the duals y")
            col_status = _statuses(col_status, "col_status", r.num_cols, cols)
            row_status = _statuses(row_status, "row_status", r.num_rows, rows)
        out = self._core.postsolve(x, y, col_status, row_status)
        return Solution(out["x"], out["row_activity"], out["y"], out["d"], out["col_status"],
                        out["row_status"], out["objective"])

    def save(self, path):
        """Writes the tool's state file (``qzpresolve postsolve --state
        PATH`` reads it, and so does ``load``): the LP, the reduced LP and
        every record postsolve needs, with the model's name and the names of
        its rows and columns (R0, R1, ... and C0, C1, ... when the LP has
        none). The file is replaced atomically; a file that cannot be
        written raises OSError."""
        self._need_solution("save")
        o = self.original
        rows = o.row_names if o.row_names is not None else _default_names("R", o.num_rows)
        cols = o.col_names if o.col_names is not None else _default_names("C", o.num_cols)
        self._core.save(os.fspath(path), o.name, rows, cols)


def presolve(lp, procedures=None, bound_mode="keep", scaling=True):
    """Presolves an LP; returns a ``Presolved``.

    ``procedures``: None for the default set (``DEFAULT_PROCEDURES``), a mask
    of the bits in ``PROCEDURES``, or an iterable of their names
    ("rowsng", "colsng", ...). ``bound_mode``: "keep" (columns keep their own
    bounds), "tighten" (bounds implied by singleton rows stay on their
    columns) or "relax" (as tighten, and bounds the rows imply anyway are
    dropped). ``scaling``: scale the reduced LP. The GIL is released while
    the library runs, so threads can presolve different LPs at once."""
    if not isinstance(lp, LP):
        raise TypeError(f"lp is {type(lp).__name__}, expected a qzpresolve.LP")
    core = _core.presolve(lp, _mask(procedures), _bound_mode(bound_mode), bool(scaling))
    return Presolved(core, lp)


def _existing(path):
    path = os.fspath(path)
    if not os.path.exists(path):
        raise FileNotFoundError(2, "No such file", path)
    return path


def read_mps(path):
    """Reads an MPS file (fixed or free format, gzipped or not) with its
    OBJSENSE section, names and integer markers; returns an LP. A right-hand
    side r on the objective row is the constant -r. A missing file raises
    FileNotFoundError, a malformed one (or one whose bounds cross) ValueError
    with the file's line."""
    path = _existing(path)
    parts = _core.read_mps(path)
    if parts["crossed"]:
        raise ValueError(f"{path}: {parts['crossed']}")
    return LP._from_parts(parts, parts["name"], parts["row_names"], parts["col_names"])


def load(path):
    """Reads a state file written by ``Presolved.save`` or by ``qzpresolve
    presolve --state``; returns the ``Presolved``, ready to postsolve. A
    truncated, corrupted or foreign file raises ValueError saying what is
    wrong."""
    path = _existing(path)
    core, name, rows, cols = _core.load(path)
    original = LP._from_parts(core.original(), name, rows, cols)
    return Presolved(core, original, messages=[])
