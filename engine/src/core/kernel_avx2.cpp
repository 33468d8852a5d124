// The packed step with 256-bit AVX2 vectors (compiled with -mavx2, called only
// on processors that have it). A universe of at most 256 columns (stride 4)
// has a row in a vector: its words' neighbours are a permutation of the
// vector away, and it is stepped in blocks of rows by two passes of their
// own (the first stores each row's left and right neighbours and the half
// with the cell below live; the second makes the other half, the choice, the
// store, the count and the fold). Wider rows go through the generic step.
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

#define ZELCA_AVX2_INLINE inline __attribute__((always_inline))

using Fn = Tern<Avx2>;

// Rows a block of the two-row layout's passes: 64 vectors of two rows, one
// block of the fold.
constexpr int kRows = 2 * kFoldBlock;

struct RowBlock {
  __m256i left[kRows];
  __m256i right[kRows];
  __m256i half[kRows];
};

// The constants of a row (stride 4) in registers.
struct RowConsts {
  __m256i cols, shift, prev, next, next_shift, next_shift_right;
  explicit RowConsts(const Geometry& g) {
    cols = Avx2::Load(g.cols_mask);
    shift = Avx2::Load(g.narrow_shift);
    next_shift = Avx2::Load(g.narrow_next_shift);
    next_shift_right = _mm256_sub_epi64(_mm256_set1_epi64x(64), next_shift);
    // The lanes as pairs of 32-bit lanes, for vpermd.
    alignas(32) int32_t p[8], n[8];
    for (int k = 0; k < 4; ++k) {
      p[2 * k] = static_cast<int32_t>(2 * g.narrow_prev[k]);
      p[2 * k + 1] = p[2 * k] + 1;
      n[2 * k] = static_cast<int32_t>(2 * g.narrow_next[k]);
      n[2 * k + 1] = n[2 * k] + 1;
    }
    prev = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    next = _mm256_load_si256(reinterpret_cast<const __m256i*>(n));
  }
};

// A row's left and right neighbours (as the AVX-512 kernel's two-row layout).
template <bool Torus>
inline void RowNear(__m256i x, const RowConsts& k, __m256i* left, __m256i* right) {
  if constexpr (Torus) {
    const __m256i turned = _mm256_sllv_epi64(x, k.shift);
    const __m256i prev = _mm256_permutevar8x32_epi32(turned, k.prev);
    *left = _mm256_or_si256(_mm256_slli_epi64(x, 1), _mm256_srli_epi64(prev, 63));
    const __m256i next = _mm256_permutevar8x32_epi32(x, k.next);
    *right = _mm256_or_si256(_mm256_sllv_epi64(next, k.next_shift), _mm256_srlv_epi64(turned, k.next_shift_right));
  } else {
    const __m256i prev = _mm256_permute4x64_epi64(x, 0x93);  // x3 x0 x1 x2
    const __m256i next = _mm256_permute4x64_epi64(x, 0x39);  // x1 x2 x3 x0
    *left = _mm256_or_si256(_mm256_slli_epi64(x, 1), _mm256_srli_epi64(prev, 63));
    *right = _mm256_or_si256(_mm256_srli_epi64(x, 1), _mm256_slli_epi64(next, 63));
  }
}

// The first pass over rows r0 .. r0+n-1 of the band: the neighbours and the
// half with the cell below live (I).
template <int I, bool Torus>
void RowHalfPass(const Band& b, int64_t r0, int n, RowBlock* blk) {
  const RowConsts k(*b.geometry);
  const uint64_t* p = b.src + 4 * r0;
  for (int t = 0; t < n; ++t, p += 4) {
    __m256i left, right;
    RowNear<Torus>(Avx2::Load(p), k, &left, &right);
    blk->left[t] = left;
    blk->right[t] = right;
    blk->half[t] = Fn::F3<I>(left, right, Avx2::Load(p - 4));
  }
}

struct RowAcc {
  __m256i fold[2];  // the even and the odd rows' lanes
  Avx2::Counter live;
};

