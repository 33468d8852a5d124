// numpy arrays in and out of a universe.
#include "python/cells.h"

#include "python/arguments.h"

namespace zelca::python {

// Copies cells between numpy and a universe, one byte a cell, row by row. On the way in, ReadCells
// turns an array-like into checked bytes with their shape, and UniverseFromArray checks that shape
// as a universe's size, then builds and fills the universe. Values are tested before they are
// narrowed to a byte, so a wrong one is reported as the caller wrote it.
py::array_t<uint8_t> CellsArray(const core::Universe& u) {
  py::array_t<uint8_t> a({static_cast<py::ssize_t>(u.rows()), static_cast<py::ssize_t>(u.cols())});
  u.ExportBytes(a.mutable_data());
  return a;
}

namespace {

// The shape as Python prints a tuple: one dimension keeps its comma, "(3,)", and none gives "()".
std::string ShapeText(const py::array& a) {
  std::string s = "(";
  for (py::ssize_t i = 0; i < a.ndim(); ++i) s += (i > 0 ? ", " : "") + std::to_string(a.shape(i));
  return s + (a.ndim() == 1 ? ",)" : ")");
}

// The first value other than 0 and 1, in C order, as a ValueError.
template <typename T, int Flags>
void CheckBits(const py::array_t<T, Flags>& a, const char* name) {
  const T* p = a.data();
  const int64_t cols = a.shape(1);
  const int64_t n = static_cast<int64_t>(a.size());
  // The flat index names the cell only because callers pass C-contiguous arrays: with 5 columns, i
  // = 7 is cell (1, 2). With no columns n is 0, so nothing is divided by zero.
  for (int64_t i = 0; i < n; ++i) {
    if (p[i] != 0 && p[i] != 1) {
      throw py::value_error(std::string(name) + ": cell (" + std::to_string(i / cols) + ", " +
                            std::to_string(i % cols) + ") is " + std::to_string(p[i]) +
                            ": a cell is 0 (dead) or 1 (live)");
    }
  }
}

}  // namespace

CellBytes ReadCells(py::handle array, const char* name) {
  // Anything numpy makes an array of: an array (any order, any strides), a
  // list of lists.
  py::array a = py::array::ensure(array);
  if (!a) {
    PyErr_Clear();
    throw py::type_error(std::string(name) + ": a 2-D array expected, not " +
                         py::str(py::type::handle_of(array).attr("__name__")).cast<std::string>());
  }
  // The dtype decides, not the values: an array of 0.0 and 1.0 is refused, and so is an empty
  // list, which numpy makes float64.
  const char kind = a.dtype().kind();
  if (kind != 'b' && kind != 'i' && kind != 'u') {
    throw py::type_error(std::string(name) + ": an array of bool or of integers 0 and 1 expected, not dtype " +
                         py::str(a.dtype()).cast<std::string>());
  }
  if (a.ndim() != 2) {
    throw py::value_error(std::string(name) + ": a 2-D array (rows, columns) expected, not shape " + ShapeText(a));
  }
  CellBytes out;
  out.rows = a.shape(0);
  out.cols = a.shape(1);
  using Bytes = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>;
  // A bool converts to 0 or 1, so its values need no check.
  if (kind == 'b') {
    out.bytes = Bytes::ensure(a);
  } else if (kind == 'u' && a.dtype().itemsize() == 1) {
    Bytes bytes = Bytes::ensure(a);
    if (!bytes) throw py::error_already_set();
    CheckBits(bytes, name);
    out.bytes = bytes;
  } else if (kind == 'u') {
    // Wider integers are checked before they are narrowed, so that 256 is
    // never read as 0.
    auto wide = py::array_t<uint64_t, py::array::c_style | py::array::forcecast>::ensure(a);
    if (!wide) throw py::error_already_set();
    CheckBits(wide, name);
    out.bytes = Bytes::ensure(wide);
  } else {
    // Signed values are widened with their sign, so -1 is reported as -1 and not as 255.
    auto wide = py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(a);
    if (!wide) throw py::error_already_set();
    CheckBits(wide, name);
    out.bytes = Bytes::ensure(wide);
  }
  if (!out.bytes) throw py::error_already_set();
  return out;
}

core::Universe UniverseFromArray(py::handle array, core::Topology topology, const char* name) {
  CellBytes cells = ReadCells(array, name);
  // Must come before the casts to int32_t, which could turn an oversized dimension into another
  // number.
  core::CheckSize(cells.rows, cells.cols);
  core::Universe u(static_cast<int32_t>(cells.rows), static_cast<int32_t>(cells.cols), topology);
  u.ImportBytes(cells.bytes.data());
  return u;
}

}  // namespace zelca::python
