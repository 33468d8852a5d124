// The test card program in a real window on a private X server: exact
// colours at scale 1 and 2, real mouse and key input, closing the window,
// and a clear message when there is no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "x11_harness.h"

namespace zelca::x11test {
namespace {

const char* const kDemo = ZELCA_PLATFORM_DEMO;

// The sixteen colours at start, 6-bit components widened to 8 bits.
const uint32_t kColour[16] = {
    rgb(0, 0, 0),     rgb(0, 0, 170),     rgb(0, 170, 0),    rgb(0, 170, 170),   rgb(170, 0, 0),   rgb(170, 0, 170),
    rgb(170, 85, 0),  rgb(170, 170, 170), rgb(85, 85, 85),   rgb(85, 85, 255),   rgb(85, 255, 85), rgb(85, 255, 255),
    rgb(255, 85, 85), rgb(255, 85, 255),  rgb(255, 255, 85), rgb(255, 255, 255),
};
const uint32_t kPointerOutline = rgb(0, 0, 0), kPointerFill = rgb(255, 255, 255);

struct Expect {
  int x, y;  // program pixel
  uint32_t colour;
};

// Program pixels of the test card: the bars and their edges, the corner
// markers, the screen's edge, the grid and the filled circle.
std::vector<Expect> card() {
  std::vector<Expect> e;
  for (int i = 0; i < 16; ++i) {
    e.push_back({i * 40 + 20, 60, kColour[i]});
    // Each bar's first and last column (the screen's edge is drawn over
    // the outermost two).
    e.push_back({i == 0 ? 1 : i * 40, 90, kColour[i]});
    e.push_back({i == 15 ? 638 : i * 40 + 39, 20, kColour[i]});
  }
  for (const Expect& c : {Expect{0, 0, 0}, {639, 0, 0}, {0, 479, 0}, {639, 479, 0}, {4, 4, 0}, {635, 475, 0}})
    e.push_back({c.x, c.y, kColour[14]});
  e.push_back({5, 5, kColour[0]});
  e.push_back({634, 474, kColour[0]});
  e.push_back({320, 0, kColour[7]});
  e.push_back({639, 240, kColour[7]});
  e.push_back({20, 130, kColour[8]});
  e.push_back({10, 130, kColour[0]});
  e.push_back({480, 280, kColour[4]});
  e.push_back({480, 200, kColour[11]});
  e.push_back({480, 360, kColour[11]});
  return e;
}

// Every host pixel of each program pixel must have the colour; returns the
// first mismatch as text (empty: all match).
std::string mismatch(const Image& img, int scale, const std::vector<Expect>& want) {
  for (const Expect& w : want)
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx) {
        const int hx = w.x * scale + dx, hy = w.y * scale + dy;
        if (hx >= img.width || hy >= img.height) return "outside the window";
        if (img.at(hx, hy) != w.colour) {
          char text[128];
          std::snprintf(text, sizeof text, "program pixel %d,%d (host %d,%d): %06x, want %06x", w.x, w.y, hx, hy,
                        img.at(hx, hy), w.colour);
          return text;
        }
      }
  return {};
}

class WindowTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    server_ = new Xvfb;
    std::string error;
    if (!server_->start(1280, 1024, 24, &error)) {
      delete server_;
      server_ = nullptr;
      start_error_ = error;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server_, nullptr) << start_error_;
    ASSERT_TRUE(x_.open(server_->display()));
  }

  // Starts the demo and waits until its window shows the whole test card.
  unsigned long start_demo(Child& demo, int scale) {
    std::string error;
    EXPECT_TRUE(demo.spawn({kDemo, "--scale", std::to_string(scale)}, {server_->env()}, &error)) << error;
    const unsigned long w = x_.find_window("ZELCA", 10000);
    EXPECT_NE(w, 0u) << "no window; stderr: " << demo.err();
    if (w == 0) return 0;
    int width = 0, height = 0;
    EXPECT_TRUE(x_.size(w, &width, &height));
    EXPECT_EQ(width, 640 * scale);
    EXPECT_EQ(height, 480 * scale);
    Image img;
    const std::vector<Expect> want = card();
    EXPECT_TRUE(x_.wait_image(
        w, [&](const Image& i) { return mismatch(i, scale, want).empty(); }, 10000, &img))
        << mismatch(img, scale, want);
    return w;
  }

  // Moves the host pointer to the middle of program pixel (x, y).
  void move_to(unsigned long w, int scale, int x, int y) {
    ASSERT_EQ(
        xdotool(server_->display(), {"mousemove", "--window", std::to_string(w), std::to_string(x * scale + scale / 2),
                                     std::to_string(y * scale + scale / 2)}),
        0);
  }

  static Xvfb* server_;
  static std::string start_error_;
  Display x_;
};

