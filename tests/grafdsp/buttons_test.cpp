// Buttons: their looks, press tracking and selection from a table.
#include <string>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"
#include "pixel_table.h"
#include "platform/runtime.h"
#include "temp_dir.h"
#include "toolkit_support.h"

namespace zelca::test {
namespace {

using Buttons = Toolkit;

// Colour-0 and colour-1 pixels of the label drawn at (tx, ty), as GText with
// shadow code 1 or 3 draws it, compared inside the face's interior.
int label_mismatches(const Snapshot& shown, int x, int y, int w, int tx, int ty, bool shadowed) {
  fill_screen(2);
  if (shadowed) {
    setcolor(1);
    outtextxy(tx + 1, ty + 1, "Window");
    setcolor(0);
  } else {
    setcolor(3);
  }
  outtextxy(tx, ty, "Window");
  const Snapshot ref = snap();
  return differences(shown, ref, x + 2, y + 2, x + w - 2, y + 24);
}

TEST_F(Buttons, NormalLookGeometry) {
  Open();
  fill_screen(9);
  EXPECT_EQ(GENbutton(100, 100, "Window", 101), -1);
  const Snapshot shown = snap();
  // w = 80 for six characters.
  ExpectPixels(platform::g_screen, {{99, 99, 0, "outline"},
                                    {181, 127, 0, "outline"},
                                    {98, 98, 0, "outer outline"},
                                    {182, 128, 0, "outer outline"},
                                    {97, 97, 9, "outside"},
                                    {183, 129, 9, "outside"},
                                    {100, 100, 1, "raised face"},
                                    {180, 126, 3, "raised face"},
                                    {101, 101, 1, "raised bevel"},
                                    {179, 125, 3, "raised bevel"}});
  EXPECT_EQ(label_mismatches(shown, 100, 100, 80, 116, 110, true), 0);
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Buttons, DimmedOverNormalLeavesRingOfColour2AndPlainLabel) {
  Open();
  fill_screen(9);
  GENbutton(100, 100, "Window", 101);
  EXPECT_EQ(GENbutton(100, 100, "Window", 102), -1);
  const Snapshot shown = snap();
  ExpectPixels(platform::g_screen, {{98, 98, 2, "dimmed ring"},
                                    {182, 128, 2, "dimmed ring"},
                                    {140, 98, 2, "dimmed ring"},
                                    {99, 99, 0, "outline"},
                                    {181, 127, 0, "outline"}});
  EXPECT_EQ(label_mismatches(shown, 100, 100, 80, 116, 110, false), 0);
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Buttons, BlankLabelButtonIsSizedAndSelectedLikeAnyOther) {
  Open("move 200 20\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n");
  const std::string blanks(30, ' ');
  fill_screen(9);
  GENbutton(10, 10, blanks.c_str(), 101);
  EXPECT_EQ(px(10 + 272 + 2, 38), 0);
  EXPECT_EQ(px(10 + 272 + 3, 38), 9);
  int zeros = 0;
  for (int y = 12; y <= 34; ++y)
    for (int x = 12; x <= 280; ++x) zeros += px(x, y) == 0;
  EXPECT_EQ(zeros, 0);
  const Gitem table[] = {{10, 10, blanks.c_str()}};
  EXPECT_EQ(SELECTbutton(table, 1), 1);
}

const Gitem kTable[] = {{100, 100, "Window"}, {300, 100, "Quit"}, {100, 200, "Rule"}};

struct SelectCase {
  const char* what;
  const char* script;
  int result;  // 0: SELECTbutton is still waiting when the script ends
};

TEST_F(Buttons, SelectButtonTakesOnlyCompletedLeftClicks) {
  const SelectCase cases[] = {
      {"click on the second", "move 320 110\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n", 2},
      {"click on the third", "move 101 201\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n", 3},
      {"released outside",
       "move 120 110\nwait 5 ms\ndown left\nwait 20 ms\nmove 400 400\nwait 5 ms\nup left\nwait 50 ms\n", 0},
      // Held outside every button and moved onto one: tracking starts there.
      {"pressed outside, released on a button",
       "move 400 400\nwait 5 ms\ndown left\nwait 20 ms\nmove 320 110\nwait 20 ms\nup left\nwait 50 ms\n", 2},
      {"right button", "move 320 110\nwait 5 ms\ndown right\nwait 20 ms\nup right\nwait 50 ms\n", 0},
      {"both buttons",
       "move 320 110\nwait 5 ms\ndown right\nwait 20 ms\ndown left\nwait 20 ms\nup left\nwait 20 ms\nup right\nwait 50 "
       "ms\n",
       0},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.script);
    if (c.result == 0) {
      EXPECT_THROW(SELECTbutton(kTable, 3), platform::QuitRequest);
    } else {
      EXPECT_EQ(SELECTbutton(kTable, 3), c.result);
      EXPECT_EQ(cursor(), 0);
    }
    platform::stop();
  }
}

TEST_F(Buttons, HeldPressShowsSunkenButtonThenRaisedAgain) {
  const ScopedTempDir dir;
  const std::string held = dir.file("held.png");
  const std::string after = dir.file("after.png");
  Open("move 120 110\nwait 5 ms\ndown left\nwait 20 ms\nscreenshot " + held +
       "\nmove 400 400\nwait 5 ms\nup left\nwait 20 ms\nscreenshot " + after + "\nwait 5 ms\n");
  fill_screen(9);
  GENbutton(100, 100, "Window", 101);
  EXPECT_THROW(SELECTbutton(kTable, 3), platform::QuitRequest);
  const Image a = read_png(held);
  const Image b = read_png(after);
  ASSERT_GT(a.width, 0);
  ASSERT_GT(b.width, 0);
  EXPECT_EQ(index_at(a, 100, 100), 3);  // sunken face
  EXPECT_EQ(index_at(a, 180, 126), 1);
  EXPECT_EQ(index_at(a, 101, 101), 3);  // sunken bevel
  EXPECT_EQ(index_at(b, 100, 100), 1);  // raised again
  EXPECT_EQ(index_at(b, 180, 126), 3);
  EXPECT_EQ(index_at(b, 101, 101), 2);  // the bevel is not redrawn: a flat ring
  EXPECT_EQ(index_at(b, 179, 125), 2);
  // The label moved one pixel right and down while pressed, in colour 3.
  int label3 = 0;
  for (int y = 103; y <= 124; ++y)
    for (int x = 102; x <= 178; ++x) label3 += index_at(a, x, y) == 3;
  EXPECT_GT(label3, 0);
}

TEST_F(Buttons, PressBelowThePressAreaDrawsNothingAndTriesNoLaterEntry) {
  // The pointer rows 125 to 130 lie in the first button's selection
  // rectangle but outside its press area; the second button's press area
  // would take row 125 if it were tried.
  const Gitem table[] = {{100, 100, "Window"}, {100, 120, "Lower"}};
  for (int row : {125, 130}) {
    SCOPED_TRACE(row);
    Open("move 120 " + std::to_string(row) + "\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n");
    fill_screen(9);
    const Snapshot before = snap();
    EXPECT_THROW(SELECTbutton(table, 2), platform::QuitRequest);
    EXPECT_EQ(differences(before, snap(), 0, 0, 639, 479), 0);
    platform::stop();
  }
}

TEST_F(Buttons, OverlappingButtonsLowerIndexWins) {
  const Gitem table[] = {{100, 100, "Window"}, {120, 105, "Overlap"}};
  Open("move 150 115\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n");
  EXPECT_EQ(SELECTbutton(table, 2), 1);
}

// The normal look of the "Window" button at (100, 100) with its inner bevel
// flat in colour 2: what a button shows after a press. The raised face's fill
// covers the sunken bevel and only the face's own edges are drawn again.
Snapshot window_button_after_press(bool dimmed_before) {
  fill_screen(9);
  GENbutton(100, 100, "Window", 101);
  setcolor(2);
  rectangle(101, 101, 179, 125);
  if (dimmed_before) rectangle(98, 98, 182, 128);  // the dimmed look's outer ring stays
  const Snapshot s = snap();
  fill_screen(9);
  return s;
}

TEST_F(Buttons, GenButtonTrackingAnswersWhereTheButtonWasReleased) {
  struct Case {
    const char* what;
    const char* release;
    int result;
  };
  const Case cases[] = {{"over the button", "", 1}, {"outside it", "move 400 400\nwait 5 ms\n", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(std::string("move 120 110\nwait 5 ms\ndown left\nwait 20 ms\n") + c.release + "up left\nwait 50 ms\n");
    const Snapshot expected = window_button_after_press(false);
    GENbutton(100, 100, "Window", 101);
    EXPECT_EQ(GENbutton(100, 100, "Window", 103), c.result);
    EXPECT_EQ(differences(expected, snap(), 0, 0, 639, 479), 0) << "raised again, the bevel flat";
    EXPECT_EQ(cursor(), 0);
    platform::stop();
  }
}

TEST_F(Buttons, TrackingADimmedButtonBringsItsLabelBackInTheNormalLook) {
  Open("move 120 110\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n");
  // The look after a press inside the dimmed look's outer ring of colour 2.
  const Snapshot expected = window_button_after_press(true);
  GENbutton(100, 100, "Window", 102);
  EXPECT_EQ(GENbutton(100, 100, "Window", 103), 1);
  EXPECT_EQ(differences(snap(), expected, 0, 0, 639, 479), 0);
}

TEST_F(Buttons, GenButtonTrackingOutsideItsAreaReturnsAtOnce) {
  Open("move 10 10\nwait 50 ms\n");
  fill_screen(9);
  const Snapshot before = snap();
  EXPECT_EQ(GENbutton(100, 100, "Window", 103), -1);
  EXPECT_EQ(differences(before, snap(), 0, 0, 639, 479), 0);
}

TEST_F(Buttons, OkButtonLookAndEndings) {
  struct Case {
    const char* what;
    const char* script;
    bool returns;
  };
  const Case cases[] = {
      {"left click on it", "move 230 215\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n", true},
      {"left click elsewhere", "move 400 400\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 50 ms\n", false},
      {"pressed on it, released elsewhere",
       "move 230 215\nwait 5 ms\ndown left\nwait 20 ms\nmove 400 400\nwait 5 ms\nup left\nwait 50 ms\n", false},
      {"right press anywhere", "move 500 400\nwait 5 ms\ndown right\nwait 20 ms\nup right\nwait 50 ms\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.script);
    fill_screen(9);
    if (c.returns) {
      OKbutton(200, 200);
      EXPECT_EQ(cursor(), 0);
    } else {
      EXPECT_THROW(OKbutton(200, 200), platform::QuitRequest);
    }
    ExpectPixels(platform::g_screen, {{198, 198, 0, "outer outline"},
                                      {272, 232, 0, "outer outline"},
                                      {199, 199, 0, "outline"},
                                      {271, 231, 0, "outline"},
                                      {200, 200, 1, "raised face at the end"},
                                      {270, 230, 3, "raised face at the end"}});
    platform::stop();
  }
}

TEST_F(Buttons, OkButtonIgnoresARightPressMadeBeforeIt) {
  Open("move 500 400\ndown right\nwait 20 ms\nup right\nwait 50 ms\n");
  while (IN_MOUSE(0, 0, 1024, 800, 1) != 1) {}
  EXPECT_THROW(OKbutton(200, 200), platform::QuitRequest);
}

}  // namespace
}  // namespace zelca::test
