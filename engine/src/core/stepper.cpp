// The step's driver: the rows a generation computes, cut into bands for the
// threads, the wrapped rows of a torus's first and last rows, the kernel of
// each band, and the bands' counts and folds added into the result.
#include <algorithm>
#include <atomic>
#include <barrier>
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

// A band gets at least this many vectors of 512 cells (below, one barrier
// costs more than the threads gain).
constexpr int64_t kMinVectorsPerBand = 1024;

// The pieces of one thread's band: the rows read in place, and a torus's
// first or last row group read from a window of wrapped rows.
struct Slot {
  std::vector<detail::Band> pieces;
  std::vector<uint64_t> windows[2];
  detail::BandResult result;
};

}  // namespace

struct Stepper::Impl {
  Kernel kernel;
  BandFn fn;
  int threads;
  std::optional<detail::Shape> shape;
  std::vector<Slot> slots;
  std::vector<std::thread> workers;
  std::optional<std::barrier<>> start;
  std::optional<std::barrier<>> done;
  int active = 0;  // slots with work in this generation
  std::atomic<bool> stop{false};

  Impl(int n, Kernel k) : kernel(k), fn(KernelFn(k)), threads(std::max(1, n)), slots(static_cast<size_t>(threads)) {
    if (threads > 1) {
      start.emplace(threads);
      done.emplace(threads);
      for (int s = 1; s < threads; ++s) workers.emplace_back([this, s] { Work(s); });
    }
  }

  ~Impl() {
    if (threads > 1) {
      stop.store(true);
      start->arrive_and_wait();
      for (std::thread& t : workers) t.join();
    }
  }

  void RunSlot(int s) {
    Slot& slot = slots[static_cast<size_t>(s)];
    detail::BandResult total;
    for (const detail::Band& b : slot.pieces) {
      const detail::BandResult r = fn(b);
      total.live += r.live;
      for (int k = 0; k < detail::kFoldLanes; ++k) total.fold[k] += r.fold[k];
      total.compiled = r.compiled;
    }
    slot.result = total;
  }

  void Work(int s) {
    for (;;) {
      start->arrive_and_wait();
      if (stop.load()) return;
      if (s < active) RunSlot(s);
      done->arrive_and_wait();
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
  const int32_t cols = from.cols();
  const bool torus = g.torus;

  StepResult result;
  result.kernel = im.kernel;
  if (!torus && (rows < 3 || cols < 3)) {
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

  const int64_t groups = (i_hi - i_lo) / vpg;
  const int bands = static_cast<int>(
      std::clamp<int64_t>((i_hi - i_lo) / kMinVectorsPerBand, 1, std::min<int64_t>(im.threads, groups)));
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
  // A torus's first or last row group, from a copy of its rows with the
  // rows around them wrapped.
  const int before = rpv == 2 ? 2 : 1;
  const int window_rows = before + rpv + (rpv == 2 ? 2 : 1);
  auto window = [&](std::vector<uint64_t>* buf, int64_t group) {
    buf->assign(static_cast<size_t>(16 + window_rows * stride), 0);
    const int64_t top = group * rpv - before;
    for (int k = 0; k < window_rows; ++k) {
      const int64_t r = ((top + k) % rows + rows) % rows;
      std::memcpy(buf->data() + 8 + k * stride, src + r * stride, static_cast<size_t>(stride) * sizeof(uint64_t));
    }
    return piece(group * vpg, vpg, buf->data() + 8 + before * stride);
  };

  for (int s = 0; s < bands; ++s) {
    Slot& slot = im.slots[static_cast<size_t>(s)];
    slot.pieces.clear();
    int64_t lo = i_lo + groups * s / bands * vpg;
    int64_t hi = i_lo + groups * (s + 1) / bands * vpg;
    if (torus && lo == i_lo) {
      slot.pieces.push_back(window(&slot.windows[0], 0));
      lo += vpg;
    }
    const bool last_window = torus && hi == i_hi && hi - vpg >= lo;
    if (last_window) hi -= vpg;
    if (hi > lo) slot.pieces.push_back(piece(lo, hi - lo, src + 8 * lo));
    if (last_window) slot.pieces.push_back(window(&slot.windows[1], groups - 1));
  }

  im.active = bands;
  if (bands > 1) {
    im.start->arrive_and_wait();
    im.RunSlot(0);
    im.done->arrive_and_wait();
  } else {
    im.RunSlot(0);
  }

  if (!torus) {
    std::memset(dst, 0, static_cast<size_t>(stride) * sizeof(uint64_t));
    std::memset(dst + (rows - 1) * stride, 0, static_cast<size_t>(stride) * sizeof(uint64_t));
  }
  uint64_t fold[detail::kFoldLanes] = {};
  for (int s = 0; s < bands; ++s) {
    const detail::BandResult& r = im.slots[static_cast<size_t>(s)].result;
    result.live += r.live;
    for (int k = 0; k < detail::kFoldLanes; ++k) fold[k] += r.fold[k];
    result.compiled = r.compiled;
  }
  result.hash = detail::FinishHash(fold, result.live, rows, cols, from.topology());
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
