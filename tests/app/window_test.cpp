// The real program in a real window on a private X server: the console
// prompt answered through standard input, a click on "W+" with real X input,
// and the end by a key.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "x11_harness.h"
#include "zelca_run.h"

namespace zelca::test {
namespace {

using x11test::Child;
using x11test::Image;
using x11test::rgb;

// The green colour scheme's four colours, then the palette's own white.
const uint32_t kColour[4] = {rgb(0, 0, 0), rgb(223, 255, 223), rgb(125, 166, 125), rgb(48, 113, 48)};

// The window's pixels as palette indices of the desktop's colours (other
// colours, such as the pointer's, read as 255).
Shot ToShot(const Image& img) {
  Shot s;
  s.w = img.width;
  s.h = img.height;
  s.ok = s.w == 640 && s.h == 480;
  s.px.resize(static_cast<size_t>(s.w) * s.h, 255);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const uint32_t c = img.at(x, y);
      uint8_t& p = s.px[static_cast<size_t>(y) * s.w + x];
      for (int k = 0; k < 4; ++k)
        if (c == kColour[k]) p = static_cast<uint8_t>(k);
      if (c == rgb(255, 255, 255)) p = 15;
    }
  return s;
}

std::string Strip(const Shot& s) { return ReadText(s, 10, 446, 0, 47); }

// Until the run's generation counter has read the same for half a second:
// the run has stopped. Two equal readings close together could also be a
// run that a loaded machine held back for a moment.
bool CounterStandsStill(x11test::Display& x, unsigned long w, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string last;
  auto since = Clock::now();
  while (Clock::now() < end) {
    Image img;
    if (x.grab(w, img)) {
      const std::string now = ReadText(ToShot(img), 210, 468, 0, 5);
      if (now.empty() || now != last) {
        last = now;
        since = Clock::now();
      } else if (Clock::now() - since >= std::chrono::milliseconds(500)) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The program in a window of its own on a private X server, its prompt
// answered: the X server, a connection to it, the program and its window,
// with the moves, clicks and waits for the window's picture that the tests
// make. A machine without an X server skips the test.
class Window : public ::testing::Test {
 protected:
  // Starts the program with `args`, answers its prompt with a key and finds
  // its window. The test goes on only when nothing failed or skipped:
  //   Open(...); if (IsSkipped() || HasFatalFailure()) return;
  void Open(const std::vector<std::string>& args) {
    std::string error;
    if (!server_.start(1280, 1024, 24, &error)) GTEST_SKIP() << "no X server: " << error;
    ASSERT_TRUE(x.open(server_.display()));
    ASSERT_TRUE(zelca.spawn(args, {server_.env()}, &error)) << error;
    ASSERT_TRUE(zelca.wait_out(kUsageLine, 10000)) << zelca.out() << zelca.err();
    key_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(zelca.write_stdin("\n"));
    w = x.find_window("ZELCA", 10000);
    ASSERT_NE(w, 0u) << zelca.err();
    win = std::to_string(w);
  }

  int xdotool(const std::vector<std::string>& args) { return x11test::xdotool(server_.display(), args); }
  int move(int px, int py) { return xdotool({"mousemove", "--window", win, std::to_string(px), std::to_string(py)}); }
  int click(const char* button) { return xdotool({"click", button}); }
  // Until the window's picture satisfies `ok`, at most `timeout_ms`.
  bool shows(const std::function<bool(const Shot&)>& ok, int timeout_ms) {
    Image img;
    return x.wait_image(
        w, [&](const Image& i) { return ok(ToShot(i)); }, timeout_ms, &img);
  }
  // "q" ends the program with the farewell.
  void QuitByKey() {
    ASSERT_EQ(xdotool({"key", "q"}), 0);
    EXPECT_EQ(zelca.wait_exit(10000), 1) << zelca.err();
    EXPECT_EQ(zelca.out(), std::string(kUsageLine) + kFarewell);
  }

 private:
  // The first member, so the last to go: the program and the connection
  // end before their X server.
  x11test::Xvfb server_;

 protected:
  x11test::Display x;
  Child zelca;
  unsigned long w = 0;
  std::string win;
  std::chrono::steady_clock::time_point key_at;  // when the prompt was answered
};

TEST_F(Window, PromptThenWPlusThenAKey) {
  Open({ZELCA_EXE, "--scale", "1", "--seed", "1", "32", "32", "129"});
  if (IsSkipped() || HasFatalFailure()) return;
  // The key at the prompt, then the desktop: the rule strip of rule 129 is
  // the last thing drawn before the first run.
  Image img;
  bool shown = false;
  for (int i = 0; i < 5000 && !shown; ++i) {
    shown =
        x.grab(w, img) && Strip(ToShot(img)) == " Wolfram's rule 129: 0000000010000001" && ToShot(img).at(66, 410) == 1;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto shown_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(shown) << Strip(ToShot(img));
  std::printf("key at the prompt to the desktop in the window: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown_at - key_at).count()));

  // "W+": the rule strip shows 130 and the knob moves one pixel right. The
  // click stops the run and is then taken by the button; should the run have
  // let it go before the buttons were polled, the second click does it.
  const auto changed = [](const Image& i) {
    const Shot s = ToShot(i);
    return Strip(s) == " Wolfram's rule 130: 0000000010000010" && s.at(67, 410) == 1 && s.at(66, 410) == 2;
  };
  ASSERT_EQ(move(360, 415), 0);
  ASSERT_EQ(xdotool({"click", "1"}), 0);
  if (!x.wait_image(w, changed, 3000, &img)) {
    const std::string before = Strip(ToShot(img));
    ASSERT_EQ(before, " Wolfram's rule 129: 0000000010000001");
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    EXPECT_TRUE(x.wait_image(w, changed, 5000, &img)) << Strip(ToShot(img));
  }

  QuitByKey();
}

// The drag dialogs with real X input: the slider confirmed at its left end's
// second pixel, the universe dragged out to 60 columns by 40 rows, a row of
// cells drawn with the left button held.
TEST_F(Window, SliderSizingAndDrawingDrags) {
  Open({ZELCA_EXE, "--scale", "1", "--seed", "1"});
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(shows([](const Shot& s) { return Strip(s) == " Wolfram's rule 31718: 0111101111100110"; }, 10000));
  // Stop the first run where there is no button.
  ASSERT_EQ(move(300, 340), 0);
  ASSERT_EQ(click("1"), 0);

  // The slider: its help text, then the rule under the pointer.
  ASSERT_EQ(move(200, 415), 0);
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(
      shows([](const Shot& s) { return ReadText(s, 18, 468, 0, 43) == "Left Click <- Confirm, Right Click -> Abort"; },
            5000));
  ASSERT_EQ(move(67, 415), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return Strip(s) == " Wolfram's rule 129: 0000000010000001"; }, 5000));
  ASSERT_EQ(click("1"), 0);
  // The run of rule 129, its knob one pixel back at 66.
  EXPECT_TRUE(shows(
      [](const Shot& s) {
        return ReadText(s, 18, 468, 0, 23) == "Computing iteration no." && s.at(66, 410) == 1 &&
               Strip(s) == " Wolfram's rule 129: 0000000010000001";
      },
      5000));
  ASSERT_EQ(move(300, 340), 0);
  ASSERT_EQ(click("1"), 0);

  // The sizing: the band follows the pointer, the readout shows columns,rows.
  ASSERT_EQ(move(340, 378), 0);
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return ReadText(s, 18, 468, 0, 14) == "Window sizing."; }, 5000));
  ASSERT_EQ(move(520, 100), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return ReadText(s, 435, 468, 0, 7) == "60,40"; }, 5000));
  ASSERT_EQ(click("1"), 0);
  EXPECT_TRUE(shows(
      [](const Shot& s) {
        return ReadText(s, 455, 110, 3, 5) == "40x60" && s.at(525, 105) == 3 &&
               ReadText(s, 18, 468, 0, 23) == "Computing iteration no.";
      },
      5000));

  // Drawing: "Draw" from the start menu, a held left button dragged along
  // a row of cells, the right button to end.
  ASSERT_EQ(move(300, 340), 0);
  ASSERT_EQ(click("1"), 0);
  ASSERT_EQ(move(60, 378), 0);
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return ReadText(s, 35, 403, 0, 4) == "Draw"; }, 5000));
  ASSERT_EQ(move(60, 406), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return s.at(31, 402) == 3; }, 5000));  // its frame
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(
      shows([](const Shot& s) { return ReadText(s, 18, 468, 0, 29) == "Draw the start configuration."; }, 5000));
  ASSERT_EQ(move(470, 70), 0);
  ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
  for (int px = 471; px <= 480; ++px) {
    ASSERT_TRUE(shows([](const Shot& s) { return s.at(470, 70) == 1; }, 5000));
    ASSERT_EQ(move(px, 70), 0);
  }
  ASSERT_TRUE(shows([](const Shot& s) { return s.at(480, 70) == 1; }, 5000));
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  {
    Image img;
    ASSERT_TRUE(x.grab(w, img));
    const Shot s = ToShot(img);
    EXPECT_EQ(s.at(470, 71), 0);
    EXPECT_EQ(s.at(469, 70), 0);
    EXPECT_EQ(s.at(481, 70), 0);
  }
  ASSERT_EQ(click("3"), 0);
  EXPECT_TRUE(shows(
      [](const Shot& s) {
        return ReadText(s, 158, 380, 0, 15) == "Draw" && ReadText(s, 18, 468, 0, 23) == "Computing iteration no.";
      },
      5000));

  QuitByKey();
}

