#pragma once
// The generation step on a universe value (engine/universe.h), one bit a
// cell, with the new generation's live count and hash made in the same pass.
//
// The rule is the rule number: the next state of a cell whose neighbourhood
// code is n is bit 15 - n of the rule, where the code is 8 * below + 4 * left
// + 2 * right + above (below: the next row, above: the previous row), the
// cell's own state not part of it. A bounded universe computes its interior
// (rows 1..rows-2, columns 1..cols-2) and gives its border 0; a torus
// computes every cell, its neighbours wrapping at the edges.
//
// Kernels: one packed kernel family, chosen by the processor's features at
// run time (the fastest one it has), or forced by the environment variable
// ZELCA_KERNEL=portable|avx2|avx512|avx512-popcnt (wasm-simd128 in the
// browser's build). Every kernel gives the same generation, count and hash.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/universe.h"

namespace zelca::core {

enum class Kernel {
  kPortable,      // plain 64-bit words, any processor
  kAvx2,          // 256-bit vectors (x86 with AVX2)
  kAvx512,        // 512-bit vectors, the rule's halves as vpternlog (AVX-512 F, BW, VL)
  kAvx512Popcnt,  // the same, live cells counted with vpopcntq (and AVX-512 VPOPCNTDQ)
  kWasmSimd,      // 128-bit WebAssembly SIMD (the browser's build only)
};
constexpr int kKernelCount = 5;
const char* KernelName(Kernel k);  // "portable", "avx2", "avx512", "avx512-popcnt", "wasm-simd128"
// Whether this build has the kernel and this processor can run it.
bool KernelAvailable(Kernel k);
// The names of the available kernels, blank-separated.
std::string AvailableKernelNames();

// A forced kernel that is unknown or that this processor cannot run.
// what() is one line, such as "ZELCA_KERNEL=avx512: this processor cannot run
// it (here: portable avx2)".
class KernelError : public std::runtime_error {
 public:
  explicit KernelError(const std::string& what) : std::runtime_error(what) {}
};

// The kernel for a value of ZELCA_KERNEL (null or empty: the fastest
// available). Throws KernelError for a name that is unknown or unavailable.
Kernel ChooseKernel(const char* forced);
// ChooseKernel(getenv("ZELCA_KERNEL")), read each time it is called.
Kernel SelectedKernel();

// What a step reports of the generation it made.
struct StepResult {
  uint64_t live = 0;  // live cells
  uint64_t hash = 0;  // equal to the new generation's Universe::Hash()
  Kernel kernel = Kernel::kPortable;
  // The instruction sets the kernel's own code was compiled for (bits of
  // kCompiled...): the proof that a kernel runs its own code. 0 when no
  // kernel ran (a bounded universe without interior).
  uint32_t compiled = 0;
};
constexpr uint32_t kCompiledAvx2 = 1;
constexpr uint32_t kCompiledAvx512 = 2;
constexpr uint32_t kCompiledVpopcntdq = 4;
constexpr uint32_t kCompiledWasmSimd = 8;

// Steps universes with a chosen kernel on up to `threads` threads (bands of
// rows, one barrier a generation). A universe too small to gain is stepped
// by the calling thread alone; the result never depends on the number of
// threads. Not to be used by two threads at once; each thread its own.
class Stepper {
 public:
  // threads: 1 or more (below 1: 1). Throws KernelError if `kernel` is not available.
  explicit Stepper(int threads = 1);
  Stepper(int threads, Kernel kernel);
  ~Stepper();
  Stepper(const Stepper&) = delete;
  Stepper& operator=(const Stepper&) = delete;

  Kernel kernel() const;
  int threads() const;

  // One generation of `rule` from `from` into `to`: the same size and
  // topology (std::invalid_argument otherwise, and for from and to the same
  // universe).
  StepResult Step(uint16_t rule, const Universe& from, Universe* to);

  // `generations` generations of `rule` from `from`, the last one into `to`
  // (the same conditions as Step); the result is the last generation's
  // (0 generations: `to` becomes a copy of `from`, with its count and hash).
  // The same universe as that many Steps, made faster where the generations
  // between are not needed: a large universe is cut into tiles that each
  // thread steps several generations on its own in its cache, and the
  // threads meet once for those generations instead of once each.
  StepResult StepMany(uint16_t rule, const Universe& from, Universe* to, uint64_t generations);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One generation on the calling thread with the kernel selected at the
// thread's first call (SelectedKernel()).
StepResult Step(uint16_t rule, const Universe& from, Universe* to);

}  // namespace zelca::core
