// The search for a run's earliest repeat in bounded memory.
//
// A table holds the generations that are multiples of a stride (1 at first:
// every generation). A new generation whose key is in the table is compared
// cell for cell with that earlier one, rebuilt from the nearest checkpoint,
// so a repeat is proven, never guessed. When the table is full, the stride
// doubles and the generations that are not multiples of it leave the table.
//
// Say generation t is the first to repeat a generation j of the table. The
// period is t - j: a multiple k p of the true period p with k > 1 would have
// shown j again at j + p, when j was already in the table. And the first
// generation on the cycle lies after j - stride (j - stride was in the table
// too, and would have shown itself earlier): a walk of two generations p
// apart from there finds it. With a stride of 1 that is j itself. The run
// goes on past the limit N by stride - 1 at most, as that is how late a
// repeat within 0..N can be seen; the result is the earliest pair i < t as
// long as t <= N.
//
// Up to translation on a torus the same holds of the universes taken up to a
// shift (a step moves with its universe, so a translate's generations are the
// translates of the generations), with two keys. The first costs nothing: the
// live counts of the generation and of the w - 1 after it (the same for a
// universe and its translates, whose runs are translates). Where it is in
// the table already, the second, ShiftMatcher::Key, which reads the cells
// themselves, tells the many runs whose live counts repeat (a structure
// moving over a still one) from a translate; the table then holds the first
// generation of each first key under that key alone, and the others under
// both keys. So a lookup is two probes whatever the run, and the cells are
// compared only where both keys agree.
#include "engine/cycle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "mix.h"

namespace zelca::core {

using detail::Mix;

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr size_t kFirstTableSlots = 2048;
// The filter in front of an exact search's first entries: two bits of 2^16
// a generation (8 KB).
constexpr size_t kFilterBits = size_t{1} << 16;
constexpr uint64_t kFirstCheckpointInterval = 32;
// The stop flag is looked at every 2^k generations, at most 4096 and at most
// 2^27 cells computed (every 4096 generations up to 181 by 181 cells).
uint64_t StopCheckMask(int64_t cells) {
  uint64_t every = 4096;
  while (every > 1 && static_cast<int64_t>(every) * cells > (int64_t{1} << 27)) every /= 2;
  return every - 1;
}
constexpr int kMostRecent = 8;
// A slot's or a sample's generation + 1 (0: a free slot) and two flags.
constexpr uint64_t kSecondKey = uint64_t{1} << 63;  // filed under both keys
constexpr uint64_t kKeyKnown = uint64_t{1} << 62;   // the second key is known
constexpr uint64_t kGenerationMask = kKeyKnown - 1;

// The slot keys of the two ways of filing (Mix is one to one, so distinct
// first keys never share a slot key).
uint64_t FirstSlotKey(uint64_t first) { return Mix(first ^ 0x6A09E667F3BCC908ULL); }
uint64_t BothSlotKey(uint64_t first, uint64_t second) { return Mix(first + Mix(second ^ 0xBB67AE8584CAA73BULL)); }

constexpr uint64_t kOdd[kMostRecent] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL,
                                        0xD6E8FEB86659FD93ULL, 0xFF51AFD7ED558CCDULL, 0xC4CEB9FE1A85EC53ULL,
                                        0x94D049BB133111EBULL, 0xBF58476D1CE4E5B9ULL};

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > ~uint64_t{0} - b ? ~uint64_t{0} : a + b; }

bool SameShape(const Universe& a, const Universe& b) {
  return a.rows() == b.rows() && a.cols() == b.cols() && a.topology() == b.topology();
}

// The cells of `from` into `to` of the same shape, without a new allocation.
void CopyCells(const Universe& from, Universe* to) {
  std::memcpy(to->mutable_data(), from.data(), static_cast<size_t>(from.rows()) * from.stride() * sizeof(uint64_t));
  to->UpdateWrap();
}

}  // namespace

