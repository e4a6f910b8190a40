"""The LP class and its constructors, with the checks of what users hand in."""

import math
import numbers

import numpy as np
import scipy.sparse as sp

_SENSES = {"min": "min", "minimise": "min", "minimize": "min",
           "max": "max", "maximise": "max", "maximize": "max"}


def _first(mask):
    """The first index where a boolean array is true."""
    return int(np.flatnonzero(mask)[0])


def _vector(value, name, length, fill, what):
    """A float64 copy of a 1-D array (or a scalar for every entry) of length
    entries; None gives fill everywhere. what names the length ("A has 4
    columns")."""
    if value is None:
        return np.full(length, fill, dtype=np.float64)
    try:
        arr = np.array(value, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError(f"{name} is not an array of numbers") from None
    if arr.ndim == 0:
        return np.full(length, float(arr), dtype=np.float64)
    if arr.ndim != 1:
        raise ValueError(f"{name} has shape {arr.shape}, expected a 1-D array")
    if arr.size != length:
        raise ValueError(f"{name} has {arr.size} entries, {what}")
    return arr


def _finite(arr, name):
    bad = ~np.isfinite(arr)
    if bad.any():
        k = _first(bad)
        raise ValueError(f"{name}[{k}] is {'NaN' if np.isnan(arr[k]) else arr[k]}")


def _bounds(lower, upper, lname, uname):
    """Lower bounds in [-inf, inf), upper bounds in (-inf, inf], lower <= upper."""
    for arr, name in ((lower, lname), (upper, uname)):
        nan = np.isnan(arr)
        if nan.any():
            raise ValueError(f"{name}[{_first(nan)}] is NaN")
    bad = lower == np.inf
    if bad.any():
        raise ValueError(f"{lname}[{_first(bad)}] is +inf (a lower bound may be -inf, not +inf)")
    bad = upper == -np.inf
    if bad.any():
        raise ValueError(f"{uname}[{_first(bad)}] is -inf (an upper bound may be +inf, not -inf)")
    bad = lower > upper
    if bad.any():
        k = _first(bad)
        raise ValueError(f"{lname}[{k}] = {lower[k]:g} is above {uname}[{k}] = {upper[k]:g}")


def _matrix(A, name="A"):
    """A as a csc_matrix of float64 with sorted, summed entries and int32
    indices, every index and value checked."""
    if sp.issparse(A):
        fmt = A.format
        if fmt in ("csc", "csr"):
            rows, cols = A.shape
            inner = rows if fmt == "csc" else cols
            outer = cols if fmt == "csc" else rows
            indptr, indices = np.asarray(A.indptr), np.asarray(A.indices)
            if indptr.size != outer + 1 or indptr[0] != 0 or np.any(np.diff(indptr) < 0) \
                    or indptr[-1] > indices.size:
                raise ValueError(f"{name}: its indptr is no valid {fmt.upper()} index array")
            indices = indices[:indptr[-1]]
            bad = (indices < 0) | (indices >= inner)
            if bad.any():
                p = _first(bad)
                k = int(np.searchsorted(indptr, p, side="right")) - 1
                kind, other = ("row", "column") if fmt == "csc" else ("column", "row")
                raise ValueError(f"{name}: {kind} index {indices[p]} in {other} {k} is outside "
                                 f"0..{inner - 1}")
        elif fmt == "coo":
            rows, cols = A.shape
            for idx, size, kind in ((A.row, rows, "row"), (A.col, cols, "column")):
                bad = (idx < 0) | (idx >= size)
                if bad.any():
                    p = _first(bad)
                    raise ValueError(f"{name}: entry {p} has {kind} index {idx[p]}, outside "
                                     f"0..{size - 1}")
        try:
            M = sp.csc_matrix(A, dtype=np.float64, copy=True)
        except (TypeError, ValueError) as e:
            raise ValueError(f"{name}: {e}") from None
    else:
        try:
            dense = np.array(A, dtype=np.float64)
        except (TypeError, ValueError):
            raise ValueError(f"{name} is neither a scipy.sparse matrix nor an array of "
                             "numbers") from None
        if dense.ndim != 2:
            raise ValueError(f"{name} has shape {dense.shape}, expected a 2-D array")
        bad = ~np.isfinite(dense)
        if bad.any():
            i, j = (int(v) for v in np.argwhere(bad)[0])
            raise ValueError(f"{name}[{i}, {j}] is {'NaN' if np.isnan(dense[i, j]) else dense[i, j]}")
        M = sp.csc_matrix(dense)
    M.sum_duplicates()
    bad = ~np.isfinite(M.data)
    if bad.any():
        p = _first(bad)
        j = int(np.searchsorted(M.indptr, p, side="right")) - 1
        value = "NaN" if np.isnan(M.data[p]) else M.data[p]
        raise ValueError(f"{name}: the entry in row {M.indices[p]}, column {j} is {value}")
    # An explicit zero is no coefficient.
    M.eliminate_zeros()
    if M.nnz > np.iinfo(np.int32).max or max(M.shape) > np.iinfo(np.int32).max:
        raise ValueError(f"{name} is too large for 32-bit indices")
    M.indptr = M.indptr.astype(np.int32, copy=False)
    M.indices = M.indices.astype(np.int32, copy=False)
    return M


def _names(names, argname, length, what):
    if names is None:
        return None
    if isinstance(names, str):
        raise ValueError(f"{argname} is one string, expected a sequence of {length} strings")
    out = list(names)
    if len(out) != length:
        raise ValueError(f"{argname} has {len(out)} entries, {what}")
    for k, nm in enumerate(out):
        if not isinstance(nm, str):
            raise ValueError(f"{argname}[{k}] is {type(nm).__name__}, not a string")
    return out


def _readonly(*arrays):
    for a in arrays:
        if a is not None:
            a.setflags(write=False)


class LP:
    """A linear program::

        minimise (or maximise)  offset + c'x
        subject to              row_lower <= A x <= row_upper
                                col_lower <=  x  <= col_upper

    ``A`` is any scipy.sparse matrix or a dense 2-D array (duplicate entries
    are summed, explicit zeros dropped); it is kept as a ``csc_matrix``. The
    bounds are 1-D arrays, a scalar for every entry, or None for no bound on
    that side; infinite bounds are ``numpy.inf``. ``sense`` is ``"min"`` or
    ``"max"``. ``integer`` (optional) flags integer columns, which presolve only
    uses to round the bounds it derives. ``col_names`` and ``row_names`` are
    optional sequences of strings; ``name`` names the model.

    Every argument is checked: a wrong shape, NaN, an infinite cost or
    coefficient, a lower bound above its upper bound or an index outside
    the matrix raises ``ValueError`` naming the argument and the place. The
    arrays are copied and read-only afterwards.
    """

    def __init__(self, c, A, row_lower, row_upper, col_lower, col_upper, sense="min",
                 offset=0.0, col_names=None, row_names=None, integer=None, name=""):
        M = _matrix(A)
        m, n = M.shape
        c = _vector(c, "c", n, 0.0, f"A has {n} columns")
        _finite(c, "c")
        cols, rows = f"A has {n} columns", f"A has {m} rows"
        row_lower = _vector(row_lower, "row_lower", m, -np.inf, rows)
        row_upper = _vector(row_upper, "row_upper", m, np.inf, rows)
        col_lower = _vector(col_lower, "col_lower", n, -np.inf, cols)
        col_upper = _vector(col_upper, "col_upper", n, np.inf, cols)
        _bounds(row_lower, row_upper, "row_lower", "row_upper")
        _bounds(col_lower, col_upper, "col_lower", "col_upper")
        if not isinstance(sense, str) or sense.lower() not in _SENSES:
            raise ValueError(f"sense is {sense!r}, expected 'min' or 'max'")
        if not isinstance(offset, numbers.Real) or not math.isfinite(offset):
            raise ValueError(f"offset is {offset!r}, expected a finite number")
        if integer is not None:
            flags = np.asarray(integer)
            if flags.ndim != 1 or flags.size != n:
                raise ValueError(f"integer has shape {flags.shape}, expected {n} flags "
                                 f"(A has {n} columns)")
            if flags.dtype != bool:
                bad = (flags != 0) & (flags != 1)
                if bad.any():
                    raise ValueError(f"integer[{_first(bad)}] is {flags[_first(bad)]}, "
                                     "expected a flag (0 or 1)")
            integer = flags.astype(bool)
        if not isinstance(name, str):
            raise ValueError(f"name is {type(name).__name__}, not a string")
        self._set(M, c, row_lower, row_upper, col_lower, col_upper, _SENSES[sense.lower()],
                  float(offset), _names(col_names, "col_names", n, cols),
                  _names(row_names, "row_names", m, rows), integer, name)

    def _set(self, A, c, row_lower, row_upper, col_lower, col_upper, sense, offset, col_names,
             row_names, integer, name):
        _readonly(A.data, A.indices, A.indptr, c, row_lower, row_upper, col_lower, col_upper,
                  integer)
        self.A = A
        self.c = c
        self.row_lower, self.row_upper = row_lower, row_upper
        self.col_lower, self.col_upper = col_lower, col_upper
        self.sense = sense
        self.offset = offset
        self.col_names, self.row_names = col_names, row_names
        self.integer = integer
        self.name = name

    @classmethod
    def _from_parts(cls, parts, name="", row_names=None, col_names=None):
        """An LP from the arrays the extension hands back (already checked)."""
        lp = cls.__new__(cls)
        A = sp.csc_matrix((parts["data"], parts["indices"], parts["indptr"]),
                          shape=parts["shape"])
        integer = parts["integer"]
        # No integer column: no flags, as for an LP made without them.
        integer = None if integer is None or not integer.any() else integer.astype(bool)
        lp._set(A, parts["c"], parts["row_lower"], parts["row_upper"], parts["col_lower"],
                parts["col_upper"], parts["sense"], float(parts["offset"]), col_names, row_names,
                integer, name)
        return lp

    @property
    def num_rows(self):
        """Number of rows (constraints)."""
        return self.A.shape[0]

    @property
    def num_cols(self):
        """Number of columns (variables)."""
        return self.A.shape[1]

    @property
    def nnz(self):
        """Number of nonzeros of A."""
        return self.A.nnz

    def __repr__(self):
        label = f"{self.name}: " if self.name else ""
        return (f"LP({label}{self.num_rows} rows, {self.num_cols} columns, {self.nnz} nonzeros, "
                f"{self.sense})")

    def objective(self, x):
        """offset + c'x."""
        return self.offset + float(self.c @ np.asarray(x, dtype=np.float64))

    def _row_kinds(self):
        lo, up = self.row_lower, self.row_upper
        eq = lo == up
        return eq, np.isfinite(up) & ~eq, np.isfinite(lo) & ~eq

    def to_linprog(self):
        """The LP as keyword arguments of ``scipy.optimize.linprog``: ``c``,
        ``A_ub``, ``b_ub``, ``A_eq``, ``b_eq`` and ``bounds``. linprog minimises,
        so a maximisation's costs come negated, and it has no constant:
        ``res.fun + lp.offset`` is the objective of a minimisation,
        ``lp.offset - res.fun`` that of a maximisation. Equality rows become
        ``A_eq``; a row with an upper bound a row of ``A_ub``, one with a lower
        bound a negated row of ``A_ub`` (a ranged row gives both); free rows are
        left out. ``linprog_duals`` reads the duals back in this layout."""
        eq, up, lo = self._row_kinds()
        A = self.A.tocsr()
        sign = -1.0 if self.sense == "max" else 1.0
        kw = {"c": sign * self.c, "A_ub": None, "b_ub": None, "A_eq": None, "b_eq": None,
              "bounds": np.column_stack([self.col_lower, self.col_upper])}
        if up.any() or lo.any():
            kw["A_ub"] = sp.vstack([A[up], -A[lo]], format="csc")
            kw["b_ub"] = np.concatenate([self.row_upper[up], -self.row_lower[lo]])
        if eq.any():
            kw["A_eq"] = A[eq].tocsc()
            kw["b_eq"] = self.row_lower[eq].copy()
        return kw

    def linprog_duals(self, res):
        """The row duals y of this LP, in its own sense, from the marginals of
        a ``scipy.optimize.linprog`` result for ``to_linprog()``'s arguments:
        y_i is the rate at which the optimal objective changes with row i's
        active bound (so ``c - A'y`` are the reduced costs)."""
        eq, up, lo = self._row_kinds()
        y = np.zeros(self.num_rows)
        if eq.any():
            y[eq] = res.eqlin.marginals
        if up.any() or lo.any():
            marginals = np.asarray(res.ineqlin.marginals)
            k = int(up.sum())
            y[up] += marginals[:k]
            y[lo] -= marginals[k:]
        return -y if self.sense == "max" else y


def _linprog_bounds(bounds, n):
    """scipy.optimize.linprog's bounds (None: x >= 0; one (lower, upper) pair
    for every column, or a pair for each; None in a pair for no bound) as two
    arrays."""
    if bounds is None:
        return np.zeros(n), np.full(n, np.inf)
    try:
        pairs = np.array(bounds, dtype=object)
    except (TypeError, ValueError):
        raise ValueError("bounds is neither a pair (lower, upper) nor a sequence of pairs") from None
    if pairs.shape in ((2,), (1, 2)):
        pairs = np.tile(pairs.reshape(1, 2), (n, 1))
    if pairs.shape != (n, 2):
        raise ValueError(f"bounds has shape {pairs.shape}, expected one pair (lower, upper) or "
                         f"{n} of them (c has {n} entries)")
    lower, upper = np.empty(n), np.empty(n)
    for k, (lo, up) in enumerate(pairs):
        try:
            lower[k] = -np.inf if lo is None else float(lo)
            upper[k] = np.inf if up is None else float(up)
        except (TypeError, ValueError):
            raise ValueError(f"bounds[{k}] = ({lo!r}, {up!r}) holds no numbers") from None
        if math.isnan(lower[k]) or math.isnan(upper[k]):
            raise ValueError(f"bounds[{k}] holds NaN")
        if lower[k] == np.inf or upper[k] == -np.inf:
            raise ValueError(f"bounds[{k}] = ({lo!r}, {up!r}): no x lies within")
        if lower[k] > upper[k]:
            raise ValueError(f"bounds[{k}]: the lower bound {lower[k]:g} is above the upper "
                             f"bound {upper[k]:g}")
    return lower, upper


def from_linprog(c, A_ub=None, b_ub=None, A_eq=None, b_eq=None, bounds=None):
    """An LP from the arguments of ``scipy.optimize.linprog``: minimise c'x
    subject to A_ub x <= b_ub, A_eq x == b_eq and the bounds (None: x >= 0;
    one (lower, upper) pair for every column or a pair for each; None in a
    pair for no bound). The LP's rows are those of A_ub, then those of A_eq.
    Bad input raises ValueError naming the argument and the place."""
    c = np.array(c, dtype=np.float64)
    if c.ndim != 1:
        raise ValueError(f"c has shape {c.shape}, expected a 1-D array")
    n = c.size
    blocks, lower, upper = [], [], []
    for A, b, aname, bname, equal in ((A_ub, b_ub, "A_ub", "b_ub", False),
                                      (A_eq, b_eq, "A_eq", "b_eq", True)):
        if A is None and b is None:
            continue
        if A is None or b is None:
            raise ValueError(f"{aname} and {bname} go together")
        M = _matrix(A, aname)
        if M.shape[1] != n:
            raise ValueError(f"{aname} has {M.shape[1]} columns, c has {n} entries")
        rhs = _vector(b, bname, M.shape[0], 0.0, f"{aname} has {M.shape[0]} rows")
        nan = np.isnan(rhs)
        if nan.any():
            raise ValueError(f"{bname}[{_first(nan)}] is NaN")
        if equal:
            _finite(rhs, bname)
            lower.append(rhs)
        else:
            bad = rhs == -np.inf
            if bad.any():
                raise ValueError(f"{bname}[{_first(bad)}] is -inf (no x satisfies the row)")
            lower.append(np.full(rhs.size, -np.inf))
        upper.append(rhs)
        blocks.append(M)
    A = sp.vstack(blocks, format="csc") if blocks else sp.csc_matrix((0, n))
    col_lower, col_upper = _linprog_bounds(bounds, n)
    return LP(c, A, np.concatenate(lower) if lower else np.empty(0),
              np.concatenate(upper) if upper else np.empty(0), col_lower, col_upper)
