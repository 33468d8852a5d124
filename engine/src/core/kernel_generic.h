#pragma once
// The packed step for vector types of 1, 2 or 4 words (the portable, AVX2 and
// WebAssembly kernels), included by each kernel's file and internal to it
// (everything here is in an anonymous namespace: each file compiled with its
// own flags keeps its own copy).
//
// A generation goes in blocks of up to 64 vectors of 8 words. The rule's two
// halves are functions of (left, right, above) whose truth tables are part of
// the code: one half is chosen from 256 compiled loops for the block's first
// pass, which keeps it in the first level cache; the second pass computes the
// other half, chooses between them by the cell below, and counts and folds
// the new words as it stores them.
#include <utility>

#include "kernel.h"
#include "tern.h"

namespace zelca::core::detail {
namespace {

constexpr int kBlock = 64;

// K: V, kWords (words a vector), Load/Store (unaligned), And, Or, Xor,
// AndNot, Zero, Ones, Set1(uint64_t), Shl(V, n), Shr(V, n), Rotl(V, n),
// Select(u, t1, t0) (t1 where u, else t0), Counter with Count(c, v) and
// Total(c), and kCompiled.
template <class K>
struct Generic {
  using V = typename K::V;
  using Fn = Tern<K>;
  static constexpr int W = K::kWords;
  static constexpr int kSub = 8 / W;

  struct Neighbours {
    V left, right, above;
  };

  // The geometry's fields, copied into registers: the stores through vector
  // pointers may alias anything, so fields read from memory would be read
  // again after every store.
  struct Local {
    const uint64_t* keep_prev;
    const uint64_t* keep_next;
    const uint64_t* wrap_left;
    const uint64_t* wrap_right;
    const uint64_t* cols_mask;
    int64_t stride;
    int64_t last_word;
    int last_bit;
    int chunks;
    explicit Local(const Geometry& g)
        : keep_prev(g.keep_prev),
          keep_next(g.keep_next),
          wrap_left(g.wrap_left),
          wrap_right(g.wrap_right),
          cols_mask(g.cols_mask),
          stride(g.stride),
          last_word(g.last_word),
          last_bit(g.last_bit),
          chunks(g.chunks) {}
  };

  template <bool Torus>
  static Neighbours Near(const Local& g, const uint64_t* w, int lane0) {
    const V x = K::Load(w);
    const V prev = K::And(K::Load(w - 1), K::Load(g.keep_prev + lane0));
    const V next = K::And(K::Load(w + 1), K::Load(g.keep_next + lane0));
    V left = K::Or(K::Shl(x, 1), K::Shr(prev, 63));
    V right = K::Or(K::Shr(x, 1), K::Shl(next, 63));
    if constexpr (Torus) {
      // Column 0's left neighbour is the last column; the last column's
      // right neighbour is column 0.
      left = K::Or(left, K::And(K::Shr(K::Load(w + g.last_word), g.last_bit), K::Load(g.wrap_left + lane0)));
      right = K::Or(right, K::Shl(K::And(K::Load(w - g.last_word), K::Load(g.wrap_right + lane0)), g.last_bit));
    }
    return {left, right, K::Load(w - g.stride)};
  }

  // The half of a block's vectors with the cell below live, between the passes.
  struct HalfBlock {
    V v[kBlock * kSub];
  };

  struct Acc {
    V fold[kSub];
    typename K::Counter live{};
  };

  // The first pass: the half for the cell below live, of vectors t0 .. t0+n-1 of the band.
  template <int I, bool Torus>
  static void HalfPass(const Band& b, int64_t t0, int n, HalfBlock* half) {
    const Local g(*b.geometry);
    int64_t i = b.first + t0;
    for (int t = 0; t < n; ++t, ++i) {
      const int j = g.chunks == 1 ? 0 : static_cast<int>(i % g.chunks);
      const uint64_t* p = b.src + 8 * (t0 + t);
      for (int q = 0; q < kSub; ++q) {
        const Neighbours nb = Near<Torus>(g, p + q * W, 8 * j + q * W);
        half->v[t * kSub + q] = Fn::template F3<I>(nb.left, nb.right, nb.above);
      }
    }
  }

