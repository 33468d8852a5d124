// A slow run in a real window: a click without a hold, made while the run
// sleeps between two generations, stops it; closing the window then ends
// the program with its farewell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "x11_harness.h"

namespace zelca::x11test {
namespace {

using Clock = std::chrono::steady_clock;

// The generation counter's box in the help bar, (205, 465)-(300, 478), at
// scale 1: wide enough for any count this test reaches.
std::vector<uint32_t> counter_box(const Image& img) {
  std::vector<uint32_t> box;
  for (int y = 465; y <= 478; ++y)
    for (int x = 205; x <= 300; ++x) box.push_back(img.at(x, y));
  return box;
}

class SlowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!server_.start(1280, 1024, 24, &error)) GTEST_SKIP() << "no X server: " << error;
    ASSERT_TRUE(x_.open(server_.display()));
  }
  // The counter box now; false when the window cannot be grabbed.
  bool counter(std::vector<uint32_t>* box) {
    Image img;
    if (!x_.grab(window_, img) || img.width != 640 || img.height != 480) return false;
    *box = counter_box(img);
    return true;
  }
  // Grabs until the counter box differs from `from`; false after timeout_ms.
  bool counter_changes(const std::vector<uint32_t>& from, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<uint32_t> now;
    while (Clock::now() < end) {
      if (counter(&now) && now != from) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void click_at(int x, int y) {
    int ox = 0, oy = 0;
    ASSERT_TRUE(x_.origin(window_, &ox, &oy));
    ASSERT_EQ(xdotool(server_.display(), {"mousemove", std::to_string(ox + x), std::to_string(oy + y), "click", "1"}),
              0);
  }

  Xvfb server_;
  Display x_;
  unsigned long window_ = 0;
};

TEST_F(SlowRun, ClickBetweenGenerationsStopsTheRun) {
  // Two generations a second: the run spends nearly all its time waiting.
  Child zelca;
  std::string error;
  ASSERT_TRUE(zelca.spawn({ZELCA_EXE, "--scale", "1", "--speed", "2", "--seed", "1"}, {server_.env()}, &error))
      << error;
  ASSERT_TRUE(zelca.wait_out("hit a key to begin...", 10000)) << zelca.out() << zelca.err();
  ASSERT_TRUE(zelca.write_stdin("\n"));
  window_ = x_.find_window("ZELCA", 10000);
  ASSERT_NE(window_, 0u) << zelca.err();

  // The run goes: the counter moves on.
  std::vector<uint32_t> box;
  const auto start = Clock::now() + std::chrono::seconds(10);
  while (!counter(&box) && Clock::now() < start) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(counter_changes(box, 5000)) << "the first run does not go";

  // A click on the empty desktop below the trace: it stops the run. The
  // generation in progress may still show, after that the counter stays:
  // within 4 s there must be a stretch of 1.5 s (three generations) without
  // a change.
  click_at(600, 340);
  bool stopped = false;
  const auto give_up = Clock::now() + std::chrono::seconds(4);
  while (!stopped && Clock::now() < give_up) {
    ASSERT_TRUE(counter(&box));
    stopped = !counter_changes(box, 1500);
  }
  EXPECT_TRUE(stopped) << "the click was lost: the run goes on";

  // Closed as a window manager would close it: the farewell, exit code 1.
  ASSERT_TRUE(x_.close_window(window_));
  EXPECT_EQ(zelca.wait_exit(10000), 1) << zelca.err();
  EXPECT_NE(zelca.out().find("Thank you for using ZELCA, see you...\n"), std::string::npos) << zelca.out();
}

}  // namespace
}  // namespace zelca::x11test
