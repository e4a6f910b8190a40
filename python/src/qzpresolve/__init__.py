"""qzpresolve: presolve and postsolve for linear programs, over numpy arrays
and scipy.sparse matrices.

Presolve makes an LP smaller before a solver sees it; postsolve maps the
solver's answer for the reduced LP back to every column and row of the LP as
given: values, row activities, duals, reduced costs and a basis::

    import qzpresolve as qz
    from scipy.optimize import linprog

    lp = qz.read_mps("afiro.mps.gz")            # or qz.LP(...), qz.from_linprog(...)
    p = qz.presolve(lp)
    if p.status == "reduced":
        red = p.reduced
        res = linprog(**red.to_linprog(), method="highs")
        sol = p.postsolve(res.x, red.linprog_duals(res))
        assert qz.check(lp, sol)

The GIL is released while presolve and postsolve run.
"""

from ._lp import LP, from_linprog
from ._presolve import (AT_LOWER, AT_UPPER, BASIC, DEFAULT_PROCEDURES, PROCEDURES, ZERO, Check,
                        Presolved, Solution, check, load, presolve, read_mps)
from . import _core

#: The version of the library underneath.
__version__ = _core.LIBRARY_VERSION

__all__ = ["LP", "from_linprog", "presolve", "Presolved", "Solution", "check", "Check",
           "read_mps", "load", "AT_LOWER", "BASIC", "AT_UPPER", "ZERO", "PROCEDURES",
           "DEFAULT_PROCEDURES"]