Xvfb* WindowTest::server_ = nullptr;
std::string WindowTest::start_error_;

TEST_P(WindowTest, ShowsTheCardFollowsTheMouseAndEndsOnAKey) {
  const int scale = GetParam();
  Child demo;
  const unsigned long w = start_demo(demo, scale);
  ASSERT_NE(w, 0u);

  // The program placed the pointer at (200, 150): the arrow's tip is drawn
  // there, and the host's pointer went to the middle of that pixel. The
  // card may be shown before the program places the pointer, so both are
  // waited for.
  Image img;
  const std::vector<Expect> placed = {{200, 150, kPointerOutline}, {201, 152, kPointerFill}};
  EXPECT_TRUE(x_.wait_image(
      w, [&](const Image& i) { return mismatch(i, scale, placed).empty(); }, 5000, &img))
      << mismatch(img, scale, placed);
  int ox = 0, oy = 0, px = 0, py = 0;
  ASSERT_TRUE(x_.origin(w, &ox, &oy));
  const int want_x = 200 * scale + scale / 2, want_y = 150 * scale + scale / 2;
  for (int i = 0; i < 250; ++i) {
    ASSERT_TRUE(x_.pointer(&px, &py));
    if (px - ox == want_x && py - oy == want_y) break;
    usleep(20'000);
  }
  EXPECT_EQ(px - ox, want_x);
  EXPECT_EQ(py - oy, want_y);

  // The pointer follows the mouse, its tip on the driver's position.
  move_to(w, scale, 110, 310);
  const std::vector<Expect> pointer = {{110, 310, kPointerOutline}, {111, 312, kPointerFill}, {113, 310, kColour[0]}};
  EXPECT_TRUE(x_.wait_image(
      w, [&](const Image& i) { return mismatch(i, scale, pointer).empty(); }, 5000, &img))
      << mismatch(img, scale, pointer);

  // A click without a hold is seen, at the pixel under the pointer, and
  // marked there on the screen.
  ASSERT_EQ(xdotool(server_->display(), {"click", "1"}), 0);
  EXPECT_TRUE(demo.wait_out("click 110 310\n", 5000)) << demo.out();
  const std::vector<Expect> cross = {{107, 310, kColour[15]}, {110, 307, kColour[15]}};
  EXPECT_TRUE(x_.wait_image(
      w, [&](const Image& i) { return mismatch(i, scale, cross).empty(); }, 5000, &img))
      << mismatch(img, scale, cross);

  // The right and middle buttons are marked too, each in its colour.
  move_to(w, scale, 200, 300);
  ASSERT_EQ(xdotool(server_->display(), {"click", "3"}), 0);
  EXPECT_TRUE(demo.wait_out("click right 200 300\n", 5000)) << demo.out();
  move_to(w, scale, 240, 300);
  ASSERT_EQ(xdotool(server_->display(), {"click", "2"}), 0);
  EXPECT_TRUE(demo.wait_out("click middle 240 300\n", 5000)) << demo.out();
  const std::vector<Expect> crosses = {
      {197, 300, kColour[14]}, {200, 297, kColour[14]}, {237, 300, kColour[11]}, {240, 297, kColour[11]}};
  EXPECT_TRUE(x_.wait_image(
      w, [&](const Image& i) { return mismatch(i, scale, crosses).empty(); }, 5000, &img))
      << mismatch(img, scale, crosses);

  // The last pixel of the screen, and a press and release given apart.
  move_to(w, scale, 639, 479);
  ASSERT_EQ(xdotool(server_->display(), {"click", "1"}), 0);
  EXPECT_TRUE(demo.wait_out("click 639 479\n", 5000)) << demo.out();
  move_to(w, scale, 7, 130);
  ASSERT_EQ(xdotool(server_->display(), {"mousedown", "1", "sleep", "0.05", "mouseup", "1"}), 0);
  EXPECT_TRUE(demo.wait_out("click 7 130\n", 5000)) << demo.out();

  ASSERT_EQ(xdotool(server_->display(), {"key", "q"}), 0);
  EXPECT_EQ(demo.wait_exit(10000), 0) << demo.err();
  EXPECT_NE(demo.out().find("key 113\n"), std::string::npos) << demo.out();
  EXPECT_EQ(demo.out().find("click", demo.out().find("click 7 130") + 1), std::string::npos)
      << "one click each: " << demo.out();
  EXPECT_EQ(demo.err().find("ERROR"), std::string::npos) << demo.err();
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) { return "scale" + std::to_string(p.param); });

