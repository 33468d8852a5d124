#pragma once
// The universe a zelca.Universe object holds. A step in place computes
// without the GIL, reading the universe while other threads may run Python;
// every change to it (a step's result, new cells) is made with the GIL held
// and under the universe's lock, so that readers, which hold the GIL, never
// see half a change and two steps of one universe take turns.
#include <pybind11/pybind11.h>

#include <mutex>
#include <utility>

#include "engine/universe.h"

namespace zelca::python {

namespace py = pybind11;

struct HeldUniverse {
  explicit HeldUniverse(core::Universe u) : universe(std::move(u)) {}
  core::Universe universe;
  std::mutex changing;
};

// The universe's lock, taken with the GIL held; while another thread holds
// it (a step in progress), waited for without the GIL.
std::unique_lock<std::mutex> LockForChange(HeldUniverse& held);

}  // namespace zelca::python
