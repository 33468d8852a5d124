#pragma once
// Shared pieces of the toolkit tests: a fixture that opens the graphics
// screen on the headless backend with a script, screen snapshots, and a PNG
// reader for the screenshots a script takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace zelca::test {

// A copy of the screen's pixels.
struct Snapshot {
  std::vector<uint8_t> px;  // 640 * 480 palette indices
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; }
};
Snapshot snap();
// Fills the whole screen with one colour, or with a pattern in which
// neighbouring pixels differ, without touching any drawing setting.
void fill_screen(uint8_t colour);
void fill_pattern();
// Pixels that differ between a and b inside (x1, y1)-(x2, y2).
int differences(const Snapshot& a, const Snapshot& b, int x1, int y1, int x2, int y2);
inline uint8_t px(int x, int y) { return platform::g_screen.px[y][x]; }

// An RGB image read from a PNG file; empty on failure.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
};
Image read_png(const std::string& path);
// The palette index (under the palette in force now) whose colour the
// image shows at (x, y), or -1.
int index_at(const Image& image, int x, int y);

// Starts the headless platform with a script, opens the screen, sets the
// full-screen pointer range and shows the pointer, as the program does.
class Toolkit : public ::testing::Test {
 protected:
  void Open(const std::string& script = "");
  void TearDown() override;
  // The driver's hide count: 0 while the pointer is shown.
  static int cursor();
};

}  // namespace zelca::test