// A right click that stops the run acts there only: the start menu opened
// next follows the pointer from item to item and chooses with the next
// click (item 3, "All \"1\"", of the menu at (25, 305)).
TEST_F(Window, TheRightClickThatStopsTheRunLeavesTheNextMenuOpen) {
  Open({ZELCA_EXE, "--scale", "1", "--seed", "1"});
  if (IsSkipped() || HasFatalFailure()) return;
  const auto counter = [](const Shot& s) { return ReadText(s, 210, 468, 0, 5); };
  ASSERT_TRUE(shows([](const Shot& s) { return Strip(s) == " Wolfram's rule 31718: 0111101111100110"; }, 10000));

  // The right button stops the run: the counter stands still. The click is
  // made once the run counts generations (a click while generation 0 is
  // drawn only cuts that drawing short).
  ASSERT_TRUE(shows([&](const Shot& s) { return std::atol(counter(s).c_str()) >= 5; }, 10000));
  ASSERT_EQ(move(300, 340), 0);
  ASSERT_EQ(click("3"), 0);
  ASSERT_TRUE(CounterStandsStill(x, w, 10000));

  ASSERT_EQ(move(60, 378), 0);
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return ReadText(s, 35, 403, 0, 4) == "Draw"; }, 5000));
  // The menu waits for the mouse to move: up to item 4, whose frame shows,
  // then to item 3.
  ASSERT_EQ(move(60, 365), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return s.at(31, 362) == 3; }, 5000)) << "item 4's frame";
  ASSERT_EQ(move(60, 350), 0);
  ASSERT_TRUE(shows(
      [](const Shot& s) { return s.at(31, 350) == 3 && s.at(31, 362) == 2 && ReadText(s, 35, 403, 0, 4) == "Draw"; },
      5000))
      << "item 3's frame";
  ASSERT_EQ(click("1"), 0);
  EXPECT_TRUE(shows(
      [](const Shot& s) {
        return ReadText(s, 158, 380, 0, 15) == "All \"1\"" && ReadText(s, 18, 468, 0, 23) == "Computing iteration no.";
      },
      5000));

  QuitByKey();
}

