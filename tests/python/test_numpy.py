"""Universes and numpy: cells out as copies, in from arrays of any memory
order, what is refused and how; steps against a reference written from the
rule's definition, on both topologies."""
import copy
import pickle

import numpy as np
import pytest

import zelca
from conftest import reference_step

RNG = np.random.default_rng(11)
BASE = RNG.integers(0, 2, (37, 70), dtype=np.uint8)

# Arrays of the same cells in the layouts numpy makes.
LAYOUTS = {
    "c_order": lambda a: np.ascontiguousarray(a),
    "fortran_order": lambda a: np.asfortranarray(a),
    "transposed_view": lambda a: np.ascontiguousarray(a.T).T,
    "strided_view": lambda a: np.repeat(np.repeat(a, 2, axis=0), 3, axis=1)[::2, ::3],
    "reversed_view": lambda a: np.ascontiguousarray(a[::-1, ::-1])[::-1, ::-1],
    "bool": lambda a: a.astype(bool),
    "int64": lambda a: a.astype(np.int64),
    "int8": lambda a: a.astype(np.int8),
    "uint16_big_endian": lambda a: a.astype(">u2"),
    "nested_lists": lambda a: a.tolist(),
}


@pytest.mark.parametrize("layout", LAYOUTS.keys())
def test_cells_round_trip_in_every_layout(layout):
    given = LAYOUTS[layout](BASE)
    u = zelca.Universe.from_array(given)
    assert u.shape == BASE.shape and (u.rows, u.columns) == BASE.shape
    cells = u.cells
    assert cells.dtype == np.uint8 and cells.flags.c_contiguous
    np.testing.assert_array_equal(cells, BASE)
    np.testing.assert_array_equal(np.asarray(u), BASE)
    assert u.population == int(BASE.sum())
    v = zelca.Universe(*BASE.shape)
    v.cells = given
    assert v == u


def test_cells_are_a_copy():
    u = zelca.Universe.from_array(BASE)
    cells = u.cells
    cells[:] = 0
    np.testing.assert_array_equal(u.cells, BASE)
    assert u.cells is not u.cells


@pytest.mark.parametrize("value", [
    np.zeros((4, 4), dtype=np.float64),
    np.zeros((4, 4), dtype=np.float32),
    np.zeros((4, 4), dtype=np.complex128),
    np.array([["0", "1"], ["1", "0"]]),
    np.array([[None, 1], [1, 0]], dtype=object),
], ids=["float64", "float32", "complex", "str", "object"])
def test_a_dtype_that_is_not_bool_or_integer_is_a_type_error(value):
    with pytest.raises(TypeError, match=r"^cells: an array of bool or of integers 0 and 1 expected, not dtype "):
        zelca.Universe.from_array(value)
    u = zelca.Universe(2, 2)
    with pytest.raises(TypeError, match=r"^cells: an array of bool or of integers"):
        u.cells = value
    with pytest.raises(TypeError, match=r"^universe_or_array: an array of bool or of integers"):
        zelca.run(value, 31718, 1)


@pytest.mark.parametrize("value,shape", [
    (np.zeros(5, dtype=np.uint8), "(5,)"),
    (np.zeros((2, 3, 4), dtype=np.uint8), "(2, 3, 4)"),
    (np.uint8(1), "()"),
])
def test_an_array_that_is_not_2d_is_a_value_error(value, shape):
    with pytest.raises(ValueError, match=r"^cells: a 2-D array \(rows, columns\) expected, not shape " +
                       shape.replace("(", r"\(").replace(")", r"\)") + "$"):
        zelca.Universe.from_array(value)


def test_an_empty_array_has_the_engines_size_message():
    with pytest.raises(ValueError, match=r"^universe of 0 by 5 cells: rows and columns must be at least 1$"):
        zelca.Universe.from_array(np.zeros((0, 5), dtype=np.uint8))


