#pragma once
// Kernels of the generation step, shared between the dispatcher and the
// processor-specific translation units.
#include "engine/engine.h"

namespace zelca::detail {

// The rule table as bytes: the low 8 bits of each wolf entry.
struct ByteTable {
  alignas(16) uint8_t t[16];
};
ByteTable ByteTableOf(const int16_t* w);

// Clips the universe size to what the grid can hold (the program keeps it
// within 158 by 158 anyway).
inline int ClipSide(int16_t n) { return n > kGenSide ? kGenSide : n; }

#if defined(ZELCA_STEP_AVX2)
// rows/cols: the universe size, 3 or more each. Writes rows 0..rows-1, columns
// 0..cols-1 of ngp (border cells 0), nothing else.
void StepAvx2(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table);
#endif

}  // namespace zelca::detail