struct CycleFinder::State {
  struct Mark {
    uint64_t live_sum = 0;
    Wide square_sum = 0;
    uint64_t live = 0;
  };
  // A generation rebuilt from a checkpoint, with the sums of the live counts
  // of generations 0 .. gen.
  struct Cursor {
    std::vector<Universe> g;
    int cur = 0;
    uint64_t gen = 0;
    bool valid = false;  // holds generation `gen` of this search
    Mark sums;
    const Universe& state() const { return g[static_cast<size_t>(cur)]; }
  };
  struct Sample {
    uint64_t first;  // the first key (exact runs: the generation's hash)
    uint64_t value;  // generation + 1 and the flags
    uint64_t second;
  };

  Stepper* stepper;
  CycleOptions options;
  ShiftMatcher matcher;

  // The search.
  uint16_t rule = 0;
  uint64_t limit = 0;
  bool motion = false;
  int window = 1;  // w: live counts in the first key
  bool done = true;
  bool stopped = false;
  CycleResult result;

  // The latest generations, one after the other round the ring: generation
  // `last` in ring[at], the ones before it in the slots before.
  std::vector<Universe> ring;
  size_t ring_at = 0;
  uint64_t last = 0;       // the last generation computed
  uint64_t last_hash = 0;  // its hash
  uint64_t start_live = 0, start_hash = 0;
  uint64_t recent_live[kMostRecent] = {};
  uint64_t next_probe = 0;  // the next generation looked up
  Mark sums;                // of generations 0 .. last
  std::vector<uint32_t> live_kept;

  // Checkpoints: generations k * every (every a power of 2, doubled when
  // they are too many: every other one is then dropped).
  size_t words = 0;  // of a universe's rows
  size_t max_checkpoints = 4;
  uint64_t every = kFirstCheckpointInterval;
  std::vector<uint64_t> checkpoint_words;
  std::vector<Mark> marks;

  // Open addressing: a slot's key and value (generation + 1 and flags; 0:
  // free) side by side, so a lookup reads one line; the second keys apart
  // (made on a torus only); the samples are the entries in generation order.
  struct Slot {
    uint64_t key;
    uint64_t value;
  };
  std::vector<Slot> slots;
  std::vector<uint64_t> seconds;
  // A search files its first entries in the samples alone, each marked by
  // two bits of the filter (of the hash; on a torus of the first key), and
  // looks a generation up only where both its bits are set: no slot to find
  // for every generation. The table is made from the samples once they are
  // many (`lazy_limit`, half its first size: before it could grow or thin),
  // on a torus as soon as a first key may come again, and used from then on.
  bool table_built = false;
  size_t lazy_limit = 0;
  std::vector<uint64_t> filter;
  std::vector<Sample> samples;
  size_t used = 0;
  uint64_t stride = 1;

  Cursor a, b;

  State(Stepper* s, const CycleOptions& o) : stepper(s), options(o) {}

  uint64_t stop_mask = 4095;

  bool StopSeen() {
    if (options.stop != nullptr && options.stop->load(std::memory_order_relaxed)) {
      stopped = true;
      done = true;
    }
    return stopped;
  }

  // Generation g, one of the last ring.size() computed (no division: a
  // step's own cost is a few hundred cycles).
  const Universe& Recent(uint64_t g) const {
    const auto back = static_cast<size_t>(last - g);
    return ring[ring_at >= back ? ring_at - back : ring_at + ring.size() - back];
  }

  void Prepare(const Universe& start) {
    const bool fits = !ring.empty() && SameShape(ring[0], start);
    if (!fits) {
      ring.clear();
      a.g.clear();
      b.g.clear();
    }
    const size_t bytes = (static_cast<size_t>(start.rows()) * start.stride() + 64) * sizeof(uint64_t);
    motion = options.motion && start.topology() == Topology::kTorus;
    window = motion ? static_cast<int>(std::clamp<size_t>(options.bounds.recent_bytes / bytes, 1, kMostRecent)) : 1;
    const size_t want = std::max<size_t>(2, static_cast<size_t>(window));
    while (ring.size() > want) ring.pop_back();
    while (ring.size() < want) ring.emplace_back(start.rows(), start.cols(), start.topology());
    words = static_cast<size_t>(start.rows()) * start.stride();
    stop_mask = StopCheckMask(start.cells());
    max_checkpoints = std::max<size_t>(4, options.bounds.checkpoint_bytes / (words * sizeof(uint64_t)));
  }

