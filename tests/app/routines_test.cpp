// The run, the slider, the drawing dialog and the group box called in the
// program's own process, on a headless screen with a scripted mouse: what
// each leaves on the screen, in the grids and in the rule table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app.h"
#include "headless_session.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"
#include "zelca_run.h"

namespace zelca {
namespace {

using test::ReadText;
using test::Shot;

// A copy of the screen as it stands.
Shot Screen() {
  Shot s;
  s.w = platform::Screen::kWidth;
  s.h = platform::Screen::kHeight;
  const uint8_t* first = &platform::g_screen.px[0][0];
  s.px.assign(first, first + s.w * s.h);
  s.ok = true;
  return s;
}

class Routines : public ::testing::Test {
 protected:
  std::unique_ptr<test::HeadlessSession> session_;
  static void SetUpTestSuite() {
    // The text reader renders its glyphs once on the screen: before any
    // screen of a test is drawn.
    ReadText(Screen(), 0, 0, 0, 1);
  }
  // Opens the headless screen with the script and lays out the desktop as the
  // program does before its first run.
  void Open(const std::string& script) {
    session_.reset();  // a session still open ends before the next starts
    session_ = std::make_unique<test::HeadlessSession>(script + "wait 100000 ms\n");
    ASSERT_TRUE(session_->ok) << session_->error;
    AttachDisplays();
    MOUSE_LIMITS(0, 0, 639, 479);
    MOUSECURSOR(1);
    Desk();
  }
  void Close() {
    session_.reset();
    rule_display_hook = nullptr;
    start_display_hook = nullptr;
  }
  // The generation at which a run stops when the left button goes down after
  // `polls` driver and keyboard queries.
  int64_t StopAt(int polls) {
    Open("wait " + std::to_string(polls) + " polls\ndown left\n");
    Itera(1, 31718, wolf, g_);
    Close();
    return run_generation;
  }
  void TearDown() override {
    Close();
    DV = 32;
    DH = 32;
    max = 32767;
  }
  Gen g_[2] = {};
};

TEST_F(Routines, RunStoppedByAKeyAfterItsFirstGenerationLeavesTheKeyWaiting) {
  DV = 40;  // rows
  DH = 20;  // columns
  Open("key a\n");
  Itera(1, 31718, wolf, g_);
  EXPECT_EQ(run_generation, 1);
  ASSERT_NE(kbhit(), 0) << "the key that stopped the run is still waiting";
  EXPECT_EQ(getch(), 'a');
  const Shot s = Screen();
  // The frame (455, 55)-(DH + 465, DV + 65) and the size label, rows first,
  // five pixels below it.
  EXPECT_EQ(s.at(455, 55), 1);
  EXPECT_EQ(s.at(485, 55), 1);
  EXPECT_EQ(s.at(485, 105), 3);
  EXPECT_EQ(s.at(486, 105), 2);
  EXPECT_EQ(s.at(485, 106), 2);
  EXPECT_EQ(ReadText(s, 455, 110, 3, 5), "40x20");
  // The first counter value shown is 1, after the help bar's text.
  EXPECT_EQ(ReadText(s, 18, 468, 0, 23), "Computing iteration no.");
  EXPECT_EQ(ReadText(s, 210, 468, 0, 5), "1");
  EXPECT_EQ(s.at(205, 465), 3);
  EXPECT_EQ(s.at(250, 478), 1);
  EXPECT_EQ(ReadText(s, 158, 380, 0, 15), "A mid \"1\"");
  EXPECT_EQ(ReadText(s, 10, 446, 0, 40), " Wolfram's rule 31718: 0111101111100110");
  // Generation 1 of one live cell at (20, 10): its four edge neighbours.
  for (int v = 0; v < 40; ++v)
    for (int h = 0; h < 20; ++h) {
      const bool live = (v == 20 && (h == 9 || h == 11)) || (h == 10 && (v == 19 || v == 21));
      ASSERT_EQ(s.at(460 + h, 60 + v), live ? 15 : 0) << v << "," << h;
    }
  // Generation 0 (1 of 800 cells live) has a bar of height 0 in column 10,
  // two pixels down onto the frame's bottom edge; generation 1 (4 of 800)
  // one of height 1 in column 11.
  EXPECT_EQ(s.at(10, 320), 0);
  EXPECT_EQ(s.at(10, 319), 0);
  EXPECT_EQ(s.at(10, 318), 2);
  EXPECT_EQ(s.at(11, 320), 3);
  EXPECT_EQ(s.at(11, 319), 0);
  EXPECT_EQ(s.at(11, 318), 2);
  EXPECT_EQ(s.at(12, 319), 2);
  // The run frees the pointer again when it returns.
  SET_MOUSE_POS(5, 5);
  const pointtype at = MOUSEPOS();
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(at.y, 5);
}

TEST_F(Routines, TheClickCheckComesBeforeTheTraceIsClearedEvery418Generations) {
  // 3 by 3 cells: generation 0 has 1 live cell of 9 (a bar of height 30),
  // every later generation none (bars of height 0 at rows 319 and 320).
  DV = 3;
  DH = 3;
  for (const int64_t stop : {418, 419}) {
    SCOPED_TRACE(stop);
    // The fewest queries after which the press stops the run at `stop`.
    int lo = 0, hi = 1 << 17;
    ASSERT_GE(StopAt(hi), stop);
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (StopAt(mid) >= stop) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    ASSERT_EQ(StopAt(lo), stop);
    Open("wait " + std::to_string(lo) + " polls\ndown left\n");
    Itera(1, 31718, wolf, g_);
    const Shot s = Screen();
    if (stop == 418) {
      // Stopped at 418: no clearing; generation 418 drew over generation 0 in
      // column 10, and the bars of 1 to 417 are all there.
      EXPECT_EQ(s.at(10, 300), 0) << "generation 0's bar";
      EXPECT_EQ(s.at(10, 320), 0);
      for (int x = 11; x <= 427; ++x) ASSERT_EQ(s.at(x, 319), 0) << x;
    } else {
      // The clearing after 418 took its bar; 419 is the first of the new pass.
      EXPECT_EQ(s.at(10, 300), 2);
      EXPECT_EQ(s.at(10, 319), 2);
      EXPECT_EQ(s.at(11, 319), 0);
      for (int x = 12; x <= 427; ++x) ASSERT_EQ(s.at(x, 319), 2) << x;
    }
    Close();
  }
}

TEST_F(Routines, SliderMapsThePointerToARuleAndKeepsTheRuleTableInForce) {
  const std::string left = "down left\nwait 20 ms\nup left\n";
  const std::string right = "down right\nwait 20 ms\nup right\n";
  // Both buttons, or the middle one, are reached without the left or the
  // right one ever held alone: WAIT_MOUSE then returns on a movement only.
  // The dialog confirms the rule of its last pass, drawn for the pointer at
  // 68, when the next movement shows it both buttons or the middle one.
  const std::string both =
      "move 68 415\nwait 5 ms\ndown middle\nwait 20 ms\ndown left\nwait 20 ms\ndown right\n"
      "wait 20 ms\nup middle\nwait 20 ms\nmove 69 415\nwait 20 ms\nup left\nwait 20 ms\nup right\n";
  const std::string middle = "move 68 415\nwait 5 ms\ndown middle\nwait 20 ms\nmove 69 415\nwait 20 ms\nup middle\n";
  struct Case {
    uint32_t max;
    int px;  // where the pointer is moved before the buttons
    std::string buttons;
    int32_t result;
  };
  const Case cases[] = {
      {32767, 66, left, 0},      {32767, 67, left, 129}, {32767, 68, left, 259},   {32767, 319, left, 32767},
      {32767, 500, left, 32767}, {32767, 10, left, 0},   {65535, 67, left, 259},   {65535, 319, left, 65535},
      {32767, 200, right, 1234}, {32767, 67, both, 259}, {32767, 67, middle, 259},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.max) + " px " + std::to_string(c.px) + " " + c.buttons);
    max = c.max;
    Open("move " + std::to_string(c.px) + " 415\nwait 5 ms\n" + c.buttons);
    Gen_wbit(1234, wolf);
    int16_t before[16];
    std::memcpy(before, wolf, sizeof before);
    const int32_t result = GetSlide(1234);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::memcmp(before, wolf, sizeof before), 0) << "the rule table in force changed";
    // The dialog's help text stays; the rule strip shows the rule of the
    // pointer's last place, also after an abort.
    const Shot s = Screen();
    EXPECT_EQ(ReadText(s, 18, 468, 0, 43), "Left Click <- Confirm, Right Click -> Abort");
    if (c.buttons == right) { EXPECT_EQ(ReadText(s, 10, 446, 0, 40), " Wolfram's rule 17354: 0100001111001010"); }
    Close();
  }
}

