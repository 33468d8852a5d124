// The AVX-512 packed step, live cells counted with byte lookups (AVX-512BW).
#include "atlas/packed_avx512.h"

namespace zelca::atlas::detail {

Fold StepAvx512(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule) {
  return avx512::Step(old, out, rows, mask, rule);
}

}  // namespace zelca::atlas::detail
