// Opening the screen, settings, pixels, lines, rectangles, bars, circles and
// the palette.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "graphics_fixture.h"
#include "platform/runtime.h"
#include "runtime_internal.h"

namespace zelca::test {
namespace {

using platform::g_screen;
using platform::kDefaultPalette;

using Shapes = GraphicsTest;

// ---- opening and closing ------------------------------------------------------

TEST(GraphicsOpen, InitgraphResetsScreenSettingsAndPalette) {
  EXPECT_GE(registerbgidriver(egavga_driver), 0);
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  // Leave everything changed, then open again from closed.
  setcolor(3);
  setfillstyle(1, 4);
  setlinestyle(3, 1, 1);
  setrgbpalette(2, 1, 2, 3);
  bar(0, 0, 639, 479);
  closegraph();
  EXPECT_FALSE(g_screen.open);
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), 0);
  EXPECT_TRUE(g_screen.open);
  EXPECT_EQ(driver, 9);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(getcolor(), 15);
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  EXPECT_EQ(std::memcmp(g_screen.palette, kDefaultPalette, sizeof g_screen.palette), 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(g_screen.px[y][x], 0) << x << "," << y;
  // Fill solid 15 and a solid line are in force again.
  bar(10, 10, 11, 10);
  EXPECT_EQ(getpixel(10, 10), 15u);
  line(0, 0, 20, 0);
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(getpixel(x, 0), 15u) << x;
  closegraph();
  EXPECT_FALSE(g_screen.open);
}

TEST(GraphicsOpen, InitgraphOpensAndClosegraphClosesTheRuntimesScreen) {
  platform::Config config;
  config.backend = platform::BackendKind::Headless;
  std::string error;
  int exit_code = 0;
  ASSERT_TRUE(platform::start(config, &error, &exit_code)) << error;
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  EXPECT_TRUE(platform::rt::screen_open());
  closegraph();
  EXPECT_FALSE(platform::rt::screen_open());
  platform::stop();
}

TEST(GraphicsOpen, DefaultPaletteIsTheSixteenStandardColours) {
  const uint8_t expect[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                 {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                 {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  EXPECT_EQ(std::memcmp(expect, kDefaultPalette, sizeof expect), 0);
  EXPECT_EQ(platform::expand6(63), 255);
  EXPECT_EQ(platform::expand6(42), 170);
  EXPECT_EQ(platform::expand6(21), 85);
  EXPECT_EQ(platform::expand6(0), 0);
}

TEST(GraphicsOpen, UnknownDriverIsRefused) {
  void (*other)() = [] {};
  EXPECT_LT(registerbgidriver(other), 0);
  graphresult();
  int driver = 3, mode = 0;
  closegraph();
  initgraph(&driver, &mode, "");
  EXPECT_NE(graphresult(), 0);
  EXPECT_FALSE(g_screen.open);
}

// ---- pixels ---------------------------------------------------------------------

TEST_F(Shapes, PutpixelAndGetpixelClipAndCountOnlyChanges) {
  struct Case {
    int x, y;
    bool on;
  } cases[] = {
      {0, 0, true},       {639, 0, true},      {0, 479, true},           {639, 479, true},   {-1, 0, false},
      {640, 0, false},    {0, -1, false},      {0, 480, false},          {100000, 5, false}, {-100000, 5, false},
      {5, 100000, false}, {5, -100000, false}, {INT_MIN, INT_MIN, false}};
  for (const Case& c : cases) {
    const auto before = snapshot();
    const uint64_t changes = g_screen.changes;
    putpixel(c.x, c.y, 9);
    if (c.on) {
      EXPECT_EQ(getpixel(c.x, c.y), 9u) << c.x << "," << c.y;
      EXPECT_EQ(g_screen.changes, changes + 1);
      putpixel(c.x, c.y, 9);  // same colour again: no change counted
      EXPECT_EQ(g_screen.changes, changes + 1);
    } else {
      EXPECT_EQ(getpixel(c.x, c.y), 0u) << c.x << "," << c.y;
      EXPECT_EQ(snapshot(), before) << c.x << "," << c.y;
      EXPECT_EQ(g_screen.changes, changes);
    }
  }
  putpixel(1, 1, 0x1C);  // colours are taken modulo 16
  EXPECT_EQ(getpixel(1, 1), 12u);
}

// ---- lines ------------------------------------------------------------------------

TEST_F(Shapes, LinesDrawExactlyTheirPixelsBothEndsIncluded) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    PixelSet expect;
  } cases[] = {
      {"point", 5, 5, 5, 5, {{5, 5}}},
      {"horizontal", 3, 2, 7, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
      {"horizontal reversed", 7, 2, 3, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
      {"vertical", 4, 9, 4, 6, {{4, 6}, {4, 7}, {4, 8}, {4, 9}}},
      {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"anti-diagonal", 4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},
      {"shallow",
       0,
       0,
       10,
       3,
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
      {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
  };
  for (const Case& c : cases) {
    paint_all(0);
    setcolor(6);
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(pixels_of(6), c.expect) << c.name;
  }
}

// A clipped line keeps the pixels the whole line would have on the screen:
// one pixel per major-axis step, each within half a pixel of the true line.
TEST_F(Shapes, ClippedLinesStayOnTheTrueLine) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {
      {-100000, 240, 100000, 240},
      {320, -100000, 320, 100000},
      {-100000, -100000, 100000, 100000},
      {-1, -1, 640, 480},
      {-5000, 100, 7000, 300},
      {100, -7000, 300, 9000},
      {639, 479, 100000, -3},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, 0, INT_MIN, 479},
      {0, INT_MIN, 639, INT_MAX},
  };
  for (const Case& c : cases) {
    paint_all(0);
    setcolor(1);
    line(c.x1, c.y1, c.x2, c.y2);
    const long double dx = static_cast<long double>(c.x2) - c.x1, dy = static_cast<long double>(c.y2) - c.y1;
    const bool x_major = std::fabs(dx) >= std::fabs(dy);
    std::map<int, int> per_step;
    for (const auto& [x, y] : pixels_of(1)) {
      const long double major = x_major ? x : y, minor = x_major ? y : x;
      const long double ideal = x_major ? c.y1 + (major - c.x1) * dy / dx : c.x1 + (major - c.y1) * dx / dy;
      EXPECT_LE(std::fabs(minor - ideal), 0.5L + 1e-9L) << c.x1 << "," << c.y1 << " " << x << "," << y;
      ++per_step[x_major ? x : y];
    }
    for (const auto& [step, n] : per_step) EXPECT_EQ(n, 1) << c.x1 << "," << c.y1 << " step " << step;
  }
  // Whole rows, columns and diagonals, as exact counts.
  paint_all(0);
  line(-100000, 240, 100000, 240);
  EXPECT_EQ(count_of(1), 640);
  paint_all(0);
  line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(count_of(1), 480);
  for (int i = 0; i < 480; ++i) EXPECT_EQ(getpixel(i, i), 1u);
}

TEST_F(Shapes, LinesEntirelyOffTheScreenDrawNothing) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{640, 0, 640, 479},
               {-1, 0, -1, 479},
               {0, 480, 639, 480},
               {0, -1, 639, -1},
               {100000, 0, 100000, 9},
               {-100000, -5, 100000, -5},
               {-100000, 2000, 100000, 1000},
               {700, -10, 1000, 200}};
  for (const Case& c : cases) {
    const uint64_t changes = g_screen.changes;
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(g_screen.changes, changes) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(count_of(0), 640L * 480);
}

TEST_F(Shapes, MovetoAndLinetoFollowTheCurrentPosition) {
  setcolor(2);
  moveto(10, 10);
  lineto(14, 10);
  lineto(14, 12);
  EXPECT_EQ(pixels_of(2), (PixelSet{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}, {14, 11}, {14, 12}}));
}

TEST_F(Shapes, DashedLineRepeatsFiveOnThreeOffFromItsFirstPixel) {
  setcolor(1);
  setlinestyle(3, 1, 1);
  line(0, 0, 20, 0);    // left to right
  line(20, 2, 0, 2);    // right to left: the pattern starts at x = 20
  line(30, 0, 30, 20);  // down
  line(-3, 4, 20, 4);   // first pixel off the screen: the pattern still counts from x = -3
  for (int i = 0; i <= 20; ++i) {
    const bool on = i % 8 < 5;
    EXPECT_EQ(getpixel(i, 0) == 1, on) << "right " << i;
    EXPECT_EQ(getpixel(20 - i, 2) == 1, on) << "left " << i;
    EXPECT_EQ(getpixel(30, i) == 1, on) << "down " << i;
    EXPECT_EQ(getpixel(i, 4) == 1, (i + 3) % 8 < 5) << "clipped " << i;
  }
  // Back to solid.
  setlinestyle(0, 1, 1);
  line(0, 6, 20, 6);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(getpixel(i, 6), 1u) << i;
}

TEST_F(Shapes, DashedRectangleAndItsSolidWipe) {
  // The rubber band of the sizing dialog: dashed in colour 1, then the same
  // rectangle solid in colour 0 removes every dash.
  setlinestyle(3, 1, 1);
  setcolor(1);
  rectangle(460, 60, 480, 70);
  // Each edge starts its own pattern: top from the left, right edge from the top,
  // bottom from the right, left edge from the bottom.
  for (int i = 0; i <= 20; ++i) {
    EXPECT_EQ(getpixel(460 + i, 60) == 1, i % 8 < 5) << "top " << i;
    if (i > 0 && i < 20) { EXPECT_EQ(getpixel(480 - i, 70) == 1, i % 8 < 5) << "bottom " << i; }
  }
  for (int i = 0; i <= 10; ++i) {
    if (i > 0 && i < 10) { EXPECT_EQ(getpixel(480, 60 + i) == 1, i % 8 < 5) << "right " << i; }
    if (i > 0 && i < 10) { EXPECT_EQ(getpixel(460, 70 - i) == 1, i % 8 < 5) << "left " << i; }
  }
  for (const auto& [x, y] : pixels_of(1)) EXPECT_TRUE(x == 460 || x == 480 || y == 60 || y == 70) << x << "," << y;
  setlinestyle(0, 1, 1);
  setcolor(0);
  rectangle(460, 60, 480, 70);
  EXPECT_EQ(count_of(1), 0);
}

// ---- rectangles and bars -------------------------------------------------------------

TEST_F(Shapes, RectangleOutlinesWithCornersInAnyOrder) {
  const PixelSet expect = {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {2, 4}, {5, 4}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
  const int corners[][4] = {{2, 3, 5, 5}, {5, 5, 2, 3}, {5, 3, 2, 5}, {2, 5, 5, 3}};
  for (const auto& c : corners) {
    paint_all(0);
    setcolor(3);
    rectangle(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(pixels_of(3), expect) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
  }
}

TEST_F(Shapes, RectangleOneBeyondTheScreenShowsOnlyItsVisibleEdges) {
  // The desktop window's outer outline: its right and bottom lines lie off the screen.
  setcolor(3);
  rectangle(0, 0, 640, 480);
  EXPECT_EQ(count_of(3), 640 + 480 - 1);
  EXPECT_EQ(getpixel(639, 0), 3u);
  EXPECT_EQ(getpixel(0, 479), 3u);
  EXPECT_EQ(getpixel(639, 479), 0u);
  // The inner one at 639 and 479 is visible.
  rectangle(1, 1, 639, 479);
  EXPECT_EQ(getpixel(639, 479), 3u);
  EXPECT_EQ(getpixel(639, 240), 3u);
  EXPECT_EQ(getpixel(320, 479), 3u);
}

TEST_F(Shapes, BarFillsInTheFillColourWithCornersInAnyOrderAndClips) {
  struct Case {
    int l, t, r, b;
    int vis_l, vis_t, vis_r, vis_b;  // the visible part; vis_l > vis_r for none
  } cases[] = {
      {10, 20, 12, 21, 10, 20, 12, 21},
      {12, 21, 10, 20, 10, 20, 12, 21},
      {5, 5, 5, 5, 5, 5, 5, 5},
      {0, 0, 640, 480, 0, 0, 639, 479},
      {-1, -1, 3, 2, 0, 0, 3, 2},
      {630, 470, 100000, 100000, 630, 470, 639, 479},
      {-100000, 10, 100000, 10, 0, 10, 639, 10},
      {640, 0, 700, 10, 1, 0, 0, 0},
      {-100000, -100000, -1, -1, 1, 0, 0, 0},
      {0, 480, 639, 100000, 1, 0, 0, 0},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 639, 479},
  };
  for (const Case& c : cases) {
    paint_all(0);
    setcolor(9);  // the current colour plays no part: there is no outline
    setfillstyle(1, 4);
    bar(c.l, c.t, c.r, c.b);
    long expect = 0;
    if (c.vis_l <= c.vis_r) {
      expect = static_cast<long>(c.vis_r - c.vis_l + 1) * (c.vis_b - c.vis_t + 1);
      EXPECT_EQ(getpixel(c.vis_l, c.vis_t), 4u);
      EXPECT_EQ(getpixel(c.vis_r, c.vis_b), 4u);
    }
    EXPECT_EQ(count_of(4), expect) << c.l << "," << c.t << " " << c.r << "," << c.b;
    EXPECT_EQ(count_of(9), 0);
  }
}

TEST_F(Shapes, BarCountsOnlyChangedPixels) {
  setfillstyle(1, 2);
  const uint64_t c0 = g_screen.changes;
  bar(0, 0, 9, 9);
  EXPECT_EQ(g_screen.changes, c0 + 100);
  bar(0, 0, 19, 9);  // half of it already colour 2
  EXPECT_EQ(g_screen.changes, c0 + 200);
  bar(0, 0, 19, 9);
  EXPECT_EQ(g_screen.changes, c0 + 200);
  // Whole rows, and rows where every other pixel already has the colour.
  bar(0, 0, 639, 479);
  EXPECT_EQ(g_screen.changes, c0 + 640 * 480);
  for (int x = 0; x < 640; x += 2) putpixel(x, 7, 5);
  const uint64_t c1 = g_screen.changes;
  bar(-5, 7, 700, 7);
  EXPECT_EQ(g_screen.changes, c1 + 320);
}

// ---- circles ----------------------------------------------------------------------

TEST_F(Shapes, CircleIsASymmetricClosedOutlineAtItsRadius) {
  for (int r : {0, 1, 2, 5, 13, 18, 100}) {
    paint_all(0);
    setcolor(7);
    circle(320, 240, r);
    const PixelSet pts = pixels_of(7);
    ASSERT_FALSE(pts.empty()) << r;
    EXPECT_TRUE(pts.count({320 + r, 240}) && pts.count({320 - r, 240}) && pts.count({320, 240 + r}) &&
                pts.count({320, 240 - r}))
        << r;
    for (const auto& [x, y] : pts) {
      const double d = std::hypot(x - 320, y - 240);
      EXPECT_LE(std::fabs(d - r), 0.75) << "r " << r << " at " << x << "," << y;
      // Symmetric under both mirrors and the diagonal.
      EXPECT_TRUE(pts.count({640 - x, y}) && pts.count({x, 480 - y}) && pts.count({320 + (y - 240), 240 + (x - 320)}))
          << r << " " << x << "," << y;
      // Every outline pixel has two neighbours on the curve (8-connected, closed).
      if (r >= 2) {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) n += (dx || dy) && pts.count({x + dx, y + dy});
        EXPECT_GE(n, 2) << r << " " << x << "," << y;
      }
    }
  }
}

TEST_F(Shapes, CircleClipsAtEveryEdge) {
  struct Case {
    int x, y, r;
    bool visible;
  } cases[] = {{0, 0, 10, true},
               {639, 479, 10, true},
               {-5, 240, 10, true},
               {645, 240, 10, true},
               {320, -9, 10, true},
               {320, 489, 10, true},
               {-11, 240, 10, false},
               {651, 240, 10, false},
               {100000, 100000, 5, false},
               {-100000, 0, 100, false},
               {320, 240, 100000, false},
               {320, 240, -3, false},
               {INT_MAX, INT_MIN, 7, false}};
  for (const Case& c : cases) {
    paint_all(0);
    setcolor(5);
    circle(c.x, c.y, c.r);
    EXPECT_EQ(count_of(5) > 0, c.visible) << c.x << "," << c.y << " r " << c.r;
  }
}

// ---- palette ------------------------------------------------------------------------

TEST_F(Shapes, SetrgbpaletteMasksComponentsAndCountsRealChanges) {
  const uint64_t c0 = g_screen.changes;
  setrgbpalette(2, 31, 41, 31);
  EXPECT_EQ(g_screen.palette[2][0], 31);
  EXPECT_EQ(g_screen.palette[2][1], 41);
  EXPECT_EQ(g_screen.palette[2][2], 31);
  EXPECT_EQ(g_screen.changes, c0 + 1);
  setrgbpalette(2, 31, 41, 31);  // no change
  EXPECT_EQ(g_screen.changes, c0 + 1);
  setrgbpalette(3, 64 + 12, 28, 255);  // masked to 0..63
  EXPECT_EQ(g_screen.palette[3][0], 12);
  EXPECT_EQ(g_screen.palette[3][1], 28);
  EXPECT_EQ(g_screen.palette[3][2], 63);
  const auto before = std::vector<uint8_t>(&g_screen.palette[0][0], &g_screen.palette[0][0] + 48);
  setrgbpalette(16, 1, 1, 1);
  setrgbpalette(-1, 1, 1, 1);
  EXPECT_EQ(std::vector<uint8_t>(&g_screen.palette[0][0], &g_screen.palette[0][0] + 48), before);
  // The screen keeps indices: recolouring changes no pixel.
  setfillstyle(1, 3);
  bar(0, 0, 9, 9);
  setrgbpalette(3, 0, 0, 0);
  EXPECT_EQ(count_of(3), 100);
}

}  // namespace
}  // namespace zelca::test
