#pragma once
// The row loop shared by the packed kernels. K provides the vector type V,
// Load/Store of a Row, Left/Right (the neighbours' rows), Eval(table, l, r, d)
// (a three-input function of a run-time table), Select(u, t1, t0) (t1 where u,
// else t0), And, Xor, Add64, Rotl(v, n) (each lane rotated left by n, 0..63),
// Zero, and a live-cell counter: Count(acc, v) and Total(acc).
#include "packed.h"

namespace zelca::atlas::detail {

template <class K>
Fold StepRows(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule) {
  using V = typename K::V;
  Fold f;
  const V m = K::Load(mask);
  const V zero = K::Zero();
  V x_fold = zero;
  V s_fold = zero;
  typename K::Counter live{};
  K::Store(&out->row[0], zero);
  V d = K::Load(old.row[0]);
  V x = K::Load(old.row[1]);
  const int t0 = rule.dead_below;
  const int t1 = rule.live_below;
  for (int v = 1; v <= rows - 2; ++v) {
    const V u = K::Load(old.row[v + 1]);
    const V l = K::Left(x);
    const V r = K::Right(x);
    const V y = K::And(K::Select(u, K::Eval(t1, l, r, d), K::Eval(t0, l, r, d)), m);
    K::Store(&out->row[v], y);
    K::Count(&live, y);
    x_fold = K::Xor(x_fold, y);
    s_fold = K::Add64(s_fold, K::Rotl(y, v & 63));
    d = x;
    x = u;
  }
  K::Store(&out->row[rows - 1], zero);
  K::Store(&f.x, x_fold);
  K::Store(&f.s, s_fold);
  f.live = K::Total(live);
  return f;
}

}  // namespace zelca::atlas::detail
