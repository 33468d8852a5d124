// The video BIOS of the text screen, reached through int86(0x10, ...).
//
//   ah 0x00  set mode (al 3: 80-column colour text; clears the screen, the
//            cursor to the top left, default palette and font)
//   ah 0x01  cursor shape: ch start line (bit 5: no cursor), cl end line
//   ah 0x02  cursor position: dh row, dl column (0-based)
//   ah 0x03  read the cursor: dh, dl position; ch, cl shape
//   ah 0x06  scroll a window up by al lines (0: clear it), fill attribute bh,
//            corners ch, cl (row, column) to dh, dl, all 0-based
//   ah 0x07  the same, down
//   ah 0x0F  read the mode: al 3, ah 80 columns, bh page 0
//   ah 0x10  al 0x00: palette register bl := bh; al 0x07: bh := register bl
//   ah 0x11  al 0x00 or 0x10: load cx glyphs of bh bytes each from es:bp
//            into font block bl (block 0 only) from code dx
// Other functions return the registers unchanged. Window corners beyond the
// screen are clamped to it. The terminal is brought up to date after the call
// (or after the outermost text-mode routine that made it).
#include "video_bios.h"

#include <cstring>

#include "platform/textscreen.h"
#include "textscreen_internal.h"

namespace zelca::platform {

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void scroll(const REGS& r, bool up) {
  const int top = clamp(r.h.ch, 0, kTextRows - 1), left = clamp(r.h.cl, 0, kTextColumns - 1);
  const int bottom = clamp(r.h.dh, 0, kTextRows - 1), right = clamp(r.h.dl, 0, kTextColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int lines = (r.h.al == 0 || r.h.al > height) ? height : r.h.al;
  const uint16_t fill = static_cast<uint16_t>((r.h.bh << 8) | 0x20);
  uint16_t* cells = text_screen_memory();
  const size_t width = static_cast<size_t>(right - left + 1);
  auto row_at = [&](int row) { return cells + row * kTextColumns + left; };
  if (up) {
    for (int row = top; row + lines <= bottom; ++row)
      std::memcpy(row_at(row), row_at(row + lines), width * sizeof(uint16_t));
    for (int row = bottom - lines + 1; row <= bottom; ++row)
      for (size_t i = 0; i < width; ++i) row_at(row)[i] = fill;
  } else {
    for (int row = bottom; row - lines >= top; --row)
      std::memcpy(row_at(row), row_at(row - lines), width * sizeof(uint16_t));
    for (int row = top; row < top + lines; ++row)
      for (size_t i = 0; i < width; ++i) row_at(row)[i] = fill;
  }
}

void load_font(const REGS& r, const SREGS* s) {
  if (s == nullptr || r.h.bl != 0) return;  // only block 0 is shown
  const auto* src = static_cast<const uint8_t*>(far_pointer(s->es, r.x.bp));
  if (src == nullptr) return;
  const int bytes = r.h.bh;
  for (int i = 0; i < r.x.cx; ++i) {
    const int code = r.x.dx + i;
    if (code > 255) break;
    uint8_t* glyph = text_font_glyph(code);
    for (int row = 0; row < kGlyphRows && row < bytes; ++row) glyph[row] = src[i * bytes + row];
  }
  invalidate_terminal();
}

}  // namespace

void video_bios(REGS* in, REGS* out, SREGS* segregs) {
  const REGS r = *in;  // in and out may be the same block
  *out = r;
  TextScreenUpdate update;  // a call of the program's own reaches the terminal at once
  TextCursor& cursor = text_cursor();
  switch (r.h.ah) {
    case 0x00:  // set the video mode (mode 3 resets the text screen)
      if ((r.h.al & 0x7F) == 3) text_screen_reset();
      break;
    case 0x01:  // set the cursor shape
      cursor.start = r.h.ch;
      cursor.end = r.h.cl;
      break;
    case 0x02:  // set the cursor position
      cursor.row = static_cast<uint8_t>(clamp(r.h.dh, 0, kTextRows - 1));
      cursor.column = static_cast<uint8_t>(clamp(r.h.dl, 0, kTextColumns - 1));
      break;
    case 0x03:  // read the cursor position and shape
      out->h.dh = cursor.row;
      out->h.dl = cursor.column;
      out->h.ch = cursor.start;
      out->h.cl = cursor.end;
      break;
    case 0x06:  // scroll a window up
    case 0x07:  // scroll a window down
      scroll(r, r.h.ah == 0x06);
      break;
    case 0x0F:  // read the video mode
      out->h.al = 3;
      out->h.ah = kTextColumns;
      out->h.bh = 0;
      break;
    case 0x10:  // palette registers: set one (al 0) or read one (al 7)
      if (r.h.al == 0x00 && r.h.bl < 16) {
        text_palette_registers()[r.h.bl] = r.h.bh & 0x3F;
      } else if (r.h.al == 0x07 && r.h.bl < 16) {
        out->h.bh = text_palette_registers()[r.h.bl];
      }
      break;
    case 0x11:  // character generator: load the glyphs
      if (r.h.al == 0x00 || r.h.al == 0x10) load_font(r, segregs);
      break;
    default: break;
  }
}

}  // namespace zelca::platform
