// Python's signal handlers run from inside long calls.
#include "python/interrupt.h"

namespace zelca::python {

namespace py = pybind11;

namespace {
// Lets long work outside the GIL notice Ctrl+C, taking the GIL for Python's signal handlers at
// most once an interval.
constexpr auto kInterval = std::chrono::milliseconds(50);
}  // namespace

InterruptPoll::InterruptPoll() : last_(std::chrono::steady_clock::now()) {
  const py::object main = py::module_::import("threading").attr("main_thread")();
  main_thread_ = main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

bool InterruptPoll::Interrupted() {
  // Stays true once raised, so the pending exception is kept for Raise.
  if (raised_) return true;
  // Python runs signal handlers only on its main thread.
  if (!main_thread_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kInterval) return false;
  last_ = now;
  py::gil_scoped_acquire gil;
  raised_ = PyErr_CheckSignals() != 0;
  return raised_;
}

void InterruptPoll::Raise() { throw py::error_already_set(); }

}  // namespace zelca::python
