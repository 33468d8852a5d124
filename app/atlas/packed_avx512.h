#pragma once
// The packed step with AVX-512, included by the two files that compile it
// (-mavx512f -mavx512bw -mavx512vl; one of them also -mavx512vpopcntdq, to
// count with vpopcntq), each called only when the processor has what it was
// compiled for. Two rows make one
// 512-bit vector, and the rows of a generation lie one after the other, so
// the rows above and below a pair are plain loads one row before and after.
//
// A half of the rule (the three-input function of left, right and above for
// the cell below dead or live) is one vpternlog, whose table is part of the
// instruction. The table is chosen once a generation: a switch over the 256
// tables, each case a loop over all row pairs, so no branch is taken per row.
// The step therefore goes in passes over the generation, all in the first
// level cache: the neighbours' rows, each half of the rule, and the choice
// between the halves with the count and the folds.
#include <immintrin.h>

#include "atlas/packed.h"

// GCC 12 reports the deliberately undefined source vector inside its own
// AVX-512 intrinsics as uninitialized once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace zelca::atlas::detail {

// Internal to each file that includes it: the two copies are compiled for
// different instruction sets and must never be merged by the linker.
namespace {
namespace avx512 {

constexpr int kPairs = kGenSide / 2;

struct alignas(64) Planes {
  __m512i left[kPairs];
  __m512i right[kPairs];
  __m512i half[2][kPairs];
};

inline __m512i LoadPair(const PackedGen& g, int v) { return _mm512_loadu_si512(static_cast<const void*>(&g.row[v])); }

// One half of the rule over the pairs 0 .. pairs-1 (pair p: rows 1 + 2p and
// 2 + 2p), the row above each being one row before.
template <int I>
inline void HalfPass(const PackedGen& old, Planes* pl, int which, int pairs) {
  for (int p = 0; p < pairs; ++p) {
    const __m512i d = LoadPair(old, 2 * p);
    pl->half[which][p] = _mm512_ternarylogic_epi64(pl->left[p], pl->right[p], d, I);
  }
}

#define ZELCA_HP_CASE(i)                  \
  case (i):                               \
    HalfPass<(i)>(old, pl, which, pairs); \
    return;
#define ZELCA_HP_4(i) ZELCA_HP_CASE(i) ZELCA_HP_CASE(i + 1) ZELCA_HP_CASE(i + 2) ZELCA_HP_CASE(i + 3)
#define ZELCA_HP_16(i) ZELCA_HP_4(i) ZELCA_HP_4(i + 4) ZELCA_HP_4(i + 8) ZELCA_HP_4(i + 12)
#define ZELCA_HP_64(i) ZELCA_HP_16(i) ZELCA_HP_16(i + 16) ZELCA_HP_16(i + 32) ZELCA_HP_16(i + 48)

inline void Half(int table, const PackedGen& old, Planes* pl, int which, int pairs) {
  switch (table & 255) {
    ZELCA_HP_64(0)
    ZELCA_HP_64(64)
    ZELCA_HP_64(128)
    ZELCA_HP_64(192)
  }
}

// Live cells of a vector, per 64-bit lane.
inline __m512i LaneCounts(__m512i v) {
#if defined(__AVX512VPOPCNTDQ__)
  return _mm512_popcnt_epi64(v);
#else
  const __m512i lut = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4));
  const __m512i low = _mm512_set1_epi8(0x0F);
  const __m512i lo = _mm512_shuffle_epi8(lut, _mm512_and_si512(v, low));
  const __m512i hi = _mm512_shuffle_epi8(lut, _mm512_and_si512(_mm512_srli_epi16(v, 4), low));
  return _mm512_sad_epu8(_mm512_add_epi8(lo, hi), _mm512_setzero_si512());
#endif
}

inline Fold Step(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule) {
  Planes pl;
  const int n = rows - 2;  // interior rows, 1 or more
  const int pairs = (n + 1) / 2;
  // Left and right neighbours of rows 1 + 2p and 2 + 2p: within each row's
  // four lanes, a rotation and a one-bit shift of the lane that wraps.
  const __m512i to_left = _mm512_setr_epi64(3, 0, 1, 2, 7, 4, 5, 6);
  const __m512i to_right = _mm512_setr_epi64(1, 2, 3, 0, 5, 6, 7, 4);
  const __m512i left_shift = _mm512_setr_epi64(1, 0, 0, 0, 1, 0, 0, 0);
  const __m512i right_shift = _mm512_setr_epi64(0, 0, 0, 1, 0, 0, 0, 1);
  for (int p = 0; p < pairs; ++p) {
    const __m512i x = LoadPair(old, 1 + 2 * p);
    pl.left[p] = _mm512_sllv_epi64(_mm512_permutexvar_epi64(to_left, x), left_shift);
    pl.right[p] = _mm512_srlv_epi64(_mm512_permutexvar_epi64(to_right, x), right_shift);
  }
  Half(rule.dead_below, old, &pl, 0, pairs);
  Half(rule.live_below, old, &pl, 1, pairs);

  const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask.w));
  const __m512i both = _mm512_broadcast_i64x4(m);
  // An odd number of interior rows: the last pair's second row is the
  // bottom border, which stays dead.
  const __m512i last = (n & 1) != 0 ? _mm512_maskz_mov_epi64(0x0F, both) : both;
  __m512i x_fold = _mm512_setzero_si512();
  __m512i s_fold = _mm512_setzero_si512();
  __m512i live = _mm512_setzero_si512();
  // Rotations of the row numbers of a pair, mod 64, for the s fold.
  __m512i turn = _mm512_setr_epi64(1, 1, 1, 1, 2, 2, 2, 2);
  const __m512i two = _mm512_set1_epi64(2);
  const __m512i six_bits = _mm512_set1_epi64(63);
  out->row[0] = Row{};
  for (int p = 0; p < pairs; ++p) {
    const __m512i u = LoadPair(old, 2 + 2 * p);
    const __m512i sel = _mm512_ternarylogic_epi64(u, pl.half[1][p], pl.half[0][p], 0xCA);  // u ? live : dead
    const __m512i y = _mm512_and_si512(sel, p + 1 == pairs ? last : both);
    _mm512_storeu_si512(static_cast<void*>(&out->row[1 + 2 * p]), y);
    live = _mm512_add_epi64(live, LaneCounts(y));
    x_fold = _mm512_xor_si512(x_fold, y);
    s_fold = _mm512_add_epi64(s_fold, _mm512_rolv_epi64(y, _mm512_and_si512(turn, six_bits)));
    turn = _mm512_add_epi64(turn, two);
  }
  // The pair store wrote row rows-1 (zero) when n is odd; write it when even.
  out->row[rows - 1] = Row{};

  Fold f;
  alignas(64) uint64_t xw[8], sw[8], lw[8];
  _mm512_store_si512(static_cast<void*>(xw), x_fold);
  _mm512_store_si512(static_cast<void*>(sw), s_fold);
  _mm512_store_si512(static_cast<void*>(lw), live);
  uint64_t total = 0;
  for (int k = 0; k < kLanes; ++k) {
    f.x.w[k] = xw[k] ^ xw[k + 4];
    f.s.w[k] = sw[k] + sw[k + 4];
    total += lw[k] + lw[k + 4];
  }
  f.live = static_cast<uint32_t>(total);
  return f;
}

}  // namespace avx512
}  // namespace

}  // namespace zelca::atlas::detail

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
