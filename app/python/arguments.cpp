// Python values read as the module's arguments.
#include "python/arguments.h"

#include "python/bridge.h"

namespace zelca::python {

namespace {

// The value as the message shows it: its decimal digits, as the command
// line shows what was typed.
std::string Shown(py::handle value) {
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) {
    PyErr_Clear();
    return py::str(value);
  }
  return py::str(index);
}

// The value when it is a whole number from 0 to max; false otherwise.
bool UnsignedIn(py::handle value, const char* name, uint64_t max, uint64_t* out) {
  WholeNumber(value, name);
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  const unsigned long long v = PyLong_AsUnsignedLongLong(index.ptr());
  if (PyErr_Occurred() != nullptr) {
    // Negative, or more than 64 bits.
    PyErr_Clear();
    return false;
  }
  if (v > max) return false;
  *out = v;
  return true;
}

}  // namespace

int64_t WholeNumber(py::handle value, const char* name, bool* clamped) {
  // Whatever Python takes as an index: an int, a numpy integer, a bool.
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) {
    PyErr_Clear();
    throw py::type_error(std::string(name) + ": a whole number expected, not " +
                         py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (clamped != nullptr) *clamped = overflow != 0;
  if (overflow > 0) return INT64_MAX;
  if (overflow < 0) return INT64_MIN;
  return v;
}

uint16_t RuleArg(py::handle value, const char* name) {
  uint64_t v = 0;
  if (!UnsignedIn(value, name, 65535, &v))
    throw BadInput(std::string(name) + ": '" + Shown(value) + "' is not a rule number from 0 to 65535");
  return static_cast<uint16_t>(v);
}

uint64_t GenerationsArg(py::handle value, uint64_t max, const char* what, const char* name) {
  uint64_t v = 0;
  if (!UnsignedIn(value, name, max, &v))
    throw BadInput(std::string(name) + ": '" + Shown(value) + "' is not a number of generations " + what);
  return v;
}

uint32_t SeedArg(py::handle value, const char* name) {
  WholeNumber(value, name);
  return ParseSeed(name, Shown(value));
}

int ThreadsArg(py::handle value, int max, const char* what) {
  uint64_t v = 0;
  if (!UnsignedIn(value, "threads", static_cast<uint64_t>(max), &v) || v < 1)
    throw BadInput("threads: '" + Shown(value) + "' is not a number of threads " + what);
  return static_cast<int>(v);
}

core::Topology TopologyArg(const std::string& name) {
  if (name == core::TopologyName(core::Topology::kBounded)) return core::Topology::kBounded;
  if (name == core::TopologyName(core::Topology::kTorus)) return core::Topology::kTorus;
  throw BadInput("topology: unknown topology '" + name + "' (bounded or torus)");
}

void SizeArgs(py::handle rows, py::handle cols, int32_t* out_rows, int32_t* out_cols) {
  bool rows_clamped = false, cols_clamped = false;
  const int64_t r = WholeNumber(rows, "rows", &rows_clamped);
  const int64_t c = WholeNumber(cols, "columns", &cols_clamped);
  try {
    core::CheckSize(r, c);
  } catch (const core::SizeError& e) {
    if (!rows_clamped && !cols_clamped) throw;
    // The message names the sizes as given, not as clamped.
    std::string what = e.what();
    const std::string clamped_size = std::to_string(r) + " by " + std::to_string(c);
    const size_t at = what.find(clamped_size);
    if (at != std::string::npos) what.replace(at, clamped_size.size(), Shown(rows) + " by " + Shown(cols));
    throw core::SizeError(what);
  }
  *out_rows = static_cast<int32_t>(r);
  *out_cols = static_cast<int32_t>(c);
}

}  // namespace zelca::python
