"""Threads: presolve and postsolve release the GIL, and LPs presolved at
once in several threads come out as they do one after the other."""

import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import scipy.sparse as sp

import qzpresolve as qz


def tiled(lp, copies, shift=0.0):
    """copies of an LP side by side (block diagonal), the costs of copy k
    moved by k * shift so that the copies differ."""
    c = np.concatenate([lp.c + k * shift for k in range(copies)])
    return qz.LP(c, sp.block_diag([lp.A] * copies, format="csc"), np.tile(lp.row_lower, copies),
                 np.tile(lp.row_upper, copies), np.tile(lp.col_lower, copies),
                 np.tile(lp.col_upper, copies))


def progress_during(call):
    """How often another Python thread ran while call() did. One that holds
    the GIL through the library's work lets it run only between the Python
    steps around it (a few times); one that releases it, hundreds of times."""
    counter, stop = [0], threading.Event()

    def spin():
        while not stop.is_set():
            counter[0] += 1
            time.sleep(0)

    spinner = threading.Thread(target=spin)
    spinner.start()
    time.sleep(0.01)
    before = counter[0]
    result = call()
    after = counter[0]
    stop.set()
    spinner.join()
    return after - before, result


def test_presolve_and_postsolve_release_the_gil(refinery):
    big = tiled(refinery, 10000)
    ran, p = progress_during(lambda: qz.presolve(big))
    assert p.status == "reduced"
    assert ran > 50, f"another thread ran {ran} times during presolve"
    red = p.reduced
    ran, sol = progress_during(lambda: [p.postsolve(np.zeros(red.num_cols),
                                                    np.zeros(red.num_rows)) for _ in range(3)])
    assert ran > 30, f"another thread ran {ran} times during postsolve"


def test_threads_presolve_different_lps_at_once(refinery):
    lps = [tiled(refinery, 200 + 50 * k, shift=0.01 * k) for k in range(8)]

    def run(lp):
        p = qz.presolve(lp, procedures=6143, bound_mode="tighten")
        red = p.reduced
        x = np.clip(np.zeros(red.num_cols), red.col_lower, red.col_upper)
        sol = p.postsolve(x, np.linspace(-1.0, 1.0, red.num_rows))
        return p, sol

    alone = [run(lp) for lp in lps]
    barrier = threading.Barrier(4)

    def at_once(lp):
        barrier.wait(timeout=60) if lps.index(lp) < 4 else None
        return run(lp)

    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(at_once, lps))
    for (p, s), (q, t) in zip(alone, together):
        assert q.status == p.status == "reduced"
        assert (q.reduced.A != p.reduced.A).nnz == 0
        np.testing.assert_array_equal(q.reduced.c, p.reduced.c)
        assert q.messages == p.messages
        for attr in ("x", "row_activity", "y", "d"):
            np.testing.assert_array_equal(getattr(t, attr), getattr(s, attr))


def test_threads_postsolve_with_one_presolved(refinery):
    p = qz.presolve(tiled(refinery, 500))
    red = p.reduced
    answers = [(np.full(red.num_cols, 0.1 * k), np.linspace(-k, k, red.num_rows)) for k in range(8)]
    alone = [p.postsolve(x, y) for x, y in answers]
    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(lambda a: p.postsolve(*a), answers))
    for s, t in zip(alone, together):
        for attr in ("x", "row_activity", "y", "d"):
            np.testing.assert_array_equal(getattr(t, attr), getattr(s, attr))
