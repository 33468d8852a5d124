// zelca.run, and the computing of generations without the GIL that it
// shares with Universe.step.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/cells.h"
#include "python/held_universe.h"
#include "python/interrupt.h"

namespace zelca::python {

namespace {

const char* const kRunDoc = R"doc(run(universe_or_array, rule, generations, trace=False, threads=1)

Runs `rule` (0 to 65535) for `generations` generations from `universe_or_array` (a
Universe, which is left as it is, or a 2-D array of its cells for a bounded
universe, as Universe.from_array takes it) and returns the final Universe.

With trace=True returns (universe, live): live is a numpy int64 array of the
live counts of the generations 0 to `generations` (what zelca-batch --trace
writes). threads: the engine's threads for one generation (1 to 1024).

Runs without the GIL, so several threads may run at once; Ctrl+C stops it
with KeyboardInterrupt.)doc";

}  // namespace

void StepWithoutGil(const core::Universe& from, StepRequest request, core::Universe* out) {
  InterruptPoll poll;
  request.stop = [&poll] { return poll.Interrupted(); };
  std::optional<core::Universe> result;
  {
    py::gil_scoped_release release;
    result = StepGenerations(from, request);
  }
  if (!result) InterruptPoll::Raise();
  *out = std::move(*result);
}

void BindRuns(py::module_& m) {
  m.def(
      "run",
      [](py::handle universe, py::handle rule, py::handle generations, bool trace, py::handle threads) -> py::object {
        StepRequest request;
        request.rule = RuleArg(rule);
        request.generations = GenerationsArg(generations, UINT64_MAX, "(0 or more)");
        request.threads = ThreadsArg(threads, kMaxStepThreads, kStepThreadsRange);
        core::Universe start = py::isinstance<HeldUniverse>(universe)
                                   ? universe.cast<const HeldUniverse&>().universe
                                   : UniverseFromArray(universe, core::Topology::kBounded, "universe_or_array");
        py::array_t<int64_t> live;
        if (trace) {
          // Room for every count before the run, so that it never ends unrecorded.
          if (request.generations >= static_cast<uint64_t>(PTRDIFF_MAX) / sizeof(int64_t)) throw std::bad_alloc();
          live = py::array_t<int64_t>(static_cast<py::ssize_t>(request.generations + 1));
          request.live = live.mutable_data();
          request.live[0] = static_cast<int64_t>(start.Population());
        }
        StepWithoutGil(start, request, &start);
        py::object result = NewUniverseObject(std::move(start));
        if (trace) return py::make_tuple(result, live);
        return result;
      },
      py::arg("universe_or_array"), py::arg("rule"), py::arg("generations"), py::arg("trace") = false,
      py::arg("threads") = 1, kRunDoc);
}

}  // namespace zelca::python