  void EnsureCursor(Cursor* c, const Universe& like) {
    if (c->g.empty()) {
      c->g.emplace_back(like.rows(), like.cols(), like.topology());
      c->g.emplace_back(like.rows(), like.cols(), like.topology());
    }
  }

  void Count(Mark* m, uint64_t live) {
    m->live = live;
    m->live_sum += live;
    m->square_sum += static_cast<Wide>(live) * live;
  }

  void StepCursor(Cursor* c) {
    const StepResult r = stepper->Step(rule, c->g[static_cast<size_t>(c->cur)], &c->g[static_cast<size_t>(1 - c->cur)]);
    c->cur = 1 - c->cur;
    ++c->gen;
    Count(&c->sums, r.live);
  }

  // Rebuilds generation x (at most `last`) in c; false when stopped on the way.
  bool Seek(Cursor* c, uint64_t x) {
    EnsureCursor(c, ring[0]);
    const size_t k = static_cast<size_t>(x / every);
    // From where the cursor is, when that is nearer than the checkpoint.
    if (!c->valid || c->gen > x || c->gen < k * every) {
      Universe& u = c->g[0];
      std::memcpy(u.mutable_data(), &checkpoint_words[k * words], words * sizeof(uint64_t));
      u.UpdateWrap();
      c->cur = 0;
      c->gen = k * every;
      c->sums = marks[k];
      c->valid = true;
    }
    while (c->gen < x) {
      StepCursor(c);
      if ((c->gen & stop_mask) == 0 && StopSeen()) return false;
    }
    return true;
  }

  void AddCheckpoint(uint64_t t, const Universe& g) {
    if (marks.size() == max_checkpoints) {
      // Keep the even ones: the checkpoints of twice the interval.
      every *= 2;
      const size_t kept = (marks.size() + 1) / 2;
      for (size_t i = 1; i < kept; ++i) {
        marks[i] = marks[2 * i];
        std::memcpy(&checkpoint_words[i * words], &checkpoint_words[2 * i * words], words * sizeof(uint64_t));
      }
      marks.resize(kept);
      checkpoint_words.resize(kept * words);
      if ((t & (every - 1)) != 0) return;
    }
    marks.push_back(sums);
    checkpoint_words.insert(checkpoint_words.end(), g.data(), g.data() + words);
  }

  // The table.
  void ResetTable() {
    // It keeps the size an earlier search gave it (within its bound): to
    // clear it costs less than to grow it again.
    // Only the values tell a free slot.
    const size_t n = slots.empty() ? std::min(kFirstTableSlots, options.bounds.table_slots) : slots.size();
    samples.clear();
    used = 0;
    stride = 1;
    slots.resize(n);  // cleared when it is made
    if (motion) seconds.resize(n);
    filter.assign(kFilterBits / 64, 0);
    lazy_limit = std::min(kFirstTableSlots, options.bounds.table_slots) / 2;
    table_built = false;
  }

  // The table from the samples (the size an earlier search gave it).
  void MakeTable() {
    table_built = true;
    Rebuild(slots.size());
  }

  // Files generation t (key h) before the table is made; the stride is 1
  // until then.
  void FileLazily(uint64_t t, uint64_t h, const Sample& e, uint64_t slot_key) {
    if (samples.size() + 1 > lazy_limit) {
      MakeTable();
      Insert(t, e, slot_key);
      return;
    }
    AddToFilter(h);
    samples.push_back(e);
    used = samples.size();
  }

  static size_t FilterBit(uint64_t h, int k) { return static_cast<size_t>(h >> (k * 24)) & (kFilterBits - 1); }
  bool InFilter(uint64_t h) const {
    const size_t x = FilterBit(h, 0), y = FilterBit(h, 1);
    return ((filter[x / 64] >> (x % 64)) & (filter[y / 64] >> (y % 64)) & 1) != 0;
  }
  void AddToFilter(uint64_t h) {
    const size_t x = FilterBit(h, 0), y = FilterBit(h, 1);
    filter[x / 64] |= uint64_t{1} << (x % 64);
    filter[y / 64] |= uint64_t{1} << (y % 64);
  }

