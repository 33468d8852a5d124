#include "platform/frame_renderer.h"

#include <algorithm>
#include <cstring>

namespace zelca::platform {

const char* const PointerShape::kRows[PointerShape::kHeight] = {
    "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ", "XooooX     ",
    "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooooooX ", "XoooooXXXXX", "XooXooX    ",
    "XoX XooX   ", "XX  XooX   ", "X    XooX  ", "     XooX  ", "      XX   ",
};

namespace {

// One screen row into host pixels, each pixel repeated S times.
template <int S>
void widen(const uint8_t* src, uint32_t* dst, const uint32_t colours[16]) {
  for (int x = 0; x < Screen::kWidth; ++x) {
    const uint32_t c = colours[src[x] & 15];
    for (int s = 0; s < S; ++s) dst[x * S + s] = c;
  }
}

}  // namespace

void FrameRenderer::draw_row(int y, const FrameTarget& target, int scale, const uint32_t colours[16]) {
  const int y0 = y * scale;
  if (y0 >= target.height) return;
  const int rows = std::min(scale, target.height - y0);
  const int width = std::min(Screen::kWidth * scale, target.width);
  const uint8_t* src = shown_[y];
  uint32_t* dst = target.pixels + static_cast<size_t>(y0) * target.pitch;
  if (width == Screen::kWidth * scale && scale <= 4) {
    // The common scales, with the repeat known to the compiler.
    switch (scale) {
      case 1: widen<1>(src, dst, colours); break;
      case 2: widen<2>(src, dst, colours); break;
      case 3: widen<3>(src, dst, colours); break;
      default: widen<4>(src, dst, colours); break;
    }
  } else {
    uint32_t* out = row_.data();
    for (int x = 0; x < Screen::kWidth; ++x) {
      const uint32_t c = colours[src[x] & 15];
      for (int s = 0; s < scale; ++s) *out++ = c;
    }
    std::memcpy(dst, row_.data(), sizeof(uint32_t) * width);
  }
  for (int r = 1; r < rows; ++r)
    std::memcpy(dst + static_cast<size_t>(r) * target.pitch, dst, sizeof(uint32_t) * width);
}

void FrameRenderer::draw_pointer(const PointerView& pointer, const FrameTarget& target, int scale, uint32_t black,
                                 uint32_t white) {
  // The arrow is drawn in screen pixels, each a scale by scale block, and
  // clipped to the screen like everything else shown.
  const int right = std::min(Screen::kWidth * scale, target.width);
  const int bottom = std::min(Screen::kHeight * scale, target.height);
  for (int r = 0; r < PointerShape::kHeight; ++r) {
    const int py = pointer.y + r;
    if (py < 0 || py >= Screen::kHeight) continue;
    const char* row = PointerShape::kRows[r];
    for (int c = 0; c < PointerShape::kWidth; ++c) {
      const int px = pointer.x + c;
      if (px < 0 || px >= Screen::kWidth || row[c] == ' ') continue;
      const uint32_t colour = row[c] == 'X' ? black : white;
      for (int sy = 0; sy < scale; ++sy) {
        const int hy = py * scale + sy;
        if (hy >= bottom) break;
        uint32_t* dst = target.pixels + static_cast<size_t>(hy) * target.pitch;
        for (int sx = 0; sx < scale; ++sx) {
          const int hx = px * scale + sx;
          if (hx >= right) break;
          dst[hx] = colour;
        }
      }
    }
  }
}

const std::vector<RowBand>& FrameRenderer::render(const Screen& screen, const PointerView& pointer,
                                                  const uint32_t colours[16], uint32_t black, uint32_t white, int scale,
                                                  const FrameTarget& target) {
  bands_.clear();
  scale = std::max(scale, 1);
  const bool full = !valid_ || scale != scale_ || target.pixels != target_pixels_ ||
                    std::memcmp(colours, colours_, sizeof(colours_)) != 0 || black != black_ || white != white_;
  const bool pointer_moved =
      pointer.visible != pointer_.visible || (pointer.visible && (pointer.x != pointer_.x || pointer.y != pointer_.y));
  if (full) {
    valid_ = true;
    scale_ = scale;
    target_pixels_ = target.pixels;
    std::memcpy(colours_, colours, sizeof(colours_));
    black_ = black;
    white_ = white;
    row_.assign(static_cast<size_t>(Screen::kWidth) * scale, 0);
  }

  // Rows whose indices differ from what is shown, and the rows under the
  // pointer where it was and where it is now when it moved.
  bool any = false;
  for (int y = 0; y < Screen::kHeight; ++y) {
    const bool changed = full || std::memcmp(shown_[y], screen.px[y], Screen::kWidth) != 0;
    if (changed) std::memcpy(shown_[y], screen.px[y], Screen::kWidth);
    dirty_[y] = changed;
    any |= changed;
  }
  if (pointer_moved) {
    for (const PointerView* p : {static_cast<const PointerView*>(&pointer_), &pointer}) {
      if (!p->visible) continue;
      const int y0 = std::max(p->y, 0), y1 = std::min(p->y + PointerShape::kHeight, Screen::kHeight);
      for (int y = y0; y < y1; ++y) dirty_[y] = true;
      any |= y0 < y1;
    }
  }
  pointer_ = pointer;
  if (!any) return bands_;

  for (int y = 0; y < Screen::kHeight; ++y) {
    if (!dirty_[y]) continue;
    draw_row(y, target, scale, colours_);
    const int h0 = y * scale, h1 = std::min((y + 1) * scale, target.height);
    if (h0 >= h1) continue;
    if (!bands_.empty() && bands_.back().y1 == h0) bands_.back().y1 = h1;
    else bands_.push_back({h0, h1});
  }
  // Redrawn rows lost the pointer where it crosses them; drawing it again
  // over rows that kept it changes nothing.
  if (pointer.visible) draw_pointer(pointer, target, scale, black_, white_);
  return bands_;
}

}  // namespace zelca::platform