def test_cells_of_another_shape_are_refused_and_change_nothing():
    u = zelca.Universe.from_array(BASE)
    with pytest.raises(ValueError, match=r"^cells: an array of shape \(70, 37\) does not fit a universe of shape "
                       r"\(37, 70\)$"):
        u.cells = BASE.T
    np.testing.assert_array_equal(u.cells, BASE)


@pytest.mark.parametrize("value,shown", [(2, "2"), (-1, "-1"), (256, "256"), (255, "255")])
def test_a_value_other_than_0_and_1_is_a_value_error(value, shown):
    a = np.zeros((3, 5), dtype=np.int64 if value < 0 or value > 255 else np.uint8)
    a[2, 3] = value
    with pytest.raises(ValueError, match=rf"^cells: cell \(2, 3\) is {shown}: a cell is 0 \(dead\) or 1 \(live\)$"):
        zelca.Universe.from_array(a)


def test_properties_copy_and_equality():
    u = zelca.Universe.from_array(BASE, topology="torus")
    assert u.topology == "torus" and zelca.Universe(3, 4).topology == "bounded"
    assert repr(u) == f"zelca.Universe(37, 70, topology='torus', population={int(BASE.sum())})"
    for twin in (u.copy(), copy.copy(u), copy.deepcopy(u), pickle.loads(pickle.dumps(u))):
        assert twin == u and twin is not u
        twin.step(31718)
        assert twin != u
        np.testing.assert_array_equal(u.cells, BASE)
    assert zelca.Universe.from_array(BASE) != u  # another topology
    assert u != "a universe"
    with pytest.raises(TypeError):
        hash(u)


def step_cases():
    rng = np.random.default_rng(3)
    shapes = [(1, 1), (1, 9), (9, 1), (2, 2), (3, 3), (5, 63), (7, 64), (6, 65), (40, 129), (17, 257), (64, 64)]
    for i, shape in enumerate(shapes):
        for topology in ("bounded", "torus"):
            rule = int(rng.integers(0, 32768)) if i % 2 else int(rng.integers(32768, 65536))
            yield pytest.param(shape, topology, rule, int(rng.integers(1, 40)), id=f"{shape[0]}x{shape[1]}-{topology}")


@pytest.mark.parametrize("shape,topology,rule,generations", step_cases())
def test_steps_equal_the_reference(shape, topology, rule, generations):
    cells = np.random.default_rng(sum(shape)).integers(0, 2, shape, dtype=np.uint8)
    u = zelca.Universe.from_array(cells, topology=topology)
    final, live = zelca.run(u, rule, generations, trace=True)
    expected = [cells]
    for _ in range(generations):
        expected.append(reference_step(expected[-1], rule, topology == "torus"))
    np.testing.assert_array_equal(final.cells, expected[-1])
    np.testing.assert_array_equal(live, [int(c.sum()) for c in expected])
    assert final.topology == topology


def test_threads_give_the_same_generations():
    cells = np.random.default_rng(8).integers(0, 2, (700, 900), dtype=np.uint8)
    for topology in ("bounded", "torus"):
        u = zelca.Universe.from_array(cells, topology=topology)
        one, live_one = zelca.run(u, 40000, 25, trace=True)
        four, live_four = zelca.run(u, 40000, 25, trace=True, threads=4)
        assert one == four
        np.testing.assert_array_equal(live_one, live_four)
        u.step(40000, 25, threads=3)
        assert u == one


def test_a_run_leaves_its_universe_and_takes_an_array():
    u = zelca.Universe.from_array(BASE)
    final = zelca.run(u, 31718, 10)
    np.testing.assert_array_equal(u.cells, BASE)
    assert zelca.run(BASE, 31718, 10) == final
    assert zelca.run(u, 31718, 0) == u and zelca.run(u, 31718, 0) is not u
    final, live = zelca.run(u, 31718, 0, trace=True)
    np.testing.assert_array_equal(live, [int(BASE.sum())])
