#pragma once
// The automaton as it is defined, cell by cell, for the explorer module's
// tests: what the module's packed step must give.
#include <cstdint>
#include <vector>

namespace zelca::test {

// One generation of cells (row by row, 0 or 1): the next state of a cell is
// bit 15 - code of the rule, code = 8 * below + 4 * left + 2 * right +
// above; bounded, the border is dead; on a torus the neighbours wrap.
inline std::vector<uint8_t> ReferenceStep(const std::vector<uint8_t>& c, int rows, int cols, bool torus, int rule) {
  std::vector<uint8_t> next(c.size(), 0);
  auto at = [&](int v, int h) { return c[static_cast<size_t>(((v + rows) % rows) * cols + (h + cols) % cols)]; };
  for (int v = 0; v < rows; ++v) {
    for (int h = 0; h < cols; ++h) {
      if (!torus && (v == 0 || h == 0 || v == rows - 1 || h == cols - 1)) continue;
      const int code = 8 * at(v + 1, h) + 4 * at(v, h - 1) + 2 * at(v, h + 1) + at(v - 1, h);
      next[static_cast<size_t>(v * cols + h)] = static_cast<uint8_t>((rule >> (15 - code)) & 1);
    }
  }
  return next;
}

}  // namespace zelca::test
