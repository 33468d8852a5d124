#pragma once
// Generations of a rule computed from a universe, with the live count of
// each, stopped between generations when asked. Runs without the GIL: it
// touches no Python object.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/universe.h"

namespace zelca::python {

struct StepRequest {
  uint16_t rule = 0;
  uint64_t generations = 0;
  int threads = 1;             // the engine's threads for one generation (bands of rows)
  int64_t* live = nullptr;     // when given: the live counts of generations 1..N at live[1..N]
  std::function<bool()> stop;  // looked at every few milliseconds of work; true: stop
};

// Generation N of `from` (a copy of it for N = 0); nothing when stop() said
// so. Throws core::KernelError when ZELCA_KERNEL names a kernel this
// processor cannot run.
std::optional<core::Universe> StepGenerations(const core::Universe& from, const StepRequest& request);

}  // namespace zelca::python
