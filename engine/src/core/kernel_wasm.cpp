// The packed step with 128-bit WebAssembly SIMD (the browser's build, compiled
// with -msimd128). One pass over the vectors makes the new generation: the
// rule's half for the cell below dead is compiled in (one of 256 loops, from
// tern.h's logic); the difference of the two halves is applied from its table
// at run time as a polynomial over (left, right, above) (a xor of ands: eight
// coefficient vectors, fourteen operations), and taken where the cell below is
// live; then the store, the count and the hash's fold.
//
// Rows of at most 256 columns (a stride of 4 words: a vector of 8 words is two
// rows, a 128-bit register half a row) are walked row by row: each row is
// loaded once and kept for the row below as "above" and for the row above as
// "below", and the words beside a half row come from the other half by a
// shuffle. Wider rows go through the vectors with their neighbours loaded.
#include <wasm_simd128.h>

#include <utility>

#include "kernel.h"
#include "tern.h"

namespace zelca::core::detail {
namespace {

#if defined(__wasm_simd128__)
constexpr uint32_t kCompiledHere = 8;  // kCompiledWasmSimd
#else
constexpr uint32_t kCompiledHere = 0;
#endif

#define ZELCA_CORE_INLINE inline __attribute__((always_inline))

using V = v128_t;

struct Ops {
  using V = v128_t;
  static ZELCA_CORE_INLINE V Zero() { return wasm_i64x2_splat(0); }
  static ZELCA_CORE_INLINE V Ones() { return wasm_i64x2_splat(-1); }
  static ZELCA_CORE_INLINE V And(V a, V b) { return wasm_v128_and(a, b); }
  static ZELCA_CORE_INLINE V Or(V a, V b) { return wasm_v128_or(a, b); }
  static ZELCA_CORE_INLINE V Xor(V a, V b) { return wasm_v128_xor(a, b); }
  static ZELCA_CORE_INLINE V AndNot(V a, V b) { return wasm_v128_andnot(b, a); }  // ~a & b
};
using Fn = Tern<Ops>;

ZELCA_CORE_INLINE V Load(const uint64_t* p) { return wasm_v128_load(p); }
ZELCA_CORE_INLINE void Store(uint64_t* p, V v) { wasm_v128_store(p, v); }
ZELCA_CORE_INLINE V Shl(V a, int n) { return wasm_i64x2_shl(a, static_cast<uint32_t>(n)); }
ZELCA_CORE_INLINE V Shr(V a, int n) { return wasm_u64x2_shr(a, static_cast<uint32_t>(n)); }
// n in 0..63; for 0 both shifts are 0 and the result is a.
ZELCA_CORE_INLINE V Rotl(V a, int n) { return wasm_v128_or(Shl(a, n), Shr(a, (64 - n) & 63)); }

// The difference of the two halves (bit 4*left + 2*right + above of `table`)
// as a polynomial over GF(2): k[m] is the coefficient of the product of the
// inputs in m (bit 2: left, bit 1: right, bit 0: above), the xor over the
// subsets of m of the table's bits.
struct Poly {
  V k[8];
  explicit Poly(int table) {
    for (int m = 0; m < 8; ++m) {
      int c = 0;
      for (int s = 0; s < 8; ++s)
        if ((s & ~m) == 0) c ^= (table >> s) & 1;
      k[m] = wasm_i64x2_splat(c != 0 ? -1 : 0);
    }
  }
};
// (k0 ^ a k1 ^ r (k2 ^ a k3)) ^ l (k4 ^ a k5 ^ r (k6 ^ a k7)).
ZELCA_CORE_INLINE V Apply(const Poly& p, V l, V r, V a) {
  const V p0 = wasm_v128_xor(p.k[0], wasm_v128_and(a, p.k[1]));
  const V p1 = wasm_v128_xor(p.k[2], wasm_v128_and(a, p.k[3]));
  const V q0 = wasm_v128_xor(p.k[4], wasm_v128_and(a, p.k[5]));
  const V q1 = wasm_v128_xor(p.k[6], wasm_v128_and(a, p.k[7]));
  const V pp = wasm_v128_xor(p0, wasm_v128_and(r, p1));
  const V qq = wasm_v128_xor(q0, wasm_v128_and(r, q1));
  return wasm_v128_xor(pp, wasm_v128_and(l, qq));
}

// The new state of a register of cells: the compiled half, changed where
// the cell below is live and the halves differ.
template <int I>
ZELCA_CORE_INLINE V Rule(const Poly& diff, V left, V right, V above, V below) {
  return wasm_v128_xor(Fn::F3<I>(left, right, above), wasm_v128_and(below, Apply(diff, left, right, above)));
}

// Live cells: byte counts of up to 31 registers (at most 8 each) summed in
// bytes, then widened into two 64-bit sums. The walks flush it between
// vectors (a branch among a vector's operations would keep the compiler
// from seeing the turn's shifts as uniform ones).
struct Counter {
  V bytes = wasm_i64x2_splat(0);
  V wide = wasm_i64x2_splat(0);
  int pending = 0;
  ZELCA_CORE_INLINE void Flush() {
    const V quads = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(bytes));
    wide =
        wasm_i64x2_add(wide, wasm_i64x2_add(wasm_u64x2_extend_low_u32x4(quads), wasm_u64x2_extend_high_u32x4(quads)));
    bytes = wasm_i64x2_splat(0);
    pending = 0;
  }
  ZELCA_CORE_INLINE void Add(V v) {
    bytes = wasm_i8x16_add(bytes, wasm_i8x16_popcnt(v));
    ++pending;
  }
  // Between vectors: room for one more vector's 4 registers.
  ZELCA_CORE_INLINE void Settle() {
    if (pending > 27) Flush();
  }
  uint64_t Total() {
    Flush();
    return static_cast<uint64_t>(wasm_i64x2_extract_lane(wide, 0)) +
           static_cast<uint64_t>(wasm_i64x2_extract_lane(wide, 1));
  }
};

// The fold of the hash (fold.h): lanes 2q and 2q+1 in fold[q].
struct Acc {
  V fold[4] = {wasm_i64x2_splat(0), wasm_i64x2_splat(0), wasm_i64x2_splat(0), wasm_i64x2_splat(0)};
  Counter live;
};

// The walks compute every lane of every vector; the lanes of the band's first
// and last vector that are left out (a row of a pair) are cleared afterwards
// and taken back out of the count and the fold, so that the walks' loops
// have no branch.
void ClearLeftOut(const Band& b, int64_t i, unsigned lanes, BandResult* r) {
  uint64_t* out = b.dst + 8 * (i - b.first);
  const int turn = Turn(i);
  for (int lane = 0; lane < 8; ++lane) {
    if (((lanes >> lane) & 1u) != 0) continue;
    const uint64_t w = out[lane];
    r->live -= static_cast<uint64_t>(__builtin_popcountll(w));
    r->fold[lane] ^= turn == 0 ? w : (w << turn) | (w >> (64 - turn));
    out[lane] = 0;
  }
}

// Rows of a stride of 4 words, two a vector.
template <int I, bool Torus>
void RowPairs(const Band& b, const Poly& rule_diff, Acc* acc) {
  const Geometry& geo = *b.geometry;
  const V zero = wasm_i64x2_splat(0);
  const V cols_a = Load(geo.cols_mask);
  const V cols_b = Load(geo.cols_mask + 2);
  const V wrap_left_a = Load(geo.wrap_left);
  const V wrap_right_a = Load(geo.wrap_right);
  const V wrap_right_b = Load(geo.wrap_right + 2);
  const int64_t last_word = geo.last_word;
  const int last_bit = geo.last_bit;
  const int64_t first = b.first;
  const int64_t last = b.first + b.count - 1;
  // In registers (the stores may alias anything in memory).
  const Poly diff = rule_diff;
  const uint64_t* p = b.src;
  uint64_t* out = b.dst;
  V up_a = Load(p - 4), up_b = Load(p - 2);
  V a = Load(p), bb = Load(p + 2);
  V fold[4] = {acc->fold[0], acc->fold[1], acc->fold[2], acc->fold[3]};
  Counter live = acc->live;
  for (int64_t i = first; i <= last; ++i) {
    const int turn = Turn(i);
    for (int h = 0; h < 2; ++h, p += 4, out += 4) {
      const V down_a = Load(p + 4), down_b = Load(p + 6);
      // Words 1 and 2 of the row: the word after the first half, before the second.
      const V mid = wasm_i64x2_shuffle(a, bb, 1, 2);
      V left_a = wasm_v128_or(Shl(a, 1), Shr(wasm_i64x2_shuffle(zero, a, 0, 2), 63));
      V right_a = wasm_v128_or(Shr(a, 1), Shl(mid, 63));
      const V left_b = wasm_v128_or(Shl(bb, 1), Shr(mid, 63));
      V right_b = wasm_v128_or(Shr(bb, 1), Shl(wasm_i64x2_shuffle(bb, zero, 1, 2), 63));
      if constexpr (Torus) {
        // Column 0's left neighbour is the last column; the last column's
        // right neighbour is column 0.
        // (Word 0 is in the first half: the second never wraps to the left.)
        left_a = wasm_v128_or(left_a, wasm_v128_and(Shr(Load(p + last_word), last_bit), wrap_left_a));
        right_a = wasm_v128_or(right_a, Shl(wasm_v128_and(Load(p - last_word), wrap_right_a), last_bit));
        right_b = wasm_v128_or(right_b, Shl(wasm_v128_and(Load(p + 2 - last_word), wrap_right_b), last_bit));
      }
      const V y_a = wasm_v128_and(Rule<I>(diff, left_a, right_a, up_a, down_a), cols_a);
      const V y_b = wasm_v128_and(Rule<I>(diff, left_b, right_b, up_b, down_b), cols_b);
      Store(out, y_a);
      Store(out + 2, y_b);
      live.Add(y_a);
      live.Add(y_b);
      fold[2 * h] = wasm_v128_xor(fold[2 * h], Rotl(y_a, turn));
      fold[2 * h + 1] = wasm_v128_xor(fold[2 * h + 1], Rotl(y_b, turn));
      up_a = a;
      up_b = bb;
      a = down_a;
      bb = down_b;
    }
    live.Settle();
  }
  for (int q = 0; q < 4; ++q) acc->fold[q] = fold[q];
  acc->live = live;
}

// Rows of 8k words, a vector a part of a row (chunk j = i % chunks).
template <int I, bool Torus>
void Vectors(const Band& b, const Poly& rule_diff, Acc* acc) {
  const Geometry& geo = *b.geometry;
  const uint64_t* const cols_mask = geo.cols_mask;
  const uint64_t* const keep_prev = geo.keep_prev;
  const uint64_t* const keep_next = geo.keep_next;
  const uint64_t* const wrap_left = geo.wrap_left;
  const uint64_t* const wrap_right = geo.wrap_right;
  const int64_t stride = geo.stride;
  const int chunks = geo.chunks;
  const int64_t last_word = geo.last_word;
  const int last_bit = geo.last_bit;
  const int64_t first = b.first;
  const int64_t last = b.first + b.count - 1;
  // In registers (the stores may alias anything in memory).
  const Poly diff = rule_diff;
  const uint64_t* p = b.src;
  uint64_t* out = b.dst;
  int j = static_cast<int>(first % chunks);
  V fold[4] = {acc->fold[0], acc->fold[1], acc->fold[2], acc->fold[3]};
  Counter live = acc->live;
  for (int64_t i = first; i <= last; ++i) {
    const int turn = Turn(i);
    for (int q = 0; q < 4; ++q, p += 2, out += 2) {
      const int at = 8 * j + 2 * q;
      const V x = Load(p);
      const V prev = wasm_v128_and(Load(p - 1), Load(keep_prev + at));
      const V next = wasm_v128_and(Load(p + 1), Load(keep_next + at));
      V left = wasm_v128_or(Shl(x, 1), Shr(prev, 63));
      V right = wasm_v128_or(Shr(x, 1), Shl(next, 63));
      if constexpr (Torus) {
        left = wasm_v128_or(left, wasm_v128_and(Shr(Load(p + last_word), last_bit), Load(wrap_left + at)));
        right = wasm_v128_or(right, Shl(wasm_v128_and(Load(p - last_word), Load(wrap_right + at)), last_bit));
      }
      const V y = wasm_v128_and(Rule<I>(diff, left, right, Load(p - stride), Load(p + stride)), Load(cols_mask + at));
      Store(out, y);
      live.Add(y);
      fold[q] = wasm_v128_xor(fold[q], Rotl(y, turn));
    }
    live.Settle();
    if (++j == chunks) j = 0;
  }
  for (int q = 0; q < 4; ++q) acc->fold[q] = fold[q];
  acc->live = live;
}

using PassFn = void (*)(const Band&, const Poly&, Acc*);

// The 256 compiled loops of a walk, by truth table (a plain array: no
// library template shared with files compiled under other flags).
struct Table {
  PassFn at[256];
};
template <bool Torus, int... Is>
constexpr Table RowPairTable(std::integer_sequence<int, Is...>) {
  return {{&RowPairs<Is, Torus>...}};
}
template <bool Torus, int... Is>
constexpr Table VectorTable(std::integer_sequence<int, Is...>) {
  return {{&Vectors<Is, Torus>...}};
}
constexpr Table kRowPairs[2] = {RowPairTable<false>(std::make_integer_sequence<int, 256>{}),
                                RowPairTable<true>(std::make_integer_sequence<int, 256>{})};
constexpr Table kVectors[2] = {VectorTable<false>(std::make_integer_sequence<int, 256>{}),
                               VectorTable<true>(std::make_integer_sequence<int, 256>{})};

BandResult Run(const Band& b) {
  const int torus = b.geometry->torus ? 1 : 0;
  const int dead = b.rule.dead_below & 255;
  const Poly diff((b.rule.dead_below ^ b.rule.live_below) & 255);
  const PassFn pass = b.geometry->stride == 4 ? kRowPairs[torus].at[dead] : kVectors[torus].at[dead];
  Acc acc;
  if (b.count > 0) pass(b, diff, &acc);
  BandResult r;
  for (int q = 0; q < 4; ++q) Store(r.fold + 2 * q, acc.fold[q]);
  r.live = acc.live.Total();
  r.compiled = kCompiledHere;
  if (b.count > 0) {
    const int64_t last = b.first + b.count - 1;
    if (b.count == 1) {
      ClearLeftOut(b, b.first, b.first_lanes & b.last_lanes, &r);
    } else {
      ClearLeftOut(b, b.first, b.first_lanes, &r);
      ClearLeftOut(b, last, b.last_lanes, &r);
    }
  }
  return r;
}

}  // namespace

BandResult StepBandWasm(const Band& band) { return Run(band); }

}  // namespace zelca::core::detail

#undef ZELCA_CORE_INLINE
