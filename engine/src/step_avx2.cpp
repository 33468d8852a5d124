// The generation step with AVX2: 32 cells of a row at a time. The code
// 8*UP1 + 4*LF2 + 2*RG3 + DW4 is formed in bytes, masked to 4 bits and looked
// up with a byte shuffle from the 16-entry table held in both 128-bit lanes.
// A row is covered by blocks of 32 columns from column 0; the last block ends
// exactly at column DH-1 (overlapping the one before it), so no store reaches
// column DH or beyond. The blocks only read the old grid, so computing a
// column twice in an overlap gives the same byte. This file is compiled with
// -mavx2 and only called when the processor has AVX2.
#include <immintrin.h>

#include <cstring>

#include "step_kernels.h"

namespace zelca::detail {

namespace {

inline __m256i Code32(const uint8_t* up, const uint8_t* mid, const uint8_t* dw, __m256i low4) {
  const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up));
  const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mid - 1));
  const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mid + 1));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dw));
  __m256i c = _mm256_add_epi8(u, u);  // 2u
  c = _mm256_add_epi8(c, l);          // 2u + l
  c = _mm256_add_epi8(c, c);          // 4u + 2l
  c = _mm256_add_epi8(c, r);          // 4u + 2l + r
  c = _mm256_add_epi8(c, c);          // 8u + 4l + 2r
  c = _mm256_add_epi8(c, d);          // 8u + 4l + 2r + d
  return _mm256_and_si256(c, low4);
}

// Lane masks: all ones except lane 0 (column 0) or the last lane (column DH-1).
alignas(32) constexpr uint8_t kKeepFirst[32] = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
alignas(32) constexpr uint8_t kKeepLast32[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
void Rows32(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table) {
  const __m256i tab = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table.t)));
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i keep_first = _mm256_load_si256(reinterpret_cast<const __m256i*>(kKeepFirst));
  const __m256i keep_last = _mm256_load_si256(reinterpret_cast<const __m256i*>(kKeepLast32));
  const int last = cols - 32;  // start of the block that ends at column cols-1
  for (int v = 1; v <= rows - 2; ++v) {
    const uint8_t* up = old + (v + 1) * kGenSide;
    const uint8_t* mid = old + v * kGenSide;
    const uint8_t* dw = old + (v - 1) * kGenSide;
    uint8_t* row = out + v * kGenSide;
    // Column 0 block.
    __m256i res = _mm256_shuffle_epi8(tab, Code32(up, mid, dw, low4));
    res = _mm256_and_si256(res, keep_first);
    if (last == 0) res = _mm256_and_si256(res, keep_last);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), res);
    int s = 32;
    for (; s < last; s += 32) {
      res = _mm256_shuffle_epi8(tab, Code32(up + s, mid + s, dw + s, low4));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + s), res);
    }
    if (last > 0) {
      res = _mm256_shuffle_epi8(tab, Code32(up + last, mid + last, dw + last, low4));
      res = _mm256_and_si256(res, keep_last);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + last), res);
    }
  }
}

}  // namespace

void StepAvx2(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table) {
  const auto* old = reinterpret_cast<const uint8_t*>(vgp->cell);
  auto* out = reinterpret_cast<uint8_t*>(ngp->cell);
  std::memset(out, 0, static_cast<size_t>(cols));
  std::memset(out + (rows - 1) * kGenSide, 0, static_cast<size_t>(cols));
  if (cols >= 32) {
    Rows32(old, out, rows, cols, table);
  } else if (cols >= 16) {
    RowsSsse3(old, out, rows, cols, table);  // AVX2 includes SSSE3
  } else {
    RowsScalar(old, out, rows, cols, table);
  }
}

}  // namespace zelca::detail
