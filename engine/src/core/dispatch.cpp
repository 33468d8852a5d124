// The kernels by name, which of them this processor runs, and the choice of
// one: the fastest available, or the one ZELCA_KERNEL names.
#include <cstdlib>
#include <cstring>

#include "engine/core_step.h"
#include "kernel.h"

namespace zelca::core {

namespace {
constexpr Kernel kAll[kKernelCount] = {Kernel::kPortable, Kernel::kAvx2, Kernel::kAvx512, Kernel::kAvx512Popcnt,
                                       Kernel::kWasmSimd};
// Fastest first.
constexpr Kernel kPreference[kKernelCount] = {Kernel::kAvx512Popcnt, Kernel::kAvx512, Kernel::kAvx2, Kernel::kWasmSimd,
                                              Kernel::kPortable};
}  // namespace

const char* KernelName(Kernel k) {
  switch (k) {
    case Kernel::kPortable: return "portable";
    case Kernel::kAvx2: return "avx2";
    case Kernel::kAvx512: return "avx512";
    case Kernel::kAvx512Popcnt: return "avx512-popcnt";
    case Kernel::kWasmSimd: return "wasm-simd128";
  }
  return "?";
}

bool KernelAvailable(Kernel k) {
  switch (k) {
    case Kernel::kPortable: return true;
    case Kernel::kWasmSimd:
#if defined(ZELCA_CORE_WASM)
      // A module built with SIMD loads only where the browser has it.
      return true;
#else
      return false;
#endif
    case Kernel::kAvx2:
    case Kernel::kAvx512:
    case Kernel::kAvx512Popcnt: {
#if defined(ZELCA_CORE_X86)
      __builtin_cpu_init();
      if (k == Kernel::kAvx2) return __builtin_cpu_supports("avx2");
      const bool avx512 =
          __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
      if (k == Kernel::kAvx512) return avx512;
      return avx512 && __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512vbmi2");
#else
      return false;
#endif
    }
  }
  return false;
}

std::string AvailableKernelNames() {
  std::string names;
  for (Kernel k : kAll) {
    if (!KernelAvailable(k)) continue;
    if (!names.empty()) names += ' ';
    names += KernelName(k);
  }
  return names;
}

Kernel ChooseKernel(const char* forced) {
  if (forced == nullptr || *forced == '\0') {
    for (Kernel k : kPreference) {
      if (KernelAvailable(k)) return k;
    }
    return Kernel::kPortable;
  }
  for (Kernel k : kAll) {
    if (std::strcmp(forced, KernelName(k)) != 0) continue;
    if (!KernelAvailable(k)) {
      throw KernelError(std::string("ZELCA_KERNEL=") + forced +
                        ": this processor or build cannot run it (here: " + AvailableKernelNames() + ")");
    }
    return k;
  }
  throw KernelError(std::string("ZELCA_KERNEL=") + forced +
                    ": unknown kernel (portable, avx2, avx512, avx512-popcnt or wasm-simd128)");
}

Kernel SelectedKernel() { return ChooseKernel(std::getenv("ZELCA_KERNEL")); }

namespace detail {

namespace {
// The bits of a byte in the reverse order.
struct Reversed {
  uint8_t of[256] = {};
  constexpr Reversed() {
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k) of[b] = static_cast<uint8_t>(of[b] | (((b >> k) & 1) << (7 - k)));
  }
};
constexpr Reversed kReversed;
}  // namespace

Halves HalvesOf(uint16_t rule) {
  // Code n = 8 * below + 4 * left + 2 * right + above gives bit 15 - n: bit
  // k of a half is bit 15 - k (cell below dead) or 7 - k (below live) of the rule.
  return {kReversed.of[rule >> 8], kReversed.of[rule & 0xFF]};
}

}  // namespace detail

}  // namespace zelca::core
