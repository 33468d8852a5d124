#pragma once
// The class of a run's cycle (engine/cycle.h) as the front ends name it:
// how the run ends, from the search's result and the start's shape.
#include "engine/cycle.h"
#include "engine/universe.h"

namespace zelca::core {

enum class CycleClass { kDies, kFixed, kFull, kPeriodic, kTravelling, kUndecided };

// "dies", "fixed", "full", "periodic", "travelling", "undecided".
const char* CycleClassName(CycleClass c);

// The class of a search's result on universes of the shape of `start`: dies
// (period 1, empty), full (period 1, every computed cell live: every cell of
// a torus, every interior cell of a bounded universe), fixed (period 1,
// neither), periodic (period 2 or more), travelling (on a torus, a shift
// other than (0, 0)), undecided (no repeat within the search's limit).
CycleClass ClassOf(const CycleResult& r, const Universe& start);

}  // namespace zelca::core
