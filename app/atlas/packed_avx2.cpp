// The packed step with AVX2 (compiled with -mavx2, called only when the
// processor has it): the rule's two halves as three-input functions built
// from AVX2 logic (tern.h).
#include "atlas/packed_simd.h"
#include "atlas/tern.h"

namespace zelca::atlas::detail {

namespace {
struct Avx2Kernel : Avx2Base {
  using Fn = Tern<Avx2Base>;
  static V Select(V u, V t1, V t0) { return Xor(t0, And(u, Xor(t1, t0))); }
};
}  // namespace

Fold StepAvx2(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule) {
  return StepRows<Avx2Kernel>(old, out, rows, mask, rule);
}

}  // namespace zelca::atlas::detail
