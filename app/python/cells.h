#pragma once
// A universe's cells as numpy arrays: out as a new array of uint8 (0 dead,
// 1 live), in from any 2-D array of bool or integers whose every value is 0
// or 1, in any memory order. numpy's own rules for what is wrong: a dtype
// that is neither bool nor integer is a TypeError; a shape that does not fit,
// or a value other than 0 and 1, a ValueError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "engine/universe.h"

namespace zelca::python {

namespace py = pybind11;

// A copy of the cells, rows by columns, C order.
py::array_t<uint8_t> CellsArray(const core::Universe& u);

// The cells of a 2-D array-like as one byte a cell, C order, with its shape.
// What `name` names in the messages ("cells", "a").
struct CellBytes {
  int64_t rows = 0;
  int64_t cols = 0;
  py::array_t<uint8_t> bytes;  // rows * cols, C-contiguous, 0 or 1
};
CellBytes ReadCells(py::handle array, const char* name);

// A new universe of the array's shape and cells.
core::Universe UniverseFromArray(py::handle array, core::Topology topology, const char* name);

}  // namespace zelca::python
