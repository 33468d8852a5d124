"""zelca.atlas and zelca.read_atlas against zelca-atlas's atlas.csv for the
same options, run as a separate process; read_atlas on the columns an atlas
may carry beyond today's."""
import random

import numpy as np
import pytest

import zelca
from conftest import run_program

COLUMNS = ["rule", "digits", "class", "transient", "period", "generations", "final_live", "mean_live",
           "sd_live_last_half", "symmetry_class", "own_mirror", "dx", "dy"]


def atlas_csv(exe, tmp_path, rules, rows, cols, start, seed, generations, topology="bounded", out="atlas",
              extra=()):
    out = tmp_path / out
    run_program(exe, "-q", "-r", ",".join(map(str, rules)), "-s", start, "--seed", seed, "-g", generations,
                "--topology", topology, "-j", 2, *extra, "-o", out, rows, cols)
    return out / "atlas.csv"


def text_of(value):
    """A field as an atlas writes it: shares to 6 decimals, a bool as 0 or 1."""
    if isinstance(value, (bool, np.bool_)):
        return "1" if value else "0"
    if isinstance(value, (float, np.floating)):
        return "" if np.isnan(value) else f"{value:.6f}"
    return str(value)


def field_text(name, value):
    """text_of, with the damage's radius a whole number as the atlas prints it (NaN when not measured)."""
    if name == "damage_radius" and not np.isnan(value):
        return str(int(value))
    return text_of(value)


def assert_tables_equal(a, b):
    """Field for field, NaN (a measure not taken) equal to NaN."""
    assert a.dtype == b.dtype
    for name in a.dtype.names:
        np.testing.assert_array_equal(a[name], b[name], err_msg=name)


def csv_lines(table):
    """The header and the rows as zelca-atlas prints them, from the array's fields whatever they are."""
    return [",".join(table.dtype.names)] + [",".join(field_text(name, r[name]) for name in table.dtype.names)
                                            for r in table]


def data_lines(path):
    return [line for line in path.read_text().splitlines() if not line.startswith("#")]


def sample_rules(seed, count):
    rng = random.Random(seed)
    return sorted({0, 1, 2, 0x3333, 0x5555, 31718, 32768, 65535, *(rng.randint(0, 65535) for _ in range(count))})


@pytest.mark.parametrize("rows,cols,topology,start,seed,generations", [
    (158, 158, "bounded", "random", 1, 1000),
    (40, 57, "bounded", "p=0.20", 7, 300),
    (1, 30, "bounded", "all", 1, 50),
    (23, 9, "bounded", "density=0.35", 123456789, 5000),
    (64, 64, "torus", "random", 1, 1000),
    (17, 200, "torus", "p=0.40", 5, 600),
    (2, 2, "torus", "all", 1, 10),
])
def test_atlas_rows_equal_zelca_atlas(atlas_exe, tmp_path, rows, cols, topology, start, seed, generations):
    rules = sample_rules(rows * cols + seed, 60)
    path = atlas_csv(atlas_exe, tmp_path, rules, rows, cols, start, seed, generations, topology)
    table = zelca.atlas(rules=rules, rows=rows, columns=cols, topology=topology, start=start, seed=seed,
                        generations=generations, threads=3)
    assert list(table.dtype.names)[:len(COLUMNS)] == COLUMNS
    assert list(table["rule"]) == rules
    assert csv_lines(table) == data_lines(path)
    read = zelca.read_atlas(path)
    assert read.dtype == table.dtype
    assert_tables_equal(read, table)
    assert set(table["class"]) <= set(zelca.CLASSES)
    if topology == "torus" and rows > 2:
        assert "travelling" in set(table["class"])


