#pragma once
// The start configurations on a universe value, drawn from generators the
// caller gives (engine/lcg.h), never from the global rand(): the types of the
// start menu (engine.h's MenuStart 1 to 6) and an exact density, for any size.
// Up to 158 by 158 they are cell for cell what the desktop program's
// Start_Gen and LayDensity lay for the same seed.
#include <cstdint>

#include "engine/universe.h"

namespace zelca::core {

struct StartSpec {
  // 1 "A mid": cell (rows / 2, cols / 2); 2 "A random": one cell at
  // (rand() % (rows - 1), rand() % (cols - 1)), row drawn first, 0 for a
  // single row or column; 3 "All": every cell; 4 "Random p=0.5"; 5 "Random
  // p=0.xx" with the density kDensity[prob] (prob 1..11; any other index:
  // 0.5); 6 alternating columns, cell (v, h) = h mod 2. The random types draw
  // one number a cell, row by row, from Lcg(seed).
  int type = 1;
  int prob = 0;
  // Instead of the type: every cell live with probability `density` (0 to
  // 1), one SplitMix64(seed) draw a cell, row by row (engine.h's LayDensity).
  bool exact = false;
  double density = 0.0;
  uint32_t seed = 1;
  // Whether the start draws random numbers (the seed matters).
  bool random() const { return exact || type == 2 || type == 4 || type == 5; }
};

// Lays the start into u (every cell written). A type outside 1..6 (and not
// exact) throws std::invalid_argument.
void LayStart(const StartSpec& spec, Universe* u);

// The menu's comparison: a draw r (0..9999) gives a live cell when r < p * 10000.
bool DensityDrawLive(int32_t r, float p);
// The exact density's comparison for one 64-bit draw.
bool ExactDrawLive(uint64_t draw, double p);

}  // namespace zelca::core
