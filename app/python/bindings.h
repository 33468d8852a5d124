#pragma once
// The parts of the module, each adding its functions and types to it, and
// what they share.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "engine/universe.h"
#include "python/stepping.h"

namespace zelca::python {

namespace py = pybind11;

// The most threads one universe's step takes (the engine's bound), as
// zelca-batch's --threads words it.
constexpr int kMaxStepThreads = 1024;
constexpr const char* kStepThreadsRange = "from 1 to 1024";

void BindUniverse(py::module_& m);  // zelca.Universe
void BindRuns(py::module_& m);      // zelca.run
void BindPatterns(py::module_& m);  // zelca.start, read_rle, write_rle, golly_rule, PatternWarning
void BindAtlas(py::module_& m);     // zelca.atlas, read_atlas, CLASSES
void BindCycles(py::module_& m);    // zelca.find_cycle

// Generations computed without the GIL; Ctrl+C on the main thread stops
// them and raises KeyboardInterrupt, *out untouched. With the GIL held.
void StepWithoutGil(const core::Universe& from, StepRequest request, core::Universe* out);

// A new zelca.Universe object holding u.
py::object NewUniverseObject(core::Universe u);

// The pattern warnings, each as a zelca.PatternWarning.
void WarnPatterns(const std::vector<std::string>& warnings);

// A path or a text argument: str, or os.PathLike (os.fspath).
std::string PathText(py::handle value);

}  // namespace zelca::python
