// Text: placement, justification, scaling, clipping and the stroked "?".
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "font8x8.h"
#include "graphics_fixture.h"

namespace zelca::test {
namespace {

using Text = GraphicsTest;

// The pixels a bitmap-font text should set with its top-left corner at (x, y).
PixelSet glyph_pixels(long x, long y, const std::string& s, int size) {
  PixelSet out;
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t* rows = platform::kFont8x8[static_cast<unsigned char>(s[i])];
    const long gx = x + static_cast<long>(i) * 8 * size;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        if (!(rows[r] & (0x80 >> c))) continue;
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx) {
            const long px = gx + c * size + dx, py = y + r * size + dy;
            if (px >= 0 && px < 640 && py >= 0 && py < 480) out.insert({static_cast<int>(px), static_cast<int>(py)});
          }
      }
  }
  return out;
}

TEST_F(Text, DrawsOnlyTheGlyphPixelsInTheCurrentColour) {
  paint_all(5);
  setcolor(2);
  outtextxy(10, 20, "Ag");
  EXPECT_EQ(pixels_of(2), glyph_pixels(10, 20, "Ag", 1));
  EXPECT_EQ(count_of(5), 640L * 480 - static_cast<long>(glyph_pixels(10, 20, "Ag", 1).size()));
  // Drawing it again changes nothing.
  const uint64_t c0 = platform::g_screen.changes;
  outtextxy(10, 20, "Ag");
  EXPECT_EQ(platform::g_screen.changes, c0);
  outtextxy(10, 20, "");
  outtextxy(10, 20, nullptr);
  EXPECT_EQ(platform::g_screen.changes, c0);
}

TEST_F(Text, JustificationPlacesTheTextAroundItsPoint) {
  // The desktop's title, 33 characters: 264 by 8 pixels.
  const char* title = "Binary 2D CA, 4-cell neighborhood";
  struct Case {
    int h, v;
    int left, top;  // where its top-left corner lands for the point (320, 12)
  } cases[] = {{1, 1, 188, 8}, {0, 2, 320, 12}, {2, 2, 56, 12}, {1, 2, 188, 12},
               {0, 0, 320, 4}, {2, 1, 56, 8},   {1, 0, 188, 4}};
  for (const Case& c : cases) {
    paint_all(0);
    setcolor(3);
    settextjustify(c.h, c.v);
    outtextxy(320, 12, title);
    settextjustify(0, 2);
    EXPECT_EQ(pixels_of(3), glyph_pixels(c.left, c.top, title, 1)) << c.h << "," << c.v;
  }
  // Invalid values leave the justification as it was.
  settextjustify(1, 1);
  settextjustify(3, 7);
  paint_all(0);
  outtextxy(320, 12, title);
  EXPECT_EQ(pixels_of(3), glyph_pixels(188, 8, title, 1));
  settextjustify(0, 2);
}

TEST_F(Text, SizesScaleTheBitmapFont) {
  for (int size : {1, 2, 3}) {
    paint_all(0);
    settextstyle(0, 0, size);
    outtextxy(30, 40, "Zq9");
    EXPECT_EQ(pixels_of(15), glyph_pixels(30, 40, "Zq9", size)) << size;
    EXPECT_EQ(textwidth("Zq9"), 24 * size);
    EXPECT_EQ(textheight("Zq9"), 8 * size);
  }
  settextstyle(0, 0, 1);
  EXPECT_EQ(textwidth(""), 0);
  EXPECT_EQ(textwidth("Actual:"), 56);
}

TEST_F(Text, ClipsAtEveryEdgeAndFarAway) {
  struct Case {
    int x, y, size;
  } cases[] = {{636, 100, 1},  {-4, 100, 1},    {100, -4, 1},          {100, 476, 1},
               {632, 472, 2},  {-6, -6, 2},     {640, 100, 1},         {-16, 100, 1},
               {100, 480, 1},  {100, -8, 1},    {100000, 5, 1},        {-100000, 5, 1},
               {5, 100000, 1}, {5, -100000, 1}, {INT_MIN, INT_MIN, 1}, {INT_MAX, INT_MAX, 1}};
  for (const Case& c : cases) {
    paint_all(0);
    settextstyle(0, 0, c.size);
    outtextxy(c.x, c.y, "W#");
    EXPECT_EQ(pixels_of(15), glyph_pixels(c.x, c.y, "W#", c.size)) << c.x << "," << c.y;
  }
  settextstyle(0, 0, 1);
}

TEST_F(Text, StrokedQuestionMarkSitsInsideTheIconDisc) {
  // The question icon around (100, 100): a ring between radius 13 and 18,
  // then "?" in font 1 at size 4 from (x - 6, y - 21) in colour 0.
  const int cx = 100, cy = 100;
  paint_all(5);
  setcolor(7);
  setfillstyle(1, 7);
  circle(cx, cy, 18);
  circle(cx, cy, 13);
  floodfill(cx, cy - 14, 7);
  setcolor(0);
  settextstyle(1, 0, 4);
  outtextxy(cx - 6, cy - 21, "?");
  settextstyle(0, 0, 1);
  EXPECT_EQ(textheight("?"), 8);

  const PixelSet mark = pixels_of(0);
  ASSERT_GE(mark.size(), 25u);
  int x0 = 639, x1 = 0, y0 = 479, y1 = 0;
  for (const auto& [x, y] : mark) {
    EXPECT_LE(std::hypot(x - cx, y - cy), 12.5) << "outside the disc at " << x << "," << y;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  EXPECT_GE(x1 - x0 + 1, 8);
  EXPECT_LE(x1 - x0 + 1, 12);
  EXPECT_GE(y1 - y0 + 1, 18);
  EXPECT_LE(y1 - y0 + 1, 22);
  EXPECT_LE(std::abs((x0 + x1) - 2 * cx), 2);
  EXPECT_LE(std::abs((y0 + y1) - 2 * cy), 2);
  // The dot stands apart from the hook: a row with no mark between them.
  bool gap = false;
  for (int y = y0; y <= y1 && !gap; ++y) {
    bool any = false;
    for (int x = x0; x <= x1; ++x) any = any || mark.count({x, y});
    gap = !any;
  }
  EXPECT_TRUE(gap);
}

TEST_F(Text, StrokedFontWidthsAndFallbackGlyphs) {
  settextstyle(1, 0, 4);
  EXPECT_EQ(textheight("?"), 32);
  const int q = textwidth("?");
  EXPECT_GE(q, 10);
  EXPECT_LE(q, 16);
  EXPECT_EQ(textwidth("?A"), q + 32);  // A falls back to the bitmap glyph scaled 4 times
  // Centred, the "?" shifts by half its width.
  settextjustify(1, 2);
  outtextxy(200, 200, "?");
  settextjustify(0, 2);
  const PixelSet centred = pixels_of(15);
  paint_all(0);
  outtextxy(200 - q / 2, 200, "?");
  EXPECT_EQ(pixels_of(15), centred);
  // A character without a stroked glyph is the 8x8 one at the same size.
  paint_all(0);
  settextstyle(1, 0, 2);
  outtextxy(50, 60, "A");
  EXPECT_EQ(pixels_of(15), glyph_pixels(50, 60, "A", 2));
  settextstyle(0, 0, 1);
}

}  // namespace
}  // namespace zelca::test