  // An exact lookup before the table is made: generation t (hash h) against
  // the samples, in generation order (at most one earlier generation can be
  // its twin, so the order changes nothing). Then t is filed.
  bool ProbeSamples(uint64_t t, uint64_t h, const Universe& ut, uint64_t* twin, Shift* shift) {
    if (InFilter(h)) {
      for (size_t k = 0; k < samples.size(); ++k) {
        if (samples[k].first != h) continue;
        const uint64_t g = samples[k].value - 1;
        if (Confirm(g, ut, shift)) {
          *twin = g;
          return true;
        }
        if (stopped) return true;
      }
    }
    FileLazily(t, h, Sample{h, t + 1, 0}, h);
    return false;
  }

  void Place(uint64_t key, const Sample& e) {
    const size_t mask = slots.size() - 1;
    size_t j = key & mask;
    while (slots[j].value != 0) j = (j + 1) & mask;
    slots[j] = Slot{key, e.value};
    if (motion) seconds[j] = e.second;
  }

  // The slot filed under the first key alone for this first key; npos if
  // none, and then *end is the free slot the lookup ended on.
  size_t FirstSlot(uint64_t first, size_t* end = nullptr) const {
    const uint64_t key = FirstSlotKey(first);
    const size_t mask = slots.size() - 1;
    size_t j = key & mask;
    for (; slots[j].value != 0; j = (j + 1) & mask) {
      if (slots[j].key == key && (slots[j].value & kSecondKey) == 0) return j;
    }
    if (end != nullptr) *end = j;
    return static_cast<size_t>(-1);
  }

  // Files generation t under slot_key, where a lookup of that key has just
  // ended on the free slot `free`: there when the table has room (where
  // Place would put it), else by Insert.
  void FileAt(size_t free, uint64_t t, const Sample& e, uint64_t slot_key) {
    if ((used + 1) * 2 > slots.size()) {
      Insert(t, e, slot_key);
      return;
    }
    slots[free] = Slot{slot_key, e.value};
    if (motion) seconds[free] = e.second;
    samples.push_back(e);
    ++used;
  }

  void Rebuild(size_t n) {
    // From the samples in generation order: no scan of the old table. The
    // first sample of each first key is filed under it alone.
    slots.assign(n, Slot{0, 0});
    if (motion) seconds.assign(n, 0);
    for (Sample& e : samples) {
      if (!motion) {
        Place(e.first, e);
      } else if (FirstSlot(e.first) == static_cast<size_t>(-1)) {
        e.value &= ~kSecondKey;
        Place(FirstSlotKey(e.first), e);
      } else {
        // A later one of its first key: it was filed under both keys when it
        // came, so its second key is known.
        e.value |= kSecondKey;
        Place(BothSlotKey(e.first, e.second), e);
      }
    }
    used = samples.size();
  }

  // Files generation t unless the stride has passed it by.
  void Insert(uint64_t t, const Sample& e, uint64_t slot_key) {
    while ((used + 1) * 2 > slots.size()) {
      if (slots.size() < options.bounds.table_slots) {
        Rebuild(slots.size() * 2);
      } else {
        // Every other sample goes: they are multiples of the stride, in order.
        stride *= 2;
        size_t kept = 0;
        for (const Sample& s : samples) {
          if ((((s.value & kGenerationMask) - 1) & (stride - 1)) == 0) samples[kept++] = s;
        }
        samples.resize(kept);
        Rebuild(slots.size());
        if ((t & (stride - 1)) != 0) return;
        // The filing may have changed: t may now be the first of its key.
        if (motion && (e.value & kSecondKey) != 0 && FirstSlot(e.first) == static_cast<size_t>(-1)) {
          Sample alone = e;
          alone.value &= ~kSecondKey;
          Insert(t, alone, FirstSlotKey(e.first));
          return;
        }
      }
    }
    Place(slot_key, e);
    samples.push_back(e);
    ++used;
  }

