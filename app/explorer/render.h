#pragma once
// The pixels of a universe for a page's canvas: one pixel a cell, or one
// pixel for a square of 2, 4, 8 or 16 cells a side showing the share of its
// cells that are live.
#include <cstdint>

#include "engine/universe.h"

namespace zelca::explorer {

// RGBA words as the page's canvas holds them (red in the lowest byte).
struct Colours {
  uint32_t dead = 0xff000000u;
  uint32_t live = 0xfff0f0f0u;
  uint32_t dead_border = 0xff503828u;
  uint32_t live_border = 0xff40b0ffu;
};

constexpr int kMaxShift = 4;

// Writes rows by cols pixels into out (pixel (i, j) at out[i * cols + j]):
// pixel (i, j) shows the cells v0 + i * 2^shift ... and h0 + j * 2^shift ...,
// 2^shift of each inside the universe, in the colour between dead and live
// by their live share; a bounded universe's border cells, and a square that
// holds one, in the border's two colours; a pixel wholly beyond the
// universe is 0. The caller checks the arguments: 0 <= v0 < rows of u,
// 0 <= h0 < cols of u, rows and cols at least 1, shift 0 to kMaxShift.
void Render(const core::Universe& u, const Colours& colours, int32_t v0, int32_t h0, int32_t rows, int32_t cols,
            int shift, uint32_t* out);

}  // namespace zelca::explorer
