#pragma once
// The packed step with 512-bit AVX-512 vectors, included by the two files
// that compile it: kernel_avx512.cpp (-mavx512f -mavx512bw -mavx512vl) and
// kernel_avx512_popcnt.cpp (also -mavx512vpopcntdq -mavx512vbmi2: the count
// with vpopcntq and the neighbours with the funnel shifts vpshldq/vpshrdq).
// Everything here is in an anonymous namespace, so each file keeps the copy
// compiled with its own flags.
//
// A vector is 8 words: two rows of a universe of at most 256 columns, or a
// part of a wider row. One pass over the vectors makes the new generation:
// the rule's half for the cell below dead is one vpternlog whose truth table
// is part of the instruction (the pass is chosen from 256 compiled loops);
// the half for the cell below live is applied from its table at run time
// (eight constant vectors, seven vpternlog: compiling both halves in would
// take 65536 loops); one more vpternlog chooses by the cell below; then the
// store, the count and the hash's fold.
#include <immintrin.h>

#include <utility>

#include "kernel.h"

// GCC 12 reports the deliberately undefined source vector inside its own
// AVX-512 intrinsics as uninitialized once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace zelca::core::detail {
namespace {

#define ZELCA_CORE_INLINE inline __attribute__((always_inline))

constexpr int kBlock = 64;  // vectors a call of the pass; calls start at multiples of 64 (the turns' step)

constexpr uint32_t kCompiledHere = 2  // kCompiledAvx512
#if defined(__AVX512VPOPCNTDQ__)
                                   | 4  // kCompiledVpopcntdq
#endif
    ;

ZELCA_CORE_INLINE __m512i Load(const uint64_t* p) { return _mm512_loadu_si512(static_cast<const void*>(p)); }

// The lane masks of chunk j.
struct Masks {
  __mmask8 keep_prev, keep_next, wrap_left, wrap_right;
};
// The geometry's tables, held in registers: the kernels' stores through
// vector pointers may alias anything, so fields read from memory would be
// read again after every store.
struct Tables {
  const uint8_t* keep_prev;
  const uint8_t* keep_next;
  const uint8_t* wrap_left;
  const uint8_t* wrap_right;
  const uint64_t* cols;
  explicit Tables(const Geometry& g)
      : keep_prev(g.k_keep_prev),
        keep_next(g.k_keep_next),
        wrap_left(g.k_wrap_left),
        wrap_right(g.k_wrap_right),
        cols(g.cols_mask) {}
};
ZELCA_CORE_INLINE Masks MasksOf(const Tables& g, int j) {
  return {g.keep_prev[j], g.keep_next[j], g.wrap_left[j], g.wrap_right[j]};
}

// Each lane shifted by one bit towards the higher columns (left neighbours)
// or the lower ones (right neighbours), the bit that enters taken from prev
// (next).
ZELCA_CORE_INLINE __m512i ShiftInLeft(__m512i x, __m512i prev) {
#if defined(__AVX512VBMI2__)
  return _mm512_shldi_epi64(x, prev, 1);
#else
  return _mm512_or_si512(_mm512_slli_epi64(x, 1), _mm512_srli_epi64(prev, 63));
#endif
}
ZELCA_CORE_INLINE __m512i ShiftInRight(__m512i x, __m512i next) {
#if defined(__AVX512VBMI2__)
  return _mm512_shrdi_epi64(x, next, 1);
#else
  return _mm512_or_si512(_mm512_srli_epi64(x, 1), _mm512_slli_epi64(next, 63));
#endif
}

// Left and right of vector x (before and after it: the vectors beside it).
template <bool Torus>
ZELCA_CORE_INLINE void Near(int64_t last_word, const uint64_t* p, __m512i before, __m512i x, __m512i after,
                            const Masks& m, __m128i wrap_left_shift, __m128i wrap_right_shift, __m512i* left,
                            __m512i* right) {
  __m512i prev = _mm512_maskz_alignr_epi64(m.keep_prev, x, before, 7);
  const __m512i next = _mm512_maskz_alignr_epi64(m.keep_next, after, x, 1);
  // On a torus, only the vectors that hold a row's first word or its last
  // column wrap (in a wide row, the middle ones do not).
  const bool wraps = Torus && (m.wrap_left | m.wrap_right) != 0;
  if (wraps) {
    // A row's first word takes the last column as its left neighbour: that
    // word moved so that the last column is its top bit.
    prev =
        _mm512_mask_sll_epi64(prev, m.wrap_left, _mm512_maskz_loadu_epi64(m.wrap_left, p + last_word), wrap_left_shift);
  }
  *left = ShiftInLeft(x, prev);
  *right = ShiftInRight(x, next);
  if (wraps) {
    // The last column takes column 0 as its right neighbour (the bits above
    // the last column are cut by the columns' mask).
    *right = _mm512_or_si512(*right,
                             _mm512_sll_epi64(_mm512_maskz_loadu_epi64(m.wrap_right, p - last_word), wrap_right_shift));
  }
}

// Live cells of a vector, per lane.
struct Counter {
#if defined(__AVX512VPOPCNTDQ__)
  __m512i wide = _mm512_setzero_si512();
  void Add(__m512i v) { wide = _mm512_add_epi64(wide, _mm512_popcnt_epi64(v)); }
  void Flush() {}
#else
  // Byte counts of up to 31 vectors are summed in bytes before they are widened.
  __m512i wide = _mm512_setzero_si512();
  __m512i bytes = _mm512_setzero_si512();
  int pending = 0;
  void Add(__m512i v) {
    const __m512i lut = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4));
    const __m512i low = _mm512_set1_epi8(0x0F);
    const __m512i lo = _mm512_shuffle_epi8(lut, _mm512_and_si512(v, low));
    const __m512i hi = _mm512_shuffle_epi8(lut, _mm512_and_si512(_mm512_srli_epi16(v, 4), low));
    bytes = _mm512_add_epi8(bytes, _mm512_add_epi8(lo, hi));
    if (++pending == 31) Flush();
  }
  void Flush() {
    wide = _mm512_add_epi64(wide, _mm512_sad_epu8(bytes, _mm512_setzero_si512()));
    bytes = _mm512_setzero_si512();
    pending = 0;
  }
