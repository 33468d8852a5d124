"""The module's starts, runs and files against zelca-batch's, run as a
separate process with the same options: random sizes, start types, rules of
both ranges and generation counts."""
import random
import warnings

import numpy as np
import pytest

import zelca
from conftest import run_program

DENSITIES = ["p=0.01", "p=0.02", "p=0.03", "p=0.05", "p=0.10", "p=0.20", "p=0.40", "p=0.80", "p=0.85",
             "p=0.95", "p=0.99"]
START_TYPES = ["mid", "random1", "all", "random", "alt", *DENSITIES, "density=0.3", "density=.05", "density=1",
               "density=0"]


def batch_run(exe, tmp_path, rows, cols, rule, start, seed, generations):
    """zelca-batch's final universe (RLE) and its --trace live counts."""
    out, trace = tmp_path / "out.rle", tmp_path / "trace.csv"
    run_program(exe, rows, cols, "--rule", rule, "-s", start, "--seed", seed, "-g", generations, "-o", out,
                "--trace", trace)
    lines = trace.read_text().splitlines()
    assert lines[0] == "generation,live"
    live = np.array([int(line.split(",")[1]) for line in lines[1:]], dtype=np.int64)
    return out.read_text(), live


def random_cases(count, seed):
    rng = random.Random(seed)
    sides = [1, 2, 3, 4, 63, 64, 65, 157, 158]
    cases = []
    for i in range(count):
        rows = rng.choice(sides) if rng.random() < 0.4 else rng.randint(1, 158)
        cols = rng.choice(sides) if rng.random() < 0.4 else rng.randint(1, 158)
        # Both rule ranges: up to 32767, and from 32768 (births in empty space).
        rule = rng.randint(0, 32767) if i % 2 == 0 else rng.randint(32768, 65535)
        start = START_TYPES[i % len(START_TYPES)]
        generations = rng.choice([0, 1, 2, rng.randint(3, 400), rng.randint(400, 3000)])
        cases.append((rows, cols, rule, start, rng.randint(0, 2**32 - 1), generations))
    return cases


@pytest.mark.parametrize("rows,cols,rule,start,seed,generations", random_cases(48, 20240601))
def test_run_equals_zelca_batch(batch_exe, tmp_path, rows, cols, rule, start, seed, generations):
    expected_rle, expected_live = batch_run(batch_exe, tmp_path, rows, cols, rule, start, seed, generations)
    u = zelca.start(start, rows, cols, seed=seed)
    final, live = zelca.run(u, rule, generations, trace=True)
    assert zelca.write_rle(final, rule) == expected_rle
    assert live.dtype == np.int64
    np.testing.assert_array_equal(live, expected_live)
    # The same generations in place, and the file read back.
    u.step(rule, generations)
    assert u == final
    assert zelca.read_rle(expected_rle) == final
    assert final.population == live[-1]


def test_start_equals_zelca_batch_for_every_type_and_seed(batch_exe, tmp_path):
    for i, start in enumerate(START_TYPES):
        for seed in (0, 1, 7 + i, 2**32 - 1):
            expected, _ = batch_run(batch_exe, tmp_path, 158, 158, 31718, start, seed, 0)
            assert zelca.write_rle(zelca.start(start, 158, 158, seed=seed), 31718) == expected, (start, seed)


@pytest.mark.filterwarnings("ignore::zelca.PatternWarning")  # the plane's border cells, inside a larger universe
def test_pattern_file_start_equals_zelca_batch(batch_exe, tmp_path):
    rng = np.random.default_rng(5)
    # A pattern of our own writing, on its plane (smaller than the universe:
    # placed at its top-left cell), and a foreign one without a header.
    own = tmp_path / "own.rle"
    own.write_text(zelca.write_rle(zelca.Universe.from_array(rng.integers(0, 2, (20, 30))), 31718))
    foreign = tmp_path / "foreign.rle"
    foreign.write_text("#C a glider, two-state\nbo$2bo$3o!\n")
    for path in (own, foreign):
        for rows, cols, rule, generations in ((40, 50, 31718, 60), (20, 30, 40000, 5), (158, 158, 2, 300)):
            expected, expected_live = batch_run(batch_exe, tmp_path, rows, cols, rule, path, 1, generations)
            final, live = zelca.run(zelca.start(str(path), rows, cols), rule, generations, trace=True)
            assert zelca.write_rle(final, rule) == expected
            np.testing.assert_array_equal(live, expected_live)
            assert zelca.read_rle(path, rows, cols) == zelca.start(path, rows, cols)


def test_pattern_warnings_are_zelca_batch_warnings(batch_exe, tmp_path):
    sloppy = tmp_path / "wide.rle"
    sloppy.write_text("x = 2, y = 2\n3o$o!\n")
    done = run_program(batch_exe, 8, 8, "-s", sloppy, "-o", tmp_path / "out.rle")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        zelca.start(str(sloppy), 8, 8)
    assert [issubclass(w.category, zelca.PatternWarning) for w in caught] == [True]
    assert done.stderr == f"zelca-batch: {caught[0].message}\n"
    assert issubclass(zelca.PatternWarning, UserWarning)


def test_golly_rule_file_equals_zelca_batch(batch_exe, tmp_path):
    for rule in (0, 2, 31718, 32768, 65535):
        run_program(batch_exe, 8, 8, "--rule", rule, "--golly-rule", tmp_path, "-o", tmp_path / "out.rle")
        assert zelca.golly_rule(rule) == (tmp_path / f"Zelca-{rule}.rule").read_text()
