// The generation step: the reference loop, a portable scalar kernel, the
// dispatch to the fastest kernel of this processor, and the border linking.
#include <cstring>

#include "step_kernels.h"

namespace zelca {

namespace detail {

ByteTable ByteTableOf(const int16_t* w) {
  ByteTable b{};
  for (int n = 0; n < 16; ++n) b.t[n] = static_cast<uint8_t>(w[n] & 0xFF);
  return b;
}

void RowsScalar(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table) {
  for (int v = 1; v <= rows - 2; ++v) {
    const uint8_t* up = old + (v + 1) * kGenSide;
    const uint8_t* mid = old + v * kGenSide;
    const uint8_t* dw = old + (v - 1) * kGenSide;
    uint8_t* row = out + v * kGenSide;
    row[0] = 0;
    for (int h = 1; h <= cols - 2; ++h) {
      row[h] = table.t[(8u * up[h] + 4u * mid[h - 1] + 2u * mid[h + 1] + dw[h]) & 15u];
    }
    row[cols - 1] = 0;
  }
}

}  // namespace detail

namespace {

// The step as the automaton defines it, cell by cell.
void StepReference(const Gen* vgp, Gen* ngp) {
  GenNulla(ngp);
  const int dv = detail::ClipSide(DV);
  const int dh = detail::ClipSide(DH);
  for (int v = 1; v <= dv - 2; ++v) {
    for (int h = 1; h <= dh - 2; ++h) {
      const int up1 = vgp->cell[(v + 1) * kGenSide + h];
      const int lf2 = vgp->cell[v * kGenSide + h - 1];
      const int rg3 = vgp->cell[v * kGenSide + h + 1];
      const int dw4 = vgp->cell[(v - 1) * kGenSide + h];
      const int code = (8 * up1 + 4 * lf2 + 2 * rg3 + dw4) & 15;
      ngp->cell[v * kGenSide + h] = static_cast<int8_t>(wolf[code] & 0xFF);
    }
  }
}

// Writes the whole universe area in one pass: border rows and columns 0, the
// interior cell by cell from the byte table.
void StepPortable(const Gen* vgp, Gen* ngp) {
  const int dv = detail::ClipSide(DV);
  const int dh = detail::ClipSide(DH);
  if (dv <= 0 || dh <= 0) return;
  if (dv <= 2 || dh <= 2) {
    GenNulla(ngp);
    return;
  }
  const auto* old = reinterpret_cast<const uint8_t*>(vgp->cell);
  auto* out = reinterpret_cast<uint8_t*>(ngp->cell);
  std::memset(out, 0, static_cast<size_t>(dh));
  std::memset(out + (dv - 1) * kGenSide, 0, static_cast<size_t>(dh));
  detail::RowsScalar(old, out, dv, dh, detail::ByteTableOf(wolf));
}

#if defined(ZELCA_STEP_SIMD)
template <void (*Kernel)(const Gen*, Gen*, int, int, const detail::ByteTable&)>
void StepSimdEntry(const Gen* vgp, Gen* ngp) {
  const int dv = detail::ClipSide(DV);
  const int dh = detail::ClipSide(DH);
  if (dv <= 2 || dh <= 2) {
    GenNulla(ngp);
    return;
  }
  Kernel(vgp, ngp, dv, dh, detail::ByteTableOf(wolf));
}

bool CpuHas(StepKernel k) {
  __builtin_cpu_init();
  if (k == StepKernel::kAvx2) return __builtin_cpu_supports("avx2");
  if (k == StepKernel::kSsse3) return __builtin_cpu_supports("ssse3");
  return true;
}
#endif

#if defined(ZELCA_STEP_WASM)
// The browser's step: a wasm module built with SIMD only loads where the
// browser has it, so it is always available.
void StepWasmEntry(const Gen* vgp, Gen* ngp) {
  const int dv = detail::ClipSide(DV);
  const int dh = detail::ClipSide(DH);
  if (dv <= 2 || dh <= 2) {
    GenNulla(ngp);
    return;
  }
  detail::StepWasm(vgp, ngp, dv, dh, detail::ByteTableOf(wolf));
}
#endif

using StepFn = void (*)(const Gen*, Gen*);

StepKernel ChooseKernel() {
#if defined(ZELCA_STEP_WASM)
  return StepKernel::kWasmSimd;
#endif
#if defined(ZELCA_STEP_SIMD)
  if (CpuHas(StepKernel::kAvx2)) return StepKernel::kAvx2;
  if (CpuHas(StepKernel::kSsse3)) return StepKernel::kSsse3;
#endif
  return StepKernel::kPortable;
}

StepFn KernelFn(StepKernel k) {
  switch (k) {
    case StepKernel::kReference: return StepReference;
    case StepKernel::kPortable: return StepPortable;
#if defined(ZELCA_STEP_SIMD)
    case StepKernel::kAvx2: return StepSimdEntry<detail::StepAvx2>;
    case StepKernel::kSsse3: return StepSimdEntry<detail::StepSsse3>;
#else
    case StepKernel::kAvx2:
    case StepKernel::kSsse3: return StepPortable;
#endif
#if defined(ZELCA_STEP_WASM)
    case StepKernel::kWasmSimd: return StepWasmEntry;
#else
    case StepKernel::kWasmSimd: return StepPortable;
#endif
  }
  return StepPortable;
}

// Chosen on first use, so that a step made during another file's start-up
// code finds the choice made.
StepKernel KernelInUse() {
  static const StepKernel k = ChooseKernel();
  return k;
}

StepFn StepInUse() {
  static const StepFn fn = KernelFn(KernelInUse());
  return fn;
}

}  // namespace

bool StepKernelAvailable(StepKernel k) {
  if (k == StepKernel::kReference || k == StepKernel::kPortable) return true;
  if (k == StepKernel::kWasmSimd) {
#if defined(ZELCA_STEP_WASM)
    return true;
#else
    return false;
#endif
  }
#if defined(ZELCA_STEP_SIMD)
  return CpuHas(k);
#else
  return false;
#endif
}

StepKernel StepKernelInUse() { return KernelInUse(); }

void Itera_Rule(const Gen* vgp, Gen* ngp) { StepInUse()(vgp, ngp); }

void Itera_Rule_with(StepKernel k, const Gen* vgp, Gen* ngp) {
  if (!StepKernelAvailable(k)) k = StepKernel::kPortable;
  KernelFn(k)(vgp, ngp);
}

}  // namespace zelca
