// The atlas's packed step against the engine's step: every kernel this
// processor has, random rules, sizes and generations.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/engine.h"
#include "atlas/packed.h"

namespace zelca::atlas {
namespace {

std::vector<PackedKernel> Kernels() {
  std::vector<PackedKernel> ks;
  for (PackedKernel k :
       {PackedKernel::kPortable, PackedKernel::kAvx2, PackedKernel::kAvx512, PackedKernel::kAvx512Popcnt}) {
    if (PackedKernelAvailable(k)) ks.push_back(k);
  }
  return ks;
}

uint32_t Live(const Gen& g, int rows, int cols) {
  uint32_t n = 0;
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) n += g.cell[v * kGenSide + h] != 0;
  return n;
}

TEST(PackedStep, IdenticalToTheEngineStep) {
  std::mt19937 rng(12345);
  static Gen e[2], u;
  const int16_t dv = DV, dh = DH;
  // Sizes at the edges (no interior, one interior row or column, odd and even
  // widths, the largest) and random ones.
  std::vector<std::pair<int, int>> sizes = {{1, 1},     {2, 9},     {9, 2},   {3, 3},  {3, 158}, {158, 3},
                                            {158, 158}, {157, 157}, {64, 65}, {5, 63}, {17, 129}};
  for (int i = 0; i < 20; ++i) sizes.emplace_back(1 + rng() % 158, 1 + rng() % 158);
  for (PackedKernel k : Kernels()) {
    for (auto [rows, cols] : sizes) {
      const uint16_t rule = static_cast<uint16_t>(rng());
      DV = static_cast<int16_t>(rows);
      DH = static_cast<int16_t>(cols);
      std::memset(e[0].cell, 0, sizeof e[0].cell);
      for (int v = 0; v < rows; ++v)
        for (int h = 0; h < cols; ++h) e[0].cell[v * kGenSide + h] = static_cast<int8_t>(rng() & 1);
      Gen_wbit(rule, wolf);
      PackedGen p[2];
      Pack(e[0], rows, cols, &p[0]);
      const Row mask = InteriorMask(cols);
      const RuleHalves halves = HalvesOf(rule);
      for (int t = 1; t <= 12; ++t) {
        Itera_Rule(&e[(t - 1) % 2], &e[t % 2]);
        const Fold f = StepPacked(k, p[(t - 1) % 2], &p[t % 2], rows, mask, halves);
        Unpack(p[t % 2], rows, cols, &u);
        bool same = true;
        for (int v = 0; v < rows && same; ++v)
          for (int h = 0; h < cols && same; ++h) same = u.cell[v * kGenSide + h] == e[t % 2].cell[v * kGenSide + h];
        ASSERT_TRUE(same) << PackedKernelName(k) << " rule " << rule << " " << rows << "x" << cols << " generation "
                          << t;
        ASSERT_EQ(f.live, Live(e[t % 2], rows, cols));
        // The fold the step reports is the fold of the generation it made.
        const Fold g = FoldOf(p[t % 2], rows);
        ASSERT_EQ(HashOf(f), HashOf(g));
        // Bits outside the universe stay clear (the comparisons of whole rows rely on it).
        for (int v = rows; v < kGenSide; ++v) ASSERT_EQ(p[t % 2].row[v], Row{});
        Row outside = p[t % 2].row[rows / 2];
        for (int l = 0; l < kLanes; ++l) outside.w[l] &= ~mask.w[l];
        ASSERT_EQ(outside, Row{});
      }
    }
  }
  DV = dv;
  DH = dh;
}

TEST(PackedStep, PackAndUnpackAreInverse) {
  static Gen g, back;
  std::mt19937 rng(7);
  for (int v = 0; v < kGenSide; ++v)
    for (int h = 0; h < kGenSide; ++h) g.cell[v * kGenSide + h] = static_cast<int8_t>(rng() & 1);
  PackedGen p;
  Pack(g, 158, 131, &p);
  Unpack(p, 158, 131, &back);
  for (int v = 0; v < 158; ++v)
    for (int h = 0; h < 131; ++h) ASSERT_EQ(back.cell[v * kGenSide + h], g.cell[v * kGenSide + h]) << v << "," << h;
}

}  // namespace
}  // namespace zelca::atlas
