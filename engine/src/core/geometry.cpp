// The lane tables of a universe's shape: per chunk of a row, which columns
// are computed and which lanes start or end a row.
#include "geometry.h"

namespace zelca::core::detail {

Shape::Shape(int32_t rows, int32_t cols, Topology topology) {
  g_.rows = rows;
  g_.cols = cols;
  g_.stride = StrideFor(cols);
  g_.chunks = g_.stride == 4 ? 1 : g_.stride / 8;
  g_.torus = topology == Topology::kTorus;
  g_.last_word = (cols - 1) / 64;
  g_.last_bit = (cols - 1) % 64;
  const size_t n = static_cast<size_t>(g_.chunks) * 8;
  words_.assign(5 * n, 0);
  kmasks_.assign(4 * static_cast<size_t>(g_.chunks), 0);
  uint64_t* cols_mask = &words_[0];
  uint64_t* keep_prev = &words_[n];
  uint64_t* keep_next = &words_[2 * n];
  uint64_t* wrap_left = &words_[3 * n];
  uint64_t* wrap_right = &words_[4 * n];
  uint8_t* k = kmasks_.data();
  const size_t c = static_cast<size_t>(g_.chunks);
  // Computed columns: all of them on a torus, the interior when bounded.
  const int64_t from = g_.torus ? 0 : 1;
  const int64_t to = g_.torus ? cols : cols - 1;  // exclusive
  for (int j = 0; j < g_.chunks; ++j) {
    for (int lane = 0; lane < 8; ++lane) {
      // The lane's word within its row.
      const int w = g_.stride == 4 ? lane % 4 : 8 * j + lane;
      const size_t at = static_cast<size_t>(8 * j + lane);
      uint64_t m = 0;
      for (int bit = 0; bit < 64; ++bit) {
        const int64_t h = int64_t{64} * w + bit;
        if (h >= from && h < to) m |= uint64_t{1} << bit;
      }
      cols_mask[at] = m;
      keep_prev[at] = w != 0 ? ~uint64_t{0} : 0;
      keep_next[at] = w != g_.stride - 1 ? ~uint64_t{0} : 0;
      wrap_left[at] = g_.torus && w == 0 ? 1 : 0;
      wrap_right[at] = g_.torus && w == g_.last_word ? 1 : 0;
      const auto bit = static_cast<uint8_t>(1u << lane);
      if (keep_prev[at] != 0) k[j] |= bit;
      if (keep_next[at] != 0) k[c + j] |= bit;
      if (wrap_left[at] != 0) k[2 * c + j] |= bit;
      if (wrap_right[at] != 0) k[3 * c + j] |= bit;
    }
  }
  g_.cols_mask = cols_mask;
  g_.keep_prev = keep_prev;
  g_.keep_next = keep_next;
  g_.wrap_left = wrap_left;
  g_.wrap_right = wrap_right;
  g_.k_keep_prev = k;
  g_.k_keep_next = k + c;
  g_.k_wrap_left = k + 2 * c;
  g_.k_wrap_right = k + 3 * c;
  // The torus tables of the two-row layout (for any width: unused unless the
  // stride is 4).
  narrow_.assign(32, 0);
  uint64_t* shift = &narrow_[0];
  uint64_t* prev = &narrow_[8];
  uint64_t* next = &narrow_[16];
  uint64_t* next_shift = &narrow_[24];
  const int lw = g_.last_word < 4 ? g_.last_word : 3;
  for (int lane = 0; lane < 8; ++lane) {
    const int row = lane / 4 * 4;
    const int w = lane % 4;
    shift[lane] = w == lw ? static_cast<uint64_t>(63 - g_.last_bit) : 0;
    prev[lane] = static_cast<uint64_t>(row + (w == 0 ? lw : w - 1));
    next[lane] = static_cast<uint64_t>(row + (w < lw ? w + 1 : 0));
    next_shift[lane] = w == lw ? static_cast<uint64_t>(g_.last_bit) : 63;
  }
  g_.narrow_shift = shift;
  g_.narrow_prev = prev;
  g_.narrow_next = next;
  g_.narrow_next_shift = next_shift;
}

}  // namespace zelca::core::detail
