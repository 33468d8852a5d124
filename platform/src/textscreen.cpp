// The text screen's state: its cells, the cursor, the palette registers and
// the user font. The far-address table is far_address.cpp, the terminal that
// shows the screen text_presenter.cpp.
#include "platform/textscreen.h"

#include <cstring>

#include "font8x8.h"
#include "textscreen_internal.h"

namespace zelca::platform {

const uint8_t kDefaultPaletteRegisters[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {

struct State {
  uint16_t cells[kTextCells];
  TextCursor cursor;
  uint8_t palette[16];
  uint8_t font[256][kGlyphRows];
  State() { reset(); }
  void reset() {
    for (uint16_t& c : cells) c = kBlankCell;
    cursor = TextCursor{};
    std::memcpy(palette, kDefaultPaletteRegisters, sizeof palette);
    for (int code = 0; code < 256; ++code)
      for (int row = 0; row < kGlyphRows; ++row) font[code][row] = kFont8x8[code][row / 2];
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

uint16_t* text_screen_memory() { return state().cells; }
TextCursor& text_cursor() { return state().cursor; }
uint8_t* text_palette_registers() { return state().palette; }

uint8_t* text_font_glyph(int code) { return state().font[code & 0xFF]; }

bool text_cursor_visible() {
  const TextCursor& c = state().cursor;
  if (c.start & 0x20) return false;  // the BIOS's "no cursor" bit
  const int start = c.start & 0x1F, end = c.end & 0x1F;
  return start < kGlyphRows && start <= end;
}

uint32_t palette_value_rgb(uint8_t v) {
  auto component = [v](int primary_bit, int secondary_bit) -> uint32_t {
    return ((v >> primary_bit) & 1) * 0xAAu + ((v >> secondary_bit) & 1) * 0x55u;
  };
  return (component(2, 5) << 16) | (component(1, 4) << 8) | component(0, 3);
}

void text_screen_reset() {
  state().reset();
  invalidate_terminal();
}

}  // namespace zelca::platform
