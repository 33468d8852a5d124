// zelca.Universe: a universe of the engine core as a Python object.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/cells.h"
#include "python/held_universe.h"

namespace zelca::python {

namespace {

const char* const kUniverseDoc = R"doc(A universe: rows by columns cells, each dead (0) or live (1), bounded or a torus.

Universe(rows, columns, topology="bounded")

All cells dead. rows and columns: 1 to 1048576 each, at most 2**31 cells
(ValueError beyond, with the engine's message). topology: "bounded" (a dead
border: a step computes only the interior and the border is dead after it)
or "torus" (every cell computed, the neighbours wrapping at the edges).

The cells live in the engine, one bit a cell: `cells` gives a copy as a numpy
array and `cells = array` replaces them. Stepping happens without the GIL, so
several threads may step universes at once.)doc";

const char* const kFromArrayDoc = R"doc(Universe.from_array(cells, topology="bounded") -> Universe

A universe of the array's shape holding its cells. cells: a 2-D array (or
anything numpy makes one of) of bool or of integers 0 and 1, in any memory
order (C, Fortran, strided views). TypeError for another dtype; ValueError for
another number of dimensions or a value other than 0 and 1.)doc";

const char* const kCellsDoc = R"doc(The cells as a new numpy array of uint8, shape (rows, columns): 1 live, 0 dead.

A copy: changing it changes nothing in the universe; assign it back
(u.cells = a) to do so. The assigned array must have the universe's shape and
the same kinds of values as Universe.from_array takes.)doc";

const char* const kStepDoc = R"doc(step(rule, generations=1, threads=1)

Computes `generations` generations of `rule` (0 to 65535) in place. threads:
the engine's threads for one generation (1 to 1024; a universe too small to
gain is stepped by one). Runs without the GIL. Ctrl+C stops it with
KeyboardInterrupt and leaves the universe as it was before the call.)doc";

}  // namespace

py::object NewUniverseObject(core::Universe u) { return py::cast(std::make_unique<HeldUniverse>(std::move(u))); }

void BindUniverse(py::module_& m) {
  py::class_<HeldUniverse> cls(m, "Universe", kUniverseDoc);
  cls.def(py::init([](py::handle rows, py::handle columns, const std::string& topology) {
            int32_t r = 0, c = 0;
            SizeArgs(rows, columns, &r, &c);
            return std::make_unique<HeldUniverse>(core::Universe(r, c, TopologyArg(topology)));
          }),
          py::arg("rows"), py::arg("columns"), py::arg("topology") = "bounded",
          "Universe(rows, columns, topology=\"bounded\")\n\nA universe of dead cells.");
  cls.def_static(
      "from_array",
      [](py::handle cells, const std::string& topology) {
        const core::Topology t = TopologyArg(topology);
        return NewUniverseObject(UniverseFromArray(cells, t, "cells"));
      },
      py::arg("cells"), py::arg("topology") = "bounded", kFromArrayDoc);
  cls.def_property_readonly(
      "rows", [](const HeldUniverse& h) { return h.universe.rows(); }, "The number of rows.");
  cls.def_property_readonly(
      "columns", [](const HeldUniverse& h) { return h.universe.cols(); }, "The number of columns.");
  cls.def_property_readonly(
      "shape", [](const HeldUniverse& h) { return py::make_tuple(h.universe.rows(), h.universe.cols()); },
      "(rows, columns), as the shape of `cells`.");
  cls.def_property_readonly(
      "topology", [](const HeldUniverse& h) { return std::string(core::TopologyName(h.universe.topology())); },
      "\"bounded\" or \"torus\".");
  cls.def_property(
      "cells", [](const HeldUniverse& h) { return CellsArray(h.universe); },
      [](HeldUniverse& h, py::handle array) {
        CellBytes cells = ReadCells(array, "cells");
        if (cells.rows != h.universe.rows() || cells.cols != h.universe.cols()) {
          throw py::value_error("cells: an array of shape (" + std::to_string(cells.rows) + ", " +
                                std::to_string(cells.cols) + ") does not fit a universe of shape (" +
                                std::to_string(h.universe.rows()) + ", " + std::to_string(h.universe.cols()) + ")");
        }
        auto lock = LockForChange(h);
        h.universe.ImportBytes(cells.bytes.data());
      },
      kCellsDoc);
  cls.def_property_readonly(
      "population", [](const HeldUniverse& h) { return h.universe.Population(); }, "The number of live cells.");
  cls.def(
      "step",
      [](HeldUniverse& h, py::handle rule, py::handle generations, py::handle threads) {
        StepRequest request;
        request.rule = RuleArg(rule);
        request.generations = GenerationsArg(generations, UINT64_MAX, "(0 or more)");
        request.threads = ThreadsArg(threads, kMaxStepThreads, kStepThreadsRange);
        auto lock = LockForChange(h);
        StepWithoutGil(h.universe, request, &h.universe);
      },
      py::arg("rule"), py::arg("generations") = 1, py::arg("threads") = 1, kStepDoc);
  cls.def(
      "copy", [](const HeldUniverse& h) { return NewUniverseObject(h.universe); },
      "copy() -> Universe\n\nA new universe with the same size, topology and cells.");
  cls.def("__copy__", [](const HeldUniverse& h) { return NewUniverseObject(h.universe); });
  cls.def(
      "__deepcopy__", [](const HeldUniverse& h, py::handle) { return NewUniverseObject(h.universe); }, py::arg("memo"));
  cls.def(
      "__eq__",
      [](const HeldUniverse& a, py::handle other) -> py::object {
        if (!py::isinstance<HeldUniverse>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(a.universe == other.cast<const HeldUniverse&>().universe);
      },
      py::is_operator());
  cls.attr("__hash__") = py::none();
  cls.def(
      "__array__",
      [](const HeldUniverse& h, py::handle dtype, py::handle) -> py::object {
        py::object cells = CellsArray(h.universe);
        return dtype.is_none() ? cells : cells.attr("astype")(dtype);
      },
      py::arg("dtype") = py::none(), py::arg("copy") = py::none(),
      "numpy.asarray(universe): the cells, as `cells` gives them.");
  // For pickle and multiprocessing: the size, the topology and the cells,
  // one byte a cell.
  cls.def(py::pickle(
      [](const HeldUniverse& h) {
        std::string bytes(static_cast<size_t>(h.universe.cells()), '\0');
        h.universe.ExportBytes(reinterpret_cast<uint8_t*>(bytes.data()));
        return py::make_tuple(h.universe.rows(), h.universe.cols(), core::TopologyName(h.universe.topology()),
                              py::bytes(bytes));
      },
      [](const py::tuple& state) {
        if (state.size() != 4) throw py::value_error("Universe: a pickled state of 4 fields expected");
        int32_t r = 0, c = 0;
        SizeArgs(state[0], state[1], &r, &c);
        core::Universe u(r, c, TopologyArg(state[2].cast<std::string>()));
        const std::string bytes = state[3].cast<py::bytes>();
        if (bytes.size() != static_cast<size_t>(u.cells()))
          throw py::value_error("Universe: a pickled state whose cells do not fit its size");
        u.ImportBytes(reinterpret_cast<const uint8_t*>(bytes.data()));
        return std::make_unique<HeldUniverse>(std::move(u));
      }));
  cls.def("__repr__", [](const HeldUniverse& h) {
    return "zelca.Universe(" + std::to_string(h.universe.rows()) + ", " + std::to_string(h.universe.cols()) +
           ", topology='" + core::TopologyName(h.universe.topology()) +
           "', population=" + std::to_string(h.universe.Population()) + ")";
  });
}

}  // namespace zelca::python
