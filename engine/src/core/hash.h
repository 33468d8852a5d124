#pragma once
// The state hash of a universe, shared by Universe::Hash and the step's
// kernels (which fold it in the same pass that makes the generation).
//
// The storage is read as 512-bit vectors of 8 words from row 0 on: word f
// (f = v * stride + w) is lane f % 8 of vector f / 8. Lane L of the fold is
// the sum, mod 2^64, of every word f with f % 8 == L rotated left by
// Turn(f / 8). The fold is a sum, so bands of rows folded apart add up to the
// whole; a one-cell change always changes it; the turns grow by one a vector
// and by one more every 64 vectors, so a pattern moved by whole rows does not
// fold the same. The hash mixes the eight lanes, the live count and the size.
#include <cstdint>

#include "engine/universe.h"
#include "fold.h"

namespace zelca::core::detail {

uint64_t FinishHash(const uint64_t fold[kFoldLanes], uint64_t live, int32_t rows, int32_t cols, Topology t);

}  // namespace zelca::core::detail
