#pragma once
// The step shared by the AVX2 and portable packed kernels, one row a vector.
// K provides the vector type V, Load/Store of a Row, Left/Right (the
// neighbours' rows), Fn::F3<I>(a, b, c) (the three-input function of table I,
// see tern.h), Select(u, t1, t0) (t1 where u, else t0), And, Xor, Add64,
// Rotl(v, n) (each lane rotated left by n, 0..63), Zero, and a live-cell
// counter: Count(acc, v) and Total(acc).
//
// A half of the rule is chosen once a generation: a switch over the 256
// tables, each case a loop over all rows, so no branch is taken per row. The
// step goes in passes over the generation, all in the first level cache: the
// neighbours' rows, each half of the rule, then the choice between the
// halves with the count and the folds.
#include "atlas/packed.h"

namespace zelca::atlas::detail {

template <class K>
struct Passes {
  using V = typename K::V;
  V left[kGenSide];
  V right[kGenSide];
  V half[2][kGenSide];
};

// Row v of a half: the function of (left, right, above) for rows 1 .. rows-2.
template <class K, int I>
void HalfRows(const PackedGen& old, Passes<K>* ps, int which, int rows) {
  for (int v = 1; v <= rows - 2; ++v) {
    ps->half[which][v] = K::Fn::template F3<I>(ps->left[v], ps->right[v], K::Load(old.row[v - 1]));
  }
}

#define ZELCA_HR_CASE(i)                    \
  case (i):                                 \
    HalfRows<K, (i)>(old, ps, which, rows); \
    return;
#define ZELCA_HR_4(i) ZELCA_HR_CASE(i) ZELCA_HR_CASE(i + 1) ZELCA_HR_CASE(i + 2) ZELCA_HR_CASE(i + 3)
#define ZELCA_HR_16(i) ZELCA_HR_4(i) ZELCA_HR_4(i + 4) ZELCA_HR_4(i + 8) ZELCA_HR_4(i + 12)
#define ZELCA_HR_64(i) ZELCA_HR_16(i) ZELCA_HR_16(i + 16) ZELCA_HR_16(i + 32) ZELCA_HR_16(i + 48)

template <class K>
void HalfOf(int table, const PackedGen& old, Passes<K>* ps, int which, int rows) {
  switch (table & 255) {
    ZELCA_HR_64(0)
    ZELCA_HR_64(64)
    ZELCA_HR_64(128)
    ZELCA_HR_64(192)
  }
}

#undef ZELCA_HR_CASE
#undef ZELCA_HR_4
#undef ZELCA_HR_16
#undef ZELCA_HR_64

template <class K>
Fold StepRows(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule) {
  using V = typename K::V;
  Passes<K> ps;
  for (int v = 1; v <= rows - 2; ++v) {
    const V x = K::Load(old.row[v]);
    ps.left[v] = K::Left(x);
    ps.right[v] = K::Right(x);
  }
  HalfOf<K>(rule.dead_below, old, &ps, 0, rows);
  HalfOf<K>(rule.live_below, old, &ps, 1, rows);

  Fold f;
  const V m = K::Load(mask);
  V x_fold = K::Zero();
  V s_fold = K::Zero();
  typename K::Counter live{};
  out->row[0] = Row{};
  for (int v = 1; v <= rows - 2; ++v) {
    const V y = K::And(K::Select(K::Load(old.row[v + 1]), ps.half[1][v], ps.half[0][v]), m);
    K::Store(&out->row[v], y);
    K::Count(&live, y);
    x_fold = K::Xor(x_fold, y);
    s_fold = K::Add64(s_fold, K::Rotl(y, v & 63));
  }
  out->row[rows - 1] = Row{};
  K::Store(&f.x, x_fold);
  K::Store(&f.s, s_fold);
  f.live = K::Total(live);
  return f;
}

}  // namespace zelca::atlas::detail
