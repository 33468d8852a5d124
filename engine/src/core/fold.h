#pragma once
// The fold of the state hash (hash.h) as the kernels make it: 8 lanes, each
// vector's words turned by Turn(vector). Internal to every file that
// includes it (the kernels are compiled with different instruction sets).
#include <cstdint>

namespace zelca::core::detail {

constexpr int kFoldLanes = 8;

namespace {
inline int Turn(int64_t vector) { return static_cast<int>((vector + (vector >> 6)) & 63); }
// The smaller of two counts, for the kernels (no library template shared
// between files compiled with different flags).
inline int64_t Smaller(int64_t a, int64_t b) { return a < b ? a : b; }
}  // namespace

}  // namespace zelca::core::detail
