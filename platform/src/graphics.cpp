// The graphics library: start and end, colours and styles, lines, bars,
// rectangles, circles, flood fill, saved images and the palette. Every
// operation clips to the 640 by 480 screen and counts each pixel it changes
// in g_screen.changes. Text lives in graphics_text.cpp.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics_state.h"
#include "platform/graphics.h"
#include "runtime_hooks.h"

namespace zelca {

using platform::g_graph;
using platform::g_screen;
using platform::Screen;

namespace {

__extension__ typedef __int128 Wide;  // products of two 33-bit distances

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;

constexpr int kDriverVga = 9;
constexpr int kModeVgaHi = 2;
constexpr int kGrOk = 0;
constexpr int kGrNoInitGraph = -1;
constexpr int kGrInvalidDriver = -4;
constexpr int kGrInvalidMode = -10;

int g_result = kGrNoInitGraph;

// The repeating patterns of the line styles, bit 15 at a line's first pixel.
constexpr uint16_t kSolid = 0xFFFFu;
constexpr uint16_t kDotted = 0xCCCCu;  // 2 on, 2 off
constexpr uint16_t kCentre = 0xFE38u;  // 7 on, 3 off, 3 on, 3 off
constexpr uint16_t kDashed = 0xF8F8u;  // 5 on, 3 off

inline bool pattern_on(uint16_t pattern, int64_t i) { return (pattern >> (15 - (i & 15))) & 1u; }

inline void plot(int64_t x, int64_t y, uint8_t c) {
  if (x >= 0 && x < kW && y >= 0 && y < kH) {
    uint8_t& p = g_screen.px[y][x];
    g_screen.changes += (p != c);
    p = c;
  }
}

// Fills columns x1..x2 of row y (already on the screen, x1 <= x2).
inline void span(int y, int x1, int x2, uint8_t c) {
  uint8_t* row = g_screen.px[y] + x1;
  const size_t n = static_cast<size_t>(x2 - x1 + 1);
  // Count the pixels that change eight at a time: a byte of w ^ fill is
  // zero where the pixel already has the colour.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const uint64_t fill = 0x0101010101010101ULL * c;
  uint64_t changed = 0;
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t lanes = 0;  // eight byte-wide counters, at most 255 words a block
    for (int k = 0; k < 255 && i + 8 <= n; ++k, i += 8) {
      uint64_t w;
      std::memcpy(&w, row + i, 8);
      const uint64_t d = w ^ fill;
      lanes += ((((d & kLow7) + kLow7) | d) & ~kLow7) >> 7;  // 1 in each differing byte
    }
    const uint64_t pairs = (lanes & 0x00FF00FF00FF00FFULL) + ((lanes >> 8) & 0x00FF00FF00FF00FFULL);
    changed += (pairs * 0x0001000100010001ULL) >> 48;
  }
  for (; i < n; ++i) changed += (row[i] != c);
  std::memset(row, c, n);
  g_screen.changes += changed;
}

// A horizontal run from x1 towards x2 in row y, with the pattern counted from x1.
void hline(int64_t x1, int64_t x2, int64_t y, uint8_t c, uint16_t pattern) {
  if (y < 0 || y >= kH) return;
  const int64_t lo = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t hi = std::min<int64_t>(std::max(x1, x2), kW - 1);
  if (lo > hi) return;
  if (pattern == kSolid) {
    span(static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi), c);
    return;
  }
  const int64_t dir = x2 >= x1 ? 1 : -1;
  for (int64_t x = lo; x <= hi; ++x) {
    if (pattern_on(pattern, (x - x1) * dir)) plot(x, y, c);
  }
}

void vline(int64_t x, int64_t y1, int64_t y2, uint8_t c, uint16_t pattern) {
  if (x < 0 || x >= kW) return;
  const int64_t lo = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t hi = std::min<int64_t>(std::max(y1, y2), kH - 1);
  const int64_t dir = y2 >= y1 ? 1 : -1;
  for (int64_t y = lo; y <= hi; ++y) {
    if (pattern_on(pattern, (y - y1) * dir)) plot(x, y, c);
  }
}

// The steps i of a run from a along direction s (+1 or -1) over n + 1
// pixels whose coordinate a + s * i lies in 0..limit - 1.
bool visible_steps(int64_t a, int64_t s, int64_t n, int64_t limit, int64_t* lo, int64_t* hi) {
  if (s > 0) {
    *lo = std::max<int64_t>(0, -a);
    *hi = std::min<int64_t>(n, limit - 1 - a);
  } else {
    *lo = std::max<int64_t>(0, a - (limit - 1));
    *hi = std::min<int64_t>(n, a);
  }
  return *lo <= *hi;
}

