// The lock of a held universe.
#include "python/held_universe.h"

namespace zelca::python {

std::unique_lock<std::mutex> LockForChange(HeldUniverse& held) {
  std::unique_lock<std::mutex> lock(held.changing, std::try_to_lock);
  if (!lock.owns_lock()) {
    // The holder may need the GIL to finish (to look for Ctrl+C).
    py::gil_scoped_release release;
    lock.lock();
  }
  return lock;
}

}  // namespace zelca::python
