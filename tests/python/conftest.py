"""What the module's tests share: the programs of this build, run as separate
processes, and a reference step written here on its own from the rule's
definition (no code shared with the engine)."""
import os
import subprocess

import numpy as np
import pytest


def program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} is not set: run the Python tests through ctest")
    return path


@pytest.fixture(scope="session")
def batch_exe():
    return program("ZELCA_BATCH_EXE")


@pytest.fixture(scope="session")
def atlas_exe():
    return program("ZELCA_ATLAS_EXE")


@pytest.fixture(scope="session")
def source_dir():
    return program("ZELCA_SOURCE_DIR")


def run_program(exe, *args, cwd=None, check=True):
    """The program's exit code, standard output and error, as text."""
    done = subprocess.run([exe, *map(str, args)], cwd=cwd, capture_output=True, text=True, timeout=300)
    if check and done.returncode != 0:
        pytest.fail(f"{exe} {' '.join(map(str, args))}: exit {done.returncode}: {done.stderr}")
    return done


def reference_step(cells, rule, torus):
    """One generation: code = 8 * below + 4 * left + 2 * right + above, the
    next state bit 15 - code of the rule; bounded: the border dead, only the
    interior computed; torus: every cell, the neighbours wrapping."""
    c = cells.astype(np.int64)
    if torus:
        below = np.roll(c, -1, axis=0)
        above = np.roll(c, 1, axis=0)
        left = np.roll(c, 1, axis=1)
        right = np.roll(c, -1, axis=1)
        code = 8 * below + 4 * left + 2 * right + above
        return ((rule >> (15 - code)) & 1).astype(np.uint8)
    out = np.zeros_like(cells, dtype=np.uint8)
    if c.shape[0] >= 3 and c.shape[1] >= 3:
        code = 8 * c[2:, 1:-1] + 4 * c[1:-1, :-2] + 2 * c[1:-1, 2:] + c[:-2, 1:-1]
        out[1:-1, 1:-1] = (rule >> (15 - code)) & 1
    return out
