// A start configuration with an exact density, for users who need one: a
// 64-bit generator of its own (the engine's SplitMix64), so the menu's
// densities and their draws stay as they are.
#include "engine/core_start.h"
#include "engine/engine.h"
#include "engine/lcg.h"

namespace zelca {

uint8_t DensityDrawOf(uint64_t draw, double p) { return core::ExactDrawLive(draw, p) ? 1 : 0; }

void LayDensity(double p, uint64_t seed, Gen* gp) {
  const int dv = DV > kGenSide ? kGenSide : DV;
  const int dh = DH > kGenSide ? kGenSide : DH;
  core::SplitMix64 gen(seed);
  for (int v = 0; v < dv; ++v) {
    int8_t* row = &gp->cell[v * kGenSide];
    for (int h = 0; h < dh; ++h) row[h] = static_cast<int8_t>(DensityDrawOf(gen.Next(), p));
  }
}

}  // namespace zelca
