// The AVX-512 packed step for processors with AVX-512 F, BW and VL: live
// cells counted with byte lookups, the neighbours with plain shifts.
#include "kernel_avx512.h"

namespace zelca::core::detail {

BandResult StepBandAvx512(const Band& band) { return Run(band); }

}  // namespace zelca::core::detail
