// Saved images: their size, and copying screen areas out and back.
#include <climits>
#include <cstdlib>

#include "graphics_fixture.h"

namespace zelca::test {
namespace {

using Images = GraphicsTest;

// A screen where every pixel differs from its neighbours.
void paint_pattern() {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) platform::g_screen.px[y][x] = static_cast<uint8_t>((x * 7 + y * 3) & 15);
}

TEST(ImageSize, SixteenBitCountsWithCornersInAnyOrder) {
  struct Case {
    int l, t, r, b;
    unsigned expect;
  } cases[] = {
      {0, 0, 0, 0, 4 + 1},
      {10, 20, 140, 197, 4 + 131 * 178},  // the largest menu box
      {140, 197, 10, 20, 4 + 131 * 178},
      {140, 20, 10, 197, 4 + 131 * 178},
      {-5, -5, 4, 4, 4 + 100},  // off-screen parts count too
      {0, 0, 65530, 0, 65535},  // the largest that fits
      {0, 0, 65531, 0, 0},
      {0, 0, 639, 479, 0},  // the whole screen does not fit
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(imagesize(c.l, c.t, c.r, c.b), c.expect) << c.l << "," << c.t << " " << c.r << "," << c.b;
  }
}

TEST_F(Images, RoundTripsExactlyOnTheScreenIncludingPartlyOffScreenAreas) {
  struct Case {
    int l, t, r, b;
  } cases[] = {{20, 10, 100, 50},    {100, 50, 20, 10}, {0, 0, 130, 177},   {-10, -5, 20, 30},
               {630, 470, 650, 490}, {-3, 400, 5, 479}, {639, 0, 639, 479}, {-20, -20, -1, -1}};
  for (const Case& c : cases) {
    paint_pattern();
    const auto original = snapshot();
    const unsigned n = imagesize(c.l, c.t, c.r, c.b);
    ASSERT_GT(n, 0u);
    std::vector<uint8_t> buf(n, 0xAB);
    getimage(c.l, c.t, c.r, c.b, buf.data());
    paint_all(0);
    putimage(std::min(c.l, c.r), std::min(c.t, c.b), buf.data(), 0);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inside =
            x >= std::min(c.l, c.r) && x <= std::max(c.l, c.r) && y >= std::min(c.t, c.b) && y <= std::max(c.t, c.b);
        ASSERT_EQ(platform::g_screen.px[y][x], inside ? original[y * 640 + x] : 0)
            << "case " << c.l << "," << c.t << " at " << x << "," << y;
      }
  }
}

TEST_F(Images, OffScreenPixelsAreStoredAsZeroAndPutBackClipped) {
  paint_all(9);
  std::vector<uint8_t> buf(imagesize(-2, -1, 1, 0));
  getimage(-2, -1, 1, 0, buf.data());
  // 4 by 2 pixels: the row above the screen and the two columns left of it are 0.
  const uint8_t expect[8] = {0, 0, 0, 0, 0, 0, 9, 9};
  EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 4, buf.end()), std::vector<uint8_t>(expect, expect + 8));
  // Put elsewhere, far out and at the edges: only the on-screen part lands.
  paint_all(1);
  putimage(638, 478, buf.data(), 0);  // the first two columns land at 638, 639
  EXPECT_EQ(getpixel(638, 478), 0u);
  EXPECT_EQ(getpixel(639, 479), 0u);
  EXPECT_EQ(count_of(0), 4);
  const auto before = snapshot();
  for (const auto& [x, y] : std::vector<Pixel>{{640, 0},
                                               {0, 480},
                                               {-4, 0},
                                               {0, -2},
                                               {100000, 100000},
                                               {-100000, -100000},
                                               {INT_MAX, INT_MAX},
                                               {INT_MIN, INT_MIN}}) {
    putimage(x, y, buf.data(), 0);
    EXPECT_EQ(snapshot(), before) << x << "," << y;
  }
}

TEST_F(Images, TooLargeAreaIsNotStored) {
  std::vector<uint8_t> buf(16, 0xAB);
  getimage(0, 0, 639, 479, buf.data());  // imagesize is 0: no buffer can hold it
  EXPECT_EQ(buf, std::vector<uint8_t>(16, 0xAB));
  getimage(0, 0, 1, 1, nullptr);
  putimage(0, 0, nullptr, 0);
}

TEST_F(Images, PutOperationsCombineWithTheScreen) {
  struct Case {
    int op;
    uint8_t expect;  // screen 0b1010 (10) combined with image 0b0110 (6)
  } cases[] = {{0, 6}, {1, 10 ^ 6}, {2, 10 | 6}, {3, 10 & 6}, {4, static_cast<uint8_t>(~6 & 15)}};
  for (const Case& c : cases) {
    paint_all(6);
    std::vector<uint8_t> buf(imagesize(0, 0, 1, 1));
    getimage(0, 0, 1, 1, buf.data());
    paint_all(10);
    putimage(5, 5, buf.data(), c.op);
    EXPECT_EQ(getpixel(5, 5), c.expect) << c.op;
    EXPECT_EQ(getpixel(6, 6), c.expect) << c.op;
    EXPECT_EQ(getpixel(7, 7), 10u) << c.op;
  }
}

TEST_F(Images, RestoreCountsOnlyChangedPixels) {
  paint_pattern();
  std::vector<uint8_t> buf(imagesize(0, 0, 9, 9));
  getimage(0, 0, 9, 9, buf.data());
  const uint64_t c0 = platform::g_screen.changes;
  putimage(0, 0, buf.data(), 0);
  EXPECT_EQ(platform::g_screen.changes, c0);
  putpixel(3, 3, (platform::g_screen.px[3][3] + 1) & 15);
  putimage(0, 0, buf.data(), 0);
  EXPECT_EQ(platform::g_screen.changes, c0 + 2);
}

}  // namespace
}  // namespace zelca::test
