#pragma once
// One rule's run from the atlas's start configuration: the exact cycle
// search, the class and the statistics of the live share.
#include <atomic>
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

// The memory a Runner may use, whatever the generations of a run: the
// defaults make about 2.7 MB a thread (docs/zelca-atlas.md). Smaller bounds
// give the same results, with more steps recomputed.
struct RunBounds {
  size_t table_slots = size_t{1} << 16;       // the hash table of generations, 16 bytes a slot, and the
                                              // list of its entries (at most half as many; a power of 2, >= 8)
  size_t checkpoint_bytes = size_t{1} << 20;  // whole generations kept, rows * 32 bytes each (at least 4 of them)
  size_t live_kept = size_t{1} << 16;         // generations whose live count is kept, 2 bytes each
};

// Runs rules one after the other, in memory bounded by RunBounds. One Runner
// a thread. A stop flag, when given, is looked at every few thousand
// generations: once it is set, Run returns at once and stopped() is true
// (the result is then incomplete).
class Runner {
 public:
  explicit Runner(const RunSetup& setup, const std::atomic<bool>* stop = nullptr, const RunBounds& bounds = {});
  RuleResult Run(uint16_t rule);
  bool stopped() const { return stopped_; }

 private:
  // A generation rebuilt from a checkpoint, with the sums of the live
  // counts of generations 0 .. gen.
  struct Cursor {
    PackedGen g[2];
    int cur = 0;
    uint64_t gen = 0;
    uint64_t live_sum = 0;
    uint64_t square_sum = 0;
    uint32_t live = 0;
    const PackedGen& state() const { return g[cur]; }
  };
  struct Mark {
    uint64_t live_sum;
    uint64_t square_sum;
    uint32_t live;
  };

  bool StopSeen();
  void Advance(Cursor* c);
  // Rebuilds generation x (at most the last generation computed) in c;
  // false when stopped on the way.
  bool Seek(Cursor* c, uint64_t x);
  bool SameState(const PackedGen& a, const PackedGen& b) const;
  // The first generation on the cycle of period p whose generation j repeats.
  uint64_t FirstOnCycle(uint64_t j, uint64_t p);
  void AddCheckpoint(uint64_t t, const PackedGen& g, const Mark& m);
  void ResetTable();
  void Insert(uint64_t hash, uint64_t t, uint32_t live);
  void Rebuild(size_t slots);

  const RunSetup& setup_;
  const std::atomic<bool>* stop_;
  const RunBounds bounds_;
  bool stopped_ = false;
  Row mask_;
  Fold start_fold_;  // of generation 0, the same for every rule
  RuleHalves halves_{0, 0};
  PackedGen grid_[2];
  Cursor a_, b_;
  // Generations k * every_ (every_ a power of 2, doubled when they are too
  // many: every other one is then dropped), and the sums up to each.
  size_t max_checkpoints_;
  uint64_t every_ = 1;
  std::vector<Row> checkpoint_rows_;
  std::vector<Mark> marks_;
  // Open addressing: the hash of a generation, and (generation + 1) | live
  // count << 48 (0: a free slot). It holds the generations that are
  // multiples of stride_ (a power of 2, doubled when the table is full: the
  // others are then dropped).
  std::vector<uint64_t> keys_;
  std::vector<uint64_t> values_;
  struct Sample {
    uint64_t hash;
    uint64_t value;
  };
  std::vector<Sample> samples_;  // the table's entries in generation order, to rebuild it from
  size_t used_ = 0;
  uint64_t stride_ = 1;
  std::vector<uint16_t> live_;  // the live counts of generations 0 .. live_kept - 1
};

// The per-rule fields that depend on the rule alone.
void SetSymmetry(RuleResult* r);

}  // namespace zelca::atlas
