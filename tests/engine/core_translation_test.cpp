// Translations of a torus against plain cell-by-cell definitions: a universe
// moved, the preferred shift between two universes among all that fit, and
// the key that moves with nothing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core_fixture.h"
#include "engine/translation.h"

namespace zelca::core {
namespace {

using test::Cells;
using test::CellsOf;

// The cells moved by (dx, dy): m(v, h) = c(v - dy, h - dx), wrapping.
Cells Moved(const Cells& c, int32_t rows, int32_t cols, int32_t dx, int32_t dy) {
  Cells m(c.size());
  for (int32_t v = 0; v < rows; ++v)
    for (int32_t h = 0; h < cols; ++h) {
      const int32_t sv = ((v - dy) % rows + rows) % rows;
      const int32_t sh = ((h - dx) % cols + cols) % cols;
      m[static_cast<size_t>(v * cols + h)] = c[static_cast<size_t>(sv * cols + sh)];
    }
  return m;
}

// Every shift in the ranges that makes `to` out of `from`, the preferred first.
std::vector<Shift> AllShifts(const Cells& from, const Cells& to, int32_t rows, int32_t cols) {
  std::vector<Shift> all;
  for (int32_t dy = rows / 2 + 1 - rows; dy <= rows / 2; ++dy)
    for (int32_t dx = cols / 2 + 1 - cols; dx <= cols / 2; ++dx)
      if (Moved(from, rows, cols, dx, dy) == to) all.push_back({dx, dy});
  std::sort(all.begin(), all.end(), PreferredShift);
  return all;
}

Universe FromCells(const Cells& c, int32_t rows, int32_t cols, Topology t = Topology::kTorus) {
  Universe u(rows, cols, t);
  u.ImportBytes(c.data());
  return u;
}

TEST(CoreTranslation, ShiftsAreBroughtIntoTheirRanges) {
  struct Case {
    int64_t dx, dy;
    int32_t rows, cols;
    Shift want;
  };
  const Case cases[] = {
      {0, 0, 1, 1, {0, 0}},          {5, -3, 1, 1, {0, 0}},          {1, 1, 2, 2, {1, 1}},
      {-1, -1, 2, 2, {1, 1}},        {2, 3, 5, 5, {2, -2}},          {-2, -3, 5, 5, {-2, 2}},
      {79, 80, 158, 158, {79, -78}}, {-79, 157, 158, 158, {79, -1}}, {300, 0, 1, 158, {-16, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalShift(c.dx, c.dy, c.rows, c.cols), c.want) << c.dx << "," << c.dy;
  // The order: zero, then the shorter, then the smaller dy, then the smaller dx.
  std::vector<Shift> s = {{1, 1}, {0, 2}, {-1, 0}, {0, 0}, {2, 0}, {0, -1}, {-2, 0}, {1, -1}};
  std::sort(s.begin(), s.end(), PreferredShift);
  EXPECT_EQ(s, (std::vector<Shift>{{0, 0}, {0, -1}, {-1, 0}, {1, -1}, {-2, 0}, {2, 0}, {1, 1}, {0, 2}}));
}

TEST(CoreTranslation, MovedAsTheDefinitionSays) {
  std::mt19937_64 gen(3);
  for (auto [rows, cols] : std::vector<std::pair<int32_t, int32_t>>{
           {1, 1}, {1, 70}, {70, 1}, {5, 63}, {7, 64}, {3, 65}, {9, 158}, {4, 257}, {2, 513}}) {
    const Universe u = test::RandomUniverse(rows, cols, Topology::kTorus, 0.4, &gen);
    for (int trial = 0; trial < 6; ++trial) {
      const int32_t dx = static_cast<int32_t>(gen() % 1000) - 500;
      const int32_t dy = static_cast<int32_t>(gen() % 1000) - 500;
      Universe m(rows, cols, Topology::kTorus);
      Translate(u, {dx, dy}, &m);
      ASSERT_EQ(CellsOf(m), Moved(CellsOf(u), rows, cols, dx, dy)) << rows << "x" << cols << " " << dx << "," << dy;
      // The wrap copies are made too: the moved universe steps as its cells do.
      EXPECT_EQ(m, FromCells(CellsOf(m), rows, cols));
    }
  }
}

// Random universes, sparse ones, and ones that repeat along their rows or
// columns (so that many shifts fit), each matched against a translate of
// itself and against another universe.
TEST(CoreTranslation, MatchFindsThePreferredShiftOfAllThatFit) {
  std::mt19937_64 gen(11);
  ShiftMatcher matcher;
  int several = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const int32_t rows = 1 + static_cast<int32_t>(gen() % 9);
    const int32_t cols = 1 + static_cast<int32_t>(gen() % (trial % 7 == 0 ? 140 : 11));
    Cells c(static_cast<size_t>(rows * cols));
    const int kind = trial % 4;
    // A tile of pv by ph cells repeated (kind 2), or plain random cells.
    const int32_t pv = kind == 2 ? 1 + static_cast<int32_t>(gen() % 3) : rows;
    const int32_t ph = kind == 2 ? 1 + static_cast<int32_t>(gen() % 3) : cols;
    for (int32_t v = 0; v < rows; ++v)
      for (int32_t h = 0; h < cols; ++h) {
        const uint64_t seed = static_cast<uint64_t>((v % pv) * 131 + (h % ph)) * 0x9E3779B97F4A7C15ULL + trial;
        const bool live = kind == 1 ? gen() % 10 == 0 : kind == 2 ? (seed >> 40) % 2 == 0 : gen() % 2 == 0;
        c[static_cast<size_t>(v * cols + h)] = live ? 1 : 0;
      }
    const int32_t dx = static_cast<int32_t>(gen() % 50) - 25;
    const int32_t dy = static_cast<int32_t>(gen() % 50) - 25;
    const Cells moved = Moved(c, rows, cols, dx, dy);
    const std::vector<Shift> all = AllShifts(c, moved, rows, cols);
    ASSERT_FALSE(all.empty());
    several += all.size() > 1;
    const Universe from = FromCells(c, rows, cols), to = FromCells(moved, rows, cols);
    Shift got{99, 99};
    ASSERT_TRUE(matcher.Match(from, to, &got)) << rows << "x" << cols;
    EXPECT_EQ(got, all[0]) << rows << "x" << cols << " moved " << dx << "," << dy;
    EXPECT_EQ(matcher.Key(from), matcher.Key(to)) << rows << "x" << cols;
    // Another universe: one cell changed.
    Cells other = moved;
    const size_t at = static_cast<size_t>(gen() % other.size());
    other[at] = other[at] != 0 ? 0 : 1;
    EXPECT_EQ(matcher.Match(from, FromCells(other, rows, cols)), !AllShifts(c, other, rows, cols).empty());
  }
  EXPECT_GT(several, 100);
}

TEST(CoreTranslation, ABoundedUniverseMatchesOnlyItself) {
  std::mt19937_64 gen(5);
  const Universe u = test::RandomUniverse(12, 13, Topology::kBounded, 0.5, &gen);
  Universe m(12, 13, Topology::kBounded);
  Translate(u, {1, 0}, &m);
  ShiftMatcher matcher;
  Shift s{7, 7};
  EXPECT_TRUE(matcher.Match(u, u, &s));
  EXPECT_EQ(s, Shift{});
  EXPECT_FALSE(matcher.Match(u, m));
  EXPECT_EQ(matcher.Key(u), u.Hash());
  // Another size or topology never matches.
  EXPECT_FALSE(matcher.Match(u, FromCells(CellsOf(u), 12, 13, Topology::kTorus)));
}

TEST(CoreTranslation, TheKeyMovesWithNothing) {
  std::mt19937_64 gen(8);
  ShiftMatcher matcher;
  int differ = 0, pairs = 0;
  for (auto [rows, cols] :
       std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 3}, {16, 16}, {30, 70}, {158, 158}, {5, 300}, {300, 5}}) {
    for (double density : {0.0, 0.02, 0.5, 1.0}) {
      const Universe u = test::RandomUniverse(rows, cols, Topology::kTorus, density, &gen);
      const uint64_t key = matcher.Key(u);
      for (int trial = 0; trial < 4; ++trial) {
        Universe m(rows, cols, Topology::kTorus);
        Translate(u, {static_cast<int32_t>(gen() % 400), static_cast<int32_t>(gen() % 400)}, &m);
        ASSERT_EQ(matcher.Key(m), key) << rows << "x" << cols << " p=" << density;
      }
      // Two structures, one moved against the other: the same live counts
      // in rows and columns, in another order; not translates.
      if (density == 0.02 && rows >= 16 && cols >= 16) {
        Universe v = u;
        v.Clear();
        Universe w = v;
        v.Set(1, 1);
        v.Set(1, 2);
        v.Set(8, 9);
        w.Set(1, 1);
        w.Set(1, 2);
        w.Set(9, 8);
        ++pairs;
        differ += matcher.Key(v) != matcher.Key(w);
      }
    }
  }
  EXPECT_EQ(differ, pairs);
}

}  // namespace
}  // namespace zelca::core
