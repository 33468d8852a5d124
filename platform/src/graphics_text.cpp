// Text on the graphics screen: the 8x8 bitmap font at any size and the
// stroked font, placed by the current justification, drawn in the current
// colour. Only the set pixels of a glyph are drawn; the background shows
// through.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "font8x8.h"
#include "graphics_state.h"
#include "platform/graphics.h"

namespace zelca {

using platform::g_graph;
using platform::g_screen;
using platform::Screen;

namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;
constexpr int kMaxCharSize = 10;

// One bitmap glyph, scaled `size` times, its top-left corner at (x, y).
void bitmap_char(int64_t x, int64_t y, unsigned char ch, int size, uint8_t color) {
  const uint8_t* rows = platform::kFont8x8[ch];
  const int64_t cell = 8 * static_cast<int64_t>(size);
  if (x >= kW || y >= kH || x + cell <= 0 || y + cell <= 0) return;
  uint64_t changed = 0;
  if (size == 1 && x >= 0 && y >= 0 && x + 8 <= kW && y + 8 <= kH) {
    // The common case: a whole glyph on the screen, blitted row by row.
    for (int r = 0; r < 8; ++r) {
      uint8_t* p = &g_screen.px[y + r][x];
      const unsigned bits = rows[r];
      for (int c = 0; c < 8; ++c) {
        if (bits & (0x80u >> c)) {
          changed += (p[c] != color);
          p[c] = color;
        }
      }
    }
  } else {
    for (int r = 0; r < 8; ++r) {
      const unsigned bits = rows[r];
      if (!bits) continue;
      const int64_t y0 = std::max<int64_t>(y + r * size, 0);
      const int64_t y1 = std::min<int64_t>(y + (r + 1) * size, kH);
      for (int c = 0; c < 8; ++c) {
        if (!(bits & (0x80u >> c))) continue;
        const int64_t x0 = std::max<int64_t>(x + c * size, 0);
        const int64_t x1 = std::min<int64_t>(x + (c + 1) * size, kW);
        for (int64_t py = y0; py < y1; ++py) {
          uint8_t* row = g_screen.px[py];
          for (int64_t px = x0; px < x1; ++px) {
            changed += (row[px] != color);
            row[px] = color;
          }
        }
      }
    }
  }
  g_screen.changes += changed;
}

int64_t char_advance(unsigned char ch) {
  if (g_graph.font == 1 && platform::stroke_has_glyph(ch)) return platform::stroke_advance(ch, g_graph.charsize);
  return 8 * static_cast<int64_t>(g_graph.charsize);
}

int64_t text_width64(const char* s) {
  int64_t w = 0;
  if (g_graph.font == 0) return 8 * static_cast<int64_t>(g_graph.charsize) * static_cast<int64_t>(std::strlen(s));
  for (const char* p = s; *p; ++p) w += char_advance(static_cast<unsigned char>(*p));
  return w;
}

}  // namespace

void settextjustify(int horiz, int vert) {
  if (horiz < 0 || horiz > 2 || vert < 0 || vert > 2) return;
  g_graph.hjust = horiz;
  g_graph.vjust = vert;
}

void settextstyle(int font, int direction, int charsize) {
  // Font 0 is the bitmap font; every stroked font number draws the one stroked font.
  g_graph.font = font == 0 ? 0 : 1;
  g_graph.direction = direction == 1 ? 1 : 0;
  g_graph.charsize = std::clamp(charsize, 1, kMaxCharSize);
}

int textwidth(const char* textstring) {
  if (!textstring) return 0;
  return static_cast<int>(std::min<int64_t>(text_width64(textstring), INT_MAX));
}

int textheight(const char* textstring) {
  if (!textstring) return 0;
  return 8 * g_graph.charsize;
}

void outtextxy(int x, int y, const char* textstring) {
  if (!textstring || !*textstring) return;
  const int64_t w = text_width64(textstring);
  const int64_t h = 8 * static_cast<int64_t>(g_graph.charsize);
  int64_t pen_x = x;
  int64_t top = y;
  if (g_graph.hjust == 1) pen_x -= w / 2;
  if (g_graph.hjust == 2) pen_x -= w;
  if (g_graph.vjust == 1) top -= h / 2;
  if (g_graph.vjust == 0) top -= h;
  const uint8_t color = g_graph.color;
  for (const char* p = textstring; *p && pen_x < kW; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    const int64_t adv = char_advance(ch);
    if (pen_x + adv > 0) {
      if (g_graph.font == 1 && platform::stroke_has_glyph(ch)) {
        // Stroked glyphs clip per pixel; their origin stays within int here.
        if (top > -(1 << 20) && top < (1 << 20)) {
          platform::stroke_draw(static_cast<int>(pen_x), static_cast<int>(top), ch, g_graph.charsize, color);
        }
      } else {
        bitmap_char(pen_x, top, ch, g_graph.charsize, color);
      }
    }
    pen_x += adv;
  }
}

}  // namespace zelca
