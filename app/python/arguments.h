#pragma once
// The module's arguments read from Python values, with the command line's
// messages: "NAME: 'VALUE' is not a rule number from 0 to 65535", where the
// command line names its option (--rule) and the module the argument (rule).
// A value of the wrong kind (a float, a string for a number) is a TypeError;
// a value of the right kind out of its range is a BadInput (ValueError).
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "engine/universe.h"

namespace zelca::python {

namespace py = pybind11;

// A rule number, 0 to 65535.
uint16_t RuleArg(py::handle value, const char* name = "rule");

// A count of generations from 0 to max; `what` ends the message ("(0 or
// more)" for a run, "(0 to 4294967295)" for the atlas).
uint64_t GenerationsArg(py::handle value, uint64_t max, const char* what, const char* name = "generations");

// A seed, 0 to 4294967295.
uint32_t SeedArg(py::handle value, const char* name = "seed");

// A number of threads from 1 to max; `what` ends the message as the tool
// that takes them words it ("from 1 to 1024" for a run, "(1 to 4096)" for
// the atlas).
int ThreadsArg(py::handle value, int max, const char* what);

// "bounded" or "torus".
core::Topology TopologyArg(const std::string& name);

// A universe's rows and columns within the core's limits (core::SizeError,
// its own one line, otherwise).
void SizeArgs(py::handle rows, py::handle cols, int32_t* out_rows, int32_t* out_cols);

// A whole number's value, clamped to the 64-bit range; TypeError for a
// value that is not a whole number. *clamped tells whether it was.
int64_t WholeNumber(py::handle value, const char* name, bool* clamped = nullptr);

}  // namespace zelca::python
