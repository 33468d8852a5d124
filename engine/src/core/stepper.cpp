// The step's driver: the rows a generation computes, cut into bands of small
// pieces, one band a thread (each thread finds the rows it wrote in the last
// generation in its own cache), a thread that is done taking the pieces left
// in the other bands (so one held up by the system holds up one small
// piece); and the pieces' counts and folds added into the result (sums: the same whatever
// thread ran which piece).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core_step.h"
#include "geometry.h"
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
// kMinVectorsPerPiece, and a thread gets about kPiecesPerThread of them.
constexpr int64_t kMinVectorsToShare = 2048;
constexpr int64_t kMinVectorsPerPiece = 256;
constexpr int64_t kPiecesPerThread = 8;

void Add(detail::BandResult* total, const detail::BandResult& r) {
  total->live += r.live;
  for (int k = 0; k < detail::kFoldLanes; ++k) total->fold[k] += r.fold[k];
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
  std::optional<detail::Shape> shape;
  std::vector<detail::Band> pieces;
  // One band a thread, each on its own cache line: its pieces
  // [cursor, end) not yet taken, and its result.
  struct alignas(64) Slot {
    std::atomic<int64_t> cursor{0};
    int64_t end = 0;
    detail::BandResult result;
  };
  std::vector<Slot> slots;
  std::vector<std::thread> workers;
  // A generation starts when `generation` grows; the workers spin on it for
  // a while (steps come back to back) and then sleep on it. `pending`
  // counts the workers not yet done.
  alignas(64) std::atomic<uint64_t> generation{0};
  alignas(64) std::atomic<int> pending{0};
  int active = 1;  // threads with work in this generation
  std::atomic<bool> stop{false};

  Impl(int n, Kernel k) : kernel(k), fn(KernelFn(k)), threads(std::max(1, n)), slots(static_cast<size_t>(threads)) {
    for (int s = 1; s < threads; ++s) workers.emplace_back([this, s] { Work(s); });
  }

  ~Impl() {
    stop.store(true);
    generation.fetch_add(1);
    generation.notify_all();
    for (std::thread& t : workers) t.join();
  }

  // Takes the pieces of its own band, then those left in the others.
  void Take(int s) {
    detail::BandResult total;
    for (int k = 0; k < active; ++k) {
      Slot& band = slots[static_cast<size_t>((s + k) % active)];
      for (int64_t i = band.cursor.fetch_add(1, std::memory_order_relaxed); i < band.end;
           i = band.cursor.fetch_add(1, std::memory_order_relaxed)) {
        Add(&total, fn(pieces[static_cast<size_t>(i)]));
      }
    }
    slots[static_cast<size_t>(s)].result = total;
  }

  void RunAll() {
    const auto n = static_cast<int64_t>(pieces.size());
    for (int s = 0; s < active; ++s) {
      slots[static_cast<size_t>(s)].cursor.store(n * s / active, std::memory_order_relaxed);
      slots[static_cast<size_t>(s)].end = n * (s + 1) / active;
    }
    pending.store(active - 1, std::memory_order_relaxed);
    generation.fetch_add(1, std::memory_order_release);
    generation.notify_all();
    Take(0);
    for (int spins = 0; pending.load(std::memory_order_acquire) != 0; ++spins) {
      if (spins < 1 << 16) {
        Pause();
      } else {
        std::this_thread::yield();
      }
    }
  }

  void Work(int s) {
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
      if (s < active) {
        Take(s);
        pending.fetch_sub(1, std::memory_order_acq_rel);
      }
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
  if (!im.shape || !im.shape->Fits(from)) im.shape.emplace(from.rows(), from.cols(), from.topology());
  const detail::Shape& shape = *im.shape;
  const detail::Geometry& g = shape.geometry();
  const int32_t rows = from.rows();
  const bool torus = g.torus;

  StepResult result;
  result.kernel = im.kernel;
  if (!torus && (rows < 3 || from.cols() < 3)) {
    // No interior: every cell of the new generation is dead.
    to->Clear();
    result.hash = to->Hash();
    return result;
  }

  // The rows computed and the vectors that hold them.
  const int32_t row_lo = torus ? 0 : 1;
  const int32_t row_hi = torus ? rows : rows - 1;
  const int rpv = shape.rows_per_vector();
  const int vpg = shape.vectors_per_group();
  const int64_t i_lo = int64_t{row_lo / rpv} * vpg;
  const int64_t i_hi = int64_t{(row_hi + rpv - 1) / rpv} * vpg;
  const uint8_t first_lanes = rpv == 2 && row_lo % 2 != 0 ? 0xF0 : 0xFF;
  const uint8_t last_lanes = rpv == 2 && row_hi % 2 != 0 ? 0x0F : 0xFF;
  const detail::Halves halves = detail::HalvesOf(rule);
  const uint64_t* src = from.data();
  uint64_t* dst = to->mutable_data();
  const int64_t stride = g.stride;

  auto piece = [&](int64_t first, int64_t count, const uint64_t* piece_src) {
    detail::Band b;
    b.geometry = &g;
    b.src = piece_src;
    b.dst = dst + 8 * first;
    b.first = first;
    b.count = count;
    b.first_lanes = first == i_lo ? first_lanes : 0xFF;
    b.last_lanes = first + count == i_hi ? last_lanes : 0xFF;
    b.rule = halves;
    return b;
  };
  const int64_t groups = (i_hi - i_lo) / vpg;
  const int64_t vectors = i_hi - i_lo;
  detail::BandResult total;
  if (im.threads == 1 || vectors < kMinVectorsToShare) {
    // One band on this thread.
    total = im.fn(piece(i_lo, vectors, src + 8 * i_lo));
  } else {
    const int64_t count =
        std::clamp<int64_t>(vectors / kMinVectorsPerPiece, 1, std::min<int64_t>(im.threads * kPiecesPerThread, groups));
    im.pieces.clear();
    for (int64_t k = 0; k < count; ++k) {
      const int64_t a = i_lo + groups * k / count * vpg;
      const int64_t b = k + 1 == count ? i_hi : i_lo + groups * (k + 1) / count * vpg;
      if (b > a) im.pieces.push_back(piece(a, b - a, src + 8 * a));
    }
    im.active = static_cast<int>(std::min<int64_t>(im.threads, static_cast<int64_t>(im.pieces.size())));
    if (im.active > 1) {
      im.RunAll();
      for (int s = 0; s < im.active; ++s) Add(&total, im.slots[static_cast<size_t>(s)].result);
    } else {
      for (const detail::Band& b : im.pieces) Add(&total, im.fn(b));
    }
  }

  if (torus) {
    to->UpdateWrap();
  } else {
    std::memset(dst, 0, static_cast<size_t>(stride) * sizeof(uint64_t));
    std::memset(dst + (rows - 1) * stride, 0, static_cast<size_t>(stride) * sizeof(uint64_t));
  }
  result.live = total.live;
  result.compiled = total.compiled;
  result.hash = detail::FinishHash(total.fold, total.live, rows, from.cols(), from.topology());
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
