// The step's driver: the rows a generation computes, cut into bands of small
// pieces, one band a thread (each thread finds the rows it wrote in the last
// generation in its own cache), a thread that is done taking the pieces left
// in the other bands (so one held up by the system holds up at most the one
// piece it is computing); and the pieces' counts added and folds xor-ed into the result (the same whatever
// thread ran which piece).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core_step.h"
#include "geometry.h"
#include "hash.h"
#include "kernel.h"

namespace zelca::core {

namespace {

using BandFn = detail::BandResult (*)(const detail::Band&);

BandFn KernelFn(Kernel k) {
  switch (k) {
#if defined(ZELCA_CORE_X86)
    case Kernel::kAvx2: return detail::StepBandAvx2;
    case Kernel::kAvx512: return detail::StepBandAvx512;
    case Kernel::kAvx512Popcnt: return detail::StepBandAvx512Popcnt;
#endif
#if defined(ZELCA_CORE_WASM)
    case Kernel::kWasmSimd: return detail::StepBandWasm;
#endif
    default: return detail::StepBandPortable;
  }
}

// Below this many vectors of 512 cells a generation is not shared (the
// threads' start and end cost more than they gain); a piece has at least
// kMinVectorsPerPiece, and a thread gets about PiecesPerThread of them.
constexpr int64_t kMinVectorsToShare = 2048;
constexpr int64_t kMinVectorsPerPiece = 256;
// Few pieces keep a thread on the rows it has in cache; more of them keep a
// thread that the system holds up from holding up the generation for long.
// The portable kernel takes several times as long a piece as the vector
// kernels, so it gets twice as many.
int64_t PiecesPerThread(Kernel k) { return k == Kernel::kPortable ? 8 : 4; }
// At most this many threads (a generation's pieces are numbered in 16 bits).
constexpr int kMaxThreads = 1024;

void Add(detail::BandResult* total, const detail::BandResult& r) {
  total->live += r.live;
  for (int k = 0; k < detail::kFoldLanes; ++k) total->fold[k] ^= r.fold[k];
  total->compiled = r.compiled;
}

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

struct Stepper::Impl {
  Kernel kernel;
  BandFn fn;
  int threads;
  int64_t pieces_per_thread;
  std::optional<detail::Shape> shape;

  // What every generation of the shape shares: the vectors computed (as one
  // band), the border rows a bounded step clears itself, the hash's seed.
  struct Generation {
    detail::Band whole;
    int64_t vectors = 0;  // 0: a bounded universe without interior
    int64_t vectors_per_group = 1;
    bool torus = false;
    bool clear_first = false;
    bool clear_last = false;
    uint64_t seed = 0;
  };
  Generation plan;

  void Plan(const Universe& u) {
    shape.emplace(u.rows(), u.cols(), u.topology());
    const detail::Geometry& g = shape->geometry();
    Generation p;
    p.torus = g.torus;
    p.seed = detail::HashSeed(u.rows(), u.cols(), u.topology());
    p.vectors_per_group = shape->vectors_per_group();
    p.whole.geometry = &g;
    if (!g.torus && (u.rows() < 3 || u.cols() < 3)) {
      plan = p;
      return;
    }
    // The rows computed and the vectors that hold them.
    const int32_t row_lo = g.torus ? 0 : 1;
    const int32_t row_hi = g.torus ? u.rows() : u.rows() - 1;
    const int rpv = shape->rows_per_vector();
    const int vpg = shape->vectors_per_group();
    const int64_t i_lo = int64_t{row_lo / rpv} * vpg;
    const int64_t i_hi = int64_t{(row_hi + rpv - 1) / rpv} * vpg;
    p.whole.first = i_lo;
    p.whole.count = i_hi - i_lo;
    p.whole.first_lanes = rpv == 2 && row_lo % 2 != 0 ? 0xF0 : 0xFF;
    p.whole.last_lanes = rpv == 2 && row_hi % 2 != 0 ? 0x0F : 0xFF;
    p.vectors = i_hi - i_lo;
    // A bounded step writes row 0 and the last row as 0 where its vectors
    // hold them (two rows a vector); the others it clears.
    p.clear_first = !g.torus && i_lo * 8 > 0;
    p.clear_last = !g.torus && i_hi * 8 < int64_t{u.rows()} * g.stride;
    plan = p;
  }