// The second pass: the half with the cell below dead (I), the choice, the
// store, the count and the fold (two rows a vector of the fold).
template <int I>
ZELCA_AVX2_INLINE __m256i RowFinal(const uint64_t* p, const RowBlock* blk, int t, __m256i cols) {
  const __m256i dead = Fn::F3<I>(blk->left[t], blk->right[t], Avx2::Load(p - 4));
  return Avx2::And(Avx2::Select(Avx2::Load(p + 4), blk->half[t], dead), cols);
}
// The running fold turned left by one and y xor-ed in.
ZELCA_AVX2_INLINE __m256i RunOn(__m256i run, __m256i y) {
  return Avx2::Xor(Avx2::Xor(_mm256_add_epi64(run, run), _mm256_srli_epi64(run, 63)), y);
}
template <int I>
void RowFinalPass(const Band& b, int64_t r0, int n, const RowBlock* blk, RowAcc* acc) {
  // In registers: the stores through vector pointers may alias anything.
  const __m256i cols = Avx2::Load(b.geometry->cols_mask);
  const uint64_t* p = b.src + 4 * r0;
  uint64_t* out = b.dst + 4 * r0;
  __m256i even = _mm256_setzero_si256();
  __m256i odd = _mm256_setzero_si256();
  Avx2::Counter live = acc->live;
  for (int t = 0; t < n; t += 2, p += 8, out += 8) {
    const __m256i y0 = RowFinal<I>(p, blk, t, cols);
    const __m256i y1 = RowFinal<I>(p + 4, blk, t + 1, cols);
    Avx2::Store(out, y0);
    Avx2::Store(out + 4, y1);
    Avx2::Count(&live, y0);
    Avx2::Count(&live, y1);
    even = RunOn(even, y0);
    odd = RunOn(odd, y1);
  }
  acc->live = live;
  // Rows r0 .. r0+n-1 are vectors r0/2 .. (r0+n)/2-1 of the band (n even).
  const int turn = Turn(b.first + (r0 + n) / 2 - 1);
  acc->fold[0] = Avx2::Xor(acc->fold[0], Avx2::Rotl(even, turn));
  acc->fold[1] = Avx2::Xor(acc->fold[1], Avx2::Rotl(odd, turn));
}

using RowHalfFn = void (*)(const Band&, int64_t, int, RowBlock*);
using RowFinalFn = void (*)(const Band&, int64_t, int, const RowBlock*, RowAcc*);
template <class F>
struct Table {
  F at[256];
};
template <bool Torus, int... Is>
constexpr Table<RowHalfFn> RowHalfTable(std::integer_sequence<int, Is...>) {
  return {{&RowHalfPass<Is, Torus>...}};
}
template <int... Is>
constexpr Table<RowFinalFn> RowFinalTable(std::integer_sequence<int, Is...>) {
  return {{&RowFinalPass<Is>...}};
}

// A word of the new generation that the band does not compute made 0 again
// and taken out of the count and the fold.
void Cut(uint64_t* w, int64_t vector, int lane, BandResult* r) {
  // Builtins, not the library's templates (which files compiled under other
  // flags share).
  const int turn = Turn(vector);
  r->live -= static_cast<uint64_t>(__builtin_popcountll(*w));
  r->fold[lane] ^= turn == 0 ? *w : (*w << turn) | (*w >> (64 - turn));
  *w = 0;
}

BandResult RunRows(const Band& b) {
  static constexpr Table<RowHalfFn> kHalf[2] = {RowHalfTable<false>(std::make_integer_sequence<int, 256>{}),
                                                RowHalfTable<true>(std::make_integer_sequence<int, 256>{})};
  static constexpr Table<RowFinalFn> kFinal = RowFinalTable(std::make_integer_sequence<int, 256>{});
  const RowHalfFn half_pass = kHalf[b.geometry->torus ? 1 : 0].at[b.rule.live_below & 255];
  const RowFinalFn final_pass = kFinal.at[b.rule.dead_below & 255];
  RowAcc acc;
  acc.fold[0] = acc.fold[1] = _mm256_setzero_si256();
  RowBlock blk;
  for (int64_t t = 0; t < b.count;) {
    // Blocks end where the fold's blocks do.
    const int64_t i = b.first + t;
    const int64_t n = Smaller((i / kFoldBlock + 1) * kFoldBlock - i, b.count - t);
    half_pass(b, 2 * t, static_cast<int>(2 * n), &blk);
    final_pass(b, 2 * t, static_cast<int>(2 * n), &blk, &acc);
    t += n;
  }
  BandResult r;
  Avx2::Store(r.fold, acc.fold[0]);
  Avx2::Store(r.fold + 4, acc.fold[1]);
  r.live = Avx2::Total(acc.live);
  r.compiled = Avx2::kCompiled;
  // The rows of the first and last vector outside the band's rows.
  for (int lane = 0; lane < 8; ++lane) {
    if (((b.first_lanes >> lane) & 1) == 0) Cut(b.dst + lane, b.first, lane, &r);
    if (((b.last_lanes >> lane) & 1) == 0) Cut(b.dst + 8 * (b.count - 1) + lane, b.first + b.count - 1, lane, &r);
  }
  return r;
}

}  // namespace

#undef ZELCA_AVX2_INLINE

BandResult StepBandAvx2(const Band& band) {
  return band.geometry->stride == 4 ? RunRows(band) : Generic<Avx2>::Run(band);
}

}  // namespace zelca::core::detail