void clamp_corners(int64_t* l, int64_t* t, int64_t* r, int64_t* b) {
  if (*l > *r) std::swap(*l, *r);
  if (*t > *b) std::swap(*t, *b);
}

}  // namespace

namespace platform {

GraphState g_graph;

// Bresenham's line by its closed form: along the major axis step i (0..n)
// moves the minor coordinate by round(i * minor / major), halves rounding
// up. Only the steps whose major coordinate lies on the screen are walked,
// at most 640, so far-off end points cost nothing and nothing overflows.
void draw_line(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern, bool thick) {
  const int64_t ax = x1, ay = y1, bx = x2, by = y2;
  if (ay == by && !thick) {
    hline(ax, bx, ay, color, pattern);
    return;
  }
  if (ax == bx && !thick) {
    vline(ax, ay, by, color, pattern);
    return;
  }
  const int64_t dx = bx >= ax ? bx - ax : ax - bx;
  const int64_t dy = by >= ay ? by - ay : ay - by;
  const int64_t sx = bx >= ax ? 1 : -1;
  const int64_t sy = by >= ay ? 1 : -1;
  const bool x_major = dx >= dy;
  const int64_t n = x_major ? dx : dy;  // steps; n + 1 pixels
  const int64_t m = x_major ? dy : dx;  // minor distance
  const int64_t major0 = x_major ? ax : ay;
  const int64_t minor0 = x_major ? ay : ax;
  const int64_t smaj = x_major ? sx : sy;
  const int64_t smin = x_major ? sy : sx;
  int64_t lo = 0, hi = 0;
  // The thick line reaches one pixel beyond the screen on the minor axis
  // only, so the major range is the same.
  if (!visible_steps(major0, smaj, n, x_major ? kW : kH, &lo, &hi)) return;
  // Minor offset at step i: q = floor((2 i m + n) / 2n), walked with its remainder.
  const int64_t den = 2 * n;
  const Wide num0 = static_cast<Wide>(2) * lo * m + n;
  int64_t q = static_cast<int64_t>(num0 / den);
  int64_t r = static_cast<int64_t>(num0 % den);
  for (int64_t i = lo; i <= hi; ++i) {
    if (pattern_on(pattern, i)) {
      const int64_t maj = major0 + smaj * i;
      const int64_t mnr = minor0 + smin * q;
      if (x_major) {
        plot(maj, mnr, color);
        if (thick) {
          plot(maj, mnr - 1, color);
          plot(maj, mnr + 1, color);
        }
      } else {
        plot(mnr, maj, color);
        if (thick) {
          plot(mnr - 1, maj, color);
          plot(mnr + 1, maj, color);
        }
      }
    }
    r += 2 * m;
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
}

}  // namespace platform

// ---- start and end ----------------------------------------------------------

void egavga_driver() {}

int registerbgidriver(void (*driver)()) {
  if (driver == &egavga_driver) return kDriverVga;
  g_result = kGrInvalidDriver;
  return kGrInvalidDriver;
}

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
  // 0 asks for detection, which finds the VGA; only its 640 by 480 mode exists.
  const int driver = graphdriver ? *graphdriver : kDriverVga;
  const int mode = graphmode ? *graphmode : kModeVgaHi;
  if (driver != 0 && driver != kDriverVga) {
    g_result = kGrInvalidDriver;
    return;
  }
  if (driver == kDriverVga && mode != kModeVgaHi) {
    g_result = kGrInvalidMode;
    return;
  }
  if (graphdriver) *graphdriver = kDriverVga;
  if (graphmode) *graphmode = kModeVgaHi;

  g_graph = platform::GraphState{};
  std::memset(g_screen.px, 0, sizeof g_screen.px);
  std::memcpy(g_screen.palette, platform::kDefaultPalette, sizeof g_screen.palette);
  ++g_screen.changes;
  const bool was_open = g_screen.open;
  g_screen.open = true;
  g_result = kGrOk;
  if (!was_open) platform::runtime_open_screen();
}

int graphresult() {
  const int r = g_result;
  g_result = kGrOk;  // reading the result clears it
  return r;
}

void closegraph() {
  if (!g_screen.open) return;
  g_screen.open = false;
  platform::runtime_close_screen();
}

int getmaxx() { return kW - 1; }
int getmaxy() { return kH - 1; }

// ---- settings ---------------------------------------------------------------

void setcolor(int color) { g_graph.color = static_cast<uint8_t>(color & 15); }
int getcolor() { return g_graph.color; }

