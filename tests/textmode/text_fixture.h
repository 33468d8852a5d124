#pragma once
// A headless session with a fresh text screen, and helpers to read cells.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "headless_session.h"
#include "platform/textscreen.h"

namespace zelca::test {

using Cells = std::array<uint16_t, platform::kTextCells>;

inline uint16_t& at(int x, int y) {  // 1-based column and row
  return platform::text_screen_memory()[(y - 1) * platform::kTextColumns + (x - 1)];
}

inline Cells snapshot() {
  Cells c;
  std::memcpy(c.data(), platform::text_screen_memory(), sizeof(uint16_t) * c.size());
  return c;
}

inline void fill_screen(uint16_t word) {
  for (int i = 0; i < platform::kTextCells; ++i) platform::text_screen_memory()[i] = word;
}

// Fills every cell with a word of its own (character from the column, attribute
// from the row), so any moved or overwritten cell shows.
inline void fill_pattern() {
  for (int y = 1; y <= platform::kTextRows; ++y)
    for (int x = 1; x <= platform::kTextColumns; ++x) at(x, y) = static_cast<uint16_t>(((y & 0xFF) << 8) | (0x20 + x));
}

class TextScreenTest : public ::testing::Test {
 protected:
  explicit TextScreenTest(const std::string& script = "") : session_(script, false) {}
  void SetUp() override {
    ASSERT_TRUE(session_.ok) << session_.error;
    platform::text_screen_reset();
  }

 private:
  HeadlessSession session_;
};

}  // namespace zelca::test
