// The packed step with AVX-512 (compiled with -mavx512f -mavx512vl, called
// only when the processor has them): each half of the rule is one vpternlog
// whose table is the half itself, and one more vpternlog picks between them.
#include "packed_simd.h"

namespace zelca::atlas::detail {

namespace {

#define ZELCA_TL_CASE(i) \
  case (i): return _mm256_ternarylogic_epi64(l, r, d, (i));
#define ZELCA_TL_4(i) ZELCA_TL_CASE(i) ZELCA_TL_CASE(i + 1) ZELCA_TL_CASE(i + 2) ZELCA_TL_CASE(i + 3)
#define ZELCA_TL_16(i) ZELCA_TL_4(i) ZELCA_TL_4(i + 4) ZELCA_TL_4(i + 8) ZELCA_TL_4(i + 12)
#define ZELCA_TL_64(i) ZELCA_TL_16(i) ZELCA_TL_16(i + 16) ZELCA_TL_16(i + 32) ZELCA_TL_16(i + 48)

struct Avx512Kernel : Avx2Base {
  static V Eval(int table, V l, V r, V d) {
    switch (table & 255) {
      ZELCA_TL_64(0)
      ZELCA_TL_64(64)
      ZELCA_TL_64(128)
      ZELCA_TL_64(192)
    }
    return l;
  }
  // u ? t1 : t0, bit by bit (table 0xCA).
  static V Select(V u, V t1, V t0) { return _mm256_ternarylogic_epi64(u, t1, t0, 0xCA); }
};

}  // namespace

Fold StepAvx512(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule) {
  return StepRows<Avx512Kernel>(old, out, rows, mask, rule);
}

}  // namespace zelca::atlas::detail
