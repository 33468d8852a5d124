// The stroked font: glyphs drawn as polylines, scaled to any size. Its
// grid is 32 units high per cell, with the baseline at unit 31; at size n
// one unit is n/4 pixels, so at size 4 a unit is one pixel and the cell is
// 32 pixels high like an 8x8 glyph at that size.
#include <cstdint>

#include "graphics_state.h"

namespace zelca::platform {

namespace {

struct Point {
  int8_t x, y;  // x < 0 lifts the pen: the next point starts a new stroke
};
constexpr Point kUp{-1, -1};

struct Glyph {
  unsigned char ch;
  int8_t advance;  // units
  const Point* points;
  int count;
};

// "?": a hook from the left shoulder over the top and down the right side,
// curving into the stem, with a square dot on the baseline. Ten pixels wide
// and twenty high at size 4, centred on unit (6, 21).
constexpr Point kQuestion[] = {
    {1, 16}, {1, 14}, {2, 12}, {4, 11}, {8, 11}, {10, 12}, {11, 14}, {11, 17}, {10, 19}, {8, 20}, {6, 21},
    {6, 25}, kUp,     {5, 29}, {7, 29}, kUp,     {5, 30},  {7, 30},  kUp,      {5, 31},  {7, 31},
};

constexpr Glyph kGlyphs[] = {
    {'?', 13, kQuestion, static_cast<int>(sizeof kQuestion / sizeof kQuestion[0])},
};

const Glyph* find(unsigned char ch) {
  for (const Glyph& g : kGlyphs) {
    if (g.ch == ch) return &g;
  }
  return nullptr;
}

int scale(int units, int size) { return (units * size + 2) / 4; }

}  // namespace

bool stroke_has_glyph(unsigned char ch) { return find(ch) != nullptr; }

int stroke_advance(unsigned char ch, int size) {
  const Glyph* g = find(ch);
  return g ? scale(g->advance, size) : 8 * size;
}

void stroke_draw(int x, int y, unsigned char ch, int size, uint8_t color) {
  const Glyph* g = find(ch);
  if (!g) return;
  bool pen = false;
  int px = 0, py = 0;
  for (int i = 0; i < g->count; ++i) {
    const Point p = g->points[i];
    if (p.x < 0) {
      pen = false;
      continue;
    }
    const int nx = x + scale(p.x, size), ny = y + scale(p.y, size);
    if (pen) {
      draw_line(px, py, nx, ny, color, 0xFFFFu, false);
    } else {
      draw_line(nx, ny, nx, ny, color, 0xFFFFu, false);  // a lone point shows too
    }
    px = nx;
    py = ny;
    pen = true;
  }
}

}  // namespace zelca::platform