def test_a_pattern_start_and_a_part_file(atlas_exe, tmp_path):
    pattern = tmp_path / "glider.rle"
    pattern.write_text("bo$2bo$3o!\n")
    rules = sample_rules(4, 30)
    path = atlas_csv(atlas_exe, tmp_path, rules, 30, 30, pattern, 1, 400)
    table = zelca.atlas(rules=rules, rows=30, columns=30, start=pattern, generations=400)
    assert_tables_equal(zelca.read_atlas(path), table)
    run_program(atlas_exe, "-q", "-r", ",".join(map(str, rules)), "-s", pattern, "-g", 400, "--shard", "2/3",
                "-o", tmp_path / "parts", 30, 30)
    part = zelca.read_atlas(tmp_path / "parts" / "part-2-of-3.csv")
    assert_tables_equal(part, table[1::3])


def test_rules_and_threads_as_given():
    expected = zelca.atlas(rules=[0, 1, 2, 3, 4, 5, 31718], rows=20, columns=20, generations=200, threads=1)
    for rules in ("0-5,31718", [31718, 5, 4, 3, 2, 1, 0, 3], range(6), np.array([0, 1, 2, 3, 4, 5, 31718])):
        table = zelca.atlas(rules=rules, rows=20, columns=20, generations=200, threads=4)
        assert_tables_equal(table, expected[:len(table)])
    empty = zelca.atlas(rules=[], rows=20, columns=20)
    assert empty.shape == (0,) and empty.dtype == expected.dtype


