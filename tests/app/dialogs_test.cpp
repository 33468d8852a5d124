// The dialogs: the rule slider, the universe sizing and the drawing of a
// start configuration, each ended with a held button; and the start menu
// opened after each of them was left with the right button.
#include <gtest/gtest.h>

#include <string>

#include "zelca_run.h"

namespace zelca::test {
namespace {

const char* const kStop = "click left 300 340\nwait idle\n";
const std::string kBegin = "wait 2 ms\n" + std::string(kStop);
// A press held for 300 ms of the program's clock.
std::string Hold(const char* button) { return std::string("down ") + button + "\nwait 300 ms\nup " + button + "\n"; }

std::string Strip(const Shot& s) { return ReadText(s, 10, 446, 0, 47); }
std::string Help(const Shot& s) { return ReadText(s, 18, 468, 0, 23); }
std::string Help(const Shot& s, const std::string& text) {
  return ReadText(s, 18, 468, 0, static_cast<int>(text.size()));
}
long Counter(const Shot& s) { return std::stol("0" + ReadText(s, 210, 468, 0, 12)); }

// The run that a dialog starts, stopped a little later with a click.
const char* const kRunShots = "wait 3 ms\nclick left 300 340\nwait idle\nscreenshot @/run.png\n";
// That run went on past its first generation and no dialog opened again.
void ExpectRunGoesOn(const RunResult& r) {
  const Shot a = r.shot("run.png");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(Help(a), "Computing iteration no.");
  EXPECT_GT(Counter(a), 1);
}

TEST(Slider, ConfirmWithAHeldPressLosesAPixelAndRunsOn) {
  const RunResult r = RunScript(kBegin + "click left 200 415\nwait 30 ms\nmove 67 415\nwait 5 ms\n" +
                                "screenshot @/drag.png\n" + Hold("left") + kRunShots);
  const Shot drag = r.shot("drag.png");
  ASSERT_TRUE(drag.ok);
  EXPECT_EQ(Help(drag, "Left Click <- Confirm, Right Click -> Abort"), "Left Click <- Confirm, Right Click -> Abort");
  EXPECT_EQ(Strip(drag), " Wolfram's rule 129: 0000000010000001");
  EXPECT_EQ(drag.at(67, 410), 1);  // the knob follows the pointer
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(Strip(run), " Wolfram's rule 129: 0000000010000001");
  EXPECT_EQ(run.at(66, 410), 1);  // and goes back one pixel for rule 129
  EXPECT_EQ(run.at(81, 410), 3);
  ExpectRunGoesOn(r);
}

TEST(Slider, TheFarEndGivesMaxAndTheRightButtonAborts) {
  const RunResult r = RunScript(kBegin + "click left 200 415\nwait 30 ms\nmove 400 415\nwait 5 ms\n" +
                                "screenshot @/end.png\nmove 100 415\nwait 5 ms\nclick right\nwait 30 ms\n" + kRunShots);
  const Shot end = r.shot("end.png");
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(Strip(end), " Wolfram's rule 32767: 0111111111111111");  // pointer held at x 319
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(Strip(run), " Wolfram's rule 31718: 0111101111100110");
  EXPECT_EQ(run.at(310, 410), 1);
  ExpectRunGoesOn(r);
}

TEST(Sizing, AClickWithoutMovingKeepsTheSize) {
  const RunResult r = RunScript(kBegin + "click left 340 378\nwait 30 ms\nscreenshot @/d.png\n" +
                                "click left\nwait 30 ms\n" + kRunShots);
  const Shot d = r.shot("d.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(ReadText(d, 18, 468, 0, 51), "Window sizing.                         Delta: ?x,?y");
  EXPECT_EQ(d.at(600, 200), 0);  // the sizing area is cleared
  // The dashed band outlines the universe in force: its right and bottom
  // edges lie one pixel past the last column (491) and row (91).
  int right = 0, bottom = 0;
  for (int i = 0; i <= 33; ++i) {
    right += d.at(492, 60 + i) == 1;
    bottom += d.at(460 + i, 92) == 1;
    ASSERT_EQ(d.at(493, 60 + i), 0) << i;
    ASSERT_EQ(d.at(460 + i, 93), 0) << i;
  }
  EXPECT_GT(right, 10);
  EXPECT_GT(bottom, 10);
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(ReadText(run, 455, 102, 3, 7), "32x32");
  ExpectRunGoesOn(r);
}

TEST(Sizing, TheFarCornerGivesTheLargestUniverse) {
  const RunResult r = RunScript(kBegin + "click left 340 378\nwait 30 ms\nmove 630 230\nwait 5 ms\n" +
                                "screenshot @/d.png\n" + Hold("left") + kRunShots);
  const Shot d = r.shot("d.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(ReadText(d, 435, 468, 0, 7), "158,158");
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(ReadText(run, 455, 228, 3, 7), "158x158");
  EXPECT_EQ(run.at(623, 223), 3);  // the frame's far corner
  ExpectRunGoesOn(r);
}

TEST(Sizing, RightThenLeftKeepsTheOldSize) {
  const RunResult r = RunScript(kBegin + "click left 340 378\nwait 30 ms\nmove 500 100\nwait 5 ms\n" +
                                "click right\nwait 30 ms\ndown left\nwait 5 ms\nscreenshot @/d.png\n" +
                                "up left\nwait 30 ms\n" + kRunShots);
  const Shot d = r.shot("d.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(Help(d, "The old dimension is kept..."), "The old dimension is kept...");
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(ReadText(run, 455, 102, 3, 7), "32x32");
  ExpectRunGoesOn(r);
}

TEST(Sizing, TheRightClickThatStoppedTheRunDoesNotCancelTheNextSizing) {
  // The right press was made before the dialog opened: only presses made in
  // the dialog count, so the dragged size is taken.
  const RunResult r = RunScript(
      "wait 2 ms\nclick right 300 340\nwait idle\n"
      "click left 340 378\nwait 30 ms\nmove 520 100\nwait 5 ms\n"
      "screenshot @/d.png\n" +
      Hold("left") + kRunShots);
  const Shot d = r.shot("d.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(Help(d, "Window sizing."), "Window sizing.");
  EXPECT_EQ(ReadText(d, 435, 468, 0, 7), "60,40");
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(ReadText(run, 455, 110, 3, 7), "40x60");
  ExpectRunGoesOn(r);
}

TEST(Sizing, NoColumnsIsRaisedToOne) {
  const RunResult r = RunScript(kBegin + "click left 340 378\nwait 30 ms\nmove 400 100\nwait 5 ms\n" +
                                "down left\nwait 5 ms\nscreenshot @/d.png\nup left\nwait 30 ms\n" + kRunShots);
  const Shot d = r.shot("d.png");
  ASSERT_TRUE(d.ok);
  const std::string raised = "The universe needs at least 1 row and 1 column: size raised to 40x1.";
  EXPECT_EQ(Help(d, raised), raised);
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(ReadText(run, 455, 110, 3, 7), "40x1");
  EXPECT_EQ(run.at(466, 105), 3);  // the frame (455, 55)-(466, 105)
  ExpectRunGoesOn(r);
}

// Opens "Start gen >" and chooses "Draw" (item 7, band rows 399 to 413).
const std::string kDraw = kBegin + "click left 60 378\nwait 30 ms\nmove 60 406\nwait 5 ms\n" +
                          "click left\nwait 30 ms\nmove 61 406\nwait 30 ms\n";

TEST(Drawing, LeftPaintsRightEndsAndTheRunStartsFromTheDrawing) {
  std::string script = kDraw + "move 470 70\ndown left\nwait 20 ms\n";
  for (int x = 471; x < 480; ++x) script += "move " + std::to_string(x) + " 70\nwait 1 ms\n";
  script += "up left\nwait 20 ms\nscreenshot @/d.png\n" + Hold("right") + kRunShots +
            "click left 420 400\nwait 30 ms\n" + kStop + "screenshot @/new.png\n";
  const RunResult r = RunScript(script);
  const Shot d = r.shot("d.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(ReadText(d, 18, 468, 0, 61), "Draw the start configuration.  Left Click=1, Right Click=stop");
  for (int x = 460; x < 492; ++x) EXPECT_EQ(d.at(x, 70), x >= 470 && x < 480 ? 1 : 0) << x;
  EXPECT_EQ(d.at(470, 71), 0);
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(ReadText(run, 158, 380, 0, 15), "Draw");
  // Generation 0 had the ten drawn cells of 1024: a bar of height 2.
  EXPECT_EQ(run.at(10, 318), 0);
  EXPECT_EQ(run.at(10, 317), 2);
  ExpectRunGoesOn(r);
  // "New" runs the type chosen before "Draw".
  const Shot again = r.shot("new.png");
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(ReadText(again, 158, 380, 0, 15), "A mid \"1\"");
}

TEST(Drawing, BothButtonsNeitherPaintNorEndAndRightAtOnceGivesAnEmptyUniverse) {
  const RunResult r =
      RunScript(kDraw + "move 480 80\ndown middle\nwait 20 ms\ndown left\nwait 20 ms\ndown right\nwait 20 ms\n" +
                "up middle\nwait 20 ms\nmove 481 81\nwait 5 ms\nmove 482 82\nwait 5 ms\n" +
                "screenshot @/d.png\nup left\nwait 20 ms\nup right\n" + kRunShots);
  const Shot d = r.shot("d.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(ReadText(d, 18, 468, 0, 29), "Draw the start configuration.");
  for (int y = 60; y < 92; ++y)
    for (int x = 460; x < 492; ++x) ASSERT_EQ(d.at(x, y), 0) << x << "," << y;
  const Shot run = r.shot("run.png");
  ASSERT_TRUE(run.ok);
  for (int y = 60; y < 92; ++y)
    for (int x = 460; x < 492; ++x) ASSERT_EQ(run.at(x, y), 0) << x << "," << y;
  EXPECT_EQ(run.at(10, 319), 0);
  EXPECT_EQ(run.at(10, 318), 2);
  ExpectRunGoesOn(r);
}

// A right click that stopped a run or left a dialog acts there only: the
// start menu opened next stays open while the pointer moves, and chooses
// the item under the pointer with the next click (item 3, "All \"1\"",
// band rows 343 to 357 of the menu at (25, 305)).
TEST(StartMenu, StaysOpenAfterARightClickThatEndedSomethingElse) {
  struct Case {
    const char* what;
    std::string before;  // ends with the program waiting for a command
  };
  const Case cases[] = {
      {"run stopped with the right button", "wait 2 ms\nclick right 300 340\nwait idle\n"},
      {"slider aborted with the right button",
       kBegin + "click left 200 415\nwait 30 ms\nmove 100 415\nwait 5 ms\nclick right\nwait 30 ms\n" + kStop},
      {"drawing ended with the right button", kDraw + "click right\nwait 30 ms\n" + kStop},
      {"sizing cancelled with the right button",
       kBegin + "click left 340 378\nwait 30 ms\nmove 500 100\nwait 5 ms\nclick right\nwait 30 ms\n" +
           "click left\nwait 30 ms\n" + kStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunScript(c.before + "click left 60 378\nwait 30 ms\nmove 60 365\nwait 30 ms\n" +
                                  "move 60 350\nwait 30 ms\nscreenshot @/menu.png\nclick left\nwait 30 ms\n" + kStop +
                                  "screenshot @/a.png\n");
    const Shot menu = r.shot("menu.png");
    ASSERT_TRUE(menu.ok);
    EXPECT_EQ(ReadText(menu, 35, 403, 0, 4), "Draw");
    EXPECT_EQ(menu.at(31, 350), 3) << "item 3's frame";
    EXPECT_EQ(Help(menu, "Choose the initial configuration"), "Choose the initial configuration");
    const Shot a = r.shot("a.png");
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(ReadText(a, 158, 380, 0, 15), "All \"1\"");
    EXPECT_EQ(a.at(10, 45), 0);  // generation 0, all live: a full trace bar
  }
}

}  // namespace
}  // namespace zelca::test
