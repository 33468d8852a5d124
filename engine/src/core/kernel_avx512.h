#pragma once
// The packed step with 512-bit AVX-512 vectors, included by the two files
// that compile it: kernel_avx512.cpp (-mavx512f -mavx512bw -mavx512vl) and
// kernel_avx512_popcnt.cpp (also -mavx512vpopcntdq -mavx512vbmi2: the count
// with vpopcntq and the neighbours with the funnel shifts vpshldq/vpshrdq).
// Everything here is in an anonymous namespace, so each file keeps the copy
// compiled with its own flags.
//
// A vector is 8 words: two rows of a universe of at most 256 columns (the
// two-row layout: a word's neighbours in its row are lanes of the same
// vector, found by one permutation each; on a torus the last column's word,
// turned, gives the wrapped bits to the same permutation and a funnel
// shift), or a part of a wider row (its neighbours in the vectors beside
// it). One pass over the vectors makes the new generation: the rule's half
// for the cell below dead is one vpternlog whose truth table is part of the
// instruction (the pass is chosen from 256 compiled loops a layout and
// topology); the half for the cell below live is applied from its table at
// run time (eight constant vectors, seven vpternlog: compiling both halves
// in would take 65536 loops); one more vpternlog chooses by the cell below;
// then the columns' mask, the store, the count and the hash's fold (a running
// xor turned by one bit a vector, two vectors a turn).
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

// The walk of a wide pass along its vectors: p the current vector's words, j
// its chunk, m the chunk's masks; `before`, `x`, `after` the vectors in a row.
#define ZELCA_CORE_WALK_BEGIN                                                   \
  const Tables g(*b.geometry);                                                  \
  const uint64_t* p = b.src + 8 * t0;                                           \
  const int64_t stride = b.geometry->stride;                                    \
  const int chunks = b.geometry->chunks;                                        \
  const int64_t last_word = b.geometry->last_word;                              \
  const int last_chunk = b.geometry->last_word / 8;                             \
  int j = static_cast<int>((b.first + t0) % chunks);                            \
  Masks m = MasksOf(g, j);                                                      \
  const __m128i wrap_left_shift = _mm_cvtsi32_si128(63 - b.geometry->last_bit); \
  const __m128i wrap_right_shift = _mm_cvtsi32_si128(b.geometry->last_bit);     \
  __m512i before = Load(p - 8);                                                 \
  __m512i x = Load(p);
// In a wide row only the first chunk and those from the last column's on
// have masks of their own; the ones between keep every lane and wrap none.
#define ZELCA_CORE_WALK_NEXT       \
  before = x;                      \
  x = after;                       \
  p += 8;                          \
  if (++j == chunks) j = 0;        \
  if (j == 0 || j >= last_chunk) { \
    m = MasksOf(g, j);             \
  } else if (j == 1) {             \
    m = {0xFF, 0xFF, 0, 0};        \
  }

// The half with the cell below live as a function whose truth table is
// known only at run time: eight constant vectors (all ones where the table's
// bit is 1) chosen by `above`, then `right`, then `left`, seven vpternlog.
struct RuntimeHalf {
  __m512i c[8];
  // Made in registers: lane k of `bits` is all ones where bit k of the table is 1.
  explicit RuntimeHalf(int table) {
    const __m512i bits = _mm512_srai_epi64(
        _mm512_sllv_epi64(_mm512_set1_epi64(table), _mm512_setr_epi64(63, 62, 61, 60, 59, 58, 57, 56)), 63);
    c[0] = _mm512_permutexvar_epi64(_mm512_set1_epi64(0), bits);
    c[1] = _mm512_permutexvar_epi64(_mm512_set1_epi64(1), bits);
    c[2] = _mm512_permutexvar_epi64(_mm512_set1_epi64(2), bits);
    c[3] = _mm512_permutexvar_epi64(_mm512_set1_epi64(3), bits);
    c[4] = _mm512_permutexvar_epi64(_mm512_set1_epi64(4), bits);
    c[5] = _mm512_permutexvar_epi64(_mm512_set1_epi64(5), bits);
    c[6] = _mm512_permutexvar_epi64(_mm512_set1_epi64(6), bits);
    c[7] = _mm512_permutexvar_epi64(_mm512_set1_epi64(7), bits);
  }
};
// vpternlog overwrites its first operand, so each step below puts first a
// value that is not used again (the truth tables reordered to match), which
// spares the copies of the inputs that are.
// "b ? c : a" with a first.
constexpr int kChooseBC = 0xB8;
// "b ? a : c" with a first.
constexpr int kChooseBA = 0xE2;
// The truth table I over (left, right, above) read with above first.
constexpr int AboveFirst(int table) {
  int t = 0;
  for (int code = 0; code < 8; ++code) {
    const int left = (code >> 2) & 1, right = (code >> 1) & 1, above = code & 1;
    if (((table >> code) & 1) != 0) t |= 1 << (4 * above + 2 * left + right);
  }
  return t;
}

