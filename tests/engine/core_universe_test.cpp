// The universe value: its limits, cell and row access, padding, copies,
// equality, population and hash.
#include <gtest/gtest.h>

#include <random>

#include "core_fixture.h"

namespace zelca::core::test {
namespace {

TEST(CoreUniverse, SizesOutsideTheLimitsAreRefusedWithOneLine) {
  struct Case {
    int64_t rows, cols;
    const char* says;
  } cases[] = {{0, 5, "at least 1"},
               {5, 0, "at least 1"},
               {-1, 5, "at least 1"},
               {kMaxSide + 1, 1, "a side is at most 1048576"},
               {1, kMaxSide + 1, "a side is at most 1048576"},
               {kMaxSide, 4096, "at most 2147483648 cells"}};
  for (const Case& c : cases) {
    try {
      CheckSize(c.rows, c.cols);
      ADD_FAILURE() << c.rows << " by " << c.cols << " accepted";
    } catch (const SizeError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
  EXPECT_NO_THROW(CheckSize(kMaxSide, 2048));  // exactly 2^31 cells
  EXPECT_THROW(Universe(0, 3), SizeError);
}

TEST(CoreUniverse, CellsRowsAndBytesAgree) {
  for (int32_t cols : {1, 63, 64, 65, 200, 256, 257, 700}) {
    Universe u(5, cols, Topology::kTorus);
    EXPECT_EQ(u.Population(), 0u);
    u.Set(0, 0);
    u.Set(4, cols - 1);
    u.Set(2, cols / 2);
    u.Set(2, cols / 2);  // setting twice
    EXPECT_TRUE(u.Get(4, cols - 1));
    EXPECT_EQ(u.Population(), cols == 1 ? 3u : 3u);
    u.Clear(0, 0);
    EXPECT_FALSE(u.Get(0, 0));
    Cells bytes = CellsOf(u);
    EXPECT_EQ(LiveOf(bytes), 2u);
    EXPECT_EQ(bytes[static_cast<size_t>(4 * cols + cols - 1)], 1);
    Universe back(5, cols, Topology::kTorus);
    back.ImportBytes(bytes.data());
    EXPECT_EQ(back, u);
    EXPECT_EQ((u.Row(4)[(cols - 1) / 64] >> ((cols - 1) % 64)) & 1u, 1u);
  }
  Universe u(3, 3);
  EXPECT_THROW(u.Get(3, 0), std::out_of_range);
  EXPECT_THROW(u.Set(0, -1), std::out_of_range);
  EXPECT_THROW(u.Row(-1), std::out_of_range);
}

TEST(CoreUniverse, PaddingBitsStayZero) {
  // Fill and SetRow with all bits set leave nothing beyond the last column,
  // so equal cells are equal universes with equal hashes.
  for (int32_t cols : {1, 5, 64, 100, 256, 300, 513}) {
    Universe filled(3, cols);
    filled.Fill(true);
    EXPECT_EQ(filled.Population(), 3u * static_cast<uint64_t>(cols));
    Universe rows(3, cols);
    std::vector<uint64_t> ones(static_cast<size_t>(rows.words_per_row()), ~uint64_t{0});
    for (int v = 0; v < 3; ++v) rows.SetRow(v, ones.data());
    EXPECT_EQ(rows, filled);
    EXPECT_EQ(rows.Hash(), filled.Hash());
    for (int v = 0; v < 3; ++v)
      for (int32_t k = rows.words_per_row(); k < rows.stride(); ++k) EXPECT_EQ(rows.Row(v)[k], 0u);
    filled.Fill(false);
    EXPECT_EQ(filled.Population(), 0u);
  }
}

TEST(CoreUniverse, CopiesAreEqualAndIndependent) {
  std::mt19937_64 gen(7);
  Universe a = RandomUniverse(17, 300, Topology::kBounded, 0.4, &gen);
  Universe b = a;
  EXPECT_EQ(a, b);
  b.Set(3, 3, !b.Get(3, 3));
  EXPECT_FALSE(a == b);
  Universe c(1, 1);
  c = a;
  EXPECT_EQ(c, a);
  Universe d = std::move(c);
  EXPECT_EQ(d, a);
  // The same cells on a torus are another universe.
  Universe t(17, 300, Topology::kTorus);
  t.ImportBytes(CellsOf(a).data());
  EXPECT_FALSE(t == a);
  EXPECT_NE(t.Hash(), a.Hash());
}

TEST(CoreUniverse, AOneCellChangeChangesTheHash) {
  std::mt19937_64 gen(11);
  for (auto [rows, cols] : {std::pair{1, 1}, std::pair{158, 158}, std::pair{40, 1000}, std::pair{3, 64}}) {
    Universe u = RandomUniverse(rows, cols, Topology::kBounded, 0.5, &gen);
    const uint64_t h = u.Hash();
    EXPECT_EQ(Universe(u).Hash(), h);
    std::uniform_int_distribution<int> rv(0, rows - 1), rh(0, cols - 1);
    for (int k = 0; k < 50; ++k) {
      const int v = rv(gen), c = rh(gen);
      u.Set(v, c, !u.Get(v, c));
      EXPECT_NE(u.Hash(), h) << v << "," << c;
      u.Set(v, c, !u.Get(v, c));
    }
    EXPECT_EQ(u.Hash(), h);
  }
}

TEST(CoreUniverse, APatternMovedByWholeRowsHashesOtherwise) {
  // The hash's fold turns each vector by its place: a torus whose cells are
  // moved down by 64 or 128 rows (a glider's whole period on a tall torus)
  // does not fold the same.
  std::mt19937_64 gen(5);
  Universe u = RandomUniverse(512, 200, Topology::kTorus, 0.05, &gen);
  for (int shift : {1, 2, 64, 128, 256}) {
    Universe moved(512, 200, Topology::kTorus);
    for (int v = 0; v < 512; ++v) moved.SetRow((v + shift) % 512, u.Row(v));
    EXPECT_NE(moved.Hash(), u.Hash()) << shift;
  }
}

}  // namespace
}  // namespace zelca::core::test
