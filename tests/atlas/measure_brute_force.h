/*
 * Grid supplies the stepping and the choice of cells that count, and BruteForce builds on both. It
 * first stores the undisturbed run from the start, then reads activity and entropy from it. Damage
 * comes from a second run with one cell flipped, compared with the stored generation k.
 */
#pragma once
// The brute force of a run's measures: every generation stepped cell by
// cell from the rule's definition and kept, and the activity, the damage
// with its radius and the 2 by 2 block entropy counted from their
// definitions (docs/zelca-atlas.md, "Measures").
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zelca::atlas::test {

using Cells = std::vector<uint8_t>;

struct Grid {
  int rows = 0, cols = 0;
  bool torus = false;
  // Wraps any index, negative ones too: with 5 rows, v = -1 gives (-1 + 5) % 5 = 4.
  uint8_t at(const Cells& c, int v, int h) const {
    v = (v % rows + rows) % rows;
    h = (h % cols + cols) % cols;
    return c[static_cast<size_t>(v * cols + h)];
  }
  // A bounded grid with fewer than 3 rows or columns has no computed cell, so callers must guard
  // divisions by their number.
  bool computed(int v, int h) const { return torus || (v >= 1 && v <= rows - 2 && h >= 1 && h <= cols - 2); }
  Cells Step(uint16_t rule, const Cells& c) const {
    // Border cells of a bounded grid stay 0 here, even if they were live in the start.
    Cells next(c.size(), 0);
    for (int v = 0; v < rows; ++v)
      for (int h = 0; h < cols; ++h)
        if (computed(v, h)) {
          const int code = 8 * at(c, v + 1, h) + 4 * at(c, v, h - 1) + 2 * at(c, v, h + 1) + at(c, v - 1, h);
          next[static_cast<size_t>(v * cols + h)] = static_cast<uint8_t>((rule >> (15 - code)) & 1);
        }
    return next;
  }
};

struct Expected {
  double activity = 0, damage = 0, entropy = 0;
  int radius = 0;
};

// The measures from their definitions, G the run's last generation and K
// the damage generations.
inline Expected BruteForce(const Grid& g, const Cells& start, uint16_t rule, uint64_t last, uint64_t k) {
  // Holds generations 0 to max(last, k), so both run[last] and run[k] exist.
  std::vector<Cells> run = {start};
  while (run.size() <= std::max(last, k)) run.push_back(g.Step(rule, run.back()));
  double computed = 0;
  for (int v = 0; v < g.rows; ++v)
    for (int h = 0; h < g.cols; ++h) computed += g.computed(v, h);
  auto differing = [&](const Cells& a, const Cells& b, int* radius) {
    double n = 0;
    for (int v = 0; v < g.rows; ++v)
      for (int h = 0; h < g.cols; ++h) {
        const size_t i = static_cast<size_t>(v * g.cols + h);
        if (!g.computed(v, h) || a[i] == b[i]) continue;
        ++n;
        int dv = std::abs(v - g.rows / 2), dh = std::abs(h - g.cols / 2);
        if (g.torus) {
          dv = std::min(dv, g.rows - dv);
          dh = std::min(dh, g.cols - dh);
        }
        if (radius != nullptr) *radius = std::max(*radius, std::max(dv, dh));
      }
    return n;
  };
  Expected e;
  const uint64_t half = last / 2;
  double changed = 0;
  // With last = 5, half is 2 and the steps into generations 3, 4 and 5 count; with last = 0 none
  // do.
  for (uint64_t t = half + 1; t <= last; ++t) changed += differing(run[t - 1], run[t], nullptr);
  e.activity = last > half && computed > 0 ? changed / (static_cast<double>(last - half) * computed) : 0;
  Cells flipped = start;
  const size_t centre = static_cast<size_t>(g.rows / 2 * g.cols + g.cols / 2);
  flipped[centre] ^= 1;
  for (uint64_t t = 0; t < k; ++t) flipped = g.Step(rule, flipped);
  e.damage = computed > 0 ? differing(run[k], flipped, &e.radius) / computed : 0;
  double counts[16] = {}, blocks = 0;
  for (int v = 0; v < g.rows; ++v)
    for (int h = 0; h < g.cols; ++h) {
      // Two opposite corners inside put the whole block inside: a bounded 5 by 5 grid gives 4
      // blocks.
      if (!g.torus && !(g.computed(v, h) && g.computed(v + 1, h + 1))) continue;
      const Cells& c = run[last];
      ++counts[8 * g.at(c, v, h) + 4 * g.at(c, v, h + 1) + 2 * g.at(c, v + 1, h) + g.at(c, v + 1, h + 1)];
      ++blocks;
    }
  // Empty counts are skipped because log2(0) is not finite; with no blocks the entropy stays 0.
  for (double n : counts)
    if (n > 0) e.entropy -= n / blocks * std::log2(n / blocks);
  return e;
}

}  // namespace zelca::atlas::test