#endif
};

struct Acc {
  __m512i fold = _mm512_setzero_si512();
  Counter live;
};

// The walk of a pass along its vectors: p the current vector's words, j its
// chunk, m the chunk's masks; `before`, `x`, `after` the vectors in a row.
#define ZELCA_CORE_WALK_BEGIN                                                   \
  const Tables g(*b.geometry);                                                  \
  const uint64_t* p = b.src + 8 * t0;                                           \
  const int64_t stride = b.geometry->stride;                                    \
  const int chunks = b.geometry->chunks;                                        \
  const int64_t last_word = b.geometry->last_word;                              \
  const int last_chunk = b.geometry->last_word / 8;                             \
  int j = chunks == 1 ? 0 : static_cast<int>((b.first + t0) % chunks);          \
  Masks m = MasksOf(g, j);                                                      \
  const __m128i wrap_left_shift = _mm_cvtsi32_si128(63 - b.geometry->last_bit); \
  const __m128i wrap_right_shift = _mm_cvtsi32_si128(b.geometry->last_bit);     \
  __m512i before = Load(p - 8);                                                 \
  __m512i x = Load(p);
// In a wide row only the first chunk and those from the last column's on
// have masks of their own; the ones between keep every lane and wrap none.
#define ZELCA_CORE_WALK_NEXT         \
  before = x;                        \
  x = after;                         \
  p += 8;                            \
  if (chunks > 1) {                  \
    if (++j == chunks) j = 0;        \
    if (j == 0 || j >= last_chunk) { \
      m = MasksOf(g, j);             \
    } else if (j == 1) {             \
      m = {0xFF, 0xFF, 0, 0};        \
    }                                \
  }

// The half with the cell below live as a function whose truth table is
// known only at run time: eight constant vectors (all ones where the table's
// bit is 1) chosen by `above`, then `right`, then `left`, seven vpternlog.
struct RuntimeHalf {
  __m512i c[8];
  explicit RuntimeHalf(int table) {
    for (int k = 0; k < 8; ++k) c[k] = _mm512_set1_epi64(((table >> k) & 1) != 0 ? -1 : 0);
  }
};
ZELCA_CORE_INLINE __m512i Apply(const RuntimeHalf& h, __m512i left, __m512i right, __m512i above) {
  const __m512i u0 = _mm512_ternarylogic_epi64(above, h.c[1], h.c[0], 0xCA);
  const __m512i v0 = _mm512_ternarylogic_epi64(above, h.c[3], h.c[2], 0xCA);
  const __m512i u1 = _mm512_ternarylogic_epi64(above, h.c[5], h.c[4], 0xCA);
  const __m512i v1 = _mm512_ternarylogic_epi64(above, h.c[7], h.c[6], 0xCA);
  const __m512i g0 = _mm512_ternarylogic_epi64(right, v0, u0, 0xCA);
  const __m512i g1 = _mm512_ternarylogic_epi64(right, v1, u1, 0xCA);
  return _mm512_ternarylogic_epi64(left, g1, g0, 0xCA);
}