  // The work of a generation shared by the threads; two of them in turn, so
  // that a thread still finishing a generation never reads the one being
  // laid out. Each thread has a band of the pieces; its cursor holds the
  // generation (high 32 bits), the band's end (16 bits) and the next piece
  // (16 bits), and a piece is taken only by a compare-and-swap that finds
  // the generation it was meant for. A thread that is late (held up by the
  // system) therefore holds up no one: the others take its pieces, and the
  // generation is done when all pieces are.
  struct Round {
    std::vector<detail::Band> pieces;
    std::vector<detail::BandResult> results;
    std::atomic<int> active{1};
    alignas(64) std::atomic<int64_t> done{0};
  };
  Round rounds[2];
  struct alignas(64) Cursor {
    std::atomic<uint64_t> at{0};
  };
  std::vector<Cursor> cursors;
  std::vector<std::thread> workers;
  // A generation starts when `generation` grows; the workers spin on it for
  // a while (steps come back to back) and then sleep on it.
  alignas(64) std::atomic<uint64_t> generation{0};
  std::atomic<bool> stop{false};

  Impl(int n, Kernel k)
      : kernel(k),
        fn(KernelFn(k)),
        threads(std::clamp(n, 1, kMaxThreads)),
        pieces_per_thread(PiecesPerThread(k)),
        cursors(static_cast<size_t>(threads)) {
    for (int t = 1; t < threads; ++t) workers.emplace_back([this, t] { Work(t); });
  }

  ~Impl() {
    stop.store(true);
    generation.fetch_add(1);
    generation.notify_all();
    for (std::thread& t : workers) t.join();
  }

  static uint64_t CursorOf(uint64_t g, int64_t end, int64_t next) {
    return (g << 32) | (static_cast<uint64_t>(end) << 16) | static_cast<uint64_t>(next);
  }

  // Takes the pieces of its own band from the front, then those left in the
  // others from the back (their owners keep the rows they have in cache).
  void Take(uint64_t g, int t) {
    Round& r = rounds[g & 1];
    const int active = r.active.load(std::memory_order_relaxed);
    const auto stamp = static_cast<uint32_t>(g);
    for (int k = 0; k < active; ++k) {
      std::atomic<uint64_t>& at = cursors[static_cast<size_t>((t + k) % active)].at;
      uint64_t c = at.load(std::memory_order_acquire);
      for (;;) {
        const auto next = static_cast<int64_t>(c & 0xFFFF);
        const auto end = static_cast<int64_t>((c >> 16) & 0xFFFF);
        if (static_cast<uint32_t>(c >> 32) != stamp || next >= end) break;
        const bool own = k == 0;
        if (!at.compare_exchange_weak(c, own ? c + 1 : c - (uint64_t{1} << 16), std::memory_order_acq_rel)) continue;
        // The piece is ours, and its generation cannot end before we are done.
        const int64_t piece = own ? next : end - 1;
        r.results[static_cast<size_t>(piece)] = fn(r.pieces[static_cast<size_t>(piece)]);
        r.done.fetch_add(1, std::memory_order_release);
        c = at.load(std::memory_order_acquire);
      }
    }
  }

  // Runs round `g` (laid out in rounds[g & 1]) on all threads; returns when
  // every piece is done.
  void RunAll(uint64_t g) {
    Round& r = rounds[g & 1];
    const auto n = static_cast<int64_t>(r.pieces.size());
    const int active = r.active.load(std::memory_order_relaxed);
    r.results.assign(static_cast<size_t>(n), detail::BandResult{});
    r.done.store(0, std::memory_order_relaxed);
    for (int t = 0; t < active; ++t) {
      cursors[static_cast<size_t>(t)].at.store(CursorOf(g, n * (t + 1) / active, n * t / active),
                                               std::memory_order_release);
    }
    generation.store(g, std::memory_order_release);
    generation.notify_all();
    Take(g, 0);
    for (int spins = 0; r.done.load(std::memory_order_acquire) != n; ++spins) {
      if (spins < 1 << 16) {
        Pause();
      } else {
        std::this_thread::yield();
      }
    }
  }

