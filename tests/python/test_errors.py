"""Bad arguments: ValueError with the command line's message where it has
one (the argument's name in place of the option's), TypeError for a value of
the wrong kind, OSError for a file that cannot be read."""
import os
import subprocess
import sys

import pytest

import zelca
from conftest import run_program

U = zelca.Universe(8, 8)

# The call, the module's argument, and zelca-batch's option with its value.
SAME_AS_BATCH = {
    "rule_above_65535": (lambda: zelca.run(U, 70000, 1), "rule", ["--rule", "70000"]),
    "rule_negative": (lambda: U.step(-1), "rule", ["--rule", "-1"]),
    "rule_of_65_bits": (lambda: zelca.write_rle(U, 2**65), "rule", ["--rule", str(2**65)]),
    "generations_negative": (lambda: zelca.run(U, 5, -3), "generations", ["--generations", "-3"]),
    "unknown_start_type": (lambda: zelca.start("middle", 8, 8), "kind", ["--start", "middle"]),
    "density_not_in_the_menu": (lambda: zelca.start("p=0.5", 8, 8), "kind", ["--start", "p=0.5"]),
    "density_above_1": (lambda: zelca.start("density=1.5", 8, 8), "kind", ["--start", "density=1.5"]),
    "density_not_a_number": (lambda: zelca.start("density=1e-3", 8, 8), "kind", ["--start", "density=1e-3"]),
    "seed_negative": (lambda: zelca.start("random", 8, 8, seed=-1), "seed", ["--seed", "-1"]),
    "seed_of_33_bits": (lambda: zelca.start("random", 8, 8, seed=2**32), "seed", ["--seed", str(2**32)]),
    "unknown_topology": (lambda: zelca.Universe(4, 4, topology="klein"), "topology", ["--topology", "klein"]),
    "topology_in_capitals": (lambda: zelca.start("mid", 4, 4, topology="Torus"), "topology", ["--topology", "Torus"]),
    "threads_0": (lambda: U.step(5, threads=0), "threads", ["--threads", "0"]),
    "threads_2000": (lambda: zelca.run(U, 5, 1, threads=2000), "threads", ["--threads", "2000"]),
    "side_beyond_the_limit": (lambda: zelca.start("mid", 2_000_000, 5), None, ["2000000", "5"]),
    "cells_beyond_the_limit": (lambda: zelca.Universe(70_000, 70_000), None, ["70000", "70000"]),
}


@pytest.mark.parametrize("case", SAME_AS_BATCH.keys())
def test_messages_are_zelca_batchs(batch_exe, tmp_path, case):
    call, name, args = SAME_AS_BATCH[case]
    with pytest.raises(ValueError) as raised:
        call()
    done = run_program(batch_exe, *args, "-o", tmp_path / "out.rle", check=False)
    assert done.returncode == 2
    if name is None:  # a message of the engine's, the same everywhere
        assert done.stderr == f"zelca-batch: {raised.value}\n"
    else:
        assert done.stderr == f"zelca-batch: {args[0]}{str(raised.value)[len(name):]}\n"
        assert str(raised.value).startswith(name + ": ")


def test_a_pattern_error_names_its_line_and_column_as_zelca_batch(batch_exe, tmp_path):
    bad = tmp_path / "bad.rle"
    bad.write_text("#C\nx = 3, y = 2\nbo$x!\n")
    done = run_program(batch_exe, 8, 8, "-s", bad, "-o", tmp_path / "out.rle", check=False)
    assert done.returncode == 2
    with pytest.raises(ValueError) as from_file:
        zelca.start(str(bad), 8, 8)
    assert done.stderr == f"zelca-batch: {from_file.value}\n"
    assert str(from_file.value) == f"{bad}:3:4: unexpected character 'x'"
    with pytest.raises(ValueError, match=r"^3:4: unexpected character 'x'$"):
        zelca.read_rle(bad.read_text())
    with pytest.raises(ValueError, match=rf"^{bad}:3:4: unexpected character 'x'$"):
        zelca.read_rle(bad)
    too_large = "x = 9, y = 1\n9o!\n"
    with pytest.raises(ValueError, match=r"^1:1: pattern of 9 columns by 1 rows is larger than the universe of 4 columns by 4 rows$"):
        zelca.read_rle(too_large, 4, 4)


