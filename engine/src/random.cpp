// The program's own random generator: rand() and srand() are one instance of
// the engine's linear congruential generator (engine/lcg.h).
#include "engine/engine.h"
#include "engine/lcg.h"

namespace zelca {

namespace {
core::Lcg g_rand(1);
}

int rand() { return g_rand.Next(); }

void srand(uint32_t seed) { g_rand.Seed(seed); }

}  // namespace zelca
