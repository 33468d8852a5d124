// A start configuration with an exact density, for users who need one: a
// 64-bit generator of its own, so the menu's densities and their draws stay
// as they are.
#include "engine/engine.h"

namespace zelca {

namespace {

// SplitMix64: a 64-bit state advanced by a constant, its output mixed.
uint64_t NextSplitMix(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

uint8_t DensityDrawOf(uint64_t draw, double p) {
  // The top 53 bits are a whole number u below 2^53, exact in a double, and
  // p * 2^53 is exact too (a power-of-two scaling).
  const auto u = static_cast<double>(draw >> 11);
  return u < p * 9007199254740992.0 ? 1 : 0;
}

void LayDensity(double p, uint64_t seed, Gen* gp) {
  const int dv = DV > kGenSide ? kGenSide : DV;
  const int dh = DH > kGenSide ? kGenSide : DH;
  uint64_t state = seed;
  for (int v = 0; v < dv; ++v) {
    int8_t* row = &gp->cell[v * kGenSide];
    for (int h = 0; h < dh; ++h) row[h] = static_cast<int8_t>(DensityDrawOf(NextSplitMix(&state), p));
  }
}

}  // namespace zelca
