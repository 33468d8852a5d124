#pragma once
// What the AVX2 and AVX-512 packed kernels share: a row in a 256-bit vector,
// the neighbours' rows by a lane rotation and a one-bit shift of one lane, and
// the live cells counted by nibble lookups summed per lane.
#include <immintrin.h>

#include "atlas/packed_kernel.h"

namespace zelca::atlas::detail {

struct Avx2Base {
  using V = __m256i;
  static V Zero() { return _mm256_setzero_si256(); }
  static V Ones() { return _mm256_set1_epi64x(-1); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V Add64(V a, V b) { return _mm256_add_epi64(a, b); }
  static V Rotl(V x, int n) {
    const __m128i l = _mm_cvtsi32_si128(n);
    const __m128i r = _mm_cvtsi32_si128(64 - n);  // 64: a shift that gives 0
    return _mm256_or_si256(_mm256_sll_epi64(x, l), _mm256_srl_epi64(x, r));
  }
  static V Load(const Row& r) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.w)); }
  static void Store(Row* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p->w), v); }
  static V Left(V x) {
    return _mm256_sllv_epi64(_mm256_permute4x64_epi64(x, _MM_SHUFFLE(2, 1, 0, 3)), _mm256_setr_epi64x(1, 0, 0, 0));
  }
  static V Right(V x) {
    return _mm256_srlv_epi64(_mm256_permute4x64_epi64(x, _MM_SHUFFLE(0, 3, 2, 1)), _mm256_setr_epi64x(0, 0, 0, 1));
  }
  // Byte counts of up to 31 rows are summed in bytes (at most 8 * 31 = 248)
  // before they are widened.
  struct Counter {
    __m256i bytes = _mm256_setzero_si256();
    __m256i wide = _mm256_setzero_si256();
    int pending = 0;
  };
  static void Count(Counter* c, V v) {
    const __m256i lut = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2,
                                         2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    const __m256i lo = _mm256_shuffle_epi8(lut, _mm256_and_si256(v, low));
    const __m256i hi = _mm256_shuffle_epi8(lut, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
    c->bytes = _mm256_add_epi8(c->bytes, _mm256_add_epi8(lo, hi));
    if (++c->pending == 31) Flush(c);
  }
  static void Flush(Counter* c) {
    c->wide = _mm256_add_epi64(c->wide, _mm256_sad_epu8(c->bytes, _mm256_setzero_si256()));
    c->bytes = _mm256_setzero_si256();
    c->pending = 0;
  }
  static uint32_t Total(Counter c) {
    Flush(&c);
    alignas(32) uint64_t w[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(w), c.wide);
    return static_cast<uint32_t>(w[0] + w[1] + w[2] + w[3]);
  }
};

}  // namespace zelca::atlas::detail
