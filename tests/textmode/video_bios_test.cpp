// The video BIOS of the text screen (int86 0x10), far addresses, and how the
// screen is drawn on a terminal.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/regs.h"
#include "platform/textscreen.h"
#include "text_fixture.h"

namespace zelca::test {
namespace {

using VideoBios = TextScreenTest;

REGS scroll_regs(int ah, int lines, int attr, int top, int left, int bottom, int right) {
  REGS r{};
  r.h.ah = static_cast<uint8_t>(ah);
  r.h.al = static_cast<uint8_t>(lines);
  r.h.bh = static_cast<uint8_t>(attr);
  r.h.ch = static_cast<uint8_t>(top);
  r.h.cl = static_cast<uint8_t>(left);
  r.h.dh = static_cast<uint8_t>(bottom);
  r.h.dl = static_cast<uint8_t>(right);
  return r;
}

// The expected screen after scrolling the window (0-based corners) of a
// patterned screen.
Cells scrolled(const Cells& before, bool up, int lines, uint16_t fill, int top, int left, int bottom, int right) {
  Cells want = before;
  const int height = bottom - top + 1;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      const int from = up ? row + lines : row - lines;
      const bool blank = lines == 0 || lines >= height || from < top || from > bottom;
      want[row * 80 + col] = blank ? fill : before[from * 80 + col];
    }
  return want;
}

TEST_F(VideoBios, ScrollsAWindowUpAndDown) {
  struct Case {
    int ah, lines, top, left, bottom, right;
  } cases[] = {
      {6, 1, 2, 10, 4, 12},  // a small window, one line up
      {7, 2, 2, 10, 6, 12},  // two lines down
      {6, 0, 0, 0, 24, 79},  // 0 clears the window
      {7, 30, 5, 5, 9, 9},   // more lines than the window holds: cleared
  };
  for (const Case& c : cases) {
    fill_pattern();
    const Cells before = snapshot();
    REGS r = scroll_regs(c.ah, c.lines, 0x4E, c.top, c.left, c.bottom, c.right);
    int86(0x10, &r, &r);
    EXPECT_EQ(snapshot(), scrolled(before, c.ah == 6, c.lines, 0x4E20, c.top, c.left, c.bottom, c.right))
        << "ah " << c.ah << " lines " << c.lines;
  }
}

TEST_F(VideoBios, ScrollCornersBeyondTheScreenAreClamped) {
  fill_pattern();
  const Cells before = snapshot();
  REGS r = scroll_regs(6, 1, 0x1F, 0, 0, 22, 80);  // column 80 is one past the last
  REGS out{};
  int86(0x10, &r, &out);
  EXPECT_EQ(snapshot(), scrolled(before, true, 1, 0x1F20, 0, 0, 22, 79));
  fill_pattern();
  r = scroll_regs(7, 1, 0x1F, 20, 70, 200, 255);
  int86(0x10, &r, &out);
  EXPECT_EQ(snapshot(), scrolled(before, false, 1, 0x1F20, 20, 70, 24, 79));
}

TEST_F(VideoBios, CursorPositionAndShapeReadBack) {
  REGS r{};
  r.h.ah = 2;
  r.h.dh = 12;
  r.h.dl = 40;
  int86(0x10, &r, &r);
  r.h.ah = 1;
  r.h.ch = 0;
  r.h.cl = 15;
  int86(0x10, &r, &r);
  REGS q{};
  q.h.ah = 3;
  int86(0x10, &q, &q);
  EXPECT_EQ(q.h.dh, 12);
  EXPECT_EQ(q.h.dl, 40);
  EXPECT_EQ(q.h.ch, 0);
  EXPECT_EQ(q.h.cl, 15);
}

TEST_F(VideoBios, CursorVisibilityFollowsTheShape) {
  struct Case {
    uint8_t start, end;
    bool visible;
  } cases[] = {{6, 7, true}, {0, 15, true}, {0x10, 0, false}, {0x20, 7, false}, {7, 6, false}};
  for (const Case& c : cases) {
    platform::text_cursor().start = c.start;
    platform::text_cursor().end = c.end;
    EXPECT_EQ(platform::text_cursor_visible(), c.visible) << int{c.start} << ".." << int{c.end};
  }
}

TEST_F(VideoBios, PaletteRegisterWriteAndRead) {
  REGS r{};
  r.h.ah = 0x10;
  r.h.al = 0;
  r.h.bl = 5;
  r.h.bh = 0x7F;  // only six bits are kept
  int86(0x10, &r, &r);
  REGS q{};
  q.h.ah = 0x10;
  q.h.al = 7;
  q.h.bl = 5;
  int86(0x10, &q, &q);
  EXPECT_EQ(q.h.bh, 0x3F);
}

TEST_F(VideoBios, FontLoadTakesCountSizeAndFirstCode) {
  unsigned char glyphs[2 * 8];
  for (int i = 0; i < 16; ++i) glyphs[i] = static_cast<unsigned char>(0xA0 + i);
  uint8_t old254[16], old255[16];
  std::memcpy(old254, platform::text_font_glyph(254), 16);
  std::memcpy(old255, platform::text_font_glyph(255), 16);
  const uint32_t fa = platform::far_address(glyphs);
  REGS r{};
  r.h.ah = 0x11;
  r.h.bh = 8;  // 8 bytes per glyph: rows 8..15 keep theirs
  r.x.cx = 2;  // two glyphs from code 255: the second has no code and is dropped
  r.x.dx = 255;
  r.x.bp = platform::far_off(fa);
  SREGS s{};
  s.es = platform::far_seg(fa);
  int86x(0x10, &r, &r, &s);
  EXPECT_EQ(std::memcmp(platform::text_font_glyph(255), glyphs, 8), 0);
  EXPECT_EQ(std::memcmp(platform::text_font_glyph(255) + 8, old255 + 8, 8), 0);
  EXPECT_EQ(std::memcmp(platform::text_font_glyph(254), old254, 16), 0);
}

TEST(FarAddress, RoundTripsAndRecycles) {
  int a = 0, b = 0;
  const uint32_t fa = platform::far_address(&a);
  EXPECT_EQ(platform::far_pointer(platform::far_seg(fa), platform::far_off(fa)), &a);
  EXPECT_EQ(platform::far_address(&a), fa) << "the same pointer keeps its address";
  EXPECT_NE(platform::far_seg(platform::far_address(&b)), platform::far_seg(fa));
  // An offset reaches into the block.
  EXPECT_EQ(platform::far_pointer(platform::far_seg(fa), 2), reinterpret_cast<const char*>(&a) + 2);
  EXPECT_EQ(platform::far_pointer(0x0040, 0), nullptr);
  EXPECT_EQ(platform::far_address(nullptr), 0u);
  // The screen segment.
  EXPECT_EQ(platform::far_pointer(0xB800, 2), reinterpret_cast<char*>(platform::text_screen_memory()) + 2);
  EXPECT_EQ(platform::far_pointer(0xB800, 4000), nullptr);
  EXPECT_EQ(platform::far_address(platform::text_screen_memory() + 81), (0xB800u << 16) | 162u);
}

TEST(PaletteValues, SixBitValuesAsRgb) {
  struct Case {
    uint8_t value;
    uint32_t rgb;
  } cases[] = {{0, 0x000000},  {1, 0x0000AA},  {7, 0xAAAAAA},  {20, 0xAA5500},
               {56, 0x555555}, {57, 0x5555FF}, {62, 0xFFFF55}, {63, 0xFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(platform::palette_value_rgb(c.value), c.rgb) << int{c.value};
}

TEST(Cp437, CharactersAsTheTerminalShowsThem) {
  EXPECT_EQ(platform::kCp437ToUnicode['A'], U'A');
  EXPECT_EQ(platform::kCp437ToUnicode[0xC9], U'\u2554');  // ╔
  EXPECT_EQ(platform::kCp437ToUnicode[0xBC], U'\u255D');  // ╝
  EXPECT_EQ(platform::kCp437ToUnicode[0xDB], U'\u2588');  // █
  EXPECT_EQ(platform::kCp437ToUnicode[0xEB], U'\u03B4');  // δ
  EXPECT_EQ(platform::kCp437ToUnicode[0xED], U'\u03C6');  // φ
  EXPECT_EQ(platform::kCp437ToUnicode[0x01], U'\u263A');  // ☺
  // Every code but the blanks (0, space, 255) has a character of its own.
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c)
    if (c != 0 && c != 0xFF) { EXPECT_TRUE(seen.insert(platform::kCp437ToUnicode[c]).second) << c; }
}

TEST_F(VideoBios, TerminalFrameCarriesCharactersAndColours) {
  fill_screen(0x0720);
  at(1, 1) = 0x1FC9;  // ╔, white on blue
  at(2, 1) = 0x1F41;
  platform::text_palette_registers()[1] = 20;  // blue shows brown
  platform::set_terminal_colours(platform::TerminalColours::TrueColour);
  std::string frame = platform::render_text_frame();
  EXPECT_EQ(frame.rfind("\x1b[1;1H\x1b[38;2;255;255;255;48;2;170;85;0m\xE2\x95\x94"
                        "A",
                        0),
            0u)
      << frame.substr(0, 60);
  platform::set_terminal_colours(platform::TerminalColours::Palette256);
  frame = platform::render_text_frame();
  EXPECT_EQ(frame.rfind("\x1b[1;1H\x1b[38;5;231;48;5;130m\xE2\x95\x94"
                        "A",
                        0),
            0u)
      << frame.substr(0, 60);
  platform::set_terminal_colours(platform::TerminalColours::Auto);
}

TEST(TextOutput, HeadlessWritesNothingToTheTerminal) {
  HeadlessSession s("", false);
  ASSERT_TRUE(s.ok);
  platform::text_screen_present();
  EXPECT_FALSE(platform::text_output_active());
}

}  // namespace
}  // namespace zelca::test
