// Flood fill: what it reaches, what stops it, and the icon ring.
#include <cmath>

#include "graphics_fixture.h"

namespace zelca::test {
namespace {

using Fill = GraphicsTest;

TEST_F(Fill, WholeScreenWithoutOverflow) {
  setfillstyle(1, 6);
  floodfill(320, 240, 15);
  EXPECT_EQ(count_of(6), 640L * 480);
  // Again over a fill of the same colour: it terminates and changes nothing.
  const uint64_t changes = platform::g_screen.changes;
  floodfill(0, 0, 15);
  EXPECT_EQ(platform::g_screen.changes, changes);
}

TEST_F(Fill, StartOnTheBorderOrOffTheScreenDoesNothing) {
  setcolor(7);
  rectangle(10, 10, 20, 20);
  setfillstyle(1, 4);
  const auto before = snapshot();
  for (const auto& [x, y] :
       std::vector<Pixel>{{10, 15}, {-1, 15}, {640, 15}, {15, -1}, {15, 480}, {100000, 3}, {-100000, 3}}) {
    floodfill(x, y, 7);
    EXPECT_EQ(snapshot(), before) << x << "," << y;
  }
}

TEST_F(Fill, StopsAtTheBorderColourOnlyAndOverwritesOtherColours) {
  // A closed box in colour 7 with specks of other colours inside it, and a
  // diagonal gap that a 4-connected fill must not cross.
  setcolor(7);
  rectangle(10, 10, 30, 30);
  putpixel(15, 15, 3);
  putpixel(16, 15, 4);  // already the fill colour
  putpixel(20, 20, 15);
  setcolor(7);
  line(40, 10, 50, 20);  // a diagonal wall, 8-connected
  line(40, 10, 40, 20);
  line(40, 20, 50, 20);
  setfillstyle(1, 4);
  floodfill(12, 12, 7);
  for (int y = 11; y <= 29; ++y)
    for (int x = 11; x <= 29; ++x) EXPECT_EQ(getpixel(x, y), 4u) << x << "," << y;
  EXPECT_EQ(getpixel(10, 20), 7u);
  EXPECT_EQ(getpixel(9, 20), 0u);
  EXPECT_EQ(getpixel(31, 20), 0u);
  // The triangle: filled inside, not outside, although the wall is diagonal.
  floodfill(42, 17, 7);
  EXPECT_EQ(getpixel(41, 19), 4u);
  EXPECT_EQ(getpixel(45, 12), 0u);
  EXPECT_EQ(getpixel(50, 19), 0u);
}

TEST_F(Fill, WindsThroughACombUpAndDown) {
  // Vertical walls with gaps alternately at the bottom and the top: the fill
  // has to turn back on itself in every channel.
  setcolor(1);
  rectangle(100, 100, 200, 150);
  for (int x = 110; x < 200; x += 10) {
    if ((x / 10) % 2) line(x, 101, x, 147);  // gap at the bottom
    else line(x, 103, x, 149);               // gap at the top
  }
  setfillstyle(1, 2);
  floodfill(195, 120, 1);  // start in the last channel
  for (int y = 101; y <= 149; ++y)
    for (int x = 101; x <= 199; ++x) {
      const unsigned p = getpixel(x, y);
      EXPECT_TRUE(p == 1 || p == 2) << x << "," << y;
    }
  EXPECT_EQ(getpixel(99, 120), 0u);
  EXPECT_EQ(getpixel(201, 120), 0u);
}

TEST_F(Fill, IconRingBetweenTwoCirclesLeavesTheInnerDisc) {
  const int cx = 100, cy = 100;
  paint_all(5);
  setcolor(7);
  setfillstyle(1, 7);
  circle(cx, cy, 18);
  circle(cx, cy, 13);
  floodfill(cx, cy - 14, 7);
  for (int y = cy - 25; y <= cy + 25; ++y)
    for (int x = cx - 25; x <= cx + 25; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d <= 12) { EXPECT_EQ(getpixel(x, y), 5u) << "leak inside at " << x << "," << y; }
      if (d >= 13.5 && d <= 17.5) { EXPECT_EQ(getpixel(x, y), 7u) << "ring gap at " << x << "," << y; }
      if (d >= 19) { EXPECT_EQ(getpixel(x, y), 5u) << "leak outside at " << x << "," << y; }
    }
}

TEST_F(Fill, EmptyPatternFillsWithTheBackground) {
  paint_all(3);
  setfillstyle(0, 9);
  bar(0, 0, 4, 4);
  EXPECT_EQ(count_of(0), 25);
}

}  // namespace
}  // namespace zelca::test
