"""zelca.atlas and zelca.read_atlas against zelca-atlas's atlas.csv for the
same options, run as a separate process."""
import random

import numpy as np
import pytest

import zelca
from conftest import run_program

COLUMNS = ["rule", "digits", "class", "transient", "period", "generations", "final_live", "mean_live",
           "sd_live_last_half", "symmetry_class", "own_mirror"]


def atlas_csv(exe, tmp_path, rules, rows, cols, start, seed, generations):
    out = tmp_path / "atlas"
    run_program(exe, "-q", "-r", ",".join(map(str, rules)), "-s", start, "--seed", seed, "-g", generations, "-j", 2,
                "-o", out, rows, cols)
    return out / "atlas.csv"


def csv_lines(table):
    """The rows as zelca-atlas prints them."""
    return [",".join([str(r["rule"]), r["digits"], r["class"], str(r["transient"]), str(r["period"]),
                      str(r["generations"]), f"{r['final_live']:.6f}", f"{r['mean_live']:.6f}",
                      f"{r['sd_live_last_half']:.6f}", str(r["symmetry_class"]), "1" if r["own_mirror"] else "0"])
            for r in table]


def sample_rules(seed, count):
    rng = random.Random(seed)
    return sorted({0, 1, 2, 31718, 32768, 65535, *(rng.randint(0, 65535) for _ in range(count))})


@pytest.mark.parametrize("rows,cols,start,seed,generations", [
    (158, 158, "random", 1, 1000),
    (40, 57, "p=0.20", 7, 300),
    (1, 30, "all", 1, 50),
    (23, 9, "density=0.35", 123456789, 5000),
])
def test_atlas_rows_equal_zelca_atlas(atlas_exe, tmp_path, rows, cols, start, seed, generations):
    rules = sample_rules(rows * cols + seed, 60)
    path = atlas_csv(atlas_exe, tmp_path, rules, rows, cols, start, seed, generations)
    table = zelca.atlas(rules=rules, rows=rows, columns=cols, start=start, seeds=seed, generations=generations,
                        threads=3)
    assert list(table.dtype.names) == COLUMNS
    assert list(table["rule"]) == rules
    assert csv_lines(table) == path.read_text().splitlines()[1:]
    read = zelca.read_atlas(path)
    assert read.dtype == table.dtype
    np.testing.assert_array_equal(read, table)
    assert set(table["class"]) <= set(zelca.CLASSES)


def test_a_pattern_start_and_a_part_file(atlas_exe, tmp_path):
    pattern = tmp_path / "glider.rle"
    pattern.write_text("bo$2bo$3o!\n")
    rules = sample_rules(4, 30)
    path = atlas_csv(atlas_exe, tmp_path, rules, 30, 30, pattern, 1, 400)
    table = zelca.atlas(rules=rules, rows=30, columns=30, start=pattern, generations=400)
    np.testing.assert_array_equal(zelca.read_atlas(path), table)
    run_program(atlas_exe, "-q", "-r", ",".join(map(str, rules)), "-s", pattern, "-g", 400, "--shard", "2/3",
                "-o", tmp_path / "parts", 30, 30)
    part = zelca.read_atlas(tmp_path / "parts" / "part-2-of-3.csv")
    np.testing.assert_array_equal(part, table[1::3])


def test_rules_threads_and_seeds_as_given():
    expected = zelca.atlas(rules=[0, 1, 2, 3, 4, 5, 31718], rows=20, columns=20, generations=200, threads=1)
    for rules in ("0-5,31718", [31718, 5, 4, 3, 2, 1, 0, 3], range(6), np.array([0, 1, 2, 3, 4, 5, 31718])):
        table = zelca.atlas(rules=rules, rows=20, columns=20, seeds=[1], generations=200, threads=4)
        np.testing.assert_array_equal(table, expected[:len(table)])
    empty = zelca.atlas(rules=[], rows=20, columns=20)
    assert empty.shape == (0,) and empty.dtype == expected.dtype


@pytest.mark.parametrize("kwargs,option", [
    ({"rules": [70000]}, ["--rules", "70000"]),
    ({"rules": "5-3"}, ["--rules", "5-3"]),
    ({"generations": 2**32}, ["--generations", str(2**32)]),
    ({"threads": 0}, ["--threads", "0"]),
    ({"start": "middle"}, ["--start", "middle"]),
    ({"seeds": -1}, ["--seed", "-1"]),
], ids=["rule", "empty_range", "generations", "threads", "start", "seed"])
def test_messages_are_zelca_atlass(atlas_exe, tmp_path, kwargs, option):
    with pytest.raises(ValueError) as raised:
        zelca.atlas(rows=10, columns=10, **kwargs)
    done = run_program(atlas_exe, "-q", *option, "-o", tmp_path / "atlas", 10, 10, check=False)
    assert done.returncode == 2
    name = next(iter(kwargs))
    message = str(raised.value)
    assert message.startswith(name + ": ")
    assert done.stderr == f"zelca-atlas: {option[0]}{message[len(name):]}\n"


@pytest.mark.parametrize("kwargs,message", [
    ({"seeds": [1, 2]}, "seeds: the atlas runs from one seed's start (2 given); run one atlas a seed"),
    ({"measures": True}, "measures: the atlas computes none beyond atlas.csv's columns"),
])
def test_what_the_atlas_does_not_run_is_refused(kwargs, message):
    with pytest.raises(ValueError) as raised:
        zelca.atlas(rules=[1], rows=10, columns=10, **kwargs)
    assert str(raised.value) == message


@pytest.mark.parametrize("text,message", [
    ("rule,digits\n", "{path}:1: not the header of an atlas.csv (rule,digits,class,"),
    ("", "{path}:1: not the header of an atlas.csv"),
    ("rule,digits,class,transient,period,generations,final_live,mean_live,sd_live_last_half,symmetry_class,"
     "own_mirror\n1,0000000000000011,dies,2,1,3,0.000000,0.143125,0.000000,1,1\n",
     "{path}:2: digits '0000000000000011' are not those of rule 1"),
    ("rule,digits,class,transient,period,generations,final_live,mean_live,sd_live_last_half,symmetry_class,"
     "own_mirror\r\n", "{path}:1: the line ends in CR LF"),
    ("# a comment\nrule,digits,class,transient,period,generations,final_live,mean_live,sd_live_last_half,"
     "symmetry_class,own_mirror\n1,0000000000000001,chaotic,2,1,3,0.0,0.1,0.0,1,1\n", "{path}:3: unknown class 'chaotic'"),
], ids=["header", "empty", "digits", "crlf", "class"])
def test_read_atlas_refuses_what_zelca_atlas_would_not_write(tmp_path, text, message):
    path = tmp_path / "atlas.csv"
    path.write_text(text)
    with pytest.raises(ValueError) as raised:
        zelca.read_atlas(path)
    assert str(raised.value).startswith(message.format(path=path))
    with pytest.raises(OSError, match="^cannot read '"):
        zelca.read_atlas(tmp_path / "missing.csv")