// One pass: the half with the cell below dead compiled in (I), the other
// applied from its table, the choice, the store, the count and the fold.
template <int I, bool Torus>
void OnePass(const Band& b, int64_t t0, int n, Acc* acc) {
  ZELCA_CORE_WALK_BEGIN
  // Made here, in registers (the stores may alias anything in memory).
  const RuntimeHalf live_below(b.rule.live_below);
  const uint64_t* const cols_mask = b.geometry->cols_mask;
  const int64_t first = b.first;
  const uint8_t first_lanes = b.first_lanes;
  const uint8_t last_lanes = b.last_lanes;
  int64_t i = first + t0;
  __m512i cols = Load(cols_mask + 8 * j);
  uint64_t* out = b.dst + 8 * t0;
  const int64_t last = first + b.count - 1;
  __m512i turn = _mm512_set1_epi64(Turn(i));
  const __m512i one = _mm512_set1_epi64(1);
  __m512i fold = acc->fold;
  Counter live = acc->live;
  for (int t = 0; t < n; ++t, ++i) {
    const __m512i after = Load(p + 8);
    __m512i left, right;
    Near<Torus>(last_word, p, before, x, after, m, wrap_left_shift, wrap_right_shift, &left, &right);
    const __m512i above = Load(p - stride);
    const __m512i dead = _mm512_ternarylogic_epi64(left, right, above, I);
    const __m512i alive = Apply(live_below, left, right, above);
    const __m512i below = Load(p + stride);
    __mmask8 lanes = 0xFF;
    if (i == first) lanes &= first_lanes;
    if (i == last) lanes &= last_lanes;
    const __m512i chosen = _mm512_maskz_ternarylogic_epi64(lanes, below, alive, dead, 0xCA);
    const __m512i y = _mm512_and_si512(chosen, cols);
    _mm512_storeu_si512(static_cast<void*>(out + 8 * t), y);
    live.Add(y);
    fold = _mm512_add_epi64(fold, _mm512_rolv_epi64(y, turn));
    turn = _mm512_add_epi64(turn, one);
    ZELCA_CORE_WALK_NEXT
    if (chunks > 1 && (j == 0 || j >= last_chunk || j == 1)) cols = Load(cols_mask + 8 * j);
  }
  acc->fold = fold;
  acc->live = live;
}

#undef ZELCA_CORE_WALK_BEGIN
#undef ZELCA_CORE_WALK_NEXT

// The 256 compiled loops, by truth table (a plain array: no library
// template shared with files compiled under other flags).
template <class Fn>
struct Table {
  Fn at[256];
};

using OneFn = void (*)(const Band&, int64_t, int, Acc*);
template <bool Torus, int... Is>
constexpr Table<OneFn> OneTable(std::integer_sequence<int, Is...>) {
  return {{&OnePass<Is, Torus>...}};
}
constexpr Table<OneFn> kOne[2] = {OneTable<false>(std::make_integer_sequence<int, 256>{}),
                                  OneTable<true>(std::make_integer_sequence<int, 256>{})};

BandResult Run(const Band& b) {
  const int torus = b.geometry->torus ? 1 : 0;
  const OneFn one_pass = kOne[torus].at[b.rule.dead_below & 255];
  Acc acc;
  for (int64_t t = 0; t < b.count;) {
    // Blocks end at multiples of 64 vectors, where the turns take their extra step.
    const int64_t i = b.first + t;
    const int n = static_cast<int>(Smaller((i / kBlock + 1) * kBlock - i, b.count - t));
    one_pass(b, t, n, &acc);
    t += n;
  }
  acc.live.Flush();
  BandResult r;
  _mm512_storeu_si512(static_cast<void*>(r.fold), acc.fold);
  alignas(64) uint64_t lanes[8];
  _mm512_store_si512(static_cast<void*>(lanes), acc.live.wide);
  for (uint64_t v : lanes) r.live += v;
  r.compiled = kCompiledHere;
  return r;
}

}  // namespace
}  // namespace zelca::core::detail

#undef ZELCA_CORE_INLINE

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