ZELCA_CORE_INLINE __m512i Apply(const RuntimeHalf& h, __m512i left, __m512i right, __m512i above) {
  const __m512i u0 = _mm512_ternarylogic_epi64(above, h.c[1], h.c[0], 0xCA);
  const __m512i v0 = _mm512_ternarylogic_epi64(above, h.c[3], h.c[2], 0xCA);
  const __m512i u1 = _mm512_ternarylogic_epi64(above, h.c[5], h.c[4], 0xCA);
  const __m512i v1 = _mm512_ternarylogic_epi64(above, h.c[7], h.c[6], 0xCA);
  const __m512i g0 = _mm512_ternarylogic_epi64(u0, right, v0, kChooseBC);
  const __m512i g1 = _mm512_ternarylogic_epi64(u1, right, v1, kChooseBC);
  return _mm512_ternarylogic_epi64(g0, left, g1, kChooseBC);
}

// The new state of a vector's cells from its neighbours: the half with the
// cell below dead compiled in (I), the other applied from its table, the
// choice by the cell below, the columns' mask.
template <int I>
ZELCA_CORE_INLINE __m512i Rule(const RuntimeHalf& h, __m512i left, __m512i right, __m512i above, __m512i below,
                               __m512i cols) {
  const __m512i alive = Apply(h, left, right, above);
  constexpr int kDead = AboveFirst(I);  // a constant expression, as the instruction's immediate must be
  const __m512i dead = _mm512_ternarylogic_epi64(above, left, right, kDead);
  return _mm512_and_si512(_mm512_ternarylogic_epi64(alive, below, dead, kChooseBA), cols);
}

// (a << c) | (b >> (64 - c)) lane by lane, c in 0..63.
ZELCA_CORE_INLINE __m512i FunnelLeft(__m512i a, __m512i b, __m512i c, __m512i c_right) {
#if defined(__AVX512VBMI2__)
  (void)c_right;
  return _mm512_shldv_epi64(a, b, c);
#else
  return _mm512_or_si512(_mm512_sllv_epi64(a, c), _mm512_srlv_epi64(b, c_right));  // a shift by 64 gives 0
#endif
}

// The fold's run of vectors turned by Turn(last) and xor-ed into the fold.
ZELCA_CORE_INLINE __m512i FoldIn(__m512i fold, __m512i run, int64_t last) {
  return _mm512_xor_si512(fold, _mm512_rolv_epi64(run, _mm512_set1_epi64(Turn(last))));
}

// The constants of the two-row layout (stride 4), in registers.
struct Narrow {
  __m512i cols, shift, prev, next, next_shift, next_shift_right;
  explicit Narrow(const Geometry& g)
      : cols(Load(g.cols_mask)),
        shift(Load(g.narrow_shift)),
        prev(Load(g.narrow_prev)),
        next(Load(g.narrow_next)),
        next_shift(Load(g.narrow_next_shift)),
        next_shift_right(_mm512_sub_epi64(_mm512_set1_epi64(64), next_shift)) {}
};

