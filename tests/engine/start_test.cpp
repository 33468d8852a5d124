// Start configurations and the density draw.
#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace zelca::test {
namespace {

std::vector<std::string> labels_shown;

class StartTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    labels_shown.clear();
    start_display_hook = [](const char* label) { labels_shown.emplace_back(label); };
  }
  // Lays a type into a grid full of 9s (so unwritten cells show).
  Gen Lay(int16_t type, int dv, int dh) {
    DV = static_cast<int16_t>(dv);
    DH = static_cast<int16_t>(dh);
    Gen g;
    Fill(g, 9);
    Start_Gen(type, &g);
    return g;
  }
};

TEST_F(StartTest, LabelsAreTheMenuTexts) {
  const char* expected[7] = {"A mid \"1\"",
                             "A random \"1\"",
                             "All \"1\"",
                             "Random p=0.5",
                             "Random p=0.xx",
                             "1\xED"
                             "1\xED"
                             "1\xED"
                             "1\xED...",
                             "Draw"};
  for (int t = 1; t <= 7; ++t) {
    EXPECT_STREQ(MenuStart[t - 1], expected[t - 1]);
    Lay(static_cast<int16_t>(t), 8, 8);
    ASSERT_EQ(labels_shown.size(), static_cast<size_t>(t));
    EXPECT_EQ(labels_shown.back(), expected[t - 1]);
  }
  const char* probs[11] = {"p=0.01", "p=0.02", "p=0.03", "p=0.05", "p=0.10", "p=0.20",
                           "p=0.40", "p=0.80", "p=0.85", "p=0.95", "p=0.99"};
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(MenuProb[i], probs[i]);
}

TEST_F(StartTest, MidCellIsAtHalfTheSize) {
  struct Case {
    int dv, dh, v, h;
  };
  for (const Case& c :
       {Case{32, 32, 16, 16}, Case{33, 33, 16, 16}, Case{3, 3, 1, 1}, Case{1, 1, 0, 0}, Case{158, 5, 79, 2}}) {
    const Gen g = Lay(1, c.dv, c.dh);
    EXPECT_EQ(At(g, c.v, c.h), 1) << c.dv << "x" << c.dh;
    EXPECT_EQ(CountLive(g, c.dv, c.dh), 1) << c.dv << "x" << c.dh;
  }
}

TEST_F(StartTest, WritesTheUniverseOnlyAndTypeSevenNothing) {
  for (int16_t type = 1; type <= 7; ++type) {
    const Gen g = Lay(type, 20, 13);
    for (int v = 0; v < kGenSide; ++v)
      for (int h = 0; h < kGenSide; ++h) {
        const bool inside = v < 20 && h < 13 && type != 7;
        if (inside) {
          ASSERT_TRUE(At(g, v, h) == 0 || At(g, v, h) == 1) << type;
        } else {
          ASSERT_EQ(At(g, v, h), 9) << "type " << type << " at " << v << "," << h;
        }
      }
  }
}

TEST_F(StartTest, AllLiveAndAlternatingColumns) {
  const Gen all = Lay(3, 7, 9);
  EXPECT_EQ(CountLive(all, 7, 9), 63);
  const Gen alt = Lay(6, 7, 9);
  for (int v = 0; v < 7; ++v)
    for (int h = 0; h < 9; ++h) EXPECT_EQ(At(alt, v, h), h % 2) << v << "," << h;
}

TEST_F(StartTest, SameSeedGivesTheSameConfiguration) {
  for (int16_t type : {2, 4, 5}) {
    prob = 3;
    srand(777);
    const Gen a = Lay(type, 50, 61);
    srand(777);
    const Gen b = Lay(type, 50, 61);
    srand(778);
    const Gen c = Lay(type, 50, 61);
    EXPECT_EQ(std::memcmp(a.cell, b.cell, sizeof a.cell), 0) << type;
    EXPECT_NE(std::memcmp(a.cell, c.cell, sizeof a.cell), 0) << type;
  }
}

TEST_F(StartTest, RandomTypesDrawOncePerCellRowByRow) {
  prob = 4;  // p=0.05
  srand(99);
  std::vector<int> draws;
  for (int i = 0; i < 6 * 7; ++i) draws.push_back(rand() % 10000);
  const int after = rand();
  srand(99);
  const Gen g = Lay(5, 6, 7);
  for (int i = 0; i < 6 * 7; ++i) { EXPECT_EQ(At(g, i / 7, i % 7), draws[i] <= 500 ? 1 : 0) << i; }
  EXPECT_EQ(rand(), after);  // exactly one draw per cell
}

TEST_F(StartTest, RandomCellDrawsRowThenColumnAndAvoidsTheLastRowAndColumn) {
  srand(5);
  const int rv = rand();
  const int rh = rand();
  srand(5);
  const Gen g = Lay(2, 20, 30);
  EXPECT_EQ(At(g, rv % 19, rh % 29), 1);
  EXPECT_EQ(CountLive(g, 20, 30), 1);
  for (uint32_t seed = 0; seed < 300; ++seed) {
    srand(seed);
    const Gen s = Lay(2, 4, 3);
    for (int h = 0; h < 3; ++h) ASSERT_EQ(At(s, 3, h), 0);
    for (int v = 0; v < 4; ++v) ASSERT_EQ(At(s, v, 2), 0);
  }
}