// The drawn pointer's top-left corner: the arrow's first white pixel is one
// column right of it, two rows down. False when no pointer is drawn.
bool DrawnPointer(const Image& img, int* x, int* y) {
  for (int py = 0; py < img.height; ++py)
    for (int px = 0; px < img.width; ++px)
      if (img.at(px, py) == rgb(255, 255, 255)) {
        *x = px - 1;
        *y = py - 2;
        return true;
      }
  return false;
}

// While a range holds the pointer (drawing: the 32 by 32 universe at
// (460, 60)), a host pointer pushed far beyond it is brought back to the
// clamped place, so that a small step back moves the drawn pointer by that
// step at once. The whole screen's range lets it leave the window, and so
// does a window without the input focus.
TEST_F(Window, AConfinedPointerFollowsEveryStepBack) {
  Open({ZELCA_EXE, "--scale", "1", "--seed", "1"});
  if (IsSkipped() || HasFatalFailure()) return;
  // No window manager gives the window the focus: the test does.
  ASSERT_EQ(xdotool({"windowfocus", "--sync", win}), 0);
  int ox = 0, oy = 0;
  ASSERT_TRUE(x.origin(w, &ox, &oy));
  // Until the host pointer is at (px, py) of the window.
  const auto host_at = [&](int px, int py) {
    int hx = 0, hy = 0;
    for (int i = 0; i < 250; ++i) {
      if (x.pointer(&hx, &hy) && hx == ox + px && hy == oy + py) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "host pointer at (" << hx - ox << ", " << hy - oy << "), not (" << px << ", " << py << ")";
    return false;
  };
  const auto drawn_at = [&](int px, int py) {
    int dx = -1, dy = -1;
    Image img;
    const bool ok = x.wait_image(
        w, [&](const Image& i) { return DrawnPointer(i, &dx, &dy) && dx == px && dy == py; }, 5000, &img);
    EXPECT_TRUE(ok) << "drawn pointer at (" << dx << ", " << dy << "), not (" << px << ", " << py << ")";
    return ok;
  };
  ASSERT_TRUE(shows([](const Shot& s) { return Strip(s) == " Wolfram's rule 31718: 0111101111100110"; }, 10000));
  // The run stopped once it counts generations (a click while generation 0
  // is drawn only cuts that drawing short): the counter stands still.
  const auto counter = [](const Shot& s) { return ReadText(s, 210, 468, 0, 5); };
  ASSERT_TRUE(shows([&](const Shot& s) { return std::atol(counter(s).c_str()) >= 5; }, 10000));
  ASSERT_EQ(move(300, 340), 0);
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(CounterStandsStill(x, w, 10000));

  // The desktop's range is the whole screen: the pointer leaves the window.
  ASSERT_EQ(move(700, 100), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(host_at(700, 100));

  // "Draw": the pointer is held in the universe, 460..491 by 60..91.
  ASSERT_EQ(move(60, 378), 0);
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return ReadText(s, 35, 403, 0, 4) == "Draw"; }, 5000));
  ASSERT_EQ(move(60, 406), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return s.at(31, 402) == 3; }, 5000));
  ASSERT_EQ(click("1"), 0);
  ASSERT_TRUE(
      shows([](const Shot& s) { return ReadText(s, 18, 468, 0, 29) == "Draw the start configuration."; }, 5000));
  ASSERT_EQ(move(470, 70), 0);
  ASSERT_TRUE(drawn_at(470, 70));

  // 300 pixels right and further down: the drawn pointer stops at the
  // universe's corner and the host pointer comes to it.
  ASSERT_EQ(move(770, 200), 0);
  ASSERT_TRUE(drawn_at(491, 91));
  ASSERT_TRUE(host_at(491, 91));
  // A small step back moves the drawn pointer by that step.
  ASSERT_EQ(xdotool({"mousemove_relative", "--", "-10", "-5"}), 0);
  ASSERT_TRUE(drawn_at(481, 86));
  // Left of the universe, then a step right.
  ASSERT_EQ(move(100, 75), 0);
  ASSERT_TRUE(drawn_at(460, 75));
  ASSERT_EQ(xdotool({"mousemove_relative", "--", "4", "0"}), 0);
  ASSERT_TRUE(drawn_at(464, 75));

  // Without the input focus the host pointer is the user's: it is not
  // brought back.
  ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(x.root())}), 0);
  ASSERT_EQ(move(770, 200), 0);
  ASSERT_TRUE(drawn_at(491, 91));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(host_at(770, 200));

  ASSERT_EQ(xdotool({"windowfocus", "--sync", win}), 0);
  ASSERT_EQ(move(470, 70), 0);
  ASSERT_EQ(click("3"), 0);
  ASSERT_TRUE(shows([](const Shot& s) { return ReadText(s, 18, 468, 0, 23) == "Computing iteration no."; }, 5000));
  QuitByKey();
}

// A scale too large for the display is lowered to the largest that fits,
// with one line: the whole desktop stays on the display.
TEST_F(Window, AScaleTooLargeForTheDisplayIsLowered) {
  Open({ZELCA_EXE, "--scale", "3"});
  if (IsSkipped() || HasFatalFailure()) return;
  int width = 0, height = 0;
  ASSERT_TRUE(x.size(w, &width, &height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 960);
  EXPECT_EQ(zelca.err(), "zelca: --scale 3 does not fit the display (1280 by 1024): using --scale 2\n");
  ASSERT_EQ(xdotool({"key", "q"}), 0);
  EXPECT_EQ(zelca.wait_exit(10000), 1) << zelca.err();
}

}  // namespace
}  // namespace zelca::test