@pytest.mark.parametrize("rows,cols,message", [
    (2_000_000, 5, "universe of 2000000 by 5 cells: a side is at most 1048576"),
    (0, 5, "universe of 0 by 5 cells: rows and columns must be at least 1"),
    (5, -2, "universe of 5 by -2 cells: rows and columns must be at least 1"),
    (70_000, 70_000, "universe of 70000 by 70000 cells: at most 2147483648 cells"),
    (10**30, 5, f"universe of {10**30} by 5 cells: a side is at most 1048576"),
])
def test_a_size_beyond_the_engines_limits_has_its_message(rows, cols, message):
    for call in (lambda: zelca.Universe(rows, cols), lambda: zelca.start("mid", rows, cols),
                 lambda: zelca.read_rle("o!", rows, cols)):
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == message


@pytest.mark.parametrize("call,message", [
    (lambda: zelca.read_rle("bo$ob!"),
     "the pattern has no header line (x = <columns>, y = <rows>): give rows and columns"),
    (lambda: zelca.read_rle("bo$ob!", rows=4), "rows and columns: give both or neither"),
    (lambda: zelca.read_rle("/dev/zero"),
     "/dev/zero: the pattern has no header line (x = <columns>, y = <rows>): give rows and columns"),
    (lambda: zelca.read_rle("x = 4, y = 4, rule = Zelca-5:T4,4\nB!", topology="bounded"),
     "1:22: rule tag 'Zelca-5:T4,4': a torus is not read on a bounded universe"),
], ids=["no_header", "rows_alone", "endless_file", "torus_onto_bounded"])
def test_other_bad_arguments_are_value_errors(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message


def test_a_trace_beyond_memory_is_a_memory_error_before_the_run():
    with pytest.raises(MemoryError):
        zelca.run(U, 5, 10**15, trace=True)


@pytest.mark.parametrize("call", [
    lambda: zelca.run(U, 1.5, 1),
    lambda: zelca.run(U, "31718", 1),
    lambda: zelca.run(U, 5, 2.0),
    lambda: zelca.Universe("3", 4),
    lambda: zelca.start("random", 8, 8, seed=1.0),
    lambda: zelca.write_rle(U.cells, 5),
    lambda: zelca.run("not cells", 5, 1),
], ids=["rule_float", "rule_str", "generations_float", "rows_str", "seed_float", "write_rle_array", "run_str"])
def test_values_of_the_wrong_kind_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


def test_numpy_integers_are_whole_numbers():
    import numpy as np
    u = zelca.Universe(np.int64(8), np.uint16(8))
    u.step(np.uint16(31718), np.int32(3))
    assert zelca.start("random", 8, 8, seed=np.uint32(7)) == zelca.start("random", 8, 8, seed=7)


def test_a_file_that_cannot_be_read_is_an_os_error(tmp_path):
    with pytest.raises(OSError, match=r"^cannot read pattern '.*missing\.rle': "):
        zelca.read_rle(tmp_path / "missing.rle")
    with pytest.raises(OSError, match=r"^cannot read pattern"):
        zelca.start(str(tmp_path / "missing.rle"), 8, 8)
    with pytest.raises(OSError, match=r"^cannot read pattern"):
        zelca.read_rle(str(tmp_path))  # a folder


def test_a_kernel_the_processor_cannot_run_is_a_runtime_error():
    env = dict(os.environ, ZELCA_KERNEL="no-such-kernel")
    code = "import zelca\ntry:\n  zelca.run(zelca.Universe(8, 8), 5, 1)\nexcept RuntimeError as e:\n  print(e)\n"
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("ZELCA_KERNEL=no-such-kernel: ")