@pytest.mark.parametrize("kwargs,option", [
    ({"rules": [70000]}, ["--rules", "70000"]),
    ({"rules": "5-3"}, ["--rules", "5-3"]),
    ({"generations": 2**32}, ["--generations", str(2**32)]),
    ({"threads": 0}, ["--threads", "0"]),
    ({"start": "middle"}, ["--start", "middle"]),
    ({"seed": -1}, ["--seed", "-1"]),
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


def test_a_pattern_start_beyond_158_cells_is_zelca_atlass(atlas_exe, tmp_path):
    pattern = tmp_path / "glider.rle"
    pattern.write_text("bo$2bo$3o!\n")
    for topology in ("bounded", "torus"):
        rules = sample_rules(5, 20)
        out = tmp_path / topology
        run_program(atlas_exe, "-q", "-r", ",".join(map(str, rules)), "-s", pattern, "-g", 300, "--topology",
                    topology, "-j", 2, "--csv-only", "-o", out, 200, 10)
        table = zelca.atlas(rules=rules, rows=200, columns=10, start=pattern, generations=300, topology=topology,
                            threads=2)
        assert csv_lines(table) == data_lines(out / "atlas.csv")


@pytest.mark.parametrize("topology", ["bounded", "torus"])
def test_several_seeds_equal_zelca_atlas_seeds(atlas_exe, tmp_path, topology):
    rules = sample_rules(77, 40)
    out = tmp_path / "atlas"
    run_program(atlas_exe, "-q", "-r", ",".join(map(str, rules)), "-s", "p=0.20", "--seeds", "4,2,9", "-g", 300,
                "--topology", topology, "-j", 2, "--csv-only", "-o", out, 21, 21)
    table = zelca.atlas(rules=rules, rows=21, columns=21, topology=topology, start="p=0.20", seeds=[4, 2, 9],
                        generations=300, threads=2)
    assert csv_lines(table) == data_lines(out / "atlas.csv")


@pytest.mark.parametrize("kwargs,message", [
    ({"seeds": [1, 2, 1]}, "seeds: seed 1 is given twice"),
    ({"seeds": []}, "seeds: "),
])
def test_bad_seeds_are_refused_as_zelca_atlas_refuses_them(kwargs, message):
    with pytest.raises(ValueError) as raised:
        zelca.atlas(rules=[1], rows=10, columns=10, **kwargs)
    assert str(raised.value).startswith(message)


# An atlas with columns beyond today's, as the atlas may write them: an
# options line first, names and shares of its own, and two it does not know.
LATER_ATLAS = """\
# rows=20 columns=30 topology=torus start=random seed=1 generations=1000 rules=0-1
rule,digits,class,transient,period,generations,final_live,mean_live,sd_live_last_half,symmetry_class,own_mirror,\
dx,dy,agreement,classes,activity,damage,damage_radius,entropy,rows,columns,topology,start,novel_number,novel_name
0,0000000000000000,dies,1,1,2,0.000000,0.100806,0.000000,0,1,0,0,1.000000,dies,0.0,0.000000,0,0.5,20,30,torus,\
random,7,xü
1,0000000000000001,travelling,3,2,5,0.250000,0.300000,0.010000,1,0,-1,2,0.750000,"dies;travelling",0.5,0.25,\
3.5,1e-3,20,30,torus,"p=0.40, quoted",,yz
"""


def test_read_atlas_takes_the_columns_an_atlas_adds(tmp_path):
    path = tmp_path / "atlas.csv"
    path.write_text(LATER_ATLAS, encoding="utf-8")
    table = zelca.read_atlas(path)
    kinds = {name: table.dtype[name] for name in table.dtype.names}
    assert kinds["rule"] == np.uint16 and kinds["transient"] == np.uint32 and kinds["dx"] == np.int32
    assert kinds["own_mirror"] == np.bool_ and kinds["rows"] == np.int32 and kinds["columns"] == np.int32
    for name in ("final_live", "agreement", "activity", "damage", "damage_radius", "entropy", "novel_number"):
        assert kinds[name] == np.float64, name
    for name in ("digits", "class", "classes", "topology", "start", "novel_name"):
        assert kinds[name].kind == "U", name
    assert list(table["classes"]) == ["dies", "dies;travelling"]
    assert list(table["start"]) == ["random", "p=0.40, quoted"]
    assert list(table["dy"]) == [0, 2] and list(table["own_mirror"]) == [True, False]
    assert table["entropy"][1] == 0.001 and table["damage_radius"][1] == 3.5
    assert table["novel_number"][0] == 7 and np.isnan(table["novel_number"][1])
    assert list(table["novel_name"]) == ["xü", "yz"]     # UTF-8, numpy's characters


HEADER = ",".join(COLUMNS)


@pytest.mark.parametrize("text,message", [
    ("digits,rule\n", "{path}:1: not the header of an atlas.csv (its first column is rule)"),
    ("", "{path}:1: not the header of an atlas.csv (no line of column names)"),
    ("# options\n", "{path}:2: not the header of an atlas.csv (no line of column names)"),
    (HEADER + "\r\n", "{path}:1: the line ends in CR LF"),
    ("rule,class,rule\n", "{path}:1: the column rule twice"),
    (HEADER + "\n1,0000000000000001,dies,2,1,3\n", "{path}:2: 6 fields where the header has 13"),
    (HEADER + "\n70000,0000000000000001,dies,2,1,3,0,0,0,1,1,0,0\n",
     "{path}:2: rule: '70000' is not a whole number from 0 to 65535"),
    (HEADER + "\n1,0000000000000001,dies,2,1,3,x,0,0,1,1,0,0\n", "{path}:2: final_live: 'x' is not a number"),
    (HEADER + "\n1,0000000000000001,dies,2,1,3,0,0,0,1,1,0,0\n\n2,0000000000000010,dies,2,1,3,0,0,0,1,1,0,0\n",
     "{path}:3: a blank line between rows"),
    ('rule,start\n1,"open\n', "{path}:2: a quoted field not closed"),
], ids=["header", "empty", "comments_alone", "crlf", "twice", "fields", "integer", "real", "blank", "quote"])
def test_read_atlas_refuses_what_does_not_fit_its_header(tmp_path, text, message):
    path = tmp_path / "atlas.csv"
    path.write_text(text)
    with pytest.raises(ValueError) as raised:
        zelca.read_atlas(path)
    assert str(raised.value).startswith(message.format(path=path))
    with pytest.raises(OSError, match="^cannot read '"):
        zelca.read_atlas(tmp_path / "missing.csv")
