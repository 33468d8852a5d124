// The run of one rule. Every generation's hash goes into a table; a
// generation whose hash is already there is compared with that earlier one,
// rebuilt from the nearest checkpoint, so a repeat is proven, never guessed.
// The first repeated generation t with its earlier twin i gives the
// transient i and the period t - i: the earliest pair, as the step is
// deterministic.
#include "atlas/run.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/symmetry.h"

namespace zelca::atlas {

namespace {
// Checkpoints at least every 32 generations, and at most 256 of them in a
// run: a long run's memory is its live counts and hashes, and the one
// comparison that proves its cycle costs at most 1/256 of the run in steps.
uint32_t CheckpointInterval(uint32_t generations) { return std::max<uint32_t>(32, generations / 256 + 1); }
const char* const kClassNames[kClassCount] = {"dies", "fixed", "full", "periodic", "irregular"};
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

Runner::Runner(const RunSetup& setup)
    : setup_(setup),
      mask_(InteriorMask(setup.cols)),
      start_fold_(FoldOf(setup.start, setup.rows)),
      every_(CheckpointInterval(setup.generations)) {}

bool Runner::SameState(const PackedGen& a, const PackedGen& b) const {
  return std::memcmp(a.row, b.row, sizeof(Row) * static_cast<size_t>(setup_.rows)) == 0;
}

const PackedGen& Runner::StateAt(uint32_t t, const RuleHalves& halves) {
  const PackedGen* p = &checkpoints_[t / every_];
  int cur = 0;
  for (uint32_t k = 0; k < t % every_; ++k) {
    StepPacked(setup_.kernel, *p, &scratch_[cur], setup_.rows, mask_, halves);
    p = &scratch_[cur];
    cur = 1 - cur;
  }
  return *p;
}

void Runner::Remember(uint64_t hash, uint32_t t) {
  if ((used_ + 1) * 2 > keys_.size()) {
    // Grow to twice the size and put every entry back.
    std::vector<uint64_t> keys(keys_.empty() ? 2048 : keys_.size() * 2);
    std::vector<uint32_t> gens(keys.size(), 0);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (gens_[i] == 0) continue;
      size_t j = keys_[i] & mask;
      while (gens[j] != 0) j = (j + 1) & mask;
      keys[j] = keys_[i];
      gens[j] = gens_[i];
    }
    keys_.swap(keys);
    gens_.swap(gens);
  }
  const size_t mask = keys_.size() - 1;
  size_t j = hash & mask;
  while (gens_[j] != 0) j = (j + 1) & mask;
  keys_[j] = hash;
  gens_[j] = t + 1;
  ++used_;
}

RuleResult Runner::Run(uint16_t rule) {
  const RuleHalves halves = HalvesOf(rule);
  const int rows = setup_.rows;
  const uint32_t n = setup_.generations;
  RuleResult res;
  res.rule = rule;
  SetSymmetry(&res);

  std::fill(gens_.begin(), gens_.end(), 0u);
  used_ = 0;
  live_.clear();
  checkpoints_.clear();
  checkpoints_.push_back(setup_.start);

  grid_[0] = setup_.start;
  live_.push_back(start_fold_.live);
  Remember(HashOf(start_fold_), 0);

  int cur = 0;
  bool cyclic = false;
  uint32_t t = 0;
  while (t < n) {
    const Fold f = StepPacked(setup_.kernel, grid_[cur], &grid_[1 - cur], rows, mask_, halves);
    cur = 1 - cur;
    ++t;
    live_.push_back(f.live);
    if (t % every_ == 0) checkpoints_.push_back(grid_[cur]);
    const uint64_t h = HashOf(f);
    if (!keys_.empty()) {
      const size_t mask = keys_.size() - 1;
      for (size_t j = h & mask; gens_[j] != 0; j = (j + 1) & mask) {
        if (keys_[j] != h) continue;
        const uint32_t i = gens_[j] - 1;
        if (live_[i] == f.live && SameState(StateAt(i, halves), grid_[cur])) {
          res.transient = i;
          res.period = t - i;
          cyclic = true;
          break;
        }
      }
    }
    if (cyclic) break;
    Remember(h, t);
  }
  res.generations = t;

  const double cells = static_cast<double>(rows) * setup_.cols;
  if (cyclic) {
    const uint32_t live = live_[res.transient];
    const bool interior_full =
        rows > 2 && setup_.cols > 2 && live == static_cast<uint32_t>((rows - 2) * (setup_.cols - 2));
    if (res.period >= 2) res.cls = RuleClass::kPeriodic;
    else if (live == 0) res.cls = RuleClass::kDies;
    else if (interior_full) res.cls = RuleClass::kFull;
    else res.cls = RuleClass::kFixed;
  }

  double sum = 0;
  for (uint32_t k = 0; k <= t; ++k) sum += live_[k];
  res.mean_live = sum / (t + 1.0) / cells;
  res.final_live = live_[t] / cells;
  const uint32_t from = t - t / 2;
  double s1 = 0, s2 = 0;
  for (uint32_t k = from; k <= t; ++k) {
    const double share = live_[k] / cells;
    s1 += share;
    s2 += share * share;
  }
  const double count = t - from + 1.0;
  const double mean = s1 / count;
  const double var = s2 / count - mean * mean;
  res.sd_live = var > 0 ? std::sqrt(var) : 0.0;
  return res;
}

}  // namespace zelca::atlas
