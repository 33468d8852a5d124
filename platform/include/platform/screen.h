#pragma once
// The graphics screen: 640 by 480 palette indices and a 16-colour palette of
// 6-bit components. Backends read it to present frames; the drawing
// operations of graphics.h write it.
#include <cstdint>

namespace zelca::platform {

struct Screen {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  alignas(64) uint8_t px[kHeight][kWidth];  // palette index 0..15 per pixel
  uint8_t palette[16][3];                   // red, green, blue, each 0..63
  // Counts every write that changed a pixel and every palette change; a
  // backend presents when it moved, and the runtime calls the program idle
  // while it stands still.
  uint64_t changes = 0;
  bool open = false;  // between initgraph and closegraph/textmode
};

extern Screen g_screen;

// 6-bit component to 8-bit: 63 -> 255, 42 -> 170, 21 -> 85.
constexpr uint8_t expand6(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// The palette in force at start: the sixteen EGA/VGA default colours.
extern const uint8_t kDefaultPalette[16][3];

}  // namespace zelca::platform
