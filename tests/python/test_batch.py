"""The module's starts, runs and files against zelca-batch's, run as a
separate process with the same options: random sizes, both topologies, start
types, rules of both ranges, generation counts and threads."""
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


def batch_run(exe, tmp_path, rows, cols, rule, start, seed, generations, topology="bounded", threads=1):
    """zelca-batch's final universe (RLE) and its --trace live counts."""
    out, trace = tmp_path / "out.rle", tmp_path / "trace.csv"
    run_program(exe, rows, cols, "--rule", rule, "-s", start, "--seed", seed, "-g", generations, "-o", out,
                "--trace", trace, "--topology", topology, "--threads", threads)
    lines = trace.read_text().splitlines()
    assert lines[0] == "generation,live"
    live = np.array([int(line.split(",")[1]) for line in lines[1:]], dtype=np.int64)
    return out.read_text(), live


def random_cases(count, seed):
    rng = random.Random(seed)
    sides = [1, 2, 3, 4, 63, 64, 65, 157, 158, 159, 255, 256, 257, 513]
    cases = []
    for i in range(count):
        rows = rng.choice(sides) if rng.random() < 0.4 else rng.randint(1, 300)
        cols = rng.choice(sides) if rng.random() < 0.4 else rng.randint(1, 300)
        # Both rule ranges: up to 32767, and from 32768 (births in empty space).
        rule = rng.randint(0, 32767) if i % 2 == 0 else rng.randint(32768, 65535)
        start = START_TYPES[i % len(START_TYPES)]
        generations = rng.choice([0, 1, 2, rng.randint(3, 400), rng.randint(400, 2000)])
        topology = "torus" if i % 4 >= 2 else "bounded"
        threads = rng.choice([1, 1, 2, 5])
        cases.append((rows, cols, topology, rule, start, rng.randint(0, 2**32 - 1), generations, threads))
    return cases


@pytest.mark.parametrize("rows,cols,topology,rule,start,seed,generations,threads", random_cases(64, 20240601))
def test_run_equals_zelca_batch(batch_exe, tmp_path, rows, cols, topology, rule, start, seed, generations, threads):
    expected_rle, expected_live = batch_run(batch_exe, tmp_path, rows, cols, rule, start, seed, generations, topology,
                                            threads)
    u = zelca.start(start, rows, cols, seed=seed, topology=topology)
    assert u.topology == topology
    final, live = zelca.run(u, rule, generations, trace=True, threads=threads)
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
            for rows, cols, topology in ((158, 158, "bounded"), (1000, 700, "torus")):
                expected, _ = batch_run(batch_exe, tmp_path, rows, cols, 31718, start, seed, 0, topology)
                u = zelca.start(start, rows, cols, seed=seed, topology=topology)
                assert zelca.write_rle(u, 31718) == expected, (start, seed, topology)


@pytest.mark.filterwarnings("ignore::zelca.PatternWarning")  # the plane's border cells, inside a larger universe
def test_pattern_file_start_equals_zelca_batch(batch_exe, tmp_path):
    rng = np.random.default_rng(5)
    # A pattern of our own writing, on its plane (smaller than the universe:
    # placed at its top-left cell), and a foreign one without a header.
    own = tmp_path / "own.rle"
    own.write_text(zelca.write_rle(zelca.Universe.from_array(rng.integers(0, 2, (20, 30))), 31718))
    foreign = tmp_path / "foreign.rle"
    foreign.write_text("#C a glider, two-state\nbo$2bo$3o!\n")
    # A torus of our own writing, read onto a torus of its size.
    torus = tmp_path / "torus.rle"
    torus.write_text(zelca.write_rle(zelca.Universe.from_array(rng.integers(0, 2, (30, 41)), "torus"), 40000))
    for path, topology in ((own, "bounded"), (foreign, "bounded"), (foreign, "torus"), (torus, "torus")):
        for rows, cols, rule, generations in ((40, 50, 31718, 60), (30, 41, 40000, 5), (300, 200, 2, 300)):
            if path == torus and (rows, cols) != (30, 41):
                continue
            expected, expected_live = batch_run(batch_exe, tmp_path, rows, cols, rule, path, 1, generations, topology)
            final, live = zelca.run(zelca.start(str(path), rows, cols, topology=topology), rule, generations,
                                    trace=True)
            assert zelca.write_rle(final, rule) == expected
            np.testing.assert_array_equal(live, expected_live)
            assert zelca.read_rle(path, rows, cols, topology) == zelca.start(path, rows, cols, topology=topology)


def test_a_written_universe_reads_back_with_its_size_and_topology():
    rng = np.random.default_rng(12)
    for shape in ((1, 1), (3, 700), (600, 2), (159, 300)):
        for topology in ("bounded", "torus"):
            u = zelca.Universe.from_array(rng.integers(0, 2, shape, dtype=np.uint8), topology)
            text = zelca.write_rle(u, 31718)
            assert zelca.read_rle(text) == u
            assert zelca.read_rle(text, *shape) == u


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


def test_a_pattern_file_larger_than_its_comments_room_reads_with_its_size(tmp_path):
    u = zelca.start("random", 3000, 2100, seed=4, topology="torus")
    path = tmp_path / "large.rle"
    path.write_text("#C " + "a long comment " * 1000 + "\n" + zelca.write_rle(u, 31718))
    assert path.stat().st_size > 4 << 20
    assert zelca.read_rle(path) == u
