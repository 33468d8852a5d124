// The run of one rule: the engine core's cycle search from the atlas's start
// configuration, and its result as a row of the atlas.
#include "atlas/run.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>

#include "atlas/measure.h"
#include "engine/symmetry.h"

namespace zelca::atlas {

namespace {
// Turns the cycle search of a rule into a row of the atlas. Run passes each start to RunFrom,
// which drives the one finder, fills the row and, when measures are taken, lends the finder and
// stepper to the measurer. With several starts the rows go through a SeedTally, which keeps one
// row a class. A stop is left in stopped_, to be looked at before a row is used.
core::CycleOptions OptionsOf(const RunSetup& setup, const std::atomic<bool>* stop, const RunBounds& bounds) {
  core::CycleOptions o;
  o.motion = setup.motion;
  o.bounds = bounds;
  o.stop = stop;
  return o;
}
}  // namespace

// Rounds by printing and reading back, so 2.0 / 3 becomes the double nearest 0.666667.
double AsPrinted(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", value);
  return std::strtod(buf, nullptr);
}

bool ClassFromName(const char* name, RuleClass* out) {
  for (int i = 0; i < kClassCount; ++i) {
    if (std::strcmp(name, ClassName(static_cast<RuleClass>(i))) == 0) {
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

// The setup is held by reference and must outlive the runner.
Runner::Runner(const RunSetup& setup, const std::atomic<bool>* stop, const RunBounds& bounds, int threads)
    : setup_(setup),
      stepper_(threads),
      finder_(&stepper_, OptionsOf(setup, stop, bounds)),
      measurer_(setup.measures ? std::make_unique<Measurer>(setup.start(), stop) : nullptr) {}

// Defined here because the header only declares Measurer, and unique_ptr needs the complete type
// to delete it.
Runner::~Runner() = default;

RuleClass MajorityClass(const uint32_t counts[kClassCount]) {
  int best = kClassCount - 1;
  uint32_t most = 0;
  for (int c = 0; c < kClassCount; ++c) {
    // The strict comparison lets the lower class win a tie: counts 2, 2, 1, 0, 0, 0 give class 0.
    if (counts[c] > most) {
      most = counts[c];
      best = c;
    }
  }
  return static_cast<RuleClass>(best);
}

void SeedTally::Add(const RuleResult& r) {
  const int c = static_cast<int>(r.cls);
  // The old count is 0 only for a class's first result, so later seeds never replace it.
  if (counts_[c]++ == 0) first_[c] = r;
  ++seeds_;
}

RuleResult SeedTally::Combined() const {
  const RuleClass majority = MajorityClass(counts_);
  RuleResult out = first_[static_cast<int>(majority)];
  // The kept row counts only its own seed, so the tally's counts overwrite it.
  std::copy(std::begin(counts_), std::end(counts_), std::begin(out.class_counts));
  out.agreement = seeds_ == 0 ? 0 : AsPrinted(static_cast<double>(counts_[static_cast<int>(majority)]) / seeds_);
  return out;
}

RuleResult Runner::Run(uint16_t rule) {
  if (setup_.starts.size() == 1) return RunFrom(rule, setup_.starts.front());
  SeedTally tally;
  for (const core::Universe& start : setup_.starts) {
    tally.Add(RunFrom(rule, start));
    if (stopped_) break;
  }
  return tally.Combined();
}

RuleResult Runner::RunFrom(uint16_t rule, const core::Universe& start) {
  RuleResult res;
  res.rule = rule;
  SetSymmetry(&res);
  res.rows = start.rows();
  res.cols = start.cols();
  res.cls = RuleClass::kUndecided;
  res.class_counts[static_cast<int>(res.cls)] = 1;
  finder_.Start(start, rule, setup_.generations);
  finder_.Run();
  stopped_ = finder_.stopped();
  if (stopped_) return res;
  const core::CycleResult& r = finder_.result();
  const double cells = static_cast<double>(start.cells());
  res.cls = core::ClassOf(r, start);
  // Cleared before the class is counted: in the other order an undecided result would end with no
  // count at all.
  res.class_counts[static_cast<int>(RuleClass::kUndecided)] = 0;
  res.class_counts[static_cast<int>(res.cls)] = 1;
  res.transient = static_cast<uint32_t>(r.transient);
  res.period = static_cast<uint32_t>(r.period);
  res.generations = static_cast<uint32_t>(r.generations);
  res.final_live = AsPrinted(static_cast<double>(r.final_live) / cells);
  res.mean_live = AsPrinted(r.mean_live);
  res.sd_live = AsPrinted(r.sd_live);
  res.dx = r.shift.dx;
  res.dy = r.shift.dy;
  if (measurer_ != nullptr) {
    stopped_ = !measurer_->Measure(start, rule, setup_.damage_generations, &finder_, &stepper_, &res);
  }
  return res;
}

}  // namespace zelca::atlas
