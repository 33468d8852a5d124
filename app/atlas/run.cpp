// The run of one rule, and the exact search for its earliest repeat in
// bounded memory.
//
// A hash table holds the generations that are multiples of a stride (1 at
// first: every generation); a new generation whose hash and live count are
// in it is compared cell for cell with that earlier one, rebuilt from the
// nearest checkpoint, so a repeat is proven, never guessed. When the table
// is full, the stride doubles and the generations that are not multiples of
// it leave the table, so it never grows past its bound.
//
// Say generation t is the first to equal a generation j of the table. The
// period is t - j: a multiple k p of the true period p with k > 1 would have
// shown j again at j + p, when j was already in the table. And the first
// generation on the cycle lies after j - stride (j - stride was in the table
// too, and would have shown itself earlier): a walk of two generations p
// apart from there finds it. With a stride of 1 that is j itself. The run
// goes on past the limit N of generations by stride - 1 at most, as that is
// how late a repeat within 0..N can be seen; the result is the earliest
// pair i < t with generation t equal to generation i, as long as t <= N.
#include "atlas/run.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/symmetry.h"

namespace zelca::atlas {

namespace {
constexpr size_t kFirstTableSlots = 2048;
constexpr uint64_t kFirstCheckpointInterval = 32;
constexpr uint64_t kStopCheckMask = 4095;  // the stop flag is looked at every 4096 steps
constexpr int kGenerationBits = 48;
constexpr uint64_t kGenerationMask = (uint64_t{1} << kGenerationBits) - 1;
const char* const kClassNames[kClassCount] = {"dies", "fixed", "full", "periodic", "irregular"};

uint64_t EntryGeneration(uint64_t value) { return (value & kGenerationMask) - 1; }
uint32_t EntryLive(uint64_t value) { return static_cast<uint32_t>(value >> kGenerationBits); }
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

Runner::Runner(const RunSetup& setup, const std::atomic<bool>* stop, const RunBounds& bounds)
    : setup_(setup),
      stop_(stop),
      bounds_(bounds),
      mask_(InteriorMask(setup.cols)),
      start_fold_(FoldOf(setup.start, setup.rows)),
      max_checkpoints_(std::max<size_t>(4, bounds.checkpoint_bytes / (sizeof(Row) * static_cast<size_t>(setup.rows)))),
      live_(bounds.live_kept, 0) {}

bool Runner::StopSeen() {
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) stopped_ = true;
  return stopped_;
}

bool Runner::SameState(const PackedGen& a, const PackedGen& b) const {
  return std::memcmp(a.row, b.row, sizeof(Row) * static_cast<size_t>(setup_.rows)) == 0;
}

void Runner::Advance(Cursor* c) {
  const Fold f = StepPacked(setup_.kernel, c->g[c->cur], &c->g[1 - c->cur], setup_.rows, mask_, halves_);
  c->cur = 1 - c->cur;
  ++c->gen;
  c->live = f.live;
  c->live_sum += f.live;
  c->square_sum += uint64_t{f.live} * f.live;
}

bool Runner::Seek(Cursor* c, uint64_t x) {
  const size_t k = static_cast<size_t>(x / every_);
  const size_t rows = static_cast<size_t>(setup_.rows);
  std::memcpy(c->g[0].row, &checkpoint_rows_[k * rows], sizeof(Row) * rows);
  c->cur = 0;
  c->gen = k * every_;
  c->live_sum = marks_[k].live_sum;
  c->square_sum = marks_[k].square_sum;
  c->live = marks_[k].live;
  while (c->gen < x) {
    Advance(c);
    if ((c->gen & kStopCheckMask) == 0 && StopSeen()) return false;
  }
  return true;
}

uint64_t Runner::FirstOnCycle(uint64_t j, uint64_t p) {
  const uint64_t from = j >= stride_ ? j - stride_ + 1 : 0;
  if (!Seek(&a_, from) || !Seek(&b_, from + p)) return j;
  // Generation j equals j + p, so the walk ends there at the latest.
  while (a_.gen < j && !(a_.live == b_.live && SameState(a_.state(), b_.state()))) {
    Advance(&a_);
    Advance(&b_);
    if ((a_.gen & kStopCheckMask) == 0 && StopSeen()) break;
  }
  return a_.gen;
}

void Runner::AddCheckpoint(uint64_t t, const PackedGen& g, const Mark& m) {
  const size_t rows = static_cast<size_t>(setup_.rows);
  if (marks_.size() == max_checkpoints_) {
    // Keep the even ones: the checkpoints of twice the interval.
    every_ *= 2;
    const size_t kept = (marks_.size() + 1) / 2;
    for (size_t i = 1; i < kept; ++i) {
      marks_[i] = marks_[2 * i];
      std::memcpy(&checkpoint_rows_[i * rows], &checkpoint_rows_[2 * i * rows], sizeof(Row) * rows);
    }
    marks_.resize(kept);
    checkpoint_rows_.resize(kept * rows);
    if ((t & (every_ - 1)) != 0) return;
  }
  marks_.push_back(m);
  checkpoint_rows_.insert(checkpoint_rows_.end(), g.row, g.row + rows);
}

void Runner::ResetTable() {
  // The table keeps the size an earlier run gave it (within its bound): to
  // clear it costs less than to grow it again.
  const size_t slots = keys_.empty() ? std::min(kFirstTableSlots, bounds_.table_slots) : keys_.size();
  keys_.resize(slots);
  values_.assign(slots, 0);
  samples_.clear();
  used_ = 0;
  stride_ = 1;
}

void Runner::Rebuild(size_t slots) {
  // From the samples in generation order: no scan of the old table.
  keys_.resize(slots);
  values_.assign(slots, 0);
  const size_t mask = slots - 1;
  for (const Sample& e : samples_) {
    size_t j = e.hash & mask;
    while (values_[j] != 0) j = (j + 1) & mask;
    keys_[j] = e.hash;
    values_[j] = e.value;
  }
  used_ = samples_.size();
}

void Runner::Insert(uint64_t hash, uint64_t t, uint32_t live) {
  while ((used_ + 1) * 2 > keys_.size()) {
    if (keys_.size() < bounds_.table_slots) {
      Rebuild(keys_.size() * 2);
    } else {
      // Every other sample goes: they are multiples of the stride, in order.
      stride_ *= 2;
      size_t kept = 0;
      for (const Sample& e : samples_) {
        if ((EntryGeneration(e.value) & (stride_ - 1)) == 0) samples_[kept++] = e;
      }
      samples_.resize(kept);
      Rebuild(keys_.size());
      if ((t & (stride_ - 1)) != 0) return;
    }
  }
  const uint64_t value = (t + 1) | (uint64_t{live} << kGenerationBits);
  const size_t mask = keys_.size() - 1;
  size_t j = hash & mask;
  while (values_[j] != 0) j = (j + 1) & mask;
  keys_[j] = hash;
  values_[j] = value;
  samples_.push_back({hash, value});
  ++used_;
}

RuleResult Runner::Run(uint16_t rule) {
  halves_ = HalvesOf(rule);
  const int rows = setup_.rows;
  const uint64_t n = setup_.generations;
  RuleResult res;
  res.rule = rule;
  SetSymmetry(&res);
  stopped_ = false;

  ResetTable();
  every_ = kFirstCheckpointInterval;
  marks_.clear();
  checkpoint_rows_.clear();
  const uint32_t live0 = start_fold_.live;
  uint64_t live_sum = live0;
  uint64_t square_sum = uint64_t{live0} * live0;
  uint32_t live = live0;
  AddCheckpoint(0, setup_.start, {live_sum, square_sum, live});
  if (!live_.empty()) live_[0] = static_cast<uint16_t>(live0);
  Insert(HashOf(start_fold_), 0, live0);
  grid_[0] = setup_.start;

  int cur = 0;
  bool repeated = false;
  uint64_t twin = 0;  // the generation of the table that the last one equals
  uint64_t t = 0;
  while (t + 1 < n + stride_) {
    const Fold f = StepPacked(setup_.kernel, grid_[cur], &grid_[1 - cur], rows, mask_, halves_);
    cur = 1 - cur;
    ++t;
    live = f.live;
    live_sum += live;
    square_sum += uint64_t{live} * live;
    if (t < live_.size()) live_[t] = static_cast<uint16_t>(live);
    if ((t & (every_ - 1)) == 0) AddCheckpoint(t, grid_[cur], {live_sum, square_sum, live});
    const uint64_t h = HashOf(f);
    const size_t mask = keys_.size() - 1;
    for (size_t j = h & mask; values_[j] != 0; j = (j + 1) & mask) {
      if (keys_[j] != h || EntryLive(values_[j]) != live) continue;
      const uint64_t i = EntryGeneration(values_[j]);
      if (!Seek(&a_, i)) return res;
      if (SameState(a_.state(), grid_[cur])) {
        repeated = true;
        twin = i;
        break;
      }
    }
    if (repeated) break;
    if ((t & (stride_ - 1)) == 0) Insert(h, t, live);
    if ((t & kStopCheckMask) == 0 && StopSeen()) return res;
  }

  uint64_t last = n;  // the last generation of the result
  bool cyclic = false;
  if (repeated) {
    const uint64_t period = t - twin;
    const uint64_t first = stride_ == 1 ? twin : FirstOnCycle(twin, period);
    if (stopped_) return res;
    if (first + period <= n) {
      res.transient = static_cast<uint32_t>(first);
      res.period = static_cast<uint32_t>(period);
      last = first + period;
      cyclic = true;
    }
  }
  res.generations = static_cast<uint32_t>(last);

  const double cells = static_cast<double>(rows) * setup_.cols;
  const uint64_t from = last - last / 2;  // the last half: generations from .. last
  uint32_t last_live = 0;
  if (last < live_.size()) {
    // A run whose every live count is kept: its sums as doubles, in
    // generation order.
    last_live = live_[last];
    double sum = 0;
    for (uint64_t k = 0; k <= last; ++k) sum += live_[k];
    res.mean_live = sum / (static_cast<double>(last) + 1.0) / cells;
    double s1 = 0, s2 = 0;
    for (uint64_t k = from; k <= last; ++k) {
      const double share = live_[k] / cells;
      s1 += share;
      s2 += share * share;
    }
    const double count = static_cast<double>(last - from) + 1.0;
    const double mean = s1 / count;
    const double var = s2 / count - mean * mean;
    res.sd_live = var > 0 ? std::sqrt(var) : 0.0;
  } else {
    // A longer run: the exact whole-number sums of the live counts and their
    // squares, up to the last generation and up to the one before the last
    // half, rebuilt from the checkpoints where they were passed.
    Mark at_last{live_sum, square_sum, live};
    if (last != t) {
      if (!Seek(&a_, last)) return res;
      at_last = {a_.live_sum, a_.square_sum, a_.live};
    }
    Mark before{0, 0, 0};
    if (from > 0) {
      if (!Seek(&a_, from - 1)) return res;
      before = {a_.live_sum, a_.square_sum, a_.live};
    }
    last_live = at_last.live;
    res.mean_live = static_cast<double>(at_last.live_sum) / (static_cast<double>(last) + 1.0) / cells;
    const uint64_t count = last - from + 1;
    const uint64_t s1 = at_last.live_sum - before.live_sum;
    const uint64_t s2 = at_last.square_sum - before.square_sum;
    // count * s2 - s1 * s1 >= 0, in 128 bits: count < 2^32, s2 < 2^62.
    __extension__ typedef unsigned __int128 Wide;
    const Wide spread = static_cast<Wide>(count) * s2 - static_cast<Wide>(s1) * s1;
    res.sd_live = std::sqrt(static_cast<double>(spread)) / (static_cast<double>(count) * cells);
  }
  res.final_live = last_live / cells;

  if (cyclic) {
    // Generation `last` is the first on the cycle again.
    const bool interior_full =
        rows > 2 && setup_.cols > 2 && last_live == static_cast<uint32_t>((rows - 2) * (setup_.cols - 2));
    if (res.period >= 2) res.cls = RuleClass::kPeriodic;
    else if (last_live == 0) res.cls = RuleClass::kDies;
    else if (interior_full) res.cls = RuleClass::kFull;
    else res.cls = RuleClass::kFixed;
  }
  return res;
}

}  // namespace zelca::atlas
