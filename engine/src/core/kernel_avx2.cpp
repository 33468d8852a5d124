// The packed step with 256-bit AVX2 vectors (compiled with -mavx2, called only
// on processors that have it).
#include <immintrin.h>

#include "kernel_generic.h"

namespace zelca::core::detail {
namespace {

struct Avx2 {
  using V = __m256i;
  static constexpr int kWords = 4;
#if defined(__AVX2__)
  static constexpr uint32_t kCompiled = 1;  // kCompiledAvx2
#else
  static constexpr uint32_t kCompiled = 0;
#endif
  static V Load(const uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint64_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V Zero() { return _mm256_setzero_si256(); }
  static V Ones() { return _mm256_set1_epi64x(-1); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V Add64(V a, V b) { return _mm256_add_epi64(a, b); }
  static V Shl(V a, int n) { return _mm256_sll_epi64(a, _mm_cvtsi32_si128(n)); }
  static V Shr(V a, int n) { return _mm256_srl_epi64(a, _mm_cvtsi32_si128(n)); }
  static V Rotl(V a, int n) { return Or(Shl(a, n), Shr(a, 64 - n)); }  // a shift by 64 gives 0
  static V Select(V u, V t1, V t0) { return Xor(t0, And(u, Xor(t1, t0))); }
  // Byte counts of up to 31 vectors are summed in bytes (at most 8 * 31) before they are widened.
  struct Counter {
    __m256i bytes = _mm256_setzero_si256();
    __m256i wide = _mm256_setzero_si256();
    int pending = 0;
  };
  static void Flush(Counter* c) {
    c->wide = _mm256_add_epi64(c->wide, _mm256_sad_epu8(c->bytes, _mm256_setzero_si256()));
    c->bytes = _mm256_setzero_si256();
    c->pending = 0;
  }
  static void Count(Counter* c, V v) {
    const __m256i lut = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2,
                                         2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    const __m256i lo = _mm256_shuffle_epi8(lut, _mm256_and_si256(v, low));
    const __m256i hi = _mm256_shuffle_epi8(lut, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
    c->bytes = _mm256_add_epi8(c->bytes, _mm256_add_epi8(lo, hi));
    if (++c->pending == 31) Flush(c);
  }
  static uint64_t Total(Counter c) {
    Flush(&c);
    alignas(32) uint64_t w[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(w), c.wide);
    return w[0] + w[1] + w[2] + w[3];
  }
};

}  // namespace

BandResult StepBandAvx2(const Band& band) { return Generic<Avx2>::Run(band); }

}  // namespace zelca::core::detail
