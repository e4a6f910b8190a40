"""Shared pieces of the package's tests: the Netlib folder and solving with
scipy's HiGHS."""

import os
from pathlib import Path

import numpy as np
import pytest
from scipy.optimize import linprog

ROOT = Path(__file__).resolve().parents[2]


def netlib_dir():
    """QZ_NETLIB_DIR when set, else ../shared/netlib beside the repository;
    None when that folder does not exist."""
    env = os.environ.get("QZ_NETLIB_DIR")
    folder = Path(env) if env else ROOT.parent / "shared" / "netlib"
    return folder if folder.is_dir() else None


def netlib_models():
    folder = netlib_dir()
    if folder is None:
        return []
    return sorted(folder.glob("*.mps.gz"))


def optima():
    """Name -> optimal objective from optima.csv (empty without the file)."""
    folder = netlib_dir()
    path = folder / "optima.csv" if folder else None
    if path is None or not path.exists():
        return {}
    out = {}
    for line in path.read_text().splitlines()[1:]:
        name, _, value = line.partition(",")
        try:
            out[name] = float(value)
        except ValueError:
            pass
    return out


def solve(lp, **options):
    """Solves an LP with linprog's HiGHS; the result and the LP's duals."""
    res = linprog(**lp.to_linprog(), method="highs", options=options)
    y = lp.linprog_duals(res) if res.status == 0 else None
    return res, y


def objective_of(lp, res):
    """linprog's objective in the LP's own sense, with the LP's offset."""
    return lp.offset + (-res.fun if lp.sense == "max" else res.fun)


def relative(a, b):
    return abs(a - b) / max(1.0, abs(b))


@pytest.fixture(scope="session")
def afiro():
    folder = netlib_dir()
    if folder is None or not (folder / "afiro.mps.gz").exists():
        pytest.skip("no Netlib folder (../shared/netlib or QZ_NETLIB_DIR)")
    import qzpresolve as qz
    return qz.read_mps(folder / "afiro.mps.gz")


@pytest.fixture(scope="session")
def refinery():
    import qzpresolve as qz
    return qz.read_mps(ROOT / "examples" / "refinery.mps")
