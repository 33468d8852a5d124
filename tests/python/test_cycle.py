"""zelca.find_cycle: the earliest repeat of a run, against a search over
every generation written here (each generation's cells remembered, on a
torus with every shift tried) and against zelca-atlas's rows for the same
start, run as a separate process."""
import csv
import random

import numpy as np
import pytest

import zelca
from conftest import reference_step, run_program


def normal(d, size):
    """A shift's part in (-size/2, size/2]."""
    d %= size
    return d if d <= size // 2 else d - size


def preferred(shift):
    dx, dy = shift
    return (shift != (0, 0), abs(dx) + abs(dy), dy, dx)


def canonical(cells):
    """The same for a universe and every translate of it."""
    rows, cols = cells.shape
    return min(np.roll(cells, (dy, dx), axis=(0, 1)).tobytes() for dy in range(rows) for dx in range(cols))


def earliest_repeat(cells, rule, limit, torus):
    """The earliest t <= limit whose generation is an earlier one i (on a
    torus, up to a translation): (i, t - i), with the preferred shift on a torus."""
    key = canonical if torus else (lambda c: c.tobytes())
    generations = [cells]
    seen = {key(cells): 0}
    for t in range(1, limit + 1):
        cells = reference_step(cells, rule, torus)
        k = key(cells)
        if k in seen:
            i = seen[k]
            if not torus:
                return i, t - i
            rows, cols = cells.shape
            fits = {(normal(dx, cols), normal(dy, rows)) for dy in range(rows) for dx in range(cols)
                    if np.array_equal(np.roll(generations[i], (dy, dx), axis=(0, 1)), cells)}
            return i, t - i, min(fits, key=preferred)
        seen[k] = t
        generations.append(cells)
    return None


def cases():
    rng = random.Random(77)
    for i in range(48):
        torus = i % 3 == 0
        rows, cols = rng.randint(1, 7 if torus else 12), rng.randint(1, 7 if torus else 12)
        rule = rng.randint(0, 32767) if i % 2 else rng.randint(32768, 65535)
        topology = "torus" if torus else "bounded"
        yield pytest.param(rows, cols, topology, rule, rng.choice([0, 1, 5, 60, 300]),
                           id=f"{topology}-{rows}x{cols}-rule{rule}")
    # Rules that move what they hold: a line of cells shifted by one a
    # generation (each cell takes its left, its above or both neighbours' state).
    for rule, rows, cols in [(0x00FF & 0x3333 | 0x0F0F & 0xCCCC, 5, 6), (0x5555, 4, 7), (0x3333, 6, 3)]:
        yield pytest.param(rows, cols, "torus", rule, 200, id=f"moving-torus-{rows}x{cols}-rule{rule}")


@pytest.mark.parametrize("rows,cols,topology,rule,limit", cases())
def test_the_earliest_repeat_as_a_search_over_every_generation_finds_it(rows, cols, topology, rule, limit):
    cells = np.random.default_rng(rows * 31 + cols).integers(0, 2, (rows, cols), dtype=np.uint8)
    expected = earliest_repeat(cells, rule, limit, topology == "torus")
    assert zelca.find_cycle(zelca.Universe.from_array(cells, topology=topology), rule, limit) == expected
    if topology == "bounded":
        assert zelca.find_cycle(cells, rule, limit) == expected


@pytest.mark.parametrize("rows,cols,topology,start,generations", [
    (50, 70, "bounded", "p=0.40", 700),
    (31, 24, "torus", "density=0.3", 500),
    (3, 170, "torus", "random", 300),
])
def test_the_cycles_are_zelca_atlass(atlas_exe, tmp_path, rows, cols, topology, start, generations):
    rules = list(range(0, 65536, 1021)) + [0x5555, 0x3333, 0xAAAA]
    run_program(atlas_exe, "-q", "-r", ",".join(map(str, rules)), "-s", start, "--seed", 9, "-g", generations,
                "--topology", topology, "-j", 2, "-o", tmp_path / "atlas", rows, cols)
    with open(tmp_path / "atlas" / "atlas.csv", newline="") as f:
        atlas_rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    assert len(atlas_rows) == len(set(rules))
    start_universe = zelca.start(start, rows, cols, seed=9, topology=topology)
    classes = set()
    for row in atlas_rows:
        found = zelca.find_cycle(start_universe, int(row["rule"]), generations)
        classes.add(row["class"])
        if row["class"] == "undecided":
            assert found is None
        elif topology == "torus":
            assert found == (int(row["transient"]), int(row["period"]), (int(row["dx"]), int(row["dy"])))
        else:
            assert found == (int(row["transient"]), int(row["period"]))
    assert "dies" in classes and len(classes) >= 3


def test_bad_arguments():
    u = zelca.Universe(8, 8)
    with pytest.raises(ValueError, match=r"^max_generations: '-1' is not a number of generations \(0 to 4294967295\)$"):
        zelca.find_cycle(u, 5, -1)
    with pytest.raises(ValueError, match=r"^rule: '65536' is not a rule number from 0 to 65535$"):
        zelca.find_cycle(u, 65536, 5)
    with pytest.raises(TypeError):
        zelca.find_cycle("not a universe", 5, 5)
