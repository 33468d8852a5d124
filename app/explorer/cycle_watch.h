#pragma once
// The cycle of the run the explorer plays: the engine core's cycle finder
// (engine/cycle.h) kept abreast of the play, a few generations at a time, so
// that the earliest repeat is known as soon as the play has passed it; and,
// once it is known, any generation of the run at once.
//
// Generations here count from the run's start (generation 0 is the start
// the finder was given), whatever number the page gives the start.
#include <cstdint>

#include "engine/core_step.h"
#include "engine/cycle.h"
#include "engine/cycle_class.h"
#include "engine/universe.h"

namespace zelca::explorer {

class CycleWatch {
 public:
  // The last generation a search looks at: far beyond any generation a page
  // goes to (10^15).
  static constexpr uint64_t kLimit = uint64_t{1} << 53;

  // The stepper (not owned) computes the search's generations.
  explicit CycleWatch(core::Stepper* stepper);

  // The run has changed (its start or its rule): the search begins again at
  // the next Follow.
  void Reset() { stale_ = true; }

  // Computes the search's generations until generation g has been computed
  // or the search is over (a new search of `rule` from `start` first, after
  // a Reset).
  void Follow(const core::Universe& start, uint16_t rule, uint64_t g);

  // Whether the search is under way (begun, not over) with generation g its
  // last one computed: the next generation of the run is then its next.
  bool Leads(uint64_t g) const { return !stale_ && !finder_.done() && finder_.generation() == g; }
  // While it Leads: one more generation of the search; its live cells.
  uint64_t Next();
  // The search's last generation computed.
  const core::Universe& universe() const { return finder_.universe(); }

  // Whether the search (since the last Reset) has found the repeat.
  bool found() const { return !stale_ && finder_.found(); }
  // Whether the search is over without one within kLimit.
  bool undecided() const { return !stale_ && finder_.done() && !finder_.found(); }
  // The repeat once found().
  const core::CycleResult& result() const { return finder_.result(); }
  core::CycleClass cycle_class() const { return class_; }
  // The last generation the search has computed (0 after a Reset).
  uint64_t computed() const { return stale_ ? 0 : finder_.generation(); }

  // Generation g of the run into *out (of any shape: it takes the run's),
  // exactly: at once for a generation the search has computed, and for any
  // g once the cycle is known: generation i + (g - i) mod p, moved on a torus
  // by the shift once for each whole period skipped. False (out unchanged)
  // for a later generation while the cycle is not known.
  bool UniverseAt(uint64_t g, core::Universe* out);

 private:
  core::CycleFinder finder_;
  bool stale_ = true;
  core::CycleClass class_ = core::CycleClass::kUndecided;
  core::Universe on_cycle_{1, 1};
};

}  // namespace zelca::explorer
