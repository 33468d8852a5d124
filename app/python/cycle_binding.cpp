// zelca.find_cycle: the earliest repeat of one run, as the atlas finds it.
#include <pybind11/pybind11.h>

#include <atomic>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/bridge.h"
#include "python/cells.h"
#include "python/held_universe.h"
#include "python/interrupt.h"

namespace zelca::python {

namespace {

// Offers the cycle search to Python as one function. The arguments become a rule, a limit and a
// universe first; WhilePolling then runs the search with a stop flag and an interrupt poll beside
// it. What was found becomes a tuple or None, unless an interrupt takes its place.
const char* const kFindCycleDoc =
    R"doc(find_cycle(universe, rule, max_generations) -> (transient, period), (transient, period, (dx, dy)) or None

The earliest repeat of `rule`'s run from `universe` (a Universe of any size
and topology, or a 2-D array of a bounded universe's cells) among its
generations 0 to max_generations (0 to 4294967295), found by the engine's
cycle finder as zelca-atlas finds each rule's (exactly: a repeat is proven
cell by cell; in bounded memory): generation transient + period equals
generation transient, the earliest such pair. On a torus a repeat may be up
to a translation: generation transient + period is generation transient
moved by (dx, dy) (dx columns to the right, dy rows down, the preferred of
the shifts that fit: (0, 0) when it is one of them), as the atlas's dx, dy.
None when no two of those generations repeat.

Runs without the GIL; Ctrl+C stops it with KeyboardInterrupt.)doc";

}  // namespace

void BindCycles(py::module_& m) {
  m.def(
      "find_cycle",
      [](py::handle universe, py::handle rule, py::handle max_generations) -> py::object {
        const uint16_t r = RuleArg(rule);
        const uint64_t limit =
            GenerationsArg(max_generations, MaxCycleGenerations(), "(0 to 4294967295)", "max_generations");
        // A Universe's cells are copied here, so a step of the same object in another thread
        // cannot change the start during the search.
        const core::Universe start = py::isinstance<HeldUniverse>(universe)
                                         ? universe.cast<const HeldUniverse&>().universe
                                         : UniverseFromArray(universe, core::Topology::kBounded, "universe");
        std::atomic<bool> stop{false};
        // Made on the calling thread, because the constructor records whether that is Python's
        // main thread.
        InterruptPoll poll;
        CycleFound found;
        const bool complete = WhilePolling([&] { return FindCycle(start, r, limit, &stop, &found); }, &stop, &poll);
        // A raised poll leaves a Python exception pending, so it must be thrown even when the
        // search completed; a result cannot be returned over it.
        if (!complete || poll.raised()) InterruptPoll::Raise();
        if (!found.repeats) return py::none();
        // The topology alone sets the tuple's length: transient 12 and period 4 give (12, 4, (0,
        // 0)) on an unshifted torus, (12, 4) when bounded.
        if (start.topology() == core::Topology::kTorus)
          return py::make_tuple(found.transient, found.period, py::make_tuple(found.dx, found.dy));
        return py::make_tuple(found.transient, found.period);
      },
      py::arg("universe"), py::arg("rule"), py::arg("max_generations"), kFindCycleDoc);
}

}  // namespace zelca::python
