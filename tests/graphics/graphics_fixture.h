#pragma once
// Shared fixture of the graphics tests: a freshly opened screen, and small
// helpers to look at it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"

namespace zelca::test {

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int driver = 9, mode = 2;
    registerbgidriver(egavga_driver);
    initgraph(&driver, &mode, "");
  }
  void TearDown() override { closegraph(); }

  static auto& px() { return platform::g_screen.px; }

  // Every pixel of the given colour.
  static PixelSet pixels_of(uint8_t colour) {
    PixelSet out;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (px()[y][x] == colour) out.insert({x, y});
    return out;
  }
  static long count_of(uint8_t colour) {
    long n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += px()[y][x] == colour;
    return n;
  }
  static void paint_all(uint8_t colour) { std::memset(px(), colour, sizeof(platform::Screen::px)); }
  static std::vector<uint8_t> snapshot() {
    const uint8_t* p = &px()[0][0];
    return std::vector<uint8_t>(p, p + sizeof(platform::Screen::px));
  }
};

}  // namespace zelca::test
