#pragma once
// What the dispatcher gives a kernel and what a kernel gives back. Each
// kernel lives in its own file compiled with its own instruction set flags;
// everything such a file defines is internal to it except its one entry,
// named after the kernel, declared here.
#include <cstdint>

#include "fold.h"

namespace zelca::core::detail {

// The shape of a universe as the kernels see it, in vectors of 8 words
// (vector i: words 8i .. 8i+7 from row 0 on). A row of stride 4 is half a
// vector (`chunks` = 1: a vector is two rows); a row of stride 8k is k
// vectors (`chunks` = k). Per chunk j (the vector's place in its row, i % chunks):
struct Geometry {
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t stride = 0;
  int32_t chunks = 1;
  bool torus = false;
  int32_t last_word = 0;  // (cols - 1) / 64: the word of the last column
  int32_t last_bit = 0;   // (cols - 1) % 64
  // Per chunk, 8 words each: the columns computed (bounded: 1..cols-2;
  // torus: 0..cols-1), and per lane 0 / ~0: whether the word before (after)
  // the lane's word is in the same row.
  const uint64_t* cols_mask = nullptr;
  const uint64_t* keep_prev = nullptr;
  const uint64_t* keep_next = nullptr;
  // Per chunk, 8 words each, 1 or 0 (torus): the lane holds word 0 of a row
  // (its left neighbour wraps to the last column), or the word of the last
  // column (whose right neighbour wraps to column 0).
  const uint64_t* wrap_left = nullptr;
  const uint64_t* wrap_right = nullptr;
  // The same four lane sets as bit masks per chunk (bit L: lane L), for
  // AVX-512's mask registers.
  const uint8_t* k_keep_prev = nullptr;
  const uint8_t* k_keep_next = nullptr;
  const uint8_t* k_wrap_left = nullptr;
  const uint8_t* k_wrap_right = nullptr;
  // A torus of at most 256 columns (stride 4: a vector is two rows), per lane
  // of a vector: `narrow_shift` turns the word of the last column so that the
  // last column is its top bit (0 for the other words); `narrow_prev` gives
  // each lane the lane whose word is before it in the row (the first word:
  // the last column's, turned); `narrow_next` the lane whose word is after
  // it (the last column's word: word 0), and `narrow_next_shift` how far that
  // word moves in (63, or for the last column's word the last column's bit).
  const uint64_t* narrow_shift = nullptr;
  const uint64_t* narrow_prev = nullptr;
  const uint64_t* narrow_next = nullptr;
  const uint64_t* narrow_next_shift = nullptr;
};

// The rule's two halves as three-input truth tables over (left, right,
// above), bit 4*left + 2*right + above: the next state with the cell below
// dead (codes 0..7) and live (codes 8..15).
struct Halves {
  int dead_below = 0;
  int live_below = 0;
};
Halves HalvesOf(uint16_t rule);

// Vectors first .. first+count-1 of a generation. `src` and `dst` point at
// the words of vector `first`; the words around them that the vectors' rows
// need (the row above and below, and a vector before and after) are readable
// from `src`. Lanes of the first and last vector outside the rows computed
// are given by `first_lanes` and `last_lanes` (bit L: lane L computed; the
// others are written 0).
struct Band {
  const Geometry* geometry = nullptr;
  const uint64_t* src = nullptr;
  uint64_t* dst = nullptr;
  int64_t first = 0;
  int64_t count = 0;
  uint8_t first_lanes = 0xFF;
  uint8_t last_lanes = 0xFF;
  Halves rule;
};

// The band's live cells and its part of the hash's fold (hash.h).
struct BandResult {
  uint64_t live = 0;
  uint64_t fold[kFoldLanes] = {};
  uint32_t compiled = 0;  // kCompiled... of the code that ran
};

BandResult StepBandPortable(const Band& band);
#if defined(ZELCA_CORE_X86)
BandResult StepBandAvx2(const Band& band);
BandResult StepBandAvx512(const Band& band);
BandResult StepBandAvx512Popcnt(const Band& band);
#endif
#if defined(ZELCA_CORE_WASM)
BandResult StepBandWasm(const Band& band);
#endif

}  // namespace zelca::core::detail
