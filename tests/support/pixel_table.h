#pragma once
// A table of expected pixels checked in one call: each failure names the
// pixel's position and what the table says it is.
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/screen.h"

namespace zelca::test {

struct PixelCase {
  int x, y;
  int colour;
  const char* what = "";  // what the pixel belongs to, for the failure message
};

// Any picture with at(x, y) giving a palette index (a screenshot, a copy of
// the screen).
template <class Picture>
void ExpectPixels(const Picture& picture, std::initializer_list<PixelCase> table) {
  for (const PixelCase& p : table)
    EXPECT_EQ(static_cast<int>(picture.at(p.x, p.y)), p.colour) << "pixel (" << p.x << ", " << p.y << ") " << p.what;
}

// The graphics screen as it is now.
inline void ExpectPixels(const platform::Screen& screen, std::initializer_list<PixelCase> table) {
  for (const PixelCase& p : table)
    EXPECT_EQ(static_cast<int>(screen.px[p.y][p.x]), p.colour) << "pixel (" << p.x << ", " << p.y << ") " << p.what;
}

}  // namespace zelca::test
