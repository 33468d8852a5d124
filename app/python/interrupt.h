#pragma once
// Ctrl+C during a long call that runs without the GIL. Python runs its
// signal handlers on its main thread alone, between bytecodes; a call that
// computes for seconds without the GIL looks at them itself: now and then
// (at most every 50 ms, so that the GIL is rarely taken) it takes the GIL
// and runs them. A handler that raises (SIGINT's: KeyboardInterrupt) leaves
// its exception set, which the call raises once it has let go of its work.
// On other threads there is nothing to look at: Python would not run the
// handlers there.
#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <future>

namespace zelca::python {

class InterruptPoll {
 public:
  // With the GIL held.
  InterruptPoll();
  // Without the GIL: true once a signal handler raised (its exception is set).
  bool Interrupted();
  // Whether Interrupted() said true.
  bool raised() const { return raised_; }
  // With the GIL held, after Interrupted() said true: raises the exception.
  [[noreturn]] static void Raise();

 private:
  bool main_thread_ = false;
  bool raised_ = false;
  std::chrono::steady_clock::time_point last_;
};

// Runs work, which looks at *stop now and then, on a thread of its own while
// the calling thread, without the GIL, waits and sets *stop at Ctrl+C. With
// the GIL held; work must not touch Python. Returns work's result (or
// rethrows what it threw); poll->raised() tells whether Ctrl+C stopped it.
template <typename Work>
auto WhilePolling(Work work, std::atomic<bool>* stop, InterruptPoll* poll) -> decltype(work()) {
  pybind11::gil_scoped_release release;
  auto done = std::async(std::launch::async, std::move(work));
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    if (!stop->load() && poll->Interrupted()) stop->store(true);
  }
  return done.get();
}

}  // namespace zelca::python
