// Frames for the window: scaled palette colours, only the changed rows
// redrawn, and the pointer drawn over the picture without touching it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/frame_renderer.h"
#include "sdl_window.h"

namespace zelca::platform {
namespace {

TEST(FitScale, LargestWholeScaleThatFits) {
  struct Case {
    int requested, width, height, scale;
  };
  const Case cases[] = {
      {0, 1280, 1024, 2},
      {0, 1920, 1080, 2},
      {0, 1920, 1440, 3},
      {0, 2560, 1400, 2},
      {0, 640, 480, 1},
      {0, 639, 480, 1},
      {0, 100, 100, 1},
      {0, 0, 0, 1},
      {1, 4000, 4000, 1},
      {2, 1280, 960, 2},
      {3, 1920, 1440, 3},
      // A requested scale too large for the display: the largest that fits.
      {3, 1600, 1200, 2},
      {3, 640, 480, 1},
      {64, 100, 100, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_scale(c.requested, c.width, c.height), c.scale) << c.requested << " " << c.width << "x" << c.height;
}

// A host buffer with a margin of sentinel pixels right of and below the
// area the frame may use, so that a write outside it shows.
struct Host {
  static constexpr uint32_t kSentinel = 0xDEADBEEF;
  int scale, width, height, pitch;
  std::vector<uint32_t> px;
  explicit Host(int s)
      : scale(s),
        width(640 * s),
        height(480 * s),
        pitch(640 * s + 7),
        px(static_cast<size_t>(pitch) * (height + 3), kSentinel) {}
  FrameTarget target() { return {px.data(), pitch, width, height}; }
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * pitch + x]; }
  bool margins_intact() const {
    for (int y = 0; y < height + 3; ++y)
      for (int x = 0; x < pitch; ++x)
        if ((x >= width || y >= height) && at(x, y) != kSentinel) return false;
    return true;
  }
};

constexpr uint32_t kBlack = 0xB1AC0000, kWhite = 0x3417E000;

struct FrameTest : ::testing::Test {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  std::unique_ptr<FrameRenderer> renderer = std::make_unique<FrameRenderer>();
  uint32_t colours[16];
  void SetUp() override {
    std::memset(screen->px, 0, sizeof screen->px);
    for (int i = 0; i < 16; ++i) colours[i] = 0x01000000u * static_cast<uint32_t>(i + 1) + 0x11u * i;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) screen->px[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
  }
  const std::vector<RowBand>& render(Host& host, const PointerView& p = {}) {
    return renderer->render(*screen, p, colours, kBlack, kWhite, host.scale, host.target());
  }
  // Every host pixel shows its screen pixel's colour, outside the rows and
  // columns the pointer may cover.
  void expect_picture(const Host& host, const PointerView& p = {}) {
    int wrong = 0;
    for (int y = 0; y < host.height; ++y)
      for (int x = 0; x < host.width; ++x) {
        const int sx = x / host.scale, sy = y / host.scale;
        if (p.visible && sx >= p.x && sx < p.x + PointerShape::kWidth && sy >= p.y && sy < p.y + PointerShape::kHeight)
          continue;
        if (host.at(x, y) != colours[screen->px[sy][sx]] && ++wrong <= 5)
          ADD_FAILURE() << "host pixel " << x << "," << y << " at scale " << host.scale;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(host.margins_intact());
  }
};

TEST_F(FrameTest, EveryScaleShowsEveryPixelInItsColour) {
  for (int scale : {1, 2, 3, 4, 5}) {
    Host host(scale);
    renderer->reset();
    const std::vector<RowBand> bands = render(host);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].y0, 0);
    EXPECT_EQ(bands[0].y1, 480 * scale);
    expect_picture(host);
  }
}

TEST_F(FrameTest, OnlyChangedRowsAreRedrawn) {
  Host host(2);
  render(host);
  EXPECT_TRUE(render(host).empty()) << "nothing changed, nothing to show";

  screen->px[200][10] ^= 1;
  screen->px[201][639] ^= 1;
  screen->px[479][0] ^= 1;
  const std::vector<RowBand> bands = render(host);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0].y0, 400);
  EXPECT_EQ(bands[0].y1, 404);
  EXPECT_EQ(bands[1].y0, 958);
  EXPECT_EQ(bands[1].y1, 960);
  expect_picture(host);
}

TEST_F(FrameTest, PaletteChangeRedrawsEverything) {
  Host host(1);
  render(host);
  colours[3] = 0x00ABCDEF;
  const std::vector<RowBand> bands = render(host);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].y1 - bands[0].y0, 480);
  expect_picture(host);
}

TEST_F(FrameTest, PointerIsDrawnOverThePictureAndLeavesNoTrail) {
  for (int scale : {1, 3}) {
    Host host(scale);
    renderer->reset();
    const uint8_t before = screen->px[52][101];
    PointerView p{true, 100, 50};
    render(host, p);
    // The tip is the driver's position; inside the arrow is white.
    EXPECT_EQ(host.at(100 * scale, 50 * scale), kBlack);
    EXPECT_EQ(host.at(101 * scale + scale - 1, 52 * scale + scale - 1), kWhite);
    EXPECT_EQ(host.at(103 * scale, 50 * scale), colours[screen->px[50][103]]) << "transparent";
    EXPECT_EQ(screen->px[52][101], before) << "the pointer is not drawn into the screen";
    expect_picture(host, p);

    const PointerView moved{true, 300, 300};
    const std::vector<RowBand> bands = render(host, moved);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].y0, 50 * scale);
    EXPECT_EQ(bands[0].y1, (50 + PointerShape::kHeight) * scale);
    EXPECT_EQ(bands[1].y0, 300 * scale);
    EXPECT_EQ(host.at(300 * scale, 300 * scale), kBlack);
    expect_picture(host, moved);

    EXPECT_FALSE(render(host, {false, 300, 300}).empty());
    expect_picture(host);
  }
}

TEST_F(FrameTest, PointerAtTheEdgesIsClipped) {
  Host host(2);
  const PointerView corners[] = {{true, 639, 479}, {true, 635, 470}, {true, 0, 0}, {true, -5, -8}};
  for (const PointerView& p : corners) {
    render(host, p);
    EXPECT_TRUE(host.margins_intact()) << p.x << "," << p.y;
  }
  render(host, {true, 639, 479});
  EXPECT_EQ(host.at(639 * 2 + 1, 479 * 2 + 1), kBlack) << "the tip is the last pixel";
  render(host, {false, 0, 0});
  expect_picture(host);
}

}  // namespace
}  // namespace zelca::platform
