// The text-mode screen routines: attributes, rectangles, shadows, direct
// writes, framed windows and scrolling, on the headless text screen.
#include <gtest/gtest.h>

#include <cstring>

#include "console_state.h"
#include "int1_3/int1_3.h"
#include "mouse_driver.h"
#include "text_fixture.h"

namespace zelca::test {
namespace {

using ScreenRoutines = TextScreenTest;

TEST(Calcattr, SixteenBitArithmeticWithoutMasking) {
  struct Case {
    int sfondo, chcol, expected;
  } cases[] = {
      {1, 15, 0x1F00},
      {0, 7, 0x0700},
      {0, 16, 0x1000},  // a foreground of 16 spills into the background
      {7, 15, 0x7F00},
      {15, 15, -256},          // 0xFF00 as a 16-bit int
      {8, 0, -32768},          // 0x8000
      {16, 0, 0},              // 0x10000 taken to 16 bits
      {-1, 0, -4096},          // 0xF000
      {0x100000, 15, 0x0F00},  // far beyond 16 bits: still only the low 16 kept
  };
  for (const Case& c : cases) EXPECT_EQ(Calcattr(c.sfondo, c.chcol), c.expected) << c.sfondo << ", " << c.chcol;
}

TEST_F(ScreenRoutines, DirscreenFillsTheRectangleOnly) {
  fill_pattern();
  Cells expected = snapshot();
  Dirscreen(3, 2, 5, 4, 0x1E41);
  for (int y = 2; y <= 4; ++y)
    for (int x = 3; x <= 5; ++x) expected[(y - 1) * 80 + (x - 1)] = 0x1E41;
  EXPECT_EQ(snapshot(), expected);
}

TEST_F(ScreenRoutines, OmbscreenSetsAttributesAndKeepsCharacters) {
  fill_pattern();
  Cells expected = snapshot();
  Ombscreen(10, 20, 12, 21, static_cast<char>(0x8F));  // an attribute of 128 or more, as a char
  for (int y = 20; y <= 21; ++y)
    for (int x = 10; x <= 12; ++x) {
      uint16_t& c = expected[(y - 1) * 80 + (x - 1)];
      c = static_cast<uint16_t>(0x8F00 | (c & 0xFF));
    }
  EXPECT_EQ(snapshot(), expected);
}

TEST_F(ScreenRoutines, EmptyRectanglesWriteNothing) {
  fill_pattern();
  const Cells before = snapshot();
  const int rects[][4] = {{5, 1, 4, 3}, {1, 5, 3, 4}, {80, 25, 1, 1}};
  for (const auto& r : rects) {
    Dirscreen(r[0], r[1], r[2], r[3], 0x4F58);
    Ombscreen(r[0], r[1], r[2], r[3], 0x4F);
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenRoutines, RectanglesBeyondTheScreenAreClipped) {
  fill_screen(0x0700 | 'x');
  const platform::TextCursor cursor = platform::text_cursor();
  uint8_t palette[16];
  std::memcpy(palette, platform::text_palette_registers(), 16);

  Dirscreen(79, 24, 90, 30, 0x1F41);  // runs past the right and bottom edges
  Ombscreen(-5, -5, 1, 1, 0x2F);      // starts before the top-left corner
  Dirscreen(81, 1, 85, 3, 0x1F42);    // wholly right of the screen: it must not wrap
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      uint16_t want = 0x0778;
      if (x >= 79 && y >= 24) want = 0x1F41;
      if (x == 1 && y == 1) want = 0x2F78;
      ASSERT_EQ(at(x, y), want) << x << ", " << y;
    }
  // Nothing past the screen's memory changed.
  EXPECT_EQ(platform::text_cursor().start, cursor.start);
  EXPECT_EQ(platform::text_cursor().end, cursor.end);
  EXPECT_EQ(std::memcmp(palette, platform::text_palette_registers(), 16), 0);
}

TEST_F(ScreenRoutines, WrtdGoesOnAtTheNextRow) {
  fill_screen(0x0720);
  Wrtd(79, 1, 1, 15, "abc");
  EXPECT_EQ(at(79, 1), 0x1F00 | 'a');
  EXPECT_EQ(at(80, 1), 0x1F00 | 'b');
  EXPECT_EQ(at(1, 2), 0x1F00 | 'c');
  EXPECT_EQ(at(78, 1), 0x0720);
  EXPECT_EQ(at(2, 2), 0x0720);
}

TEST_F(ScreenRoutines, WrtdGivesHighCodesTheSameAttribute) {
  Wrtd(1, 3, 4, 14, "\xC9\xCD\x41\xFF");
  EXPECT_EQ(at(1, 3), 0x4EC9);
  EXPECT_EQ(at(2, 3), 0x4ECD);
  EXPECT_EQ(at(3, 3), 0x4E41);
  EXPECT_EQ(at(4, 3), 0x4EFF);
}

TEST_F(ScreenRoutines, WrtdWithAnEmptyStringWritesNothing) {
  fill_pattern();
  const Cells before = snapshot();
  Wrtd(10, 10, 1, 15, "");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenRoutines, WrtdStopsAtTheEdgesOfTheScreen) {
  fill_screen(0x0720);
  const platform::TextCursor cursor = platform::text_cursor();
  Wrtd(79, 25, 1, 15, "abcdefgh");  // the last two cells, then the end of the screen
  EXPECT_EQ(at(79, 25), 0x1F00 | 'a');
  EXPECT_EQ(at(80, 25), 0x1F00 | 'b');
  Wrtd(-1, 1, 2, 15, "xyz");  // two characters before the first cell are skipped
  EXPECT_EQ(at(1, 1), 0x2F00 | 'z');
  EXPECT_EQ(at(2, 1), 0x0720);
  Wrtd(1, 26, 2, 15, "beyond");  // a row below the screen
  EXPECT_EQ(platform::text_cursor().start, cursor.start);
  EXPECT_EQ(platform::text_cursor().column, cursor.column);
  EXPECT_EQ(platform::text_palette_registers()[0], 0);
  EXPECT_EQ(platform::text_palette_registers()[1], 1);
}

// The window of the example, cell by cell, over a screen of 'x' in 0x07.
TEST_F(ScreenRoutines, XwinDrawsFrameInteriorAndShadow) {
  fill_screen(0x0700 | 'x');
  Xwin(10, 5, 30, 15, 1, 14, 8, 2);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      uint16_t want = 0x0778;
      const bool in_window = x >= 10 && x <= 30 && y >= 5 && y <= 15;
      if (in_window) {
        uint8_t ch = ' ';
        uint8_t attr = 0x1E;
        if (x == 10 && y == 5) ch = 0xC9;
        else if (x == 30 && y == 5) ch = 0xBB;
        else if (x == 10 && y == 15) ch = 0xC8;
        else if (x == 30 && y == 15) ch = 0xBC;
        else if (y == 5 || y == 15) ch = 0xCD;
        else if (x == 10 || x == 30) ch = 0xBA;
        else attr = 0x1F;
        want = static_cast<uint16_t>(attr << 8 | ch);
      } else if ((x == 31 || x == 32) && y >= 6 && y <= 16) {
        want = 0x0878;
      } else if (y == 16 && x >= 12 && x <= 30) {
        want = 0x0878;
      }
      ASSERT_EQ(at(x, y), want) << "cell " << x << ", " << y;
    }
}

TEST_F(ScreenRoutines, XwinInteriorIsOneAboveTheFrameAttribute) {
  Xwin(2, 2, 8, 6, 1, 15, 8, 1);
  EXPECT_EQ(at(2, 2), 0x1FDB);  // block corners
  EXPECT_EQ(at(5, 2), 0x1FDF);  // top: upper half block
  EXPECT_EQ(at(5, 6), 0x1FDC);  // bottom: lower half block
  EXPECT_EQ(at(2, 4), 0x1FDB);  // side
  EXPECT_EQ(at(5, 4), 0x2020);  // interior: colsf 1, colbr 15 -> 0x20
}

TEST_F(ScreenRoutines, XwinAtTheScreenEdgeIsClipped) {
  fill_screen(0x0700 | 'x');
  const platform::TextCursor cursor = platform::text_cursor();
  Xwin(70, 20, 80, 25, 1, 14, 8, 2);  // its shadow would reach column 82 and row 26
  EXPECT_EQ(at(70, 20), 0x1EC9);
  EXPECT_EQ(at(80, 20), 0x1EBB);
  EXPECT_EQ(at(80, 25), 0x1EBC);
  EXPECT_EQ(at(75, 22), 0x1F20);
  EXPECT_EQ(at(1, 21), 0x0778);  // no shadow wrapped onto the next rows
  EXPECT_EQ(at(1, 22), 0x0778);
  EXPECT_EQ(platform::text_cursor().start, cursor.start);
  EXPECT_EQ(platform::text_palette_registers()[0], 0);
}

TEST_F(ScreenRoutines, XwinOfAnUnknownBorderTypeDrawsNothing) {
  fill_pattern();
  const Cells before = snapshot();
  for (int tipbor : {0, 3, -1}) Xwin(10, 5, 30, 15, 1, 14, 8, tipbor);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenRoutines, ScrollMovesRowsOneToTwentyThree) {
  for (int ah : {6, 7}) {
    fill_pattern();
    const Cells before = snapshot();
    const int hides = platform::g_mouse.cursor;
    SCROLL(ah);
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) {
        uint16_t want = before[(y - 1) * 80 + (x - 1)];
        if (ah == 6 && y <= 22) want = before[y * 80 + (x - 1)];
        if (ah == 6 && y == 23) want = 0x1F20;
        if (ah == 7 && y >= 2 && y <= 23) want = before[(y - 2) * 80 + (x - 1)];
        if (ah == 7 && y == 1) want = 0x1F20;
        ASSERT_EQ(at(x, y), want) << "ah " << ah << " cell " << x << ", " << y;
      }
    EXPECT_EQ(platform::g_mouse.cursor, hides) << "the pointer is shown again after the scroll";
    // The BIOS got the whole width as its right edge (column 80, one past the
    // last, which the service takes as the last) and rows 0 to 22.
    EXPECT_EQ(regs.h.bh, 0x1F);
    EXPECT_EQ(regs.h.ch, 0);
    EXPECT_EQ(regs.h.cl, 0);
    EXPECT_EQ(regs.h.dh, 22);
    EXPECT_EQ(regs.h.dl, 80);
  }
}

TEST_F(ScreenRoutines, TexSetsTheConsoleColours) {
  Tex(1, 14);
  EXPECT_EQ(platform::console_text_color(), 14);
  EXPECT_EQ(platform::console_text_background(), 1);
}

}  // namespace
}  // namespace zelca::test