  // The second key of the generation in slot j, made once (from its
  // checkpoint) and kept in the slot and its sample.
  bool SecondKeyOf(size_t j, uint64_t* second) {
    if ((slots[j].value & kKeyKnown) != 0) {
      *second = seconds[j];
      return true;
    }
    const uint64_t g = (slots[j].value & kGenerationMask) - 1;
    if (!Seek(&a, g)) return false;
    *second = matcher.Key(a.state());
    slots[j].value |= kKeyKnown;
    seconds[j] = *second;
    auto at = std::lower_bound(samples.begin(), samples.end(), g,
                               [](const Sample& s, uint64_t x) { return ((s.value & kGenerationMask) - 1) < x; });
    if (at != samples.end() && ((at->value & kGenerationMask) - 1) == g) {
      at->value |= kKeyKnown;
      at->second = *second;
    }
    return true;
  }

  // Whether generation j (rebuilt) is generation t's twin, with the shift.
  bool Confirm(uint64_t j, const Universe& ut, Shift* shift) {
    const Universe* uj = nullptr;
    if (last - j < ring.size()) {
      uj = &Recent(j);  // still in the ring: no rebuild
    } else {
      if (!Seek(&a, j)) return false;
      uj = &a.state();
    }
    if (!motion) return *uj == ut;
    return matcher.Match(*uj, ut, shift);
  }

  // Looks generation t up (t + window - 1 is the last computed); true when
  // it repeats an earlier one (twin, shift), or when stopped.
  bool Probe(uint64_t t, uint64_t* twin, Shift* shift) {
    const Universe& ut = Recent(t);
    const bool on = (t & (stride - 1)) == 0;
    if (!motion) {
      const uint64_t h = last_hash;
      if (!table_built) return ProbeSamples(t, h, ut, twin, shift);
      const size_t mask = slots.size() - 1;
      size_t j = h & mask;
      for (; slots[j].value != 0; j = (j + 1) & mask) {
        if (slots[j].key != h) continue;
        const uint64_t g = (slots[j].value & kGenerationMask) - 1;
        if (Confirm(g, ut, shift)) {
          *twin = g;
          return true;
        }
        if (stopped) return true;
      }
      if (on) FileAt(j, t, Sample{h, t + 1, 0}, h);
      return false;
    }
    // The window's live counts each times its own odd constant, summed (no
    // chain of mixes to wait for), then mixed.
    uint64_t first = static_cast<uint64_t>(window);
    for (int k = 0; k < window; ++k) first += recent_live[(t + static_cast<uint64_t>(k)) % kMostRecent] * kOdd[k];
    first = Mix(first);
    if (!table_built) {
      // Until a first key may come again, every one is the first of its key.
      if (!InFilter(first)) {
        FileLazily(t, first, Sample{first, t + 1, 0}, FirstSlotKey(first));
        return false;
      }
      MakeTable();
    }
    size_t free = 0;
    const size_t alone = FirstSlot(first, &free);
    if (alone == static_cast<size_t>(-1)) {
      if (on) FileAt(free, t, Sample{first, t + 1, 0}, FirstSlotKey(first));
      return false;
    }
    const uint64_t second = matcher.Key(ut);
    uint64_t other = 0;
    if (!SecondKeyOf(alone, &other)) return true;
    if (other == second) {
      const uint64_t g = (slots[alone].value & kGenerationMask) - 1;
      if (Confirm(g, ut, shift)) {
        *twin = g;
        return true;
      }
      if (stopped) return true;
    }
    const uint64_t both = BothSlotKey(first, second);
    const size_t mask = slots.size() - 1;
    for (size_t j = both & mask; slots[j].value != 0; j = (j + 1) & mask) {
      if (slots[j].key != both || (slots[j].value & kSecondKey) == 0) continue;
      const uint64_t g = (slots[j].value & kGenerationMask) - 1;
      if (Confirm(g, ut, shift)) {
        *twin = g;
        return true;
      }
      if (stopped) return true;
    }
    if (on) Insert(t, Sample{first, (t + 1) | kSecondKey | kKeyKnown, second}, both);
    return false;
  }

  bool Same(const Universe& x, const Universe& y, Shift* shift) {
    if (!motion) return x == y;
    return matcher.Match(x, y, shift);
  }

