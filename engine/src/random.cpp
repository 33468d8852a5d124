// The program's own random generator: a 32-bit linear congruential generator
// in fixed-width unsigned arithmetic, so a seed gives the same sequence on
// every platform and compiler.
#include "engine/engine.h"

namespace zelca {

namespace {
uint32_t rand_state = 1;
}

int rand() {
  rand_state = rand_state * 1103515245u + 12345u;
  return static_cast<int>((rand_state >> 16) & 0x7FFFu);
}

void srand(uint32_t seed) { rand_state = seed; }

}  // namespace zelca
