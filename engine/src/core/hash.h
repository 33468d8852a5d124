#pragma once
// The state hash of a universe, shared by Universe::Hash and the step's
// kernels (which fold it in the same pass that makes the generation).
//
// The storage is read as 512-bit vectors of 8 words from row 0 on: word f
// (f = v * stride + w) is lane f % 8 of vector f / 8. Lane L of the fold is
// the xor of every word f with f % 8 == L rotated left by Turn(f / 8) (fold.h).
// The fold is an xor, so bands of rows folded apart combine into the whole; a
// one-cell change always changes it (it flips one bit); the turns fall by one
// a vector and rise by one from one block of 64 vectors to the next, so a
// pattern moved by whole rows does not fold the same. The hash mixes the
// eight lanes, the live count and the size. A hash only proposes that two
// generations are equal: the cells confirm it.
#include <cstdint>

#include "engine/universe.h"
#include "fold.h"

namespace zelca::core::detail {

// The part of the hash that only the size and topology give (a shape's steps
// share it), and the hash of a fold and a live count with it.
uint64_t HashSeed(int32_t rows, int32_t cols, Topology t);
uint64_t FinishHash(const uint64_t fold[kFoldLanes], uint64_t live, uint64_t seed);

}  // namespace zelca::core::detail
