// The AVX-512 packed step for processors that also have VPOPCNTDQ and VBMI2:
// live cells counted with vpopcntq, the neighbours with funnel shifts.
#include "kernel_avx512.h"

namespace zelca::core::detail {

BandResult StepBandAvx512Popcnt(const Band& band) { return Run(band); }

}  // namespace zelca::core::detail
