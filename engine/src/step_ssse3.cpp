// The generation step with SSSE3: 16 cells of a row at a time, the same
// scheme as the AVX2 step (code formed in bytes, masked to 4 bits, looked up
// with a byte shuffle; blocks from column 0, the last one ending exactly at
// column DH-1). Compiled with -mssse3 and only called when the processor has
// SSSE3; rows narrower than 16 columns go to the scalar rows.
#include <tmmintrin.h>

#include <cstring>

#include "step_kernels.h"

namespace zelca::detail {

namespace {

inline __m128i Code16(const uint8_t* up, const uint8_t* mid, const uint8_t* dw, __m128i low4) {
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up));
  const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid - 1));
  const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid + 1));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dw));
  __m128i c = _mm_add_epi8(u, u);  // 2u
  c = _mm_add_epi8(c, l);          // 2u + l
  c = _mm_add_epi8(c, c);          // 4u + 2l
  c = _mm_add_epi8(c, r);          // 4u + 2l + r
  c = _mm_add_epi8(c, c);          // 8u + 4l + 2r
  c = _mm_add_epi8(c, d);          // 8u + 4l + 2r + d
  return _mm_and_si128(c, low4);
}

alignas(16) constexpr uint8_t kKeepFirst[16] = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
alignas(16) constexpr uint8_t kKeepLast[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

}  // namespace

void RowsSsse3(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table) {
  const __m128i tab = _mm_load_si128(reinterpret_cast<const __m128i*>(table.t));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i keep_first = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeepFirst));
  const __m128i keep_last = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeepLast));
  const int last = cols - 16;  // start of the block that ends at column cols-1
  for (int v = 1; v <= rows - 2; ++v) {
    const uint8_t* up = old + (v + 1) * kGenSide;
    const uint8_t* mid = old + v * kGenSide;
    const uint8_t* dw = old + (v - 1) * kGenSide;
    uint8_t* row = out + v * kGenSide;
    __m128i res = _mm_shuffle_epi8(tab, Code16(up, mid, dw, low4));
    res = _mm_and_si128(res, keep_first);
    if (last == 0) res = _mm_and_si128(res, keep_last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), res);
    for (int s = 16; s < last; s += 16) {
      res = _mm_shuffle_epi8(tab, Code16(up + s, mid + s, dw + s, low4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + s), res);
    }
    if (last > 0) {
      res = _mm_shuffle_epi8(tab, Code16(up + last, mid + last, dw + last, low4));
      res = _mm_and_si128(res, keep_last);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + last), res);
    }
  }
}

void StepSsse3(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table) {
  const auto* old = reinterpret_cast<const uint8_t*>(vgp->cell);
  auto* out = reinterpret_cast<uint8_t*>(ngp->cell);
  std::memset(out, 0, static_cast<size_t>(cols));
  std::memset(out + (rows - 1) * kGenSide, 0, static_cast<size_t>(cols));
  if (cols >= 16) {
    RowsSsse3(old, out, rows, cols, table);
  } else {
    RowsScalar(old, out, rows, cols, table);
  }
}

}  // namespace zelca::detail
