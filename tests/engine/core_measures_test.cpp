// The measures of packed universes against plain loops over byte cells:
// differing cells, the farthest of them, the 2 by 2 block histogram and its
// entropy, on random universes of both topologies and of sizes across word
// boundaries (1 to 3 rows and columns, 63, 64, 65, 130, 300 columns), with
// every kernel this processor runs.
#include "engine/measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "core_fixture.h"

namespace zelca::core {
namespace {

using test::Cells;
using test::CellsOf;
using test::RandomUniverse;

bool Computed(int32_t v, int32_t h, int32_t rows, int32_t cols, Topology t) {
  return t == Topology::kTorus || (v >= 1 && v <= rows - 2 && h >= 1 && h <= cols - 2);
}

struct Plain {
  int64_t computed = 0;
  uint64_t differing = 0;
  int32_t farthest = -1;
  BlockCounts blocks{};
};

// Every cell looked at on its own, from the definitions.
Plain PlainMeasures(const Cells& a, const Cells& b, int32_t rows, int32_t cols, Topology t, int32_t v0, int32_t h0) {
  Plain p;
  const bool torus = t == Topology::kTorus;
  auto at = [&](int32_t v, int32_t h) { return a[static_cast<size_t>((v % rows) * cols + h % cols)]; };
  for (int32_t v = 0; v < rows; ++v) {
    for (int32_t h = 0; h < cols; ++h) {
      if (!Computed(v, h, rows, cols, t)) continue;
      ++p.computed;
      const size_t i = static_cast<size_t>(v * cols + h);
      if (a[i] == b[i]) continue;
      ++p.differing;
      int32_t dv = std::abs(v - v0), dh = std::abs(h - h0);
      if (torus) {
        dv = std::min(dv, rows - dv);
        dh = std::min(dh, cols - dh);
      }
      p.farthest = std::max(p.farthest, std::max(dv, dh));
    }
  }
  for (int32_t v = 0; v < rows; ++v) {
    for (int32_t h = 0; h < cols; ++h) {
      // The block's four cells all computed (torus: every block).
      if (!torus && !(Computed(v, h, rows, cols, t) && Computed(v + 1, h + 1, rows, cols, t))) continue;
      const int pattern = 8 * at(v, h) + 4 * at(v, h + 1) + 2 * at(v + 1, h) + at(v + 1, h + 1);
      ++p.blocks[static_cast<size_t>(pattern)];
    }
  }
  return p;
}

TEST(CoreMeasures, MatchPlainLoopsOnRandomUniverses) {
  std::mt19937_64 gen(20240611);
  const int32_t sides[] = {1, 2, 3, 4, 5, 7, 12, 63, 64, 65, 130, 300};
  for (Topology t : {Topology::kBounded, Topology::kTorus}) {
    for (int32_t rows : {1, 2, 3, 4, 9, 33}) {
      for (int32_t cols : sides) {
        for (int trial = 0; trial < 4; ++trial) {
          SCOPED_TRACE(std::string(TopologyName(t)) + " " + std::to_string(rows) + "x" + std::to_string(cols) +
                       " trial " + std::to_string(trial));
          const double density = trial == 0 ? 0.5 : trial == 1 ? 0.05 : trial == 2 ? 0.95 : 0.3;
          const Universe a = RandomUniverse(rows, cols, t, density, &gen);
          // b: a with a few cells flipped, or unrelated.
          Universe b = a;
          if (trial == 3) {
            b = RandomUniverse(rows, cols, t, 0.5, &gen);
          } else {
            for (int k = 0; k < trial + 1; ++k) {
              const auto v = static_cast<int32_t>(gen() % static_cast<uint64_t>(rows));
              const auto h = static_cast<int32_t>(gen() % static_cast<uint64_t>(cols));
              b.Set(v, h, !b.Get(v, h));
            }
          }
          const auto v0 = static_cast<int32_t>(gen() % static_cast<uint64_t>(rows));
          const auto h0 = static_cast<int32_t>(gen() % static_cast<uint64_t>(cols));
          const Plain p = PlainMeasures(CellsOf(a), CellsOf(b), rows, cols, t, v0, h0);
          EXPECT_EQ(ComputedCells(a), p.computed);
          EXPECT_EQ(DifferingCells(a, b), p.differing);
          for (Kernel k : test::AvailableKernels()) EXPECT_EQ(DifferingCells(a, b, k), p.differing) << KernelName(k);
          EXPECT_EQ(DifferingCells(a, a), 0u);
          EXPECT_EQ(FarthestDifference(a, b, v0, h0), p.farthest) << "from " << v0 << "," << h0;
          EXPECT_EQ(FarthestDifference(a, a, v0, h0), -1);
          EXPECT_EQ(BlockHistogram(a), PlainMeasures(CellsOf(a), CellsOf(a), rows, cols, t, 0, 0).blocks);
        }
      }
    }
  }
}

// Every column as the centre of a torus row with one or two differing
// cells: the wrapped distance whichever way round is shorter.
TEST(CoreMeasures, FarthestWrapsBothWaysOnATorus) {
  for (int32_t cols : {1, 2, 5, 64, 65, 129}) {
    for (int32_t h0 = 0; h0 < cols; ++h0) {
      for (int32_t h = 0; h < cols; ++h) {
        Universe a(3, cols, Topology::kTorus), b(3, cols, Topology::kTorus);
        b.Set(1, h);
        const int32_t d = std::min(std::abs(h - h0), cols - std::abs(h - h0));
        ASSERT_EQ(FarthestDifference(a, b, 1, h0), d) << cols << " columns, " << h0 << " to " << h;
        b.Set(0, h0);
        ASSERT_EQ(FarthestDifference(a, b, 1, h0), std::max(d, 1)) << cols << " columns, " << h0 << " to " << h;
      }
    }
  }
}

TEST(CoreMeasures, BorderCellsAreNeverMeasured) {
  Universe a(6, 6), b(6, 6);
  b.Set(0, 3);
  b.Set(5, 5);
  EXPECT_EQ(DifferingCells(a, b), 0u);
  EXPECT_EQ(FarthestDifference(a, b, 3, 3), -1);
  // Without an interior nothing is computed.
  EXPECT_EQ(ComputedCells(Universe(2, 100)), 0);
  EXPECT_EQ(BlockEntropy(BlockHistogram(Universe(3, 100))), 0.0);
}

TEST(CoreMeasures, EntropyOfKnownHistograms) {
  BlockCounts c{};
  EXPECT_EQ(BlockEntropy(c), 0.0);
  c[5] = 7;
  EXPECT_EQ(BlockEntropy(c), 0.0);
  c[9] = 7;
  EXPECT_DOUBLE_EQ(BlockEntropy(c), 1.0);
  c.fill(3);
  EXPECT_DOUBLE_EQ(BlockEntropy(c), 4.0);
  // Stripes of period 2 across a torus: two patterns, each half the blocks.
  Universe u(8, 8, Topology::kTorus);
  for (int32_t v = 0; v < 8; ++v)
    for (int32_t h = 0; h < 8; h += 2) u.Set(v, h);
  const BlockCounts s = BlockHistogram(u);
  EXPECT_EQ(s[0b1010], 32u);
  EXPECT_EQ(s[0b0101], 32u);
  EXPECT_DOUBLE_EQ(BlockEntropy(s), 1.0);
}

TEST(CoreMeasures, RefusesUnlikeUniversesAndCellsOutside) {
  const Universe a(5, 5), b(5, 6), c(5, 5, Topology::kTorus);
  EXPECT_THROW(DifferingCells(a, b), std::invalid_argument);
  EXPECT_THROW(DifferingCells(a, c), std::invalid_argument);
  EXPECT_THROW(FarthestDifference(a, a, 5, 0), std::out_of_range);
  EXPECT_THROW(FarthestDifference(a, a, 0, -1), std::out_of_range);
}

}  // namespace
}  // namespace zelca::core
