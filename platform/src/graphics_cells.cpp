// A row of automaton cells painted as pixels: the display of a universe
// paints tens of thousands of cells a generation, so this is the fast form of
// one putpixel a cell.
#include <cstring>

#include "platform/graphics.h"

namespace zelca {

namespace {
// Sixteen cells or pixels at a time (the compiler's generic vectors: plain
// code on a target without vector registers).
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using SBytes16 = int8_t __attribute__((vector_size(16)));
}  // namespace

int32_t putcells(int x, int y, const int8_t* cells, int n, int on, int off) {
  int32_t live_count = 0;
  if (n <= 0) return 0;
  const uint8_t c_on = static_cast<uint8_t>(on & 15);
  const uint8_t c_off = static_cast<uint8_t>(off & 15);
  if (y < 0 || y >= platform::Screen::kHeight || x < 0 || x > platform::Screen::kWidth - n) {
    // Partly or wholly off the screen: pixel by pixel, clipped.
    for (int h = 0; h < n; ++h) {
      const bool live = cells[h] == 1;
      putpixel(x + h, y, live ? c_on : c_off);
      live_count += live;
    }
    return live_count;
  }
  uint8_t* px = &platform::g_screen.px[y][x];
  int h = 0;
  // A row holds at most 640 pixels, 40 blocks of 16: the byte-wide lane
  // counts cannot overflow.
  Bytes16 live_lanes = {};
  Bytes16 changed_lanes = {};
  const Bytes16 on16 = Bytes16{} + c_on;
  const Bytes16 off16 = Bytes16{} + c_off;
  for (; h + 16 <= n; h += 16) {
    SBytes16 cell;
    Bytes16 old;
    std::memcpy(&cell, cells + h, 16);
    std::memcpy(&old, px + h, 16);
    const Bytes16 live = reinterpret_cast<Bytes16>(cell == 1);  // 0xFF or 0 a lane
    const Bytes16 colour = (live & on16) | (~live & off16);
    const Bytes16 changed = reinterpret_cast<Bytes16>(old != colour);
    live_lanes -= live;  // 0xFF is -1: one more a live lane
    changed_lanes -= changed;
    std::memcpy(px + h, &colour, 16);
  }
  uint64_t changes = 0;
  for (int k = 0; k < 16; ++k) {
    live_count += live_lanes[k];
    changes += changed_lanes[k];
  }
  for (; h < n; ++h) {
    const bool live = cells[h] == 1;
    const uint8_t c = live ? c_on : c_off;
    changes += (px[h] != c);
    px[h] = c;
    live_count += live;
  }
  platform::g_screen.changes += changes;
  return live_count;
}

}  // namespace zelca
