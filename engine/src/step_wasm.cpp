// The generation step with WebAssembly SIMD (128-bit): 16 cells of a row at
// a time, the scheme of the SSSE3 step (code formed in bytes, masked to 4
// bits, looked up with a byte swizzle; blocks from column 0, the last one
// ending exactly at column DH-1). Built for the browser only (-msimd128);
// rows narrower than 16 columns go to the scalar rows.
#include <wasm_simd128.h>

#include <cstring>

#include "step_kernels.h"

namespace zelca::detail {

namespace {

inline v128_t Code16(const uint8_t* up, const uint8_t* mid, const uint8_t* dw, v128_t low4) {
  const v128_t u = wasm_v128_load(up);
  const v128_t l = wasm_v128_load(mid - 1);
  const v128_t r = wasm_v128_load(mid + 1);
  const v128_t d = wasm_v128_load(dw);
  v128_t c = wasm_i8x16_add(u, u);  // 2u
  c = wasm_i8x16_add(c, l);         // 2u + l
  c = wasm_i8x16_add(c, c);         // 4u + 2l
  c = wasm_i8x16_add(c, r);         // 4u + 2l + r
  c = wasm_i8x16_add(c, c);         // 8u + 4l + 2r
  c = wasm_i8x16_add(c, d);         // 8u + 4l + 2r + d
  return wasm_v128_and(c, low4);
}

void RowsWasm(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table) {
  const v128_t tab = wasm_v128_load(table.t);
  const v128_t low4 = wasm_i8x16_splat(0x0F);
  const v128_t keep_first = wasm_i8x16_make(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const v128_t keep_last = wasm_i8x16_make(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0);
  const int last = cols - 16;  // start of the block that ends at column cols-1
  for (int v = 1; v <= rows - 2; ++v) {
    const uint8_t* up = old + (v + 1) * kGenSide;
    const uint8_t* mid = old + v * kGenSide;
    const uint8_t* dw = old + (v - 1) * kGenSide;
    uint8_t* row = out + v * kGenSide;
    v128_t res = wasm_v128_and(wasm_i8x16_swizzle(tab, Code16(up, mid, dw, low4)), keep_first);
    if (last == 0) res = wasm_v128_and(res, keep_last);
    wasm_v128_store(row, res);
    for (int s = 16; s < last; s += 16) {
      wasm_v128_store(row + s, wasm_i8x16_swizzle(tab, Code16(up + s, mid + s, dw + s, low4)));
    }
    if (last > 0) {
      res = wasm_i8x16_swizzle(tab, Code16(up + last, mid + last, dw + last, low4));
      wasm_v128_store(row + last, wasm_v128_and(res, keep_last));
    }
  }
}

}  // namespace

void StepWasm(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table) {
  const auto* old = reinterpret_cast<const uint8_t*>(vgp->cell);
  auto* out = reinterpret_cast<uint8_t*>(ngp->cell);
  std::memset(out, 0, static_cast<size_t>(cols));
  std::memset(out + (rows - 1) * kGenSide, 0, static_cast<size_t>(cols));
  if (cols >= 16) {
    RowsWasm(old, out, rows, cols, table);
  } else {
    RowsScalar(old, out, rows, cols, table);
  }
}

}  // namespace zelca::detail
