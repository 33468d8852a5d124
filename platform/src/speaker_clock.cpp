// The speaker, delay and clock of the PC services.
#include "platform/speaker_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "runtime_internal.h"

namespace zelca::platform {
namespace {

struct Speaker {
  const SoundDevice* device = nullptr;
  int device_state = 0;  // 0 not opened yet, 1 open, -1 failed to open
  unsigned frequency = 0;
  uint64_t started_ms = 0;  // virtual time the current tone began
  uint64_t virtual_ms = 0;
  std::vector<RecordedTone> tones;
  int virtual_mode = -1;
};

Speaker& speaker() {
  static Speaker s;
  return s;
}

bool fixed = false;
ClockDate fixed_date{};
ClockTime fixed_time{};

bool virtual_time() {
  const Speaker& s = speaker();
  if (s.virtual_mode >= 0) return s.virtual_mode == 1;
  Backend* b = rt::backend();
  return b != nullptr && b->virtual_clock();
}

void device_tone(unsigned frequency) {
  Speaker& s = speaker();
  if (s.device == nullptr) return;
  if (frequency == 0 && s.device_state != 1) return;  // silence needs no device opened
  if (s.device_state == 0) s.device_state = s.device->open() ? 1 : -1;
  if (s.device_state == 1) s.device->tone(frequency);
}

void end_recorded_tone() {
  Speaker& s = speaker();
  if (s.frequency != 0) s.tones.push_back({s.frequency, s.virtual_ms - s.started_ms});
  s.frequency = 0;
}

}  // namespace

void install_sound_device(const SoundDevice* device) {
  Speaker& s = speaker();
  if (s.device != nullptr && s.device_state == 1) s.device->close();
  s.device = device;
  s.device_state = 0;
}

const std::vector<RecordedTone>& recorded_tones() { return speaker().tones; }
uint64_t virtual_delay_ms() { return speaker().virtual_ms; }
void clear_recorded_tones() {
  Speaker& s = speaker();
  s.tones.clear();
  s.frequency = 0;
  s.virtual_ms = 0;
  s.started_ms = 0;
}

void set_fixed_clock(const ClockDate& d, const ClockTime& t) {
  fixed = true;
  fixed_date = d;
  fixed_time = t;
}
void clear_fixed_clock() { fixed = false; }
void set_virtual_time(int mode) { speaker().virtual_mode = mode; }

}  // namespace zelca::platform

namespace zelca {

using platform::speaker;

void sound(unsigned frequency) {
  if (frequency == 0) {
    nosound();
    return;
  }
  if (platform::virtual_time()) {
    platform::Speaker& s = speaker();
    if (s.frequency == frequency) return;  // the same tone sounds on
    platform::end_recorded_tone();
    s.frequency = frequency;
    s.started_ms = s.virtual_ms;
    return;
  }
  platform::device_tone(frequency);
}

void nosound() {
  if (platform::virtual_time()) {
    platform::end_recorded_tone();
    return;
  }
  platform::device_tone(0);
}

void delay(unsigned milliseconds) {
  if (platform::virtual_time()) {
    speaker().virtual_ms += milliseconds;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void getdate(ClockDate* d) {
  if (platform::fixed) {
    *d = platform::fixed_date;
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  d->year = tm.tm_year + 1900;
  d->day = tm.tm_mday;
  d->month = tm.tm_mon + 1;
}

void gettime(ClockTime* t) {
  if (platform::fixed) {
    *t = platform::fixed_time;
    return;
  }
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  t->hour = tm.tm_hour;
  t->minute = tm.tm_min;
  t->second = tm.tm_sec;
  t->hundredth = static_cast<int>(ts.tv_nsec / 10000000);
}

}  // namespace zelca
