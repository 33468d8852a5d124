#pragma once
// Helpers of the engine core's tests: random universes, the cells as a plain
// byte grid, and the step written cell by cell from the rule's definition,
// independently of the core (the reference the kernels are held to).
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core_step.h"
#include "engine/universe.h"

namespace zelca::core::test {

// Cells row by row, 1 live.
using Cells = std::vector<uint8_t>;

inline Cells CellsOf(const Universe& u) {
  Cells c(static_cast<size_t>(u.cells()));
  u.ExportBytes(c.data());
  return c;
}

inline Universe RandomUniverse(int32_t rows, int32_t cols, Topology t, double density, std::mt19937_64* gen) {
  Universe u(rows, cols, t);
  std::bernoulli_distribution live(density);
  for (int32_t v = 0; v < rows; ++v)
    for (int32_t h = 0; h < cols; ++h)
      if (live(*gen)) u.Set(v, h);
  return u;
}

// One generation: the next state of a cell with neighbourhood code n is bit
// 15 - n of the rule, n = 8 * below + 4 * left + 2 * right + above. Bounded:
// the interior only, the border 0. Torus: every cell, the indices wrapping.
inline Cells ReferenceStep(uint16_t rule, const Cells& c, int32_t rows, int32_t cols, Topology t) {
  Cells next(c.size(), 0);
  auto at = [&](int64_t v, int64_t h) {
    v = (v % rows + rows) % rows;
    h = (h % cols + cols) % cols;
    return c[static_cast<size_t>(v * cols + h)];
  };
  const bool torus = t == Topology::kTorus;
  for (int64_t v = torus ? 0 : 1; v < (torus ? rows : rows - 1); ++v) {
    for (int64_t h = torus ? 0 : 1; h < (torus ? cols : cols - 1); ++h) {
      const int code = 8 * at(v + 1, h) + 4 * at(v, h - 1) + 2 * at(v, h + 1) + at(v - 1, h);
      next[static_cast<size_t>(v * cols + h)] = static_cast<uint8_t>((rule >> (15 - code)) & 1);
    }
  }
  return next;
}

inline uint64_t LiveOf(const Cells& c) {
  uint64_t n = 0;
  for (uint8_t x : c) n += x;
  return n;
}

// The kernels this machine runs.
inline std::vector<Kernel> AvailableKernels() {
  std::vector<Kernel> ks;
  for (Kernel k : {Kernel::kPortable, Kernel::kAvx2, Kernel::kAvx512, Kernel::kAvx512Popcnt, Kernel::kWasmSimd})
    if (KernelAvailable(k)) ks.push_back(k);
  return ks;
}

}  // namespace zelca::core::test
