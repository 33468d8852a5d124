// The packed step on plain 64-bit words.
#include <bit>

#include "atlas/packed_kernel.h"
#include "atlas/tern.h"

namespace zelca::atlas::detail {

namespace {

struct Words {
  using V = Row;
  static V Zero() { return Row{}; }
  static V Ones() { return Row{{~0ULL, ~0ULL, ~0ULL, ~0ULL}}; }
#define ZELCA_LANEWISE(name, expr)                    \
  static V name(V a, V b) {                           \
    V r;                                              \
    for (int k = 0; k < kLanes; ++k) r.w[k] = (expr); \
    return r;                                         \
  }
  ZELCA_LANEWISE(And, a.w[k] & b.w[k])
  ZELCA_LANEWISE(Or, a.w[k] | b.w[k])
  ZELCA_LANEWISE(Xor, a.w[k] ^ b.w[k])
  ZELCA_LANEWISE(AndNot, ~a.w[k] & b.w[k])
  ZELCA_LANEWISE(Add64, a.w[k] + b.w[k])
#undef ZELCA_LANEWISE
};

struct PortableKernel : Words {
  using Fn = Tern<Words>;
  struct Counter {
    uint32_t n = 0;
  };
  static V Load(const Row& r) { return r; }
  static void Store(Row* p, V v) { *p = v; }
  // Column h-1 and h+1 of every column h (see the layout in packed.h).
  static V Left(V x) { return Row{{x.w[3] << 1, x.w[0], x.w[1], x.w[2]}}; }
  static V Right(V x) { return Row{{x.w[1], x.w[2], x.w[3], x.w[0] >> 1}}; }
  static V Rotl(V x, int n) {
    V r;
    for (int k = 0; k < kLanes; ++k) r.w[k] = std::rotl(x.w[k], n);
    return r;
  }
  static V Select(V u, V t1, V t0) { return Xor(t0, And(u, Xor(t1, t0))); }
  static void Count(Counter* c, V v) {
    for (int k = 0; k < kLanes; ++k) c->n += static_cast<uint32_t>(__builtin_popcountll(v.w[k]));
  }
  static uint32_t Total(const Counter& c) { return c.n; }
};

}  // namespace

Fold StepPortable(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule) {
  return StepRows<PortableKernel>(old, out, rows, mask, rule);
}

}  // namespace zelca::atlas::detail
