#pragma once
// One rule's run from the atlas's start configuration: the engine core's
// cycle search (engine/cycle.h), the class and the statistics of the live
// share.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core_step.h"
#include "engine/cycle.h"
#include "engine/cycle_class.h"
#include "engine/universe.h"

namespace zelca::atlas {

class Measurer;

// In the order a tie between classes is broken.
// The classes of the engine core's cycle finder's results (engine/cycle_class.h).
using RuleClass = core::CycleClass;
constexpr int kClassCount = 6;
inline const char* ClassName(RuleClass c) { return core::CycleClassName(c); }
// The class of a name written by ClassName; false for any other text.
bool ClassFromName(const char* name, RuleClass* out);

struct RuleResult {
  uint16_t rule = 0;
  RuleClass cls = RuleClass::kUndecided;
  uint32_t transient = 0;    // the first generation on the cycle (0 when undecided)
  uint32_t period = 0;       // 0 when undecided
  uint32_t generations = 0;  // the last generation of the result
  // The live shares, as the atlas's files give them (6 decimals):
  double final_live = 0;  // of generation `generations`
  double mean_live = 0;   // the mean of generations 0 .. generations
  double sd_live = 0;     // its standard deviation over the last half of them
  int32_t dx = 0;         // the shift of a travelling rule (0 for every other class)
  int32_t dy = 0;
  uint16_t symmetry_class = 0;
  bool own_mirror = false;
  // The measures (docs/zelca-atlas.md, "Measures"), as printed (6
  // decimals); set only when the atlas takes them (`measured`).
  bool measured = false;
  double activity = 0;        // the mean share of computed cells changing a generation, last half of the run
  double damage = 0;          // the share of computed cells differing after the damage generations
  int32_t damage_radius = 0;  // the farthest of them from the flipped cell (0 when none)
  double entropy = 0;         // the 2 by 2 block entropy of generation `generations`, bits
  // Over the seeds of the atlas: how many gave each class, and the share that
  // gave `cls` (the majority class, 6 decimals). The other fields are those
  // of the first seed that gave `cls`.
  uint32_t class_counts[kClassCount] = {};
  double agreement = 1;
  // The universe's size.
  int32_t rows = 0;
  int32_t cols = 0;
};

// The majority class of the counts (ties broken by the order of RuleClass);
// kUndecided when every count is 0.
RuleClass MajorityClass(const uint32_t counts[kClassCount]);

// The results of one rule from several seeds' starts, taken one after the
// other: the row of the rule is that of the first seed that gave the
// majority class, with the counts and the agreement. Holds a result a class,
// whatever the number of seeds.
class SeedTally {
 public:
  void Add(const RuleResult& r);
  RuleResult Combined() const;
  uint32_t seeds() const { return seeds_; }

 private:
  uint32_t seeds_ = 0;
  uint32_t counts_[kClassCount] = {};
  RuleResult first_[kClassCount];
};

// What every run of an atlas of one size shares: the start configurations,
// one a seed in the seeds' order (their size and topology are the atlas's),
// the limit, and whether a torus's repeats are looked for up to a translation.
struct RunSetup {
  explicit RunSetup(core::Universe s) { starts.push_back(std::move(s)); }
  explicit RunSetup(std::vector<core::Universe> s) : starts(std::move(s)) {}
  const core::Universe& start() const { return starts.front(); }
  std::vector<core::Universe> starts;  // at least one
  uint32_t generations = 1000;
  bool motion = true;
  // Whether each run is measured, and after how many generations the damage is taken.
  bool measures = false;
  uint32_t damage_generations = 100;
};

// The memory bounds of a run (engine/cycle.h): the defaults keep about
// 3.5 MB a thread at 158 by 158 (docs/zelca-atlas.md); smaller ones give the
// same results, with more steps recomputed.
using RunBounds = core::CycleBounds;

// Runs rules one after the other, each generation with the fastest kernel
// on `threads` threads (bands of rows: for large universes; a small one is
// stepped by the calling thread alone). One Runner a thread. A stop flag,
// when given, is looked at every few thousand generations: once it is set,
// Run returns at once and stopped() is true (the result is then incomplete).
class Runner {
 public:
  explicit Runner(const RunSetup& setup, const std::atomic<bool>* stop = nullptr, const RunBounds& bounds = {},
                  int threads = 1);
  ~Runner();
  // The rule from every start of the setup, combined as SeedTally does.
  RuleResult Run(uint16_t rule);
  // The rule from one start (of the setup's size and topology).
  RuleResult RunFrom(uint16_t rule, const core::Universe& start);
  bool stopped() const { return stopped_; }

 private:
  const RunSetup& setup_;
  core::Stepper stepper_;
  core::CycleFinder finder_;
  std::unique_ptr<Measurer> measurer_;  // when the setup takes the measures
  bool stopped_ = false;
};

// A share or a measure as the atlas's files give it (6 decimals), so that an
// atlas merged from its parts' rows and one made at once colour, shade and
// measure alike.
double AsPrinted(double value);

// The per-rule fields that depend on the rule alone.
void SetSymmetry(RuleResult* r);

}  // namespace zelca::atlas
