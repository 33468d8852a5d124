// The generation step: the small cases worked out by hand, and every kernel
// compared with the reference loop on random grids of every size class.
#include <random>
#include <vector>

#include "engine_fixture.h"

namespace zelca::test {
namespace {

void SetRule(int32_t wnum) { Gen_wbit(wnum, wolf); }

// 3 by 3: only (1, 1) is computed, from (2,1)*8 + (1,0)*4 + (1,2)*2 + (0,1).
TEST_F(EngineTest, ThreeByThreeUsesEachNeighbourWithItsWeight) {
  DV = 3;
  DH = 3;
  struct Neighbour {
    int v, h, weight;
  };
  const Neighbour neighbours[] = {{2, 1, 8}, {1, 0, 4}, {1, 2, 2}, {0, 1, 1}};
  for (const Neighbour& n : neighbours) {
    // A rule whose only live entry is the code of this neighbour alone.
    SetRule(1 << (15 - n.weight));
    Gen old, next;
    Fill(old, 0);
    Fill(next, 1);
    At(old, n.v, n.h) = 1;
    Itera_Rule(&old, &next);
    EXPECT_EQ(At(next, 1, 1), 1) << "weight " << n.weight;
    EXPECT_EQ(CountLive(next, 3, 3), 1) << "weight " << n.weight;
    // The same neighbour under a rule for any other code gives a dead cell.
    SetRule(65535 - (1 << (15 - n.weight)));
    Itera_Rule(&old, &next);
    EXPECT_EQ(At(next, 1, 1), 0) << "weight " << n.weight;
  }
}

TEST_F(EngineTest, NoInteriorGivesAnAllDeadUniverse) {
  SetRule(65535);
  for (auto [dv, dh] : {std::pair{1, 1}, std::pair{2, 158}, std::pair{158, 2}, std::pair{2, 2}, std::pair{1, 40}}) {
    DV = static_cast<int16_t>(dv);
    DH = static_cast<int16_t>(dh);
    Gen old, next;
    Fill(old, 1);
    Fill(next, 1);
    Itera_Rule(&old, &next);
    EXPECT_EQ(CountLive(next, dv, dh), 0) << dv << "x" << dh;
  }
}

TEST_F(EngineTest, EntryZeroFillsTheInteriorOfADeadUniverse) {
  DV = 10;
  DH = 12;
  SetRule(32768);
  Gen old, next;
  Fill(old, 0);
  Fill(next, 0);
  Itera_Rule(&old, &next);
  for (int v = 0; v < 10; ++v)
    for (int h = 0; h < 12; ++h) {
      const bool interior = v >= 1 && v <= 8 && h >= 1 && h <= 10;
      EXPECT_EQ(At(next, v, h), interior ? 1 : 0) << v << "," << h;
    }
}

TEST_F(EngineTest, CentreIsNotPartOfTheNeighbourhood) {
  DV = 7;
  DH = 9;
  std::mt19937 gen(3);
  for (int32_t rule : {31718, 1, 32768, 12345, 54321}) {
    SetRule(rule);
    Gen old;
    for (auto& c : old.cell) c = static_cast<int8_t>(gen() & 1);
    for (int v = 1; v <= 5; ++v)
      for (int h = 1; h <= 7; ++h) {
        Gen a, b, flipped = old;
        At(flipped, v, h) ^= 1;
        Itera_Rule(&old, &a);
        Itera_Rule(&flipped, &b);
        EXPECT_EQ(At(a, v, h), At(b, v, h)) << "rule " << rule << " at " << v << "," << h;
      }
  }
}

TEST_F(EngineTest, LiveBorderActsOnTheFirstStepOnly) {
  DV = 5;
  DH = 5;
  SetRule(1);  // live only where all four neighbours are live
  Gen g0, g1, g2;
  Fill(g0, 0);
  for (int v = 0; v < 5; ++v)
    for (int h = 0; h < 5; ++h) At(g0, v, h) = 1;
  Itera_Rule(&g0, &g1);
  EXPECT_EQ(CountLive(g1, 5, 5), 9);  // the whole interior, fed by the border
  for (int h = 0; h < 5; ++h) {
    EXPECT_EQ(At(g1, 0, h), 0);
    EXPECT_EQ(At(g1, 4, h), 0);
  }
  Itera_Rule(&g1, &g2);
  EXPECT_EQ(CountLive(g2, 5, 5), 1);  // only the centre still has four live neighbours
  EXPECT_EQ(At(g2, 2, 2), 1);
}

TEST_F(EngineTest, DefaultRuleTurnsASingleCellIntoItsFourNeighbours) {
  DV = 32;
  DH = 32;
  SetRule(31718);
  Gen old, next;
  Fill(old, 0);
  At(old, 16, 16) = 1;
  Itera_Rule(&old, &next);
  EXPECT_EQ(CountLive(next, 32, 32), 4);
  EXPECT_EQ(At(next, 15, 16), 1);
  EXPECT_EQ(At(next, 17, 16), 1);
  EXPECT_EQ(At(next, 16, 15), 1);
  EXPECT_EQ(At(next, 16, 17), 1);
  EXPECT_EQ(At(next, 16, 16), 0);
}

TEST_F(EngineTest, CellValuesOtherThanZeroOrOneNeverIndexOutsideTheTable) {
  DV = 40;
  DH = 40;
  SetRule(31718);
  Gen old, ref, fast;
  std::mt19937 gen(9);
  for (auto& c : old.cell) c = static_cast<int8_t>(gen());
  Itera_Rule_with(StepKernel::kReference, &old, &ref);
  Itera_Rule(&old, &fast);
  for (int v = 0; v < 40; ++v)
    for (int h = 0; h < 40; ++h) {
      ASSERT_TRUE(At(fast, v, h) == 0 || At(fast, v, h) == 1);
      ASSERT_EQ(At(fast, v, h), At(ref, v, h)) << v << "," << h;
    }
}

// Every kernel against the reference: random universes, random rules, random
// garbage outside the universe of both grids, which must stay as it was.
class KernelTest : public EngineTest, public ::testing::WithParamInterface<StepKernel> {};

TEST_P(KernelTest, MatchesTheReferenceOnEverySizeClass) {
  const StepKernel kernel = GetParam();
  if (!StepKernelAvailable(kernel)) GTEST_SKIP() << "kernel not available on this processor";
  std::vector<int> sides{1,  2,  3,  4,  5,  7,  8,  15, 16,  17,  20,  31,  32,  33,  47, 48,
                         49, 63, 64, 65, 77, 95, 96, 97, 101, 127, 128, 129, 150, 157, 158};
  std::mt19937 gen(2024);
  for (int dv : {1, 2, 3, 4, 9, 33, 77, 158}) {
    for (int dh : sides) {
      DV = static_cast<int16_t>(dv);
      DH = static_cast<int16_t>(dh);
      Gen_wbit(static_cast<int32_t>(gen() & 0xFFFF), wolf);
      Gen old, ref, got;
      for (auto& c : old.cell) c = static_cast<int8_t>(gen() & 1);
      for (int i = 0; i < kGenSide * kGenSide; ++i) { ref.cell[i] = got.cell[i] = static_cast<int8_t>(gen()); }
      const Gen old_copy = old;
      Itera_Rule_with(StepKernel::kReference, &old, &ref);
      Itera_Rule_with(kernel, &old, &got);
      ASSERT_EQ(std::memcmp(ref.cell, got.cell, sizeof ref.cell), 0) << dv << "x" << dh;
      ASSERT_EQ(std::memcmp(old.cell, old_copy.cell, sizeof old.cell), 0) << dv << "x" << dh;
    }
  }
  // Also the two largest sizes with all cells live and all dead.
  for (int8_t fill : {int8_t{0}, int8_t{1}}) {
    DV = MAXV;
    DH = MAXH;
    Gen_wbit(31718, wolf);
    Gen old, ref, got;
    Fill(old, fill);
    Fill(ref, 5);
    Fill(got, 5);
    Itera_Rule_with(StepKernel::kReference, &old, &ref);
    Itera_Rule_with(kernel, &old, &got);
    ASSERT_EQ(std::memcmp(ref.cell, got.cell, sizeof ref.cell), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest,
                         ::testing::Values(StepKernel::kPortable, StepKernel::kSsse3, StepKernel::kAvx2),
                         [](const ::testing::TestParamInfo<StepKernel>& p) {
                           switch (p.param) {
                             case StepKernel::kAvx2: return std::string("Avx2");
                             case StepKernel::kSsse3: return std::string("Ssse3");
                             default: return std::string("Portable");
                           }
                         });

TEST(KernelChoiceTest, UsesTheWidestAvailable) {
  const StepKernel expected = StepKernelAvailable(StepKernel::kAvx2)    ? StepKernel::kAvx2
                              : StepKernelAvailable(StepKernel::kSsse3) ? StepKernel::kSsse3
                                                                        : StepKernel::kPortable;
  EXPECT_EQ(StepKernelInUse(), expected);
}

}  // namespace
}  // namespace zelca::test