TEST_F(StartTest, RandomCellOnASingleRowOrColumnStaysInside) {
  struct Case {
    int dv, dh;
  };
  for (const Case& c : {Case{1, 1}, Case{1, 40}, Case{40, 1}}) {
    for (uint32_t seed = 1; seed < 50; ++seed) {
      srand(seed);
      const int rv = rand();
      const int rh = rand();
      const int after = rand();
      srand(seed);
      const Gen g = Lay(2, c.dv, c.dh);
      const int v = c.dv > 1 ? rv % (c.dv - 1) : 0;
      const int h = c.dh > 1 ? rh % (c.dh - 1) : 0;
      ASSERT_EQ(At(g, v, h), 1) << c.dv << "x" << c.dh;
      ASSERT_EQ(CountLive(g, c.dv, c.dh), 1);
      ASSERT_EQ(rand(), after) << "both draws are made";
    }
  }
}

TEST(DensityTest, DrawValuesThatGiveALiveCell) {
  // The largest draw r (of 0..9999) that gives a live cell for each density.
  const int last_live[12] = {4999, 99, 199, 299, 500, 1000, 2000, 4000, 8000, 8500, 9499, 9900};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(SWProbOf(last_live[i], kDensity[i]), 1) << "density " << i;
    EXPECT_EQ(SWProbOf(last_live[i] + 1, kDensity[i]), 0) << "density " << i;
    EXPECT_EQ(SWProbOf(0, kDensity[i]), 1) << "density " << i;
  }
}

// The live share each density gives, out of the generator's 32768 values:
// rand() % 10000 takes the values 0..2767 four times and 2768..9999 three
// times, so the low draw values, which give the live cells, come up more
// often. These are the figures the documentation gives.
const int kLiveOf32768[12] = {17768, 400, 800, 1200, 2004, 4004, 8004, 14771, 26771, 28271, 31268, 32471};

TEST(DensityTest, ExpectedLiveShareOfEachDensity) {
  // Over the generator's full period (2^32 states) each of the 32768 values
  // of rand() comes up equally often, so the expected share is exact.
  for (int i = 0; i < 12; ++i) {
    int live = 0;
    for (int r = 0; r <= kRandMax; ++r) live += SWProbOf(r % 10000, kDensity[i]);
    EXPECT_EQ(live, kLiveOf32768[i]) << "density " << i;
  }
}

TEST_F(StartTest, RandomStartsHaveTheExpectedShareOnLargeSamples) {
  // 40 universes of 158 by 158 cells: about a million cells a density, so the
  // share lies within 5 standard deviations of the expected one (a few
  // thousandths), far closer than to the density's label (0.10 gives 0.122).
  constexpr int kSeeds = 40;
  for (int i = 0; i < 12; ++i) {
    prob = static_cast<int16_t>(i);
    int64_t live = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      srand(static_cast<uint32_t>(seed) * 7919u);
      const Gen g = Lay(5, 158, 158);
      live += CountLive(g, 158, 158);
    }
    const double n = 158.0 * 158.0 * kSeeds;
    const double expected = kLiveOf32768[i] / 32768.0;
    const double sigma = std::sqrt(expected * (1 - expected) / n);
    EXPECT_NEAR(static_cast<double>(live) / n, expected, 5 * sigma) << "density " << i;
  }
}

TEST(ExactDensityTest, DrawsBelowTheThresholdAreLive) {
  // The draw's top 53 bits u are compared with p * 2^53.
  constexpr uint64_t kHalf = uint64_t{1} << 52;  // u = 2^52 is p = 0.5 exactly
  EXPECT_EQ(DensityDrawOf((kHalf - 1) << 11 | 0x7FF, 0.5), 1);
  EXPECT_EQ(DensityDrawOf(kHalf << 11, 0.5), 0);
  EXPECT_EQ(DensityDrawOf(0, 0.0), 0);
  EXPECT_EQ(DensityDrawOf(UINT64_MAX, 1.0), 1);
  EXPECT_EQ(DensityDrawOf(0, 1e-300), 1);  // the smallest chance still admits draw 0
}

TEST_F(StartTest, ExactDensityHasThatShareOnLargeSamples) {
  DV = 158;
  DH = 158;
  constexpr int kSeeds = 40;
  for (const double p : {0.0, 0.01, 0.1, 0.3333, 0.5, 0.9, 0.99, 1.0}) {
    int64_t live = 0;
    for (int seed = 0; seed < kSeeds; ++seed) {
      Gen g;
      Fill(g, 9);
      LayDensity(p, static_cast<uint64_t>(seed), &g);
      live += CountLive(g, 158, 158);
    }
    const double n = 158.0 * 158.0 * kSeeds;
    const double sigma = std::sqrt(p * (1 - p) / n);
    EXPECT_NEAR(static_cast<double>(live) / n, p, 5 * sigma) << "p = " << p;
  }
  EXPECT_TRUE(labels_shown.empty());
}

