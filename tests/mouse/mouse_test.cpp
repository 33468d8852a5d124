// The mouse driver calls, on the headless runtime.
#include "int1_3/mouse.h"

#include <gtest/gtest.h>

#include "headless_session.h"
#include "mouse_driver.h"
#include "platform/runtime.h"

namespace zelca {
namespace {

using test::HeadlessSession;
using test::poll_until;

// A session whose script only keeps it alive: the tests set the pointer.
constexpr const char* kStayAlive = "wait 100000 ms\n";

TEST(MouseBox, ScaledPositionIsOneBasedAndInclusive) {
  HeadlessSession s(kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  struct Case {
    int px, py;
    int x1, y1, x2, y2, rapp;
    int in_box;
  } cases[] = {
      {0, 0, 1, 1, 5, 5, 1, 1},                                  // (0,0) scales to (1,1)
      {0, 0, 2, 2, 5, 5, 1, 0},       {4, 4, 1, 1, 5, 5, 1, 1},  // last pixel of the box
      {5, 4, 1, 1, 5, 5, 1, 0},       {639, 479, 0, 0, 640, 480, 1, 1},
      {100, 50, 11, 6, 11, 6, 10, 1},  // 100/10+1 = 11, 50/10+1 = 6
      {109, 59, 11, 6, 11, 6, 10, 1}, {110, 50, 11, 6, 11, 6, 10, 0},
      {7, 7, 8, 8, 8, 8, 0, 1},  // RAPP 0 counts as 1
  };
  for (const Case& c : cases) {
    SET_MOUSE_POS(c.px, c.py);
    EXPECT_EQ(MOUSE_IN_BOX(c.x1, c.y1, c.x2, c.y2, c.rapp), c.in_box)
        << "pointer (" << c.px << "," << c.py << ") box " << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2
        << " rapp " << c.rapp;
    // No button is down: IN_MOUSE is -1 inside the box as well as outside.
    EXPECT_EQ(IN_MOUSE(c.x1, c.y1, c.x2, c.y2, c.rapp), -1);
  }
}

TEST(MouseBox, FullScreenBoxHoldsEveryPosition) {
  HeadlessSession s(kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  int outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      SET_MOUSE_POS(x, y);
      outside += MOUSE_IN_BOX(0, 0, 640, 480, 1) == 0;
    }
  EXPECT_EQ(outside, 0);
}

// IN_MOUSE's codes for held buttons, from a script that holds them.
TEST(MouseButtons, InMouseReportsTheButtonBitsLessOne) {
  struct Case {
    const char* script;
    int expected;
  } cases[] = {
      {"down left\n", 0},
      {"down right\n", 1},
      {"down left\ndown right\n", 2},
      {"down middle\n", 3},
      {"down left\ndown middle\n", 4},
      {"down right\ndown middle\n", 5},
      {"down left\ndown right\ndown middle\n", 6},
      {"down left\nup left\n", -1},
  };
  for (const Case& c : cases) {
    HeadlessSession s(std::string(c.script) + kStayAlive);
    ASSERT_TRUE(s.ok) << s.error;
    int last = -99;
    for (int i = 0; i < 200'000; ++i) last = IN_MOUSE(0, 0, 999, 999, 1);  // 200 ms
    EXPECT_EQ(last, c.expected) << c.script;
    // Outside the box the buttons do not matter.
    SET_MOUSE_POS(300, 300);
    EXPECT_EQ(IN_MOUSE(1, 1, 5, 5, 1), -1) << c.script;
  }
}

TEST(MouseButtons, PressAndReleaseCountsAreClearedByTheirQuery) {
  HeadlessSession s(std::string("click left 30 40\nclick left 50 60\nclick right\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  for (int i = 0; i < 200'000; ++i) MOUSEPOS();  // let all six changes through
  EXPECT_EQ(MOUSE_PRESSED(0), 1);
  EXPECT_EQ(MOUSE_PRESSED(0), 0);
  EXPECT_EQ(MOUSE_RELEASED(0), 1);
  EXPECT_EQ(MOUSE_RELEASED(0), 0);
  // The right button's counts are its own.
  EXPECT_EQ(MOUSE_PRESSED(1), 1);
  EXPECT_EQ(MOUSE_RELEASED(1), 1);
  EXPECT_EQ(MOUSE_PRESSED(1), 0);
}

TEST(MouseButtons, PressCountRegistersGiveCountAndPlaceOfTheLastPress) {
  HeadlessSession s(std::string("click left 30 40\nclick left 50 60\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  for (int i = 0; i < 200'000; ++i) MOUSEPOS();
  REGS in{}, out{};
  in.x.ax = 5;
  in.x.bx = 0;
  int86(0x33, &in, &out);
  EXPECT_EQ(out.x.bx, 2);
  EXPECT_EQ(out.x.cx, 50);
  EXPECT_EQ(out.x.dx, 60);
  int86(0x33, &in, &out);
  EXPECT_EQ(out.x.bx, 0);
}

TEST(MouseCursor, HidesAreCounted) {
  HeadlessSession s(kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_FALSE(platform::mouse_pointer_view().visible) << "the reset leaves it hidden";
  MOUSECURSOR(1);
  EXPECT_TRUE(platform::mouse_pointer_view().visible);
  MOUSECURSOR(0);
  MOUSECURSOR(0);
  MOUSECURSOR(1);
  EXPECT_FALSE(platform::mouse_pointer_view().visible);
  MOUSECURSOR(1);
  EXPECT_TRUE(platform::mouse_pointer_view().visible);
  // Shows beyond visible do not bank: one hide hides again.
  MOUSECURSOR(1);
  MOUSECURSOR(0);
  EXPECT_FALSE(platform::mouse_pointer_view().visible);
  MOUSECURSOR(2);  // any value but 1 hides
  MOUSECURSOR(1);
  EXPECT_FALSE(platform::mouse_pointer_view().visible);
}

TEST(MouseLimits, ClampThePointerAtOnceAndKeepItIn) {
  HeadlessSession s(std::string("wait 5 ms\nmove 600 10\nmove 5 470\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  SET_MOUSE_POS(600, 400);
  MOUSE_LIMITS(0, 320, 100, 479);
  pointtype p = MOUSEPOS();
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 400);
  SET_MOUSE_POS(300, 0);
  p = MOUSEPOS();
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 320);
  // Host motion is confined too.
  ASSERT_TRUE(poll_until([] { return MOUSEPOS().y == 470; }, 100'000));
  EXPECT_EQ(MOUSEPOS().x, 5);
  // Reversed bounds are swapped.
  MOUSE_LIMITS(200, 300, 150, 250);
  p = MOUSEPOS();
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 300);
  SET_MOUSE_POS(0, 0);
  p = MOUSEPOS();
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 250);
}

// The driver's registers hold coordinates as 16-bit values; the position
// comes back signed, so a range left of and above the screen keeps its sign.
TEST(MouseLimits, NegativeCoordinatesComeBackSigned) {
  HeadlessSession s(kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  MOUSE_LIMITS(-30, -40, -20, -10);
  pointtype p = MOUSEPOS();  // clamped from the middle of the screen
  EXPECT_EQ(p.x, -20);
  EXPECT_EQ(p.y, -10);
  SET_MOUSE_POS(-25, -32768);
  p = MOUSEPOS();
  EXPECT_EQ(p.x, -25);
  EXPECT_EQ(p.y, -40);
}

TEST(MouseReset, ReportsButtonsAndRestoresTheDefaults) {
  {
    HeadlessSession s(kStayAlive, false);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(INIT_MOUSE(), 0);
    EXPECT_EQ(regs2.x.ax, 0xFFFF);
    EXPECT_EQ(regs2.x.bx, 3);
    MOUSE_LIMITS(10, 10, 20, 20);
    MOUSECURSOR(1);
    INIT_MOUSE();
    const pointtype p = MOUSEPOS();
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    SET_MOUSE_POS(639, 479);
    EXPECT_EQ(MOUSEPOS().x, 639) << "the range is the full screen again";
    EXPECT_FALSE(platform::mouse_pointer_view().visible);
  }
  {
    HeadlessSession s(kStayAlive, false, /*no_mouse=*/true);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(INIT_MOUSE(), 1);
  }
}

TEST(MouseRegisters, WrappersWriteOnlyWhatTheirFunctionReads) {
  HeadlessSession s(kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  regs.x.si = 0x1234;
  regs.x.di = 0x5678;
  MOUSE_PRESSED(1);
  EXPECT_EQ(regs.x.bx, 1);
  MOUSECURSOR(1);
  EXPECT_EQ(regs.x.bx, 1) << "show does not touch bx";
  SET_MOUSE_POS(11, 22);
  MOUSEPOS();
  EXPECT_EQ(regs.x.cx, 11) << "position query does not touch cx";
  EXPECT_EQ(regs2.x.si, 0x1234);
  EXPECT_EQ(regs2.x.di, 0x5678);
  // An unknown function returns every register unchanged.
  REGS in{}, out{};
  in.x.ax = 0x21;
  in.x.bx = 1;
  in.x.cx = 2;
  in.x.dx = 3;
  int86(0x33, &in, &out);
  EXPECT_EQ(out.x.ax, 0x21);
  EXPECT_EQ(out.x.bx, 1);
  EXPECT_EQ(out.x.cx, 2);
  EXPECT_EQ(out.x.dx, 3);
}

}  // namespace
}  // namespace zelca
