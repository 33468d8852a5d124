// The universe's pixels: bits to colours, or squares of cells counted.
#include "explorer/render.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace zelca::explorer {

namespace {

// The colour n / area of the way from a to b, channel by channel, rounded.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t n, uint32_t area) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const uint32_t ca = (a >> s) & 255u, cb = (b >> s) & 255u;
    out |= ((ca * (area - n) + cb * n + area / 2) / area) << s;
  }
  return out;
}

// Bits [h, h + n) of a row (n from 1 to 64), counted.
int CountBits(const uint64_t* row, int64_t h, int n) {
  const int64_t word = h >> 6;
  const int at = static_cast<int>(h & 63);
  uint64_t bits = row[word] >> at;
  if (at + n > 64) bits |= row[word + 1] << (64 - at);
  if (n < 64) bits &= (uint64_t{1} << n) - 1;
  return std::popcount(bits);
}

// One pixel a cell.
void RenderCells(const core::Universe& u, const Colours& c, int32_t v0, int32_t h0, int32_t rows, int32_t cols,
                 uint32_t* out) {
  const int32_t R = u.rows(), C = u.cols();
  const bool bounded = u.topology() == core::Topology::kBounded;
  const int32_t in_cols = std::min(cols, C - h0);
  for (int32_t i = 0; i < rows; ++i) {
    uint32_t* o = out + static_cast<int64_t>(i) * cols;
    const int32_t v = v0 + i;
    if (v >= R) {
      std::fill(o, o + cols, 0u);
      continue;
    }
    const uint64_t* row = u.data() + static_cast<int64_t>(v) * u.stride();
    const bool edge_row = bounded && (v == 0 || v == R - 1);
    const uint32_t dead = edge_row ? c.dead_border : c.dead;
    const uint32_t live = edge_row ? c.live_border : c.live;
    int32_t j = 0;
    // Word by word: 64 cells of one word at a time where the window allows.
    while (j < in_cols) {
      const int64_t h = int64_t{h0} + j;
      const int at = static_cast<int>(h & 63);
      const int n = static_cast<int>(std::min<int64_t>(64 - at, in_cols - j));
      uint64_t bits = row[h >> 6] >> at;
      for (int k = 0; k < n; ++k, bits >>= 1) o[j + k] = (bits & 1u) != 0 ? live : dead;
      j += n;
    }
    std::fill(o + in_cols, o + cols, 0u);
    if (bounded) {
      auto live_at = [row](int32_t h) { return ((row[h >> 6] >> (h & 63)) & 1u) != 0; };
      if (h0 == 0) o[0] = live_at(0) ? c.live_border : c.dead_border;
      if (h0 + in_cols == C) o[in_cols - 1] = live_at(C - 1) ? c.live_border : c.dead_border;
    }
  }
}

// One pixel for a square of k by k cells.
void RenderSquares(const core::Universe& u, const Colours& c, int32_t v0, int32_t h0, int32_t rows, int32_t cols,
                   int shift, uint32_t* out) {
  const int32_t R = u.rows(), C = u.cols();
  const int k = 1 << shift;
  const bool bounded = u.topology() == core::Topology::kBounded;
  // The colours of a whole square by its count, inside and on the border.
  const uint32_t area = static_cast<uint32_t>(k * k);
  std::vector<uint32_t> inner(area + 1), border(area + 1);
  for (uint32_t n = 0; n <= area; ++n) {
    inner[n] = Mix(c.dead, c.live, n, area);
    border[n] = Mix(c.dead_border, c.live_border, n, area);
  }
  std::vector<uint32_t> count(static_cast<size_t>(cols));
  for (int32_t i = 0; i < rows; ++i) {
    uint32_t* o = out + static_cast<int64_t>(i) * cols;
    const int64_t a = int64_t{v0} + int64_t{i} * k;
    if (a >= R) {
      std::fill(o, o + cols, 0u);
      continue;
    }
    const int64_t b = std::min<int64_t>(a + k, R);  // rows a .. b-1
    std::fill(count.begin(), count.end(), 0u);
    for (int64_t v = a; v < b; ++v) {
      const uint64_t* row = u.data() + v * u.stride();
      for (int32_t j = 0; j < cols; ++j) {
        const int64_t h = int64_t{h0} + int64_t{j} * k;
        if (h >= C) break;
        count[static_cast<size_t>(j)] +=
            static_cast<uint32_t>(CountBits(row, h, static_cast<int>(std::min<int64_t>(k, C - h))));
      }
    }
    const bool edge_rows = bounded && (a == 0 || b == R);
    for (int32_t j = 0; j < cols; ++j) {
      const int64_t h = int64_t{h0} + int64_t{j} * k;
      if (h >= C) {
        o[j] = 0;
        continue;
      }
      const int64_t e = std::min<int64_t>(h + k, C);
      const bool edge = edge_rows || (bounded && (h == 0 || e == C));
      const uint32_t n = count[static_cast<size_t>(j)];
      const auto cells = static_cast<uint32_t>((b - a) * (e - h));
      if (cells == area) {
        o[j] = edge ? border[n] : inner[n];
      } else {
        o[j] = edge ? Mix(c.dead_border, c.live_border, n, cells) : Mix(c.dead, c.live, n, cells);
      }
    }
  }
}

}  // namespace

void Render(const core::Universe& u, const Colours& colours, int32_t v0, int32_t h0, int32_t rows, int32_t cols,
            int shift, uint32_t* out) {
  if (shift == 0) {
    RenderCells(u, colours, v0, h0, rows, cols, out);
  } else {
    RenderSquares(u, colours, v0, h0, rows, cols, shift, out);
  }
}

}  // namespace zelca::explorer