  // The first generation on the cycle of period p whose generation j
  // repeats, and the shift of that pair.
  uint64_t FirstOnCycle(uint64_t j, uint64_t p, Shift* shift) {
    const uint64_t from = j >= stride ? j - stride + 1 : 0;
    EnsureCursor(&b, ring[0]);
    if (!Seek(&a, from) || !Seek(&b, from + p)) return j;
    // Generation j repeats at j + p, so the walk ends there at the latest,
    // with the shift already found.
    while (a.gen < j) {
      Shift s;
      if (a.sums.live == b.sums.live && Same(a.state(), b.state(), &s)) {
        *shift = s;
        break;
      }
      StepCursor(&a);
      StepCursor(&b);
      if ((a.gen & stop_mask) == 0 && StopSeen()) break;
    }
    return a.gen;
  }

  // The run's statistics up to generation `end`, as the atlas has always
  // printed them.
  bool Statistics(uint64_t end) {
    const double cells = static_cast<double>(ring[0].rows()) * ring[0].cols();
    const uint64_t from = end - end / 2;  // the last half: generations from .. end
    if (end < live_kept.size()) {
      // A run whose every live count is kept: its sums as doubles, in
      // generation order.
      result.final_live = live_kept[end];
      double sum = 0;
      for (uint64_t k = 0; k <= end; ++k) sum += live_kept[k];
      result.mean_live = sum / (static_cast<double>(end) + 1.0) / cells;
      double s1 = 0, s2 = 0;
      for (uint64_t k = from; k <= end; ++k) {
        const double share = live_kept[k] / cells;
        s1 += share;
        s2 += share * share;
      }
      const double count = static_cast<double>(end - from) + 1.0;
      const double mean = s1 / count;
      const double var = s2 / count - mean * mean;
      result.sd_live = var > 0 ? std::sqrt(var) : 0.0;
      return true;
    }
    // A longer run: the exact whole-number sums of the live counts and their
    // squares, up to the last generation and up to the one before the last
    // half, rebuilt from the checkpoints where they were passed.
    Mark at_end = sums;
    if (end != last) {
      if (!Seek(&a, end)) return false;
      at_end = a.sums;
    }
    Mark before;
    if (from > 0) {
      if (!Seek(&a, from - 1)) return false;
      before = a.sums;
    }
    result.final_live = at_end.live;
    result.mean_live = static_cast<double>(at_end.live_sum) / (static_cast<double>(end) + 1.0) / cells;
    const Wide count = end - from + 1;
    const Wide s1 = at_end.live_sum - before.live_sum;
    const Wide s2 = at_end.square_sum - before.square_sum;
    // count * s2 - s1 * s1 >= 0: count < 2^64 / 2, s1 and s2 of the counts
    // of at most 2^31 cells.
    const Wide spread = count * s2 - s1 * s1;
    result.sd_live = std::sqrt(static_cast<double>(spread)) / (static_cast<double>(count) * cells);
    return true;
  }

  void Finish(bool repeated, uint64_t twin, uint64_t t, Shift shift) {
    done = true;
    uint64_t end = limit;
    if (repeated) {
      const uint64_t period = t - twin;
      const uint64_t first = stride == 1 ? twin : FirstOnCycle(twin, period, &shift);
      if (stopped) return;
      if (first + period <= limit) {
        result.repeats = true;
        result.transient = first;
        result.period = period;
        result.shift = shift;
        end = first + period;
      }
    }
    result.generations = end;
    Statistics(end);
  }

  void StepRing() {
    const Universe& from = ring[ring_at];
    ring_at = ring_at + 1 == ring.size() ? 0 : ring_at + 1;
    Universe& to = ring[ring_at];
    const StepResult r = stepper->Step(rule, from, &to);
    ++last;
    last_hash = r.hash;
    Count(&sums, r.live);
    recent_live[last % kMostRecent] = r.live;
    if (last < live_kept.size()) live_kept[last] = static_cast<uint32_t>(r.live);
    if ((last & (every - 1)) == 0) AddCheckpoint(last, to);
  }

  // Looks up every generation whose key is known; finishes the search when
  // one repeats or the limit is passed.
  void ProbeDue() {
    while (!done && next_probe + static_cast<uint64_t>(window) - 1 <= last) {
      const uint64_t t = next_probe++;
      uint64_t twin = 0;
      Shift shift;
      if (Probe(t, &twin, &shift)) {
        if (!stopped) Finish(true, twin, t, shift);
        return;
      }
      if (t >= SaturatingAdd(limit, stride - 1)) Finish(false, 0, t, shift);
    }
  }

