#pragma once
// The frame renderer of the window and the web page: turns the screen's
// palette indices into 32-bit host pixels, scaled by a whole number with
// nearest-neighbour, with the mouse pointer drawn on top, redrawing only the
// rows that changed.
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/screen.h"

namespace zelca::platform {

// The pointer: an arrow with its hotspot at the tip, the top-left pixel.
struct PointerShape {
  static constexpr int kWidth = 11;
  static constexpr int kHeight = 17;
  // 'X' outline (black), 'o' fill (white), ' ' transparent.
  static const char* const kRows[kHeight];
};

// A 32-bit pixel buffer in host pixels.
struct FrameTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0;  // pixels from one row to the next
  int width = 0, height = 0;
};

// Host rows [y0, y1) that a render changed.
struct RowBand {
  int y0, y1;
};

class FrameRenderer {
 public:
  // Forgets what the target shows: the next render draws everything.
  void reset() { valid_ = false; }
  // Brings the target up to date with the screen and the pointer, drawing
  // only the rows that changed since the previous render into the same
  // target. colours are the sixteen palette entries as target pixels.
  // Returns the changed host rows, top to bottom (empty: nothing to show).
  const std::vector<RowBand>& render(const Screen& screen, const PointerView& pointer, const uint32_t colours[16],
                                     uint32_t black, uint32_t white, int scale, const FrameTarget& target);

 private:
  void draw_row(int y, const FrameTarget& target, int scale, const uint32_t colours[16]);
  void draw_pointer(const PointerView& pointer, const FrameTarget& target, int scale, uint32_t black, uint32_t white);

  bool valid_ = false;
  int scale_ = 0;
  const uint32_t* target_pixels_ = nullptr;
  uint32_t colours_[16] = {};
  uint32_t black_ = 0, white_ = 0;
  PointerView pointer_;
  uint8_t shown_[Screen::kHeight][Screen::kWidth] = {};
  bool dirty_[Screen::kHeight] = {};
  std::vector<uint32_t> row_;
  std::vector<RowBand> bands_;
};

}  // namespace zelca::platform
