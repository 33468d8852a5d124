// The packed step with 128-bit WebAssembly SIMD (the browser's build, compiled
// with -msimd128).
#include <wasm_simd128.h>

#include "kernel_generic.h"

namespace zelca::core::detail {
namespace {

struct Wasm {
  using V = v128_t;
  static constexpr int kWords = 2;
#if defined(__wasm_simd128__)
  static constexpr uint32_t kCompiled = 8;  // kCompiledWasmSimd
#else
  static constexpr uint32_t kCompiled = 0;
#endif
  static V Load(const uint64_t* p) { return wasm_v128_load(p); }
  static void Store(uint64_t* p, V v) { wasm_v128_store(p, v); }
  static V Zero() { return wasm_i64x2_splat(0); }
  static V Ones() { return wasm_i64x2_splat(-1); }
  static V And(V a, V b) { return wasm_v128_and(a, b); }
  static V Or(V a, V b) { return wasm_v128_or(a, b); }
  static V Xor(V a, V b) { return wasm_v128_xor(a, b); }
  static V AndNot(V a, V b) { return wasm_v128_andnot(b, a); }  // ~a & b
  static V Add64(V a, V b) { return wasm_i64x2_add(a, b); }
  static V Shl(V a, int n) { return wasm_i64x2_shl(a, static_cast<uint32_t>(n)); }
  static V Shr(V a, int n) { return wasm_u64x2_shr(a, static_cast<uint32_t>(n)); }
  // The shift counts are taken mod 64, so a rotation by 0 needs no shift right.
  static V Rotl(V a, int n) { return n == 0 ? a : Or(Shl(a, n), Shr(a, 64 - n)); }
  static V Select(V u, V t1, V t0) { return wasm_v128_bitselect(t1, t0, u); }
  struct Counter {
    v128_t n = wasm_i64x2_splat(0);
  };
  static void Count(Counter* c, V v) {
    const v128_t bytes = wasm_i8x16_popcnt(v);
    const v128_t halves = wasm_u16x8_extadd_pairwise_u8x16(bytes);
    const v128_t quads = wasm_u32x4_extadd_pairwise_u16x8(halves);
    c->n =
        wasm_i64x2_add(c->n, wasm_i64x2_add(wasm_u64x2_extend_low_u32x4(quads), wasm_u64x2_extend_high_u32x4(quads)));
  }
  static uint64_t Total(const Counter& c) {
    return static_cast<uint64_t>(wasm_i64x2_extract_lane(c.n, 0)) +
           static_cast<uint64_t>(wasm_i64x2_extract_lane(c.n, 1));
  }
};

}  // namespace

BandResult StepBandWasm(const Band& band) { return Generic<Wasm>::Run(band); }

}  // namespace zelca::core::detail
