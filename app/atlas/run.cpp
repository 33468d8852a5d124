// The run of one rule: the engine core's cycle search from the atlas's start
// configuration, and its result as a row of the atlas.
#include "atlas/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/symmetry.h"

namespace zelca::atlas {

namespace {
const char* const kClassNames[kClassCount] = {"dies", "fixed", "full", "periodic", "travelling", "undecided"};

// A share as the atlas's files give it (6 decimals), so that an atlas merged
// from its parts' rows and one made at once colour and shade alike.
double AsPrinted(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", share);
  return std::strtod(buf, nullptr);
}

core::CycleOptions OptionsOf(const RunSetup& setup, const std::atomic<bool>* stop, const RunBounds& bounds) {
  core::CycleOptions o;
  o.motion = setup.motion;
  o.bounds = bounds;
  o.stop = stop;
  return o;
}
}  // namespace

const char* ClassName(RuleClass c) { return kClassNames[static_cast<int>(c)]; }

bool ClassFromName(const char* name, RuleClass* out) {
  for (int i = 0; i < kClassCount; ++i) {
    if (std::strcmp(name, kClassNames[i]) == 0) {
      *out = static_cast<RuleClass>(i);
      return true;
    }
  }
  return false;
}

void SetSymmetry(RuleResult* r) {
  r->symmetry_class = SymmetryClass(r->rule);
  r->own_mirror = IsOwnMirror(r->rule);
}

RuleClass ClassOf(const core::CycleResult& r, const core::Universe& u) {
  if (!r.repeats) return RuleClass::kUndecided;
  if (r.shift != core::Shift{}) return RuleClass::kTravelling;
  if (r.period >= 2) return RuleClass::kPeriodic;
  if (r.final_live == 0) return RuleClass::kDies;
  // Full: every cell a step computes is live (a bounded universe's border is
  // always dead).
  const bool torus = u.topology() == core::Topology::kTorus;
  const int64_t computed = torus                          ? u.cells()
                           : u.rows() > 2 && u.cols() > 2 ? int64_t{u.rows() - 2} * (u.cols() - 2)
                                                          : -1;
  return static_cast<int64_t>(r.final_live) == computed ? RuleClass::kFull : RuleClass::kFixed;
}

Runner::Runner(const RunSetup& setup, const std::atomic<bool>* stop, const RunBounds& bounds, int threads)
    : setup_(setup), stepper_(threads), finder_(&stepper_, OptionsOf(setup, stop, bounds)) {}

RuleResult Runner::Run(uint16_t rule) {
  RuleResult res;
  res.rule = rule;
  SetSymmetry(&res);
  finder_.Start(setup_.start, rule, setup_.generations);
  finder_.Run();
  if (finder_.stopped()) return res;
  const core::CycleResult& r = finder_.result();
  const double cells = static_cast<double>(setup_.start.cells());
  res.cls = ClassOf(r, setup_.start);
  res.transient = static_cast<uint32_t>(r.transient);
  res.period = static_cast<uint32_t>(r.period);
  res.generations = static_cast<uint32_t>(r.generations);
  res.final_live = AsPrinted(static_cast<double>(r.final_live) / cells);
  res.mean_live = AsPrinted(r.mean_live);
  res.sd_live = AsPrinted(r.sd_live);
  res.dx = r.shift.dx;
  res.dy = r.shift.dy;
  return res;
}

}  // namespace zelca::atlas
