// Frames, shadowed text, the help bar, colour schemes and windows.
#include <cstring>
#include <string>

#include "grafdsp/grafdsp.h"
#include "platform/graphics.h"
#include "toolkit_support.h"

namespace zelca::test {
namespace {

class Frames : public Toolkit {
 protected:
  void SetUp() override { Open(); }
};

struct CorniceCase {
  int luce;
  int first, second;  // colours of the top/left and the bottom/right edges
  bool filled;
};

TEST_F(Frames, CorniceEdgesFillAndColourLeftBehindPerStyle) {
  const CorniceCase cases[] = {
      {1, 1, 3, false}, {2, 1, 3, true},   {3, 3, 1, false}, {4, 3, 1, true},
      {0, 1, 3, false}, {-5, 1, 3, false}, {5, 3, 1, false}, {7, 3, 1, false},
  };
  for (const CorniceCase& c : cases) {
    SCOPED_TRACE("LUCE " + std::to_string(c.luce));
    fill_screen(5);
    Cornice(10, 10, 20, 20, static_cast<int8_t>(c.luce));
    EXPECT_EQ(px(10, 20), c.filled ? 2 : 5) << "the bottom-left corner is no edge's";
    EXPECT_EQ(px(10, 10), c.first);
    EXPECT_EQ(px(10, 19), c.first);   // left edge
    EXPECT_EQ(px(20, 10), c.first);   // top edge reaches the top-right corner
    EXPECT_EQ(px(11, 20), c.second);  // bottom edge
    EXPECT_EQ(px(20, 11), c.second);  // right edge
    EXPECT_EQ(px(20, 20), c.second);
    EXPECT_EQ(px(15, 15), c.filled ? 2 : 5);
    EXPECT_EQ(px(9, 15), 5);
    EXPECT_EQ(px(21, 15), 5);
    EXPECT_EQ(getcolor(), c.second);
    EXPECT_EQ(cursor(), 0);
    if (c.filled) {
      // The fill left behind is solid colour 2.
      bar(30, 30, 31, 31);
      EXPECT_EQ(px(30, 30), 2);
    }
  }
}

TEST_F(Frames, GTextShadowCodes) {
  struct Case {
    int ombra;
    int colour;  // colour of the text at the position
    bool shadow;
  };
  const Case cases[] = {{1, 0, true}, {2, 1, false}, {3, 3, false}, {0, 0, false}, {4, 0, false}, {-1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ombra " + std::to_string(c.ombra));
    fill_screen(5);
    if (c.shadow) {
      setcolor(1);
      outtextxy(101, 101, "Ag");
    }
    setcolor(c.colour);
    outtextxy(100, 100, "Ag");
    const Snapshot expected = snap();
    fill_screen(5);
    setcolor(9);
    GText(100, 100, static_cast<int8_t>(c.ombra), "Ag");
    EXPECT_EQ(differences(snap(), expected, 0, 0, 639, 479), 0);
    EXPECT_EQ(getcolor(), c.colour);
    EXPECT_EQ(cursor(), 0);
  }
}

TEST_F(Frames, BarraHelpDrawsBarAndTextAtItsPosition) {
  struct Case {
    const char* text;
    const char* shown;
    int x;
  };
  const Case cases[] = {{"", default_msg, 5}, {"Drag the knob", "Drag the knob", 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    fill_screen(7);
    Cornice(0, 463, 639, 479, 2);
    setcolor(0);
    outtextxy(c.x, 468, c.shown);
    const Snapshot expected = snap();
    fill_screen(7);
    BarraHelp(c.text);
    EXPECT_EQ(differences(snap(), expected, 0, 0, 639, 479), 0);
    // Redrawn in full every time, even with the same text.
    fill_screen(7);
    BarraHelp(c.text);
    EXPECT_EQ(differences(snap(), expected, 0, 0, 639, 479), 0);
    EXPECT_EQ(cursor(), 0);
  }
}

TEST(DefaultHelp, FitsTheBarFromItsPosition) {
  const size_t n = std::strlen(default_msg);
  EXPECT_GT(n, 0u);
  EXPECT_LE(5 + 8 * n, 635u) << default_msg;
}

TEST_F(Frames, NewColorMenuLoadsOnlyTheFourInterfaceColours) {
  NewColorMenu(GrayMenu);
  const int gray[4][3] = {{0, 0, 0}, {63, 63, 63}, {43, 43, 43}, {20, 20, 20}};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(platform::g_screen.palette[k][c], gray[k][c]) << k;
  for (int k = 4; k < 16; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(platform::g_screen.palette[k][c], platform::kDefaultPalette[k][c]) << k;
  NewColorMenu(GreenMenu);
  EXPECT_EQ(platform::g_screen.palette[1][0], 55);
  EXPECT_EQ(platform::g_screen.palette[2][1], 41);
  EXPECT_EQ(platform::g_screen.palette[3][2], 12);
}

// Draws text centred on (cx, cy) the way a window title is drawn.
Snapshot centred_reference(uint8_t background, int cx, int cy, int colour, const char* text) {
  fill_screen(background);
  settextjustify(1, 1);
  setcolor(colour);
  outtextxy(cx, cy, text);
  settextjustify(0, 2);
  return snap();
}

TEST_F(Frames, WinDesktopWindow) {
  const char* title = "Binary 2D CA, 4-cell neighborhood";
  fill_screen(9);
  Win(0, 0, 640, 480, 2, 3, 1, title, 0);
  const Snapshot shown = snap();
  EXPECT_EQ(px(320, 200), 2);  // body
  EXPECT_EQ(px(20, 10), 1);    // title bar
  EXPECT_EQ(px(5, 4), 1);      // its raised outline
  EXPECT_EQ(px(635, 18), 3);
  EXPECT_EQ(px(0, 0), 1);  // outer outline: its right and bottom lie off screen
  EXPECT_EQ(px(0, 479), 1);
  EXPECT_EQ(px(1, 1), 1);  // inner outline
  EXPECT_EQ(px(639, 100), 3);
  EXPECT_EQ(px(100, 479), 3);
  EXPECT_EQ(px(2, 468), 2);  // the rule from x = 3 to x = 638 at y = 468
  EXPECT_EQ(px(3, 468), 3);
  EXPECT_EQ(px(638, 468), 3);
  EXPECT_EQ(px(320, 467), 2);
  // The title in colour 3, centred on (320, 12): the same as left/top text at (188, 8).
  Snapshot reference = centred_reference(1, 320, 12, 3, title);
  int title_pixels = 0;
  for (int y = 5; y <= 17; ++y)
    for (int x = 6; x <= 634; ++x) {
      EXPECT_EQ(shown.at(x, y) == 3, reference.at(x, y) == 3) << x << "," << y;
      title_pixels += shown.at(x, y) == 3;
    }
  EXPECT_GT(title_pixels, 0);
  fill_screen(1);
  setcolor(3);
  outtextxy(188, 8, title);
  EXPECT_EQ(differences(snap(), reference, 0, 0, 639, 479), 0);
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Frames, WinLeavesTextJustificationLeftAndTop) {
  fill_screen(9);
  Win(100, 100, 400, 200, 2, 0, 1, "Title", 0);
  fill_screen(9);
  GText(50, 50, 0, "X");
  const Snapshot after = snap();
  fill_screen(9);
  settextjustify(0, 2);
  setcolor(0);
  outtextxy(50, 50, "X");
  EXPECT_EQ(differences(after, snap(), 0, 0, 639, 479), 0);
}

TEST_F(Frames, WinTitleBarAndTitleRules) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2, col;
    const char* msg;
    int winum;
    bool bar;
    const char* title;  // nullptr: no title drawn
  };
  const std::string m33(33, 'M');
  const std::string n33 = "3 - " + m33;
  const std::string m60 = "A title that is much longer than the title buffer can hold";
  const std::string cut = ("7 - " + m60).substr(0, 39);
  const Case cases[] = {
      {"height 26 has a title bar", 100, 100, 400, 126, 2, "Hi", 0, true, "Hi"},
      {"height 25: no bar, title still drawn", 100, 100, 400, 125, 2, "Hi", 0, false, "Hi"},
      {"33 characters in 294 pixels: no title", 100, 100, 394, 200, 2, m33.c_str(), 0, true, nullptr},
      {"33 characters in 295 pixels: title", 100, 100, 395, 200, 2, m33.c_str(), 0, true, m33.c_str()},
      {"body colour 1 numbers the title", 100, 100, 400, 200, 1, "Test", 3, true, "3 - Test"},
      {"other body colours do not", 100, 100, 400, 200, 2, "Test", 3, true, "Test"},
      {"body colour 1 numbers window 0 too", 100, 100, 400, 200, 1, "Test", 0, true, "0 - Test"},
      // The width test measures msg: the numbered title is 37 characters,
      // wider than the room, and is drawn all the same.
      {"the width test ignores the number", 100, 100, 395, 200, 1, m33.c_str(), 3, true, n33.c_str()},
      {"a long title is cut to 39 characters", 0, 100, 639, 200, 1, m60.c_str(), 7, true, cut.c_str()},
      // x2 < x1: the width, taken unsigned, is huge, so the title fits.
      {"reversed corners", 400, 100, 200, 200, 2, "Rev", 0, true, "Rev"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_screen(9);
    Win(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2),
        c.col, 0, 11, c.msg, c.winum);
    const Snapshot shown = snap();
    const int left = c.x1 < c.x2 ? c.x1 : c.x2;
    if (c.x1 < c.x2) { EXPECT_EQ(shown.at(c.x1 + 7, c.y1 + 6) == 11, c.bar); }
    // Colour 0 is only the title's.
    const int cx = c.x1 + (c.x2 - c.x1) / 2;
    const int cy = c.y1 + 12;
    if (c.title == nullptr) {
      int zeros = 0;
      for (int y = c.y1; y <= c.y2; ++y)
        for (int x = left; x <= left + 300; ++x) zeros += shown.at(x, y) == 0;
      EXPECT_EQ(zeros, 0);
    } else {
      const Snapshot reference = centred_reference(9, cx, cy, 0, c.title);
      int same = 0, title_pixels = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          const bool r = reference.at(x, y) == 0;
          title_pixels += r;
          same += r == (shown.at(x, y) == 0);
        }
      EXPECT_GT(title_pixels, 0);
      EXPECT_EQ(same, 640 * 480);
    }
    EXPECT_EQ(cursor(), 0);
  }
}

}  // namespace
}  // namespace zelca::test
