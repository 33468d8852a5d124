"""zelca.find_cycle: the earliest repeat of a run, against a search over
every generation written here (each generation's cells remembered) and
against the atlas's rows for the same start."""
import random

import numpy as np
import pytest

import zelca
from conftest import reference_step


def earliest_repeat(cells, rule, limit):
    """The earliest pair i < t <= limit with generation t equal to generation i."""
    seen = {cells.tobytes(): 0}
    for t in range(1, limit + 1):
        cells = reference_step(cells, rule, torus=False)
        key = cells.tobytes()
        if key in seen:
            return seen[key], t - seen[key]
        seen[key] = t
    return None


def cases():
    rng = random.Random(77)
    for i in range(40):
        rows, cols = rng.randint(1, 12), rng.randint(1, 12)
        rule = rng.randint(0, 32767) if i % 2 else rng.randint(32768, 65535)
        yield pytest.param(rows, cols, rule, rng.choice([0, 1, 5, 60, 400]), id=f"{rows}x{cols}-rule{rule}")


@pytest.mark.parametrize("rows,cols,rule,limit", cases())
def test_the_earliest_repeat_as_a_search_over_every_generation_finds_it(rows, cols, rule, limit):
    cells = np.random.default_rng(rows * 31 + cols).integers(0, 2, (rows, cols), dtype=np.uint8)
    assert zelca.find_cycle(zelca.Universe.from_array(cells), rule, limit) == earliest_repeat(cells, rule, limit)
    assert zelca.find_cycle(cells, rule, limit) == earliest_repeat(cells, rule, limit)


def test_the_cycles_are_the_atlass():
    rules = list(range(0, 65536, 1021))
    table = zelca.atlas(rules=rules, rows=50, columns=70, start="p=0.40", seeds=9, generations=700, threads=2)
    start = zelca.start("p=0.40", 50, 70, seed=9)
    for row in table:
        found = zelca.find_cycle(start, int(row["rule"]), 700)
        if row["class"] == "irregular":
            assert found is None
        else:
            assert found == (row["transient"], row["period"])


def test_bad_arguments():
    u = zelca.Universe(8, 8)
    with pytest.raises(ValueError, match=r"^max_generations: '-1' is not a number of generations \(0 to 4294967295\)$"):
        zelca.find_cycle(u, 5, -1)
    with pytest.raises(ValueError, match=r"^rule: '65536' is not a rule number from 0 to 65535$"):
        zelca.find_cycle(u, 65536, 5)
    with pytest.raises(ValueError, match=r"^universe: the cycle search runs on bounded universes only$"):
        zelca.find_cycle(zelca.Universe(8, 8, "torus"), 5, 5)
