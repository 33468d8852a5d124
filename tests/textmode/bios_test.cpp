// The console and BIOS helpers: palette registers, the text font, the text
// cursor, the date and time texts, the key reader and the beep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "int1_3/int1_3.h"
#include "platform/speaker_clock.h"
#include "text_fixture.h"

namespace zelca::test {
namespace {

using BiosHelpers = TextScreenTest;

TEST_F(BiosHelpers, RestcolRestoresTheDefaultRegisters) {
  for (int i = 0; i < 16; ++i) Asscolor(i, 33);
  Restcol();
  const uint8_t want[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(platform::text_palette_registers()[i], want[i]) << i;
  // Register 6 is set last, and the register block keeps that call.
  EXPECT_EQ(regs.h.ah, 0x10);
  EXPECT_EQ(regs.h.al, 0);
  EXPECT_EQ(regs.h.bl, 6);
  EXPECT_EQ(regs.h.bh, 20);
}

TEST_F(BiosHelpers, AsscolorSetsOneRegister) {
  Asscolor(3, 42);
  Asscolor(16, 9);  // there is no register 16: nothing changes
  EXPECT_EQ(platform::text_palette_registers()[3], 42);
  for (int i = 0; i < 16; ++i)
    if (i != 3) { EXPECT_EQ(platform::text_palette_registers()[i], platform::kDefaultPaletteRegisters[i]); }
}

TEST_F(BiosHelpers, NewfontChangesOnlyItsCode) {
  uint8_t before[256][16];
  for (int c = 0; c < 256; ++c) std::memcpy(before[c], platform::text_font_glyph(c), 16);
  const unsigned char glyph[16] = {0x00, 0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66,
                                   0x66, 0x00, 0x00, 0x81, 0x42, 0x24, 0x18, 0xFF};
  Newfont(65, glyph);
  EXPECT_EQ(std::memcmp(platform::text_font_glyph(65), glyph, 16), 0);
  for (int c = 0; c < 256; ++c)
    if (c != 65) { EXPECT_EQ(std::memcmp(platform::text_font_glyph(c), before[c], 16), 0) << c; }
  // The call went in and out through regs, with es:bp naming the glyph.
  EXPECT_EQ(regs.h.ah, 0x11);
  EXPECT_EQ(platform::far_pointer(sregs.es, regs.x.bp), static_cast<const void*>(glyph));
}

TEST_F(BiosHelpers, CursorOffAndOn) {
  CURSORE_OFF();
  EXPECT_EQ(regs.h.ah, 1);
  EXPECT_EQ(platform::text_cursor().start, 0x10);
  EXPECT_EQ(platform::text_cursor().end, 0);
  EXPECT_FALSE(platform::text_cursor_visible());
  CURSORE_ON();
  EXPECT_EQ(regs.h.ah, 1);
  EXPECT_EQ(platform::text_cursor().start, 6);
  EXPECT_EQ(platform::text_cursor().end, 7);
  EXPECT_TRUE(platform::text_cursor_visible());
}

class DateAndTime : public TextScreenTest {
 protected:
  void TearDown() override {
    platform::clear_fixed_clock();
    textmode_alloc = saved_alloc_;
  }
  void* (*saved_alloc_)(std::size_t) = textmode_alloc;
};

std::string take(char* text) {
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return "";
  std::string s = text;
  std::free(text);
  return s;
}

TEST_F(DateAndTime, FormatsOnFixedDays) {
  struct Case {
    ClockDate d;
    const char* expected;
  } cases[] = {
      {{2026, 5, 3}, "05/03/2026"},   {{1999, 31, 12}, "31/12/1999"},
      {{987, 1, 1}, "01/01/987"},     {{10000, 5, 3}, "05/03/1000"},  // a five-digit year is cut at the block's end
      {{123456, 5, 3}, "05/03/1234"},
  };
  for (const Case& c : cases) {
    platform::set_fixed_clock(c.d, ClockTime{0, 0, 0, 0});
    EXPECT_EQ(take(GetSData()), c.expected);
  }
}

TEST_F(DateAndTime, FormatsAtFixedTimes) {
  struct Case {
    ClockTime t;
    const char* expected;
  } cases[] = {
      {{9, 5, 7, 99}, "9:05:07"},
      {{14, 30, 0, 0}, "14:30:00"},
      {{0, 0, 0, 0}, "0:00:00"},
      {{23, 59, 59, 50}, "23:59:59"},
  };
  for (const Case& c : cases) {
    platform::set_fixed_clock(ClockDate{2026, 1, 1}, c.t);
    EXPECT_EQ(take(GetSTime()), c.expected);
  }
}

TEST_F(DateAndTime, NullWhenNoMemoryIsLeft) {
  textmode_alloc = [](std::size_t) -> void* { return nullptr; };
  EXPECT_EQ(GetSData(), nullptr);
  EXPECT_EQ(GetSTime(), nullptr);
}

TEST_F(DateAndTime, AllocatesTheBlockSizes) {
  static std::size_t sizes[2];
  static int n;
  n = 0;
  textmode_alloc = [](std::size_t size) -> void* {
    sizes[n++ % 2] = size;
    return std::malloc(size);
  };
  std::free(GetSData());
  std::free(GetSTime());
  EXPECT_EQ(sizes[0], 11u);
  EXPECT_EQ(sizes[1], 12u);
}

TEST_F(DateAndTime, SystemClockGivesAPlausibleDate) {
  const std::string date = take(GetSData());
  ASSERT_EQ(date.size(), 10u) << date;
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  const int month = std::atoi(date.substr(3, 2).c_str());
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
}

TEST(CodScan, PlainAndExtendedKeys) {
  HeadlessSession s("key a\nkey F1\nkey Escape\nwait 100000 polls\n");
  ASSERT_TRUE(s.ok) << s.error;
  struct Want {
    int code, flag;
  } wants[] = {{97, 0}, {59, 1}, {27, 0}};
  for (const Want& w : wants) {
    int flag = 7;
    const char c = CodScan(&flag);
    EXPECT_EQ(static_cast<unsigned char>(c), w.code);
    EXPECT_EQ(flag, w.flag);
  }
}

TEST(Beep, SoundsForItsLengthOnTheVirtualClock) {
  HeadlessSession s("", false);
  ASSERT_TRUE(s.ok) << s.error;
  platform::clear_recorded_tones();
  Beep(880, 60);
  Beep(440, 250);
  ASSERT_EQ(platform::recorded_tones().size(), 2u);
  EXPECT_EQ(platform::recorded_tones()[0].frequency, 880u);
  EXPECT_EQ(platform::recorded_tones()[0].milliseconds, 60u);
  EXPECT_EQ(platform::recorded_tones()[1].frequency, 440u);
  EXPECT_EQ(platform::recorded_tones()[1].milliseconds, 250u);
  EXPECT_EQ(platform::virtual_delay_ms(), 310u);
}

// The speaker and the pause take 16-bit unsigned values: a negative length
// is 65535 - n + 1 milliseconds, not four billion.
TEST(Beep, FrequencyAndLengthAreSixteenBitUnsigned) {
  HeadlessSession s("", false);
  ASSERT_TRUE(s.ok) << s.error;
  platform::clear_recorded_tones();
  Beep(440, -1);
  Beep(65536 + 880, 10);
  ASSERT_EQ(platform::recorded_tones().size(), 2u);
  EXPECT_EQ(platform::recorded_tones()[0].frequency, 440u);
  EXPECT_EQ(platform::recorded_tones()[0].milliseconds, 65535u);
  EXPECT_EQ(platform::recorded_tones()[1].frequency, 880u);
  EXPECT_EQ(platform::recorded_tones()[1].milliseconds, 10u);
}

}  // namespace
}  // namespace zelca::test
