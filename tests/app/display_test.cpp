// The universe display in the program's own process: the pixels of every
// cell value, the live count behind the trace bar, the bar's column and the
// early stop of a held button.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app.h"
#include "headless_session.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace zelca {
namespace {

class Display : public ::testing::Test {
 protected:
  std::unique_ptr<test::HeadlessSession> session_;
  void Open(const std::string& script) {
    session_.reset();  // a session still open ends before the next starts
    session_ = std::make_unique<test::HeadlessSession>(script + "wait 100000 ms\n");
    ASSERT_TRUE(session_->ok) << session_->error;
    setfillstyle(1, 2);
    bar(0, 0, 639, 479);  // the trace area's face and everything around the viewport
    setcolor(0);
  }
  void TearDown() override {
    session_.reset();
    DV = 32;
    DH = 32;
  }
  // The height of a column's bar: hg covers rows 320 - hg to 319; hg = 0 is
  // the line from 320 up to 319.
  static int BarHeight(int x) {
    if (getpixel(x, 320) == 0) return getpixel(x, 319) == 0 && getpixel(x, 318) != 0 ? 0 : -1;
    int y = 319;
    while (y >= 0 && getpixel(x, y) == 0) --y;
    return 319 - y;
  }
  Gen grid_{};
};

TEST_F(Display, PaintsOnlyOnesAsLiveAndCountsTheChangedPixels) {
  Open("");
  // Every size class of a row: under sixteen columns, a multiple of sixteen
  // and one over, the largest.
  for (int16_t side : {1, 5, 16, 17, 33, 158}) {
    SCOPED_TRACE(side);
    DV = side;
    DH = side;
    int32_t ones = 0;
    for (int v = 0; v < side; ++v)
      for (int h = 0; h < side; ++h) {
        const int8_t values[] = {0, 1, 2, -1, 1, 1, 0};
        const int8_t c = values[(v * 7 + h * 3) % 7];
        grid_.cell[v * kGenSide + h] = c;
        ones += c == 1;
      }
    setfillstyle(1, 2);
    bar(460, 60, 620, 220);
    const uint64_t before = platform::g_screen.changes;
    Out_gen(5, &grid_);
    uint64_t painted = 0;
    for (int v = 0; v < side; ++v)
      for (int h = 0; h < side; ++h) {
        const bool live = grid_.cell[v * kGenSide + h] == 1;
        ASSERT_EQ(getpixel(460 + h, 60 + v), live ? 15u : 0u) << v << "," << h;
        ++painted;  // every pixel was colour 2 and changed
      }
    EXPECT_EQ(getpixel(460 + side, 60), 2u);
    EXPECT_EQ(getpixel(460, 60 + side), 2u);
    // The trace bar counts the ones over the whole universe.
    const int hg = (ones * 275) / (side * side);
    EXPECT_EQ(BarHeight(15), hg);
    const uint64_t bar_pixels = static_cast<uint64_t>(hg) + 2;  // 320 - hg to 319, and 320
    EXPECT_GE(platform::g_screen.changes - before, painted);
    EXPECT_LE(platform::g_screen.changes - before, painted + bar_pixels);
    setfillstyle(1, 2);
    bar(15, 0, 15, 330);
  }
}

TEST_F(Display, TraceBarHeightAndColumn) {
  Open("");
  struct Case {
    int16_t side;
    int live;
    int64_t time;
    int hg;
    int x;
  };
  const Case cases[] = {
      {55, 11, 0, 1, 10},
      {55, 10, 1, 0, 11},
      {158, 158 * 158, 417, 275, 427},
      {32, 0, 418, 0, 10},
      {32, 512, 419, 137, 11},
      {3, 1, 32768, 30, 10 + 32768 % 418},
      {32, 1024, 100000, 275, 10 + 100000 % 418},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    DV = c.side;
    DH = c.side;
    std::memset(grid_.cell, 0, sizeof grid_.cell);
    for (int i = 0; i < c.live; ++i) grid_.cell[(i / c.side) * kGenSide + i % c.side] = 1;
    setfillstyle(1, 2);
    bar(8, 40, 430, 330);
    Out_gen(c.time, &grid_);
    EXPECT_EQ(BarHeight(c.x), c.hg);
    EXPECT_EQ(getpixel(c.x - 1, 319), 2u);
    EXPECT_EQ(getpixel(c.x + 1, 319), 2u);
  }
}

TEST_F(Display, AHeldLeftButtonStopsAfterTheFirstRowAndBothButtonsDoNot) {
  struct Case {
    const char* script;
    int held;  // IN_MOUSE's state once the buttons are down
    int rows;  // rows painted
  };
  const Case cases[] = {
      {"down left\n", 0, 1},
      {"down right\n", 1, 1},
      {"down middle\nwait 20 ms\ndown left\nwait 20 ms\ndown right\nwait 20 ms\nup middle\n", 2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Open(c.script);
    while (IN_MOUSE(0, 0, 999, 999, 1) != c.held) {}
    DV = 40;
    DH = 40;
    for (int v = 0; v < 40; ++v)
      for (int h = 0; h < 40; ++h) grid_.cell[v * kGenSide + h] = 1;
    Out_gen(7, &grid_);
    for (int v = 0; v < 40; ++v) EXPECT_EQ(getpixel(470, 60 + v), v < c.rows ? 15u : 2u) << v;
    // The bar counts the painted rows over the whole universe.
    EXPECT_EQ(BarHeight(17), c.rows * 40 * 275 / 1600);
    session_.reset();
  }
}

}  // namespace
}  // namespace zelca
