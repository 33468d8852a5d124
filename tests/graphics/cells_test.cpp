// Painting a row of automaton cells: the same pixels, the same count of
// changed pixels and the same live count as one putpixel a cell, clipped.
#include <random>
#include <vector>

#include "graphics_fixture.h"

namespace zelca::test {
namespace {

using platform::g_screen;
using Cells = GraphicsTest;

TEST_F(Cells, MatchesPutpixelForEveryPlaceAndLength) {
  std::mt19937 rng(7);
  struct Case {
    int x, y, n;
  };
  const Case cases[] = {
      {460, 60, 158}, {460, 217, 17}, {0, 0, 640},   {630, 5, 15}, {-5, 5, 20}, {-700, 9, 30},
      {5, -1, 40},    {5, 480, 40},   {100, 479, 1}, {639, 3, 1},  {3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " n=" << c.n);
    std::vector<int8_t> cells(static_cast<size_t>(c.n) + 1);
    for (int8_t& v : cells) v = static_cast<int8_t>(rng() % 4);  // 0..3: only 1 is live
    // The reference: one putpixel a cell over a random screen.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) g_screen.px[y][x] = static_cast<uint8_t>(rng() % 16);
    std::vector<uint8_t> start(&g_screen.px[0][0], &g_screen.px[0][0] + 640 * 480);
    const uint64_t c0 = g_screen.changes;
    int32_t live_ref = 0;
    for (int h = 0; h < c.n; ++h) {
      putpixel(c.x + h, c.y, cells[h] == 1 ? 15 : 0);
      live_ref += cells[h] == 1;
    }
    const uint64_t changes_ref = g_screen.changes - c0;
    std::vector<uint8_t> ref(&g_screen.px[0][0], &g_screen.px[0][0] + 640 * 480);
    std::copy(start.begin(), start.end(), &g_screen.px[0][0]);
    const uint64_t c1 = g_screen.changes;
    EXPECT_EQ(putcells(c.x, c.y, cells.data(), c.n, 15, 0), live_ref);
    EXPECT_EQ(g_screen.changes - c1, changes_ref);
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), &g_screen.px[0][0]));
  }
}

}  // namespace
}  // namespace zelca::test