void setfillstyle(int pattern, int color) {
  g_graph.fill_pattern = pattern;
  g_graph.fill_color = static_cast<uint8_t>(color & 15);
}

void setlinestyle(int linestyle, unsigned upattern, int thickness) {
  switch (linestyle) {
    case 1: g_graph.line_pattern = kDotted; break;
    case 2: g_graph.line_pattern = kCentre; break;
    case 3: g_graph.line_pattern = kDashed; break;
    case 4: g_graph.line_pattern = static_cast<uint16_t>(upattern); break;
    default:
      linestyle = 0;
      g_graph.line_pattern = kSolid;
      break;
  }
  g_graph.line_style = linestyle;
  g_graph.thickness = thickness == 3 ? 3 : 1;
}

void setrgbpalette(int colornum, int red, int green, int blue) {
  if (colornum < 0 || colornum > 15) return;
  uint8_t* entry = g_screen.palette[colornum];
  const uint8_t rgb[3] = {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                          static_cast<uint8_t>(blue & 63)};
  if (std::memcmp(entry, rgb, 3) != 0) {
    std::memcpy(entry, rgb, 3);
    ++g_screen.changes;
  }
}

// ---- shapes -----------------------------------------------------------------

unsigned getpixel(int x, int y) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(kW) && static_cast<unsigned>(y) < static_cast<unsigned>(kH)) {
    return g_screen.px[y][x];
  }
  return 0;
}

void line(int x1, int y1, int x2, int y2) {
  platform::draw_line(x1, y1, x2, y2, g_graph.color, g_graph.line_pattern, g_graph.thickness == 3);
}

void moveto(int x, int y) {
  g_graph.cp_x = x;
  g_graph.cp_y = y;
}

void lineto(int x, int y) {
  line(g_graph.cp_x, g_graph.cp_y, x, y);
  moveto(x, y);
}

void rectangle(int left, int top, int right, int bottom) {
  line(left, top, right, top);
  line(right, top, right, bottom);
  line(right, bottom, left, bottom);
  line(left, bottom, left, top);
}

void bar(int left, int top, int right, int bottom) {
  int64_t l = left, t = top, r = right, b = bottom;
  clamp_corners(&l, &t, &r, &b);
  l = std::max<int64_t>(l, 0);
  t = std::max<int64_t>(t, 0);
  r = std::min<int64_t>(r, kW - 1);
  b = std::min<int64_t>(b, kH - 1);
  if (l > r || t > b) return;
  const uint8_t c = platform::fill_paint();
  for (int64_t y = t; y <= b; ++y) span(static_cast<int>(y), static_cast<int>(l), static_cast<int>(r), c);
}

// The midpoint circle: eight-fold symmetric, each octant a run of pixels
// that meet at least corner to corner, so the outline is a closed
// 8-connected curve that a 4-connected fill cannot cross.
void circle(int x, int y, int radius) {
  if (radius < 0) return;
  const int64_t cx = x, cy = y, rr = radius;
  // Entirely off the screen: nothing to draw.
  if (cx + rr < 0 || cx - rr >= kW || cy + rr < 0 || cy - rr >= kH) return;
  // The screen lies wholly inside the circle: nothing to draw either.
  const int64_t far_x = std::max(std::abs(cx), std::abs(cx - (kW - 1)));
  const int64_t far_y = std::max(std::abs(cy), std::abs(cy - (kH - 1)));
  const Wide far2 = static_cast<Wide>(far_x) * far_x + static_cast<Wide>(far_y) * far_y;
  if (rr > 2 && static_cast<Wide>(rr - 2) * (rr - 2) > far2) return;
  const uint8_t c = g_graph.color;
  int64_t px = 0, py = rr, d = 1 - rr;
  while (px <= py) {
    plot(cx + px, cy + py, c);
    plot(cx - px, cy + py, c);
    plot(cx + px, cy - py, c);
    plot(cx - px, cy - py, c);
    plot(cx + py, cy + px, c);
    plot(cx - py, cy + px, c);
    plot(cx + py, cy - px, c);
    plot(cx - py, cy - px, c);
    if (d < 0) {
      d += 2 * px + 3;
    } else {
      d += 2 * (px - py) + 5;
      --py;
    }
    ++px;
  }
}

