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

// The interior rows 1..rows-2 of a step, columns 0..cols-1 (columns 0 and
// cols-1 set to 0), cell by cell. rows and cols are 3 or more.
void RowsScalar(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table);

#if defined(ZELCA_STEP_SIMD)
// rows/cols: the universe size, 3 or more each. Each writes rows 0..rows-1,
// columns 0..cols-1 of ngp (border cells 0), nothing else.
void StepAvx2(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table);
void StepSsse3(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table);
// The interior rows with SSSE3; cols is 16 or more.
void RowsSsse3(const uint8_t* old, uint8_t* out, int rows, int cols, const ByteTable& table);
#endif

#if defined(ZELCA_STEP_WASM)
// WebAssembly SIMD, same contract as StepSsse3.
void StepWasm(const Gen* vgp, Gen* ngp, int rows, int cols, const ByteTable& table);
#endif

}  // namespace zelca::detail