  // The second pass: the other half, the choice, the store, the count and the fold.
  template <int I, bool Torus>
  static void FinalPass(const Band& b, int64_t t0, int n, const HalfBlock* half, Acc* acc) {
    const Local g(*b.geometry);
    const int64_t first = b.first;
    const unsigned first_lanes = b.first_lanes;
    const unsigned last_lanes = b.last_lanes;
    int64_t i = first + t0;
    const int64_t last = first + b.count - 1;
    for (int t = 0; t < n; ++t, ++i) {
      const int j = g.chunks == 1 ? 0 : static_cast<int>(i % g.chunks);
      const uint64_t* p = b.src + 8 * (t0 + t);
      uint64_t* out = b.dst + 8 * (t0 + t);
      unsigned lanes = 0xFF;
      if (i == first) lanes &= first_lanes;
      if (i == last) lanes &= last_lanes;
      const int turn = Turn(i);
      for (int q = 0; q < kSub; ++q) {
        const Neighbours nb = Near<Torus>(g, p + q * W, 8 * j + q * W);
        const V dead = Fn::template F3<I>(nb.left, nb.right, nb.above);
        const V below = K::Load(p + q * W + g.stride);
        V y = K::And(K::Select(below, half->v[t * kSub + q], dead), K::Load(g.cols_mask + 8 * j + q * W));
        if (((lanes >> (q * W)) & 1u) == 0) y = K::Zero();
        K::Store(out + q * W, y);
        K::Count(&acc->live, y);
        acc->fold[q] = K::Xor(acc->fold[q], K::Rotl(y, turn));
      }
    }
  }

  using HalfFn = void (*)(const Band&, int64_t, int, HalfBlock*);
  using FinalFn = void (*)(const Band&, int64_t, int, const HalfBlock*, Acc*);

  // The 256 compiled loops of a pass, by truth table (a plain array: no
  // library template shared with files compiled under other flags).
  template <class Fn>
  struct Table {
    Fn at[256];
  };
  template <bool Torus, int... Is>
  static constexpr Table<HalfFn> HalfTable(std::integer_sequence<int, Is...>) {
    return {{&HalfPass<Is, Torus>...}};
  }
  template <bool Torus, int... Is>
  static constexpr Table<FinalFn> FinalTable(std::integer_sequence<int, Is...>) {
    return {{&FinalPass<Is, Torus>...}};
  }

  static BandResult Run(const Band& b) {
    static constexpr Table<HalfFn> kHalf[2] = {HalfTable<false>(std::make_integer_sequence<int, 256>{}),
                                               HalfTable<true>(std::make_integer_sequence<int, 256>{})};
    static constexpr Table<FinalFn> kFinal[2] = {FinalTable<false>(std::make_integer_sequence<int, 256>{}),
                                                 FinalTable<true>(std::make_integer_sequence<int, 256>{})};
    const int torus = b.geometry->torus ? 1 : 0;
    const HalfFn half_pass = kHalf[torus].at[b.rule.live_below & 255];
    const FinalFn final_pass = kFinal[torus].at[b.rule.dead_below & 255];
    Acc acc;
    for (V& f : acc.fold) f = K::Zero();
    HalfBlock half;
    for (int64_t t = 0; t < b.count;) {
      const int n = static_cast<int>(Smaller(kBlock, b.count - t));
      half_pass(b, t, n, &half);
      final_pass(b, t, n, &half, &acc);
      t += n;
    }
    BandResult r;
    for (int q = 0; q < kSub; ++q) K::Store(r.fold + q * W, acc.fold[q]);
    r.live = K::Total(acc.live);
    r.compiled = K::kCompiled;
    return r;
  }
};

}  // namespace
}  // namespace zelca::core::detail