// Scanline flood fill with an explicit stack of seeds: every pixel reachable
// from (x, y) through edge neighbours that is not of the border colour takes
// the fill colour. A seen-map stops it from walking a region twice, which
// also makes a fill in the border colour or over pixels already in the fill
// colour terminate.
void floodfill(int x, int y, int border) {
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(kW) || static_cast<unsigned>(y) >= static_cast<unsigned>(kH))
    return;
  const uint8_t edge = static_cast<uint8_t>(border & 15);
  if (g_screen.px[y][x] == edge) return;
  const uint8_t c = platform::fill_paint();
  std::vector<uint8_t> seen(static_cast<size_t>(kW) * kH, 0);
  auto open = [&](int px, int py) { return g_screen.px[py][px] != edge && !seen[static_cast<size_t>(py) * kW + px]; };
  struct Seed {
    int16_t x, y;
  };
  std::vector<Seed> stack;
  stack.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    if (!open(s.x, s.y)) continue;
    int l = s.x, r = s.x;
    while (l > 0 && open(l - 1, s.y)) --l;
    while (r < kW - 1 && open(r + 1, s.y)) ++r;
    std::memset(&seen[static_cast<size_t>(s.y) * kW + l], 1, static_cast<size_t>(r - l + 1));
    span(s.y, l, r, c);
    for (int ny = s.y - 1; ny <= s.y + 1; ny += 2) {
      if (ny < 0 || ny >= kH) continue;
      bool in_run = false;
      for (int nx = l; nx <= r; ++nx) {
        if (open(nx, ny)) {
          if (!in_run) stack.push_back({static_cast<int16_t>(nx), static_cast<int16_t>(ny)});
          in_run = true;
        } else {
          in_run = false;
        }
      }
    }
  }
}

// ---- saved images -----------------------------------------------------------
// Layout: width and height as 16-bit little-endian numbers, then the pixels
// row by row, one palette index a byte.

namespace {
constexpr int64_t kImageHeader = 4;
constexpr int64_t kImageMax = 0xFFFF;

int64_t image_bytes(int64_t l, int64_t t, int64_t r, int64_t b) {
  clamp_corners(&l, &t, &r, &b);
  const int64_t w = r - l + 1, h = b - t + 1;
  if (w > kImageMax || h > kImageMax) return kImageMax + 1;
  return kImageHeader + w * h;
}
}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
  const int64_t n = image_bytes(left, top, right, bottom);
  return n > kImageMax ? 0u : static_cast<unsigned>(n);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  // An image too large to size has no buffer it could fit: store nothing.
  if (!bitmap || image_bytes(left, top, right, bottom) > kImageMax) return;
  int64_t l = left, t = top, r = right, b = bottom;
  clamp_corners(&l, &t, &r, &b);
  const int64_t w = r - l + 1, h = b - t + 1;
  uint8_t* out = static_cast<uint8_t*>(bitmap);
  out[0] = static_cast<uint8_t>(w & 0xFF);
  out[1] = static_cast<uint8_t>(w >> 8);
  out[2] = static_cast<uint8_t>(h & 0xFF);
  out[3] = static_cast<uint8_t>(h >> 8);
  uint8_t* p = out + kImageHeader;
  for (int64_t y = t; y <= b; ++y, p += w) {
    if (y < 0 || y >= kH) {
      std::memset(p, 0, static_cast<size_t>(w));
      continue;
    }
    for (int64_t x = l; x <= r; ++x) { p[x - l] = (x >= 0 && x < kW) ? g_screen.px[y][x] : uint8_t{0}; }
  }
}

void putimage(int left, int top, const void* bitmap, int op) {
  if (!bitmap) return;
  const uint8_t* in = static_cast<const uint8_t*>(bitmap);
  const int64_t w = in[0] | (in[1] << 8);
  const int64_t h = in[2] | (in[3] << 8);
  const uint8_t* pixels = in + kImageHeader;
  const int64_t x0 = left, y0 = top;
  const int64_t xa = std::max<int64_t>(x0, 0), xb = std::min<int64_t>(x0 + w - 1, kW - 1);
  const int64_t ya = std::max<int64_t>(y0, 0), yb = std::min<int64_t>(y0 + h - 1, kH - 1);
  if (xa > xb || ya > yb) return;
  uint64_t changed = 0;
  for (int64_t y = ya; y <= yb; ++y) {
    const uint8_t* src = pixels + (y - y0) * w;
    uint8_t* row = g_screen.px[y];
    for (int64_t x = xa; x <= xb; ++x) {
      const uint8_t s = src[x - x0] & 15;
      uint8_t v;
      switch (op) {
        case 1: v = row[x] ^ s; break;                     // XOR
        case 2: v = row[x] | s; break;                     // OR
        case 3: v = row[x] & s; break;                     // AND
        case 4: v = static_cast<uint8_t>(~s & 15); break;  // NOT
        default: v = s; break;                             // copy
      }
      changed += (row[x] != v);
      row[x] = v;
    }
  }
  g_screen.changes += changed;
}

}  // namespace zelca