// A vector of two rows (stride 4): its words' neighbours are in the vector
// itself, the rows above and below a half vector away.
template <int I, bool Torus>
ZELCA_CORE_INLINE __m512i NarrowVector(const uint64_t* p, const Narrow& k, const RuntimeHalf& h) {
  const __m512i x = Load(p);
  __m512i left, right;
  if constexpr (Torus) {
    // The last column's word turned so that the last column is its top bit:
    // the bit that enters word 0 from the left, and the word whose low bits
    // enter the last column's word from the right together with column 0.
    const __m512i turned = _mm512_sllv_epi64(x, k.shift);
    left = ShiftInLeft(x, _mm512_permutexvar_epi64(k.prev, turned));
    right = FunnelLeft(_mm512_permutexvar_epi64(k.next, x), turned, k.next_shift, k.next_shift_right);
  } else {
    // The words moved by one lane; what enters a row's first and last word
    // from the other row lands in the border columns, which are not computed.
    left = ShiftInLeft(x, _mm512_alignr_epi64(x, x, 7));
    right = ShiftInRight(x, _mm512_alignr_epi64(x, x, 1));
  }
  return Rule<I>(h, left, right, Load(p - 4), Load(p + 4), k.cols);
}

// The narrow step of a whole band, two vectors a turn, in runs that end
// where the fold's blocks do; the band's first and last vector keep only
// their computed rows (a bounded universe's border rows are 0).
template <int I, bool Torus>
void NarrowBand(const Band& b, Acc* acc) {
  const Narrow k(*b.geometry);
  const RuntimeHalf live_below(b.rule.live_below);
  const uint64_t* p = b.src;
  uint64_t* out = b.dst;
  const uint8_t first_lanes = b.first_lanes;
  const uint8_t last_lanes = b.last_lanes;
  const int64_t end = b.first + b.count;
  __m512i fold = acc->fold;
  Counter live = acc->live;
  // One vector alone, its lanes outside `keep` 0.
  const auto one = [&](__m512i* run, __mmask8 keep) {
    const __m512i y = _mm512_maskz_mov_epi64(keep, NarrowVector<I, Torus>(p, k, live_below));
    _mm512_storeu_si512(static_cast<void*>(out), y);
    live.Add(y);
    *run = _mm512_xor_si512(_mm512_rol_epi64(*run, 1), y);
    p += 8;
    out += 8;
  };
  for (int64_t i = b.first; i < end;) {
    const int64_t run_end = Smaller((i / kFoldBlock + 1) * kFoldBlock, end);
    const bool trim_last = run_end == end && last_lanes != 0xFF;
    const int64_t plain_end = trim_last ? run_end - 1 : run_end;
    __m512i run = _mm512_setzero_si512();
    if (i == b.first && first_lanes != 0xFF && i < plain_end) {
      one(&run, first_lanes);
      ++i;
    }
    for (; i + 1 < plain_end; i += 2) {
      const __m512i y0 = NarrowVector<I, Torus>(p, k, live_below);
      const __m512i y1 = NarrowVector<I, Torus>(p + 8, k, live_below);
      _mm512_storeu_si512(static_cast<void*>(out), y0);
      _mm512_storeu_si512(static_cast<void*>(out + 8), y1);
      live.Add(y0);
      live.Add(y1);
      run = _mm512_ternarylogic_epi64(_mm512_rol_epi64(run, 2), _mm512_rol_epi64(y0, 1), y1, 0x96);
      p += 16;
      out += 16;
    }
    if (i < plain_end) {
      one(&run, 0xFF);
      ++i;
    }
    if (trim_last) {
      one(&run, static_cast<__mmask8>(i == b.first ? first_lanes & last_lanes : last_lanes));
      ++i;
    }
    fold = FoldIn(fold, run, run_end - 1);
  }
  acc->fold = fold;
  acc->live = live;
}

