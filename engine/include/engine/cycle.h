#pragma once
// The search for a run's earliest repeat: a rule run from a start universe
// (engine/universe.h) with a Stepper (engine/core_step.h) until generation t
// equals an earlier generation i, exactly, or on a torus up to a translation
// (generation t is generation i moved by a shift, engine/translation.h). The
// result is the earliest such pair: the least t, and its one i. Hashes and
// keys only propose a pair; the cells prove it.
//
// Memory is bounded whatever the number of generations (CycleBounds): a
// table of some generations (every one at first, then the multiples of a
// stride that doubles when the table is full), whole generations kept as
// checkpoints (every 32 at first, the interval doubling), the live counts of
// the first generations, and a few whole generations being stepped. A
// generation that is no longer kept is rebuilt from its checkpoint.
//
// The search can be driven a few generations at a time (Advance), asked
// whether it is over (done, found) and for any generation already computed
// (UniverseAt); a stop flag ends it within 4096 generations and 2^27 cells
// computed (whichever comes first). It
// holds no hidden state: everything is in the CycleFinder.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core_step.h"
#include "engine/translation.h"
#include "engine/universe.h"

namespace zelca::core {

// The memory a CycleFinder may use. The defaults keep, at 158 by 158 cells,
// about 3.5 MB (docs/zelca-atlas.md): a table of 65536 slots of 24 bytes and
// the list of its entries; checkpoints of 1 MB (at least 4 whole
// generations, whatever their size); 65536 live counts of 4 bytes; and the
// generations being stepped. Smaller bounds give the same results, with more
// generations recomputed.
struct CycleBounds {
  size_t table_slots = size_t{1} << 16;       // a power of 2, at least 8
  size_t checkpoint_bytes = size_t{1} << 20;  // whole generations kept
  size_t live_kept = size_t{1} << 16;         // generations whose live count is kept
  // The latest generations kept whole for the search up to translation: as
  // many as fit, from 1 to 8 (a key of a generation is made once the next
  // ones' live counts are known).
  size_t recent_bytes = size_t{1} << 18;
};

struct CycleOptions {
  // On a torus, repeats up to a translation (true), or exact repeats only.
  // A bounded universe only ever has exact repeats.
  bool motion = true;
  CycleBounds bounds;
  // Looked at every few thousand generations (fewer in a large universe):
  // once it is set, the search stops (stopped(), the result incomplete).
  const std::atomic<bool>* stop = nullptr;
};

// What a search found, complete once it is done and was not stopped.
struct CycleResult {
  // Whether generation `transient + period` repeats generation `transient`
  // within the limit; if not, transient and period are 0.
  bool repeats = false;
  uint64_t transient = 0;  // i: the first generation on the cycle
  uint64_t period = 0;     // t - i
  // Generation t is generation i moved by this shift (the preferred of all
  // that fit: the zero shift when it is one of them); (0, 0) when bounded or
  // not found.
  Shift shift;
  // The last generation of the result: t, or the limit when no repeat.
  uint64_t generations = 0;
  // The live cells of generation `generations`, and the live share (live
  // cells over all cells) of generations 0 .. generations: its mean, and
  // its standard deviation (population) over the last half of them,
  // generations - generations / 2 .. generations.
  uint64_t final_live = 0;
  double mean_live = 0;
  double sd_live = 0;
};

class CycleFinder {
 public:
  // The stepper is used for every generation (and not owned); one finder a
  // thread, as a Stepper.
  explicit CycleFinder(Stepper* stepper, const CycleOptions& options = {});
  ~CycleFinder();
  CycleFinder(const CycleFinder&) = delete;
  CycleFinder& operator=(const CycleFinder&) = delete;

  // A new search: `rule` from `start` (copied), up to generation `limit`.
  // The finder keeps its memory from search to search.
  void Start(const Universe& start, uint16_t rule, uint64_t limit);
  // Computes up to `generations` more generations, fewer when the search
  // ends on the way; returns done().
  bool Advance(uint64_t generations);
  // Advances until done.
  void Run();

  bool done() const;
  // Done with a repeat within the limit.
  bool found() const;
  bool stopped() const;
  // The last generation computed. It may lie beyond the result's: a repeat
  // is proposed a few generations after it happens, and with a stride above
  // 1 up to stride - 1 generations after the limit.
  uint64_t generation() const;
  // Generation generation(), and its live cells.
  const Universe& universe() const;
  uint64_t live() const;
  // The search's result once done() and not stopped() (else what it has so far).
  const CycleResult& result() const;
  // Generation g (at most generation()) into *out, rebuilt from a
  // checkpoint when it is no longer kept; false when stopped on the way.
  bool UniverseAt(uint64_t g, Universe* out);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The search of one run, start to end: what Python's find_cycle(universe,
// rule, max_generations) gives.
CycleResult FindCycle(const Universe& start, uint16_t rule, uint64_t max_generations, const CycleOptions& options = {});

}  // namespace zelca::core