TEST_F(Routines, KnobPlaces) {
  struct Case {
    uint32_t max;
    int32_t rule;
    int left;  // the knob's left edge
  };
  const Case cases[] = {
      {32767, 0, 66},      {32767, 129, 66},    {32767, 259, 67},    {32767, 31718, 310},
      {32767, 32767, 319}, {65535, 32768, 192}, {65535, 65535, 319},
  };
  Open("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    max = c.max;
    PSlide(c.rule);
    const Shot s = Screen();
    // The sunken track, then the knob's raised outline (k, 408)-(k + 15, 428).
    EXPECT_EQ(s.at(64, 405), 3);
    EXPECT_EQ(s.at(336, 430), 1);
    for (int x = 65; x < 336; ++x) {
      const int want = x == c.left ? 1 : x == c.left + 15 ? 3 : 2;
      ASSERT_EQ(s.at(x, 415), want) << x;
    }
    EXPECT_EQ(s.at(c.left + 1, 408), 1);
    EXPECT_EQ(s.at(c.left + 1, 428), 3);
    EXPECT_EQ(s.at(c.left + 1, 407), 2);
    EXPECT_EQ(s.at(c.left + 1, 429), 2);
  }
}

TEST_F(Routines, DrawingOnAOneCellUniverseKeepsThePointerOnItsPixel) {
  DV = 1;
  DH = 1;
  std::memset(g_[0].cell, 7, sizeof g_[0].cell);
  Open(
      "move 600 200\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait 5 ms\n"
      "down right\nwait 20 ms\nup right\n");
  DrawBit(&g_[0]);
  const Shot s = Screen();
  EXPECT_EQ(g_[0].cell[0], 1);
  EXPECT_EQ(g_[0].cell[1], 7) << "a cell outside the universe";
  EXPECT_EQ(g_[0].cell[kGenSide], 7) << "a cell outside the universe";
  EXPECT_EQ(s.at(460, 60), 1);
  EXPECT_EQ(s.at(461, 60), 2);
  EXPECT_EQ(s.at(460, 61), 2);
  EXPECT_EQ(s.at(600, 200), 2);
  // Afterwards the pointer may go anywhere but the last 19 rows.
  SET_MOUSE_POS(5, 470);
  const pointtype at = MOUSEPOS();
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(at.y, 460);
}