using WindowCloseTest = WindowTest;

TEST_F(WindowCloseTest, ClosingTheWindowOrCtrlCEndsTheProgram) {
  for (const bool by_signal : {false, true}) {
    Child demo;
    const unsigned long w = start_demo(demo, 1);
    ASSERT_NE(w, 0u);
    if (by_signal) ASSERT_EQ(::kill(demo.pid(), SIGINT), 0);
    else ASSERT_TRUE(x_.close_window(w));
    EXPECT_EQ(demo.wait_exit(10000), 1) << (by_signal ? "SIGINT: " : "closed: ") << demo.err();
    EXPECT_EQ(demo.out(), "quit\n");
  }
}

TEST_F(WindowCloseTest, ExtendedKeysArriveAsTwoCodes) {
  Child demo;
  const unsigned long w = start_demo(demo, 1);
  ASSERT_NE(w, 0u);
  // Without a window manager the keyboard follows the pointer: it is put on
  // the window first, as the program itself may not have placed it yet.
  move_to(w, 1, 320, 240);
  ASSERT_EQ(xdotool(server_->display(), {"key", "F1"}), 0);
  EXPECT_EQ(demo.wait_exit(10000), 0) << demo.err();
  EXPECT_NE(demo.out().find("key 0 59\n"), std::string::npos) << demo.out();
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndSuggestsHeadless) {
  struct Case {
    std::vector<std::string> env;
    const char* says;
  };
  const Case cases[] = {
      {{"DISPLAY", "WAYLAND_DISPLAY"}, "no display (DISPLAY is not set"},
      {{"DISPLAY=:4095", "WAYLAND_DISPLAY"}, "DISPLAY=:4095 cannot be used"},
  };
  // Under the leak checker its list of suppressions used would follow the
  // program's own line on stderr.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  const std::string quiet_lsan =
      std::string("LSAN_OPTIONS=") + (lsan != nullptr ? std::string(lsan) + ":" : "") + "print_suppressions=0";
  for (const Case& c : cases) {
    Child demo;
    std::vector<std::string> env = c.env;
    env.push_back(quiet_lsan);
    ASSERT_TRUE(demo.spawn({kDemo}, env));
    EXPECT_EQ(demo.wait_exit(10000), 2);
    const std::string err = demo.err();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_EQ(demo.out(), "");
  }
}

}  // namespace
}  // namespace zelca::x11test

namespace zelca::x11test {
namespace {

// The same card without a window, driven by a script: a click at once (the
// first thing the script does, where the program has put the pointer), a
// held press elsewhere, a right and a middle click, and an extended key.
TEST(DemoHeadless, ReportsClicksAndKeysFromAScript) {
  const test::ScopedTempDir dir;
  const std::string path = dir.file("script.txt");
  const std::string script =
      "click left\n"
      "wait 30 ms\n"
      "move 600 400\n"
      "down left\n"
      "wait 200 ms\n"
      "up left\n"
      "wait 30 ms\n"
      "click right 300 250\n"
      "wait 30 ms\n"
      "click middle 310 260\n"
      "wait 30 ms\n"
      "key F1\n"
      "wait 30 ms\n";
  std::ofstream(path) << script;
  Child demo;
  ASSERT_TRUE(demo.spawn({kDemo, "--script", path}, {"DISPLAY"}));
  EXPECT_EQ(demo.wait_exit(10000), 0) << demo.err();
  EXPECT_EQ(demo.out(), "click 200 150\nclick 600 400\nclick right 300 250\nclick middle 310 260\nkey 0 59\n");
}

}  // namespace
}  // namespace zelca::x11test