  void Start(const Universe& start, uint16_t r, uint64_t n) {
    const bool same_shape = !ring.empty() && SameShape(ring[0], start);
    Prepare(start);
    // Runs of many rules from one start: its count and hash are those of the
    // last search's generation 0 when its cells are (its first checkpoint).
    if (!same_shape || marks.empty() ||
        std::memcmp(checkpoint_words.data(), start.data(), words * sizeof(uint64_t)) != 0) {
      start_live = start.Population();
      start_hash = start.Hash();
    }
    a.valid = b.valid = false;
    rule = r;
    limit = n;
    done = false;
    stopped = false;
    result = CycleResult{};
    ResetTable();
    every = kFirstCheckpointInterval;
    marks.clear();
    checkpoint_words.clear();
    // Read only up to the last generation computed: never cleared.
    live_kept.resize(options.bounds.live_kept);
    CopyCells(start, &ring[0]);
    ring_at = 0;
    last = 0;
    last_hash = start_hash;
    next_probe = 0;
    sums = Mark{};
    const uint64_t live0 = start_live;
    Count(&sums, live0);
    recent_live[0] = live0;
    if (!live_kept.empty()) live_kept[0] = static_cast<uint32_t>(live0);
    AddCheckpoint(0, ring[0]);
    ProbeDue();
  }

  bool Advance(uint64_t n) {
    for (uint64_t k = 0; k < n && !done; ++k) {
      StepRing();
      ProbeDue();
      if (!done && (last & stop_mask) == 0) StopSeen();
    }
    return done;
  }
};

CycleFinder::CycleFinder(Stepper* stepper, const CycleOptions& options)
    : s_(std::make_unique<State>(stepper, options)) {
  if (stepper == nullptr) throw std::invalid_argument("CycleFinder: no stepper");
  const size_t slots = options.bounds.table_slots;
  if (slots < 8 || (slots & (slots - 1)) != 0) {
    throw std::invalid_argument("CycleFinder: the table's slots are a power of 2, at least 8");
  }
}

CycleFinder::~CycleFinder() = default;

void CycleFinder::Start(const Universe& start, uint16_t rule, uint64_t limit) { s_->Start(start, rule, limit); }
bool CycleFinder::Advance(uint64_t generations) { return s_->Advance(generations); }
void CycleFinder::Run() {
  while (!s_->Advance(uint64_t{1} << 16)) {}
}
bool CycleFinder::done() const { return s_->done; }
bool CycleFinder::found() const { return s_->done && !s_->stopped && s_->result.repeats; }
bool CycleFinder::stopped() const { return s_->stopped; }
uint64_t CycleFinder::generation() const { return s_->last; }
const Universe& CycleFinder::universe() const { return s_->Recent(s_->last); }
uint64_t CycleFinder::live() const { return s_->recent_live[s_->last % kMostRecent]; }
const CycleResult& CycleFinder::result() const { return s_->result; }

bool CycleFinder::UniverseAt(uint64_t g, Universe* out) {
  State& s = *s_;
  if (s.ring.empty() || g > s.last) throw std::out_of_range("CycleFinder::UniverseAt: a generation not computed yet");
  if (out == nullptr) throw std::invalid_argument("CycleFinder::UniverseAt: no universe to write");
  const Universe* from = nullptr;
  if (s.last - g < s.ring.size()) {
    from = &s.Recent(g);
  } else {
    if (!s.Seek(&s.a, g)) return false;
    from = &s.a.state();
  }
  if (SameShape(*from, *out)) {
    CopyCells(*from, out);
  } else {
    *out = *from;
  }
  return true;
}

CycleResult FindCycle(const Universe& start, uint16_t rule, uint64_t max_generations, const CycleOptions& options) {
  Stepper stepper(1);
  CycleFinder finder(&stepper, options);
  finder.Start(start, rule, max_generations);
  finder.Run();
  return finder.result();
}

}  // namespace zelca::core