TEST_F(StartTest, ExactDensityWritesTheUniverseOnlyAndRepeatsForASeed) {
  DV = 20;
  DH = 13;
  Gen a, b, c;
  Fill(a, 9);
  Fill(b, 9);
  Fill(c, 9);
  srand(5);
  LayDensity(0.5, 77, &a);
  LayDensity(0.5, 77, &b);
  LayDensity(0.5, 78, &c);
  const int next = rand();
  srand(5);
  EXPECT_EQ(next, rand()) << "the menu's generator is left alone";
  EXPECT_EQ(std::memcmp(a.cell, b.cell, sizeof a.cell), 0);
  EXPECT_NE(std::memcmp(a.cell, c.cell, sizeof a.cell), 0);
  for (int v = 0; v < kGenSide; ++v)
    for (int h = 0; h < kGenSide; ++h) {
      const bool inside = v < 20 && h < 13;
      const int x = At(a, v, h);
      if (inside) {
        ASSERT_TRUE(x == 0 || x == 1) << v << "," << h;
      } else {
        ASSERT_EQ(x, 9) << v << "," << h;
      }
    }
}

TEST_F(StartTest, DensityBeforeAnyChoiceIsOneHalf) {
  prob = 0;
  srand(31);
  const Gen a = Lay(5, 40, 40);
  srand(31);
  const Gen b = Lay(4, 40, 40);
  EXPECT_EQ(std::memcmp(a.cell, b.cell, sizeof a.cell), 0);
}

TEST_F(StartTest, SWProbUsesTheNextDrawModuloTenThousand) {
  srand(42);
  std::vector<int> r;
  for (int i = 0; i < 200; ++i) r.push_back(rand() % 10000);
  srand(42);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(SWProb(0.05f), r[i] <= 500 ? 1 : 0) << i;
}

// Whole configurations worked out from the generator's formula by hand, so a
// change of the generator, of the draw order or of a density's last live draw
// value shows here (the tests above compare with the engine's own draws).
TEST_F(StartTest, RandomTypesGiveTheseExactConfigurations) {
  struct Case {
    uint32_t seed;
    int16_t type, density;
    std::vector<std::string> rows;  // '1': live
    int next_draw;                  // rand() right after the configuration
  };
  const Case cases[] = {
      {1, 4, 0, {"001010", "100111", "011001", "000111"}, 11367},
      {2024, 5, 8, {"11111011", "11111111", "10110110"}, 18473},
      {7, 5, 4, {"00000", "00000", "00000", "10000", "10000"}, 14624},
      // Draws 500, 1734, 8998, 6944, 3146, 5789, 7260, 499, 1764 (mod 10000):
      // 500 is live at p=0.05, whose single-precision value lies above 0.05.
      {133423, 5, 4, {"100", "000", "010"}, 17268},
      {133423, 4, 0, {"110", "010", "011"}, 17268},
      {133423, 5, 0, {"110", "010", "011"}, 17268},  // no density chosen: 0.5
  };
  for (const Case& c : cases) {
    prob = c.density;
    srand(c.seed);
    const int dv = static_cast<int>(c.rows.size());
    const int dh = static_cast<int>(c.rows[0].size());
    const Gen g = Lay(c.type, dv, dh);
    for (int v = 0; v < dv; ++v) {
      std::string row;
      for (int h = 0; h < dh; ++h) row += At(g, v, h) == 1 ? '1' : '0';
      EXPECT_EQ(row, c.rows[static_cast<size_t>(v)]) << "seed " << c.seed << " type " << c.type << " row " << v;
    }
    EXPECT_EQ(rand(), c.next_draw) << "seed " << c.seed;
  }
  // "A random \"1\"": seed 1 draws 16838 then 5758, so on 20 by 30 cells the
  // cell is (16838 % 19, 5758 % 29) = (4, 16); seed 123 draws 6727, 22524:
  // on 8 by 5 cells (6727 % 7, 22524 % 4) = (0, 0), the first row and column.
  struct Single {
    uint32_t seed;
    int dv, dh, v, h;
  };
  for (const Single& s : {Single{1, 20, 30, 4, 16}, Single{123, 8, 5, 0, 0}}) {
    srand(s.seed);
    const Gen g = Lay(2, s.dv, s.dh);
    EXPECT_EQ(At(g, s.v, s.h), 1) << "seed " << s.seed;
    EXPECT_EQ(CountLive(g, s.dv, s.dh), 1) << "seed " << s.seed;
  }
}

TEST_F(StartTest, TypeOutsideTheMenuDoesNothing) {
  for (int16_t type : {0, 8, -1}) {
    const Gen g = Lay(type, 10, 10);
    EXPECT_EQ(At(g, 0, 0), 9);
  }
  EXPECT_TRUE(labels_shown.empty());
}

}  // namespace
}  // namespace zelca::test