TEST_F(Routines, GroupBoxIsAGrooveWithAGapForItsCaption) {
  Open("");
  for (const char* caption : {"Ab", ""}) {
    SCOPED_TRACE(caption);
    setfillstyle(1, 5);
    bar(0, 0, 639, 479);
    Group(100, 100, 200, 150, caption);
    const Shot s = Screen();
    const int gap_right = 108 + 8 * (static_cast<int>(std::strlen(caption)) + 2);
    // The raised outline.
    EXPECT_EQ(s.at(100, 120), 1);
    EXPECT_EQ(s.at(150, 100), 1);
    EXPECT_EQ(s.at(200, 120), 3);
    EXPECT_EQ(s.at(150, 150), 3);
    EXPECT_EQ(s.at(150, 125), 5);
    // The outer ring in the opposite colours.
    EXPECT_EQ(s.at(201, 101), 1);
    EXPECT_EQ(s.at(201, 151), 1);
    EXPECT_EQ(s.at(201, 100), 5);
    EXPECT_EQ(s.at(99, 151), 1);
    EXPECT_EQ(s.at(98, 151), 5);
    EXPECT_EQ(s.at(99, 150), 3);
    EXPECT_EQ(s.at(99, 99), 3);
    EXPECT_EQ(s.at(200, 99), 3);
    EXPECT_EQ(s.at(201, 99), 5);
    // The gap over the top edges, (108, 97)-(108 + 8 (n + 2), 103).
    const int text_right = 117 + 8 * static_cast<int>(std::strlen(caption));
    for (int x = 107; x <= gap_right + 1; ++x) {
      if (x >= 117 && x < text_right) continue;  // the caption's own pixels
      const bool gap = x >= 108 && x <= gap_right;
      ASSERT_EQ(s.at(x, 97), gap ? 2 : 5) << x;
      ASSERT_EQ(s.at(x, 103), gap ? 2 : 5) << x;
      ASSERT_EQ(s.at(x, 99), gap ? 2 : 3) << x;
    }
    EXPECT_EQ(ReadText(s, 117, 97, 3, std::strlen(caption) > 0 ? 2 : 1), caption);
  }
}

}  // namespace
}  // namespace zelca
