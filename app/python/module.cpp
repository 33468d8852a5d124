// The Python module zelca: the engine's universes, runs and start
// configurations, zelca-batch's pattern files and zelca-atlas's atlas, for
// numpy. Each part adds itself (bindings.h); the module's own errors become
// Python's here.
#include <pybind11/pybind11.h>

#include "python/bindings.h"
#include "python/bridge.h"

namespace {

const char* const kModuleDoc = R"doc(ZELCA's engine for Python: two-dimensional binary cellular automata with
a four-cell neighbourhood (rules 0 to 65535), with numpy.

  Universe(rows, columns, topology="bounded")   a universe; .cells, .step(), .population
  start(kind, rows, columns, seed=1)            zelca-batch's start configurations
  run(universe_or_array, rule, generations, trace=False)
  read_rle(path_or_text), write_rle(universe, rule), golly_rule(rule)
  find_cycle(universe, rule, max_generations)   the earliest repeat of a run
  atlas(...), read_atlas(path)                  zelca-atlas's rule atlas

A rule's next state of a cell whose neighbourhood code is n = 8 * below +
4 * left + 2 * right + above is bit 15 - n of the rule number. Bad arguments
raise ValueError with the command line's messages; long calls release the GIL
and stop at Ctrl+C with KeyboardInterrupt.)doc";

}  // namespace

PYBIND11_MODULE(zelca, m) {
  namespace py = pybind11;
  namespace zp = zelca::python;
  // Every docstring starts with its own signature, in Python's words.
  py::options options;
  options.disable_function_signatures();
  m.doc() = kModuleDoc;
  m.attr("__version__") = ZELCA_VERSION;
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const zp::FileError& e) { PyErr_SetString(PyExc_OSError, e.what()); }
  });
  zp::BindUniverse(m);
  zp::BindRuns(m);
  zp::BindPatterns(m);
  zp::BindAtlas(m);
  zp::BindCycles(m);
}