// A wide pass (a row of 8k words, a vector a part of it) over vectors t0 ..
// t0+n-1 of the band (all in one block of the fold).
template <int I, bool Torus>
void WidePass(const Band& b, int64_t t0, int n, Acc* acc) {
  ZELCA_CORE_WALK_BEGIN
  // Made here, in registers (the stores may alias anything in memory).
  const RuntimeHalf live_below(b.rule.live_below);
  const uint64_t* const cols_mask = b.geometry->cols_mask;
  __m512i cols = Load(cols_mask + 8 * j);
  uint64_t* out = b.dst + 8 * t0;
  __m512i run = _mm512_setzero_si512();
  Counter live = acc->live;
  for (int t = 0; t < n; ++t) {
    const __m512i after = Load(p + 8);
    __m512i left, right;
    Near<Torus>(last_word, p, before, x, after, m, wrap_left_shift, wrap_right_shift, &left, &right);
    const __m512i y = Rule<I>(live_below, left, right, Load(p - stride), Load(p + stride), cols);
    _mm512_storeu_si512(static_cast<void*>(out + 8 * t), y);
    live.Add(y);
    run = _mm512_xor_si512(_mm512_rol_epi64(run, 1), y);
    ZELCA_CORE_WALK_NEXT
    if (j == 0 || j >= last_chunk || j == 1) cols = Load(cols_mask + 8 * j);
  }
  acc->fold = FoldIn(acc->fold, run, b.first + t0 + n - 1);
  acc->live = live;
}

#undef ZELCA_CORE_WALK_BEGIN
#undef ZELCA_CORE_WALK_NEXT

// The 256 compiled loops of each layout and topology, by truth table (plain
// arrays: no library template shared with files compiled under other flags).
using BandFn = void (*)(const Band&, Acc*);
using PassFn = void (*)(const Band&, int64_t, int, Acc*);
template <class Fn>
struct Table {
  Fn at[256];
};
template <bool Torus, int... Is>
constexpr Table<BandFn> NarrowTable(std::integer_sequence<int, Is...>) {
  return {{&NarrowBand<Is, Torus>...}};
}
template <bool Torus, int... Is>
constexpr Table<PassFn> WideTable(std::integer_sequence<int, Is...>) {
  return {{&WidePass<Is, Torus>...}};
}
constexpr Table<BandFn> kNarrow[2] = {NarrowTable<false>(std::make_integer_sequence<int, 256>{}),
                                      NarrowTable<true>(std::make_integer_sequence<int, 256>{})};
constexpr Table<PassFn> kWide[2] = {WideTable<false>(std::make_integer_sequence<int, 256>{}),
                                    WideTable<true>(std::make_integer_sequence<int, 256>{})};

BandResult Run(const Band& b) {
  const int torus = b.geometry->torus ? 1 : 0;
  Acc acc;
  if (b.geometry->stride == 4) {
    kNarrow[torus].at[b.rule.dead_below & 255](b, &acc);
  } else {
    const PassFn pass = kWide[torus].at[b.rule.dead_below & 255];
    for (int64_t t = 0; t < b.count;) {
      // Passes end where the fold's blocks do.
      const int64_t i = b.first + t;
      const int n = static_cast<int>(Smaller((i / kFoldBlock + 1) * kFoldBlock - i, b.count - t));
      pass(b, t, n, &acc);
      t += n;
    }
  }
  acc.live.Flush();
  // The lanes taken out in registers (a load of part of a vector just
  // stored would wait for the store).
  BandResult r;
  const __m256i lo = _mm512_castsi512_si256(acc.fold);
  const __m256i hi = _mm512_extracti64x4_epi64(acc.fold, 1);
  r.fold[0] = static_cast<uint64_t>(_mm256_extract_epi64(lo, 0));
  r.fold[1] = static_cast<uint64_t>(_mm256_extract_epi64(lo, 1));
  r.fold[2] = static_cast<uint64_t>(_mm256_extract_epi64(lo, 2));
  r.fold[3] = static_cast<uint64_t>(_mm256_extract_epi64(lo, 3));
  r.fold[4] = static_cast<uint64_t>(_mm256_extract_epi64(hi, 0));
  r.fold[5] = static_cast<uint64_t>(_mm256_extract_epi64(hi, 1));
  r.fold[6] = static_cast<uint64_t>(_mm256_extract_epi64(hi, 2));
  r.fold[7] = static_cast<uint64_t>(_mm256_extract_epi64(hi, 3));
  r.live = static_cast<uint64_t>(_mm512_reduce_add_epi64(acc.live.wide));
  r.compiled = kCompiledHere;
  return r;
}

}  // namespace
}  // namespace zelca::core::detail

#undef ZELCA_CORE_INLINE

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
