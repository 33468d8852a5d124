#pragma once
// The fold of the state hash (hash.h) as the kernels make it: 8 lanes, the
// words of vector i turned by Turn(i) and xor-ed in. Internal to every file
// that includes it (the kernels are compiled with different instruction sets).
#include <cstdint>

namespace zelca::core::detail {

constexpr int kFoldLanes = 8;
// Vectors a block of the fold: within a block the turns fall by one a vector,
// from one block to the next they rise by one.
constexpr int kFoldBlock = 64;

namespace {
// The turn of vector i: block - i mod 64. A kernel keeps one running fold,
// turned left by one before each vector is xor-ed in; at the end of a run of
// vectors up to the block's end it turns that fold by Turn(last) once.
inline int Turn(int64_t vector) { return static_cast<int>(((vector >> 6) - vector) & 63); }
// The smaller of two counts, for the kernels (no library template shared
// between files compiled with different flags).
inline int64_t Smaller(int64_t a, int64_t b) { return a < b ? a : b; }
}  // namespace

}  // namespace zelca::core::detail
