#pragma once
// One rule's run from the atlas's start configuration: the exact cycle
// search, the class and the statistics of the live share.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "atlas/packed.h"

namespace zelca::atlas {

enum class RuleClass : uint8_t { kDies, kFixed, kFull, kPeriodic, kIrregular };
constexpr int kClassCount = 5;
const char* ClassName(RuleClass c);
// The class of a name written by ClassName; false for any other text.
bool ClassFromName(const char* name, RuleClass* out);

struct RuleResult {
  uint16_t rule = 0;
  RuleClass cls = RuleClass::kIrregular;
  uint32_t transient = 0;    // the first generation on the cycle (0 when irregular)
  uint32_t period = 0;       // 0 when irregular
  uint32_t generations = 0;  // generations computed
  double final_live = 0;     // live share of the last generation computed
  double mean_live = 0;      // mean live share of generations 0 .. generations
  double sd_live = 0;        // its standard deviation over the last half of them
  uint16_t symmetry_class = 0;
  bool own_mirror = false;
};

// What every run of an atlas shares.
struct RunSetup {
  int rows = 158;
  int cols = 158;
  uint32_t generations = 1000;
  PackedGen start;
  PackedKernel kernel = PackedKernel::kPortable;
};

// Runs rules one after the other; its memory grows with the generations of a
// run (some 30 bytes a generation, and at most 257 checkpoints of 5 KB),
// never with the number of rules. One Runner a thread.
class Runner {
 public:
  explicit Runner(const RunSetup& setup);
  RuleResult Run(uint16_t rule);

 private:
  // The generation t of the current run (t a generation already computed).
  const PackedGen& StateAt(uint32_t t, const RuleHalves& halves);
  bool SameState(const PackedGen& a, const PackedGen& b) const;
  void Remember(uint64_t hash, uint32_t t);

  const RunSetup& setup_;
  Row mask_;
  Fold start_fold_;  // of generation 0, the same for every rule
  PackedGen grid_[2];
  PackedGen scratch_[2];
  uint32_t every_;                      // generations between checkpoints
  std::vector<PackedGen> checkpoints_;  // generation k * every_
  std::vector<uint32_t> live_;          // live cells of every generation computed
  std::vector<uint64_t> keys_;          // open addressing: hash of a generation ...
  std::vector<uint32_t> gens_;          // ... and the generation + 1 (0: free slot)
  size_t used_ = 0;
};

// The per-rule fields that depend on the rule alone.
void SetSymmetry(RuleResult* r);

}  // namespace zelca::atlas