  // A generation cut into pieces for all threads.
  detail::BandResult StepShared(const detail::Band& whole, const uint64_t* src, uint64_t* dst) {
    const int64_t vpg = plan.vectors_per_group;
    const int64_t groups = plan.vectors / vpg;
    const int64_t i_lo = whole.first;
    const int64_t i_hi = whole.first + whole.count;
    const int64_t count = std::clamp<int64_t>(plan.vectors / kMinVectorsPerPiece, 1,
                                              std::min<int64_t>(threads * pieces_per_thread, groups));
    const uint64_t g = generation.load(std::memory_order_relaxed) + 1;
    Round& round = rounds[g & 1];
    round.pieces.clear();
    for (int64_t k = 0; k < count; ++k) {
      const int64_t a = i_lo + groups * k / count * vpg;
      const int64_t b = k + 1 == count ? i_hi : i_lo + groups * (k + 1) / count * vpg;
      if (b <= a) continue;
      detail::Band piece = whole;
      piece.src = src + 8 * a;
      piece.dst = dst + 8 * a;
      piece.first = a;
      piece.count = b - a;
      piece.first_lanes = a == i_lo ? whole.first_lanes : 0xFF;
      piece.last_lanes = b == i_hi ? whole.last_lanes : 0xFF;
      round.pieces.push_back(piece);
    }
    const auto n = static_cast<int64_t>(round.pieces.size());
    round.active.store(static_cast<int>(std::min<int64_t>(threads, n)), std::memory_order_relaxed);
    RunAll(g);
    detail::BandResult total;
    for (const detail::BandResult& r : round.results) Add(&total, r);
    return total;
  }

  void Work(int t) {
    uint64_t seen = 0;
    for (;;) {
      uint64_t now = generation.load(std::memory_order_acquire);
      for (int spins = 0; now == seen && spins < 1 << 14; ++spins) {
        Pause();
        now = generation.load(std::memory_order_acquire);
      }
      if (now == seen) {
        generation.wait(seen, std::memory_order_acquire);
        continue;
      }
      seen = now;
      if (stop.load()) return;
      if (t < rounds[now & 1].active.load(std::memory_order_relaxed)) Take(now, t);
    }
  }
};

Stepper::Stepper(int threads) : Stepper(threads, SelectedKernel()) {}

Stepper::Stepper(int threads, Kernel kernel) {
  if (!KernelAvailable(kernel)) {
    throw KernelError(std::string("kernel ") + KernelName(kernel) +
                      ": this processor or build cannot run it (here: " + AvailableKernelNames() + ")");
  }
  impl_ = std::make_unique<Impl>(threads, kernel);
}

Stepper::~Stepper() = default;

Kernel Stepper::kernel() const { return impl_->kernel; }
int Stepper::threads() const { return impl_->threads; }

StepResult Stepper::Step(uint16_t rule, const Universe& from, Universe* to) {
  if (to == nullptr || to == &from) throw std::invalid_argument("Step: the new generation needs a universe of its own");
  if (to->rows() != from.rows() || to->cols() != from.cols() || to->topology() != from.topology()) {
    throw std::invalid_argument("Step: the two universes differ in size or topology");
  }
  Impl& im = *impl_;
  if (!im.shape || !im.shape->Fits(from)) im.Plan(from);
  const Impl::Generation& gen = im.plan;
  const int32_t rows = from.rows();
  const int64_t stride = from.stride();

  StepResult result;
  result.kernel = im.kernel;
  if (gen.vectors == 0) {
    // No interior: every cell of the new generation is dead.
    to->Clear();
    result.hash = to->Hash();
    return result;
  }

  const uint64_t* src = from.data();
  uint64_t* dst = to->mutable_data();
  detail::Band whole = gen.whole;
  whole.src = src + 8 * whole.first;
  whole.dst = dst + 8 * whole.first;
  whole.rule = detail::HalvesOf(rule);
  // Made in place (a copy of the kernel's result would wait on its stores).
  const detail::BandResult total =
      im.threads == 1 || gen.vectors < kMinVectorsToShare ? im.fn(whole) : im.StepShared(whole, src, dst);

  if (gen.torus) {
    to->UpdateWrap();
  } else {
    // The border rows that no computed vector holds.
    if (gen.clear_first) std::memset(dst, 0, static_cast<size_t>(stride) * sizeof(uint64_t));
    if (gen.clear_last) std::memset(dst + (rows - 1) * stride, 0, static_cast<size_t>(stride) * sizeof(uint64_t));
  }
  result.live = total.live;
  result.compiled = total.compiled;
  result.hash = detail::FinishHash(total.fold, total.live, gen.seed);
  return result;
}

StepResult Step(uint16_t rule, const Universe& from, Universe* to) {
  // One stepper a thread, made at the thread's first step with the kernel
  // selected then; it keeps the shape's tables between calls.
  thread_local std::optional<Stepper> stepper;
  if (!stepper) stepper.emplace(1, SelectedKernel());
  return stepper->Step(rule, from, to);
}

}  // namespace zelca::core
