// The speaker, delay and clock: on the virtual clock of the headless runtime,
// and the sound device behind the real speaker.
#include <gtest/gtest.h>

#include <vector>

#include "headless_session.h"
#include "platform/speaker_clock.h"

namespace zelca::test {
namespace {

TEST(Speaker, RecordsEachToneWithTheDelaysItSounded) {
  HeadlessSession s("", false);
  ASSERT_TRUE(s.ok);
  platform::clear_recorded_tones();
  sound(440);
  delay(100);
  sound(440);  // the same tone goes on
  delay(20);
  sound(660);  // a new tone ends the first
  delay(50);
  nosound();
  delay(1000);  // silence is not a tone
  nosound();
  ASSERT_EQ(platform::recorded_tones().size(), 2u);
  EXPECT_EQ(platform::recorded_tones()[0].frequency, 440u);
  EXPECT_EQ(platform::recorded_tones()[0].milliseconds, 120u);
  EXPECT_EQ(platform::recorded_tones()[1].frequency, 660u);
  EXPECT_EQ(platform::recorded_tones()[1].milliseconds, 50u);
  EXPECT_EQ(platform::virtual_delay_ms(), 1170u);
}

TEST(Clock, FixedDateAndTime) {
  platform::set_fixed_clock(ClockDate{2031, 29, 2}, ClockTime{7, 8, 9, 10});
  ClockDate d{};
  ClockTime t{};
  getdate(&d);
  gettime(&t);
  platform::clear_fixed_clock();
  EXPECT_EQ(d.year, 2031);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(t.hour, 7);
  EXPECT_EQ(t.minute, 8);
  EXPECT_EQ(t.second, 9);
  EXPECT_EQ(t.hundredth, 10);
}

TEST(Clock, SystemTimeIsInRange) {
  ClockTime t{};
  gettime(&t);
  EXPECT_GE(t.hour, 0);
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.minute, 59);
  EXPECT_LE(t.second, 60);
  EXPECT_LE(t.hundredth, 99);
}

}  // namespace
}  // namespace zelca::test

namespace zelca::test {
namespace {

// A sound device that counts what it is asked.
struct FakeDevice {
  static inline int opens = 0;
  static inline std::vector<unsigned> tones;
  static bool open() {
    ++opens;
    return true;
  }
  static void tone(unsigned f) { tones.push_back(f); }
  static void close() {}
};
const platform::SoundDevice kFake{FakeDevice::open, FakeDevice::tone, FakeDevice::close};

TEST(Speaker, OpensTheDeviceAtTheFirstToneNotForSilence) {
  FakeDevice::opens = 0;
  FakeDevice::tones.clear();
  platform::set_virtual_time(0);  // the real speaker, without a runtime
  platform::install_sound_device(&kFake);
  nosound();  // silence before any tone: nothing to open
  EXPECT_EQ(FakeDevice::opens, 0);
  sound(440);
  nosound();
  sound(660);
  platform::install_sound_device(nullptr);
  platform::set_virtual_time(-1);
  EXPECT_EQ(FakeDevice::opens, 1);
  EXPECT_EQ(FakeDevice::tones, (std::vector<unsigned>{440, 0, 660}));
}

}  // namespace
}  // namespace zelca::test
