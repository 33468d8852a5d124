// The symmetries of the neighbourhood: the permutations worked out by hand,
// runs of a rule and its image from mapped start configurations, and the
// symmetry class against the orbit closed under a quarter turn and a mirror.
#include "engine/symmetry.h"

#include <algorithm>
#include <random>
#include <set>

#include "engine_fixture.h"

namespace zelca::test {
namespace {

// Neighbour indices: 0 UP1 (below), 1 LF2 (left), 2 RG3 (right), 3 DW4 (above).
TEST(Symmetry, PermutationsOfTheNeighbours) {
  struct Case {
    Symmetry s;
    std::array<int, 4> perm;
  };
  const Case cases[] = {
      {Symmetry::kIdentity, {0, 1, 2, 3}},
      // Clockwise: below -> left, left -> above, right -> below, above -> right.
      {Symmetry::kRotate90, {1, 3, 0, 2}},
      {Symmetry::kRotate180, {3, 2, 1, 0}},
      {Symmetry::kRotate270, {2, 0, 3, 1}},
      {Symmetry::kMirrorColumns, {0, 2, 1, 3}},
      {Symmetry::kMirrorRows, {3, 1, 2, 0}},
      // Row <-> column: below -> right, left -> above.
      {Symmetry::kMirrorDiagonal, {2, 3, 0, 1}},
      {Symmetry::kMirrorAntiDiagonal, {1, 0, 3, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(NeighbourPermutation(c.s), c.perm) << static_cast<int>(c.s);
}

TEST(Symmetry, RuleImagesOfSingleEntries) {
  // Only code 4 (left neighbour alone) live: the mirror makes it code 2.
  EXPECT_EQ(MapRule(Symmetry::kMirrorColumns, 1u << (15 - 4)), 1u << (15 - 2));
  // Code 8 (below) turns clockwise into code 4 (left).
  EXPECT_EQ(MapRule(Symmetry::kRotate90, 1u << (15 - 8)), 1u << (15 - 4));
  // Codes 0 and 15 are fixed by every symmetry.
  for (Symmetry s : kSymmetries) {
    EXPECT_EQ(MapRule(s, 0x8001), 0x8001);
    EXPECT_EQ(MapRule(s, 0), 0);
    EXPECT_EQ(MapRule(s, 65535), 65535);
  }
}

TEST(Symmetry, TheEightImagesFormAGroup) {
  // Every image is a bijection of the rules, and composing two symmetries
  // gives one of the eight.
  std::mt19937 gen(5);
  for (int trial = 0; trial < 50; ++trial) {
    const auto rule = static_cast<uint16_t>(gen());
    std::set<uint16_t> images;
    for (Symmetry a : kSymmetries) {
      images.insert(MapRule(a, rule));
      for (Symmetry b : kSymmetries) {
        const uint16_t ab = MapRule(a, MapRule(b, rule));
        bool found = false;
        for (Symmetry c : kSymmetries) found = found || MapRule(c, rule) == ab;
        EXPECT_TRUE(found);
      }
    }
    EXPECT_TRUE(8 % images.size() == 0) << rule;  // an orbit's size divides the group's
  }
}

TEST(Symmetry, ClassIsTheLeastOfTheOrbit) {
  for (unsigned r = 0; r < 65536; ++r) {
    // The orbit closed under the quarter turn and the mirror, found by search.
    std::vector<uint16_t> orbit{static_cast<uint16_t>(r)};
    for (size_t i = 0; i < orbit.size(); ++i) {
      for (Symmetry g : {Symmetry::kRotate90, Symmetry::kMirrorColumns}) {
        const uint16_t y = MapRule(g, orbit[i]);
        if (std::find(orbit.begin(), orbit.end(), y) == orbit.end()) orbit.push_back(y);
      }
    }
    ASSERT_LE(orbit.size(), 8u);
    ASSERT_EQ(SymmetryClass(static_cast<uint16_t>(r)), *std::min_element(orbit.begin(), orbit.end())) << r;
    ASSERT_EQ(IsOwnMirror(static_cast<uint16_t>(r)), MapRule(Symmetry::kMirrorColumns, static_cast<uint16_t>(r)) == r);
  }
  // Codes 1, 2, 4 and 8 live (one neighbour alone): its own image under all eight.
  const uint16_t one_neighbour = (1u << 14) | (1u << 13) | (1u << 11) | (1u << 7);
  EXPECT_TRUE(IsOwnMirror(one_neighbour));
  EXPECT_EQ(SymmetryClass(one_neighbour), one_neighbour);
  EXPECT_FALSE(IsOwnMirror(31718));  // code 3 (right and above) live, code 5 (left and above) dead
  EXPECT_FALSE(IsOwnMirror(1u << (15 - 4)));
}

TEST(Symmetry, CellsMapOntoTheUniverseOfTheImage) {
  int v = 0, h = 0;
  MapCell(Symmetry::kMirrorColumns, 3, 5, 1, 0, &v, &h);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(h, 4);
  MapCell(Symmetry::kRotate90, 3, 5, 0, 0, &v, &h);  // top-left -> top-right of 5 x 3
  EXPECT_EQ(v, 0);
  EXPECT_EQ(h, 2);
  MapCell(Symmetry::kMirrorDiagonal, 3, 5, 1, 4, &v, &h);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(h, 1);
}

// A rule and its image, run from mapped start configurations, give mapped
// universes at every generation, on square and oblong universes of odd and
// even sizes.
TEST_F(EngineTest, ImagesRunAsMappedUniverses) {
  std::mt19937 gen(11);
  const std::pair<int, int> sizes[] = {{12, 12}, {9, 14}, {17, 6}, {3, 3}};
  for (auto [rows, cols] : sizes) {
    for (Symmetry s : kSymmetries) {
      const auto rule = static_cast<uint16_t>(gen());
      const uint16_t image = MapRule(s, rule);
      const int rows2 = SwapsSides(s) ? cols : rows;
      const int cols2 = SwapsSides(s) ? rows : cols;
      Gen a[2], b[2];
      Fill(a[0], 0);
      Fill(b[0], 0);
      for (int v = 0; v < rows; ++v)
        for (int h = 0; h < cols; ++h) At(a[0], v, h) = static_cast<int8_t>(gen() & 1);
      auto mapped_equal = [&](const Gen& x, const Gen& y) {
        for (int v = 0; v < rows; ++v)
          for (int h = 0; h < cols; ++h) {
            int v2 = 0, h2 = 0;
            MapCell(s, rows, cols, v, h, &v2, &h2);
            if (At(x, v, h) != At(y, v2, h2)) return false;
          }
        return true;
      };
      for (int v = 0; v < rows; ++v)
        for (int h = 0; h < cols; ++h) {
          int v2 = 0, h2 = 0;
          MapCell(s, rows, cols, v, h, &v2, &h2);
          At(b[0], v2, h2) = At(a[0], v, h);
        }
      int cur = 0;
      for (int t = 1; t <= 20; ++t) {
        DV = static_cast<int16_t>(rows);
        DH = static_cast<int16_t>(cols);
        Gen_wbit(rule, wolf);
        Itera_Rule(&a[cur], &a[1 - cur]);
        DV = static_cast<int16_t>(rows2);
        DH = static_cast<int16_t>(cols2);
        Gen_wbit(image, wolf);
        Itera_Rule(&b[cur], &b[1 - cur]);
        cur = 1 - cur;
        ASSERT_TRUE(mapped_equal(a[cur], b[cur]))
            << rows << "x" << cols << " symmetry " << static_cast<int>(s) << " rule " << rule << " gen " << t;
      }
    }
  }
}

}  // namespace
}  // namespace zelca::test
