// The class of a run's cycle.
#include "engine/cycle_class.h"

#include <cstdint>

namespace zelca::core {

namespace {
const char* const kClassNames[] = {"dies", "fixed", "full", "periodic", "travelling", "undecided"};
}  // namespace

const char* CycleClassName(CycleClass c) { return kClassNames[static_cast<int>(c)]; }

CycleClass ClassOf(const CycleResult& r, const Universe& start) {
  if (!r.repeats) return CycleClass::kUndecided;
  if (r.shift != Shift{}) return CycleClass::kTravelling;
  if (r.period >= 2) return CycleClass::kPeriodic;
  if (r.final_live == 0) return CycleClass::kDies;
  // A bounded universe's border is dead from generation 1 on: full is every
  // interior cell live (a universe of fewer than 3 rows or columns has none,
  // and dies).
  const bool torus = start.topology() == Topology::kTorus;
  const int64_t computed = torus                                  ? start.cells()
                           : start.rows() > 2 && start.cols() > 2 ? int64_t{start.rows() - 2} * (start.cols() - 2)
                                                                  : -1;
  return static_cast<int64_t>(r.final_live) == computed ? CycleClass::kFull : CycleClass::kFixed;
}

}  // namespace zelca::core
