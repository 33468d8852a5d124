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
  __m256i c = _mm256_add_epi8(u, u);     // 2u
  c = _mm256_add_epi8(c, l);             // 2u + l
  c = _mm256_add_epi8(c, c);             // 4u + 2l
  c = _mm256_add_epi8(c, r);             // 4u + 2l + r
  c = _mm256_add_epi8(c, c);             // 8u + 4l + 2r
  c = _mm256_add_epi8(c, d);             // 8u + 4l + 2r + d
  return _mm256_and_si256(c, low4);
}

inline __m128i Code16(const uint8_t* up, const uint8_t* mid, const uint8_t* dw, __m128i low4) {
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up));
  const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid - 1));
  const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid + 1));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dw));
  __m128i c = _mm_add_epi8(u, u);
  c = _mm_add_epi8(c, l);
  c = _mm_add_epi8(c, c);
  c = _mm_add_epi8(c, r);
  c = _mm_add_epi8(c, c);
  c = _mm_add_epi8(c, d);
  return _mm_and_si128(c, low4);
}

// Lane masks: all ones except lane 0 (column 0) or the last lane (column DH-1).
alignas(32) constexpr uint8_t kKeepFirst[32] = {
    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
alignas(32) constexpr uint8_t kKeepLast32[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
alignas(16) constexpr uint8_t kKeepLast16[16] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

void Rows32(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table) {
  const __m256i tab = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(table.t)));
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

void Rows16(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table) {
  const __m128i tab = _mm_load_si128(reinterpret_cast<const __m128i*>(table.t));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i keep_first = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeepFirst));
  const __m128i keep_last = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeepLast16));
  const int last = cols - 16;
  for (int v = 1; v <= rows - 2; ++v) {
    const uint8_t* up = old + (v + 1) * kGenSide;
    const uint8_t* mid = old + v * kGenSide;
    const uint8_t* dw = old + (v - 1) * kGenSide;
    uint8_t* row = out + v * kGenSide;
    __m128i res = _mm_shuffle_epi8(tab, Code16(up, mid, dw, low4));
    res = _mm_and_si128(res, keep_first);
    if (last == 0) res = _mm_and_si128(res, keep_last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), res);
    if (last > 0) {
      res = _mm_shuffle_epi8(tab, Code16(up + last, mid + last, dw + last, low4));
      res = _mm_and_si128(res, keep_last);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + last), res);
    }
  }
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

}  // namespace

void StepAvx2(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table) {
  const auto* old = reinterpret_cast<const uint8_t*>(vgp->cell);
  auto* out = reinterpret_cast<uint8_t*>(ngp->cell);
  std::memset(out, 0, static_cast<size_t>(cols));
  std::memset(out + (rows - 1) * kGenSide, 0, static_cast<size_t>(cols));
  if (cols >= 32) {
    Rows32(old, out, rows, cols, table);
  } else if (cols >= 16) {
    Rows16(old, out, rows, cols, table);
  } else {
    RowsScalar(old, out, rows, cols, table);
  }
}

}  // namespace zelca::detail
