#pragma once
// The PC's speaker, pause and clock: sound, nosound, delay, getdate, gettime.
//
// The speaker sounds through the machine's audio when a sound device has been
// installed (the window backend library provides one over SDL2) and the
// device opens; otherwise tones are silent and only timed. Under the headless
// runtime nothing sounds and nothing sleeps: delay advances a virtual clock
// and every tone is recorded, with its frequency and length, for tests.
#include <cstdint>
#include <vector>

namespace zelca {

// Starts the speaker at frequency hertz (0: silence).
void sound(unsigned frequency);
void nosound();
// Waits milliseconds.
void delay(unsigned milliseconds);

struct ClockDate {
  int year;   // in full, e.g. 2026
  int day;    // 1..31
  int month;  // 1..12
};
struct ClockTime {
  int hour;       // 0..23
  int minute;     // 0..59
  int second;     // 0..59
  int hundredth;  // 0..99
};
// Today's date and the time of day from the system clock, in local time.
void getdate(ClockDate* d);
void gettime(ClockTime* t);

}  // namespace zelca

namespace zelca::platform {

// A sound device: start sounding a tone (frequency > 0) or fall silent
// (frequency 0). open is called before the first tone; false when there is
// no audio, and the device is not asked again.
struct SoundDevice {
  bool (*open)();
  void (*tone)(unsigned frequency);
  void (*close)();
};
void install_sound_device(const SoundDevice* device);  // nullptr: none
// The SDL2 sound device (defined in the window backend library,
// zelca_platform_sdl; call it before the first tone to use the machine's audio).
void install_sdl_audio();

// A tone as the headless runtime recorded it: frequency and length in
// virtual milliseconds (the delays that passed while it sounded).
struct RecordedTone {
  unsigned frequency;
  uint64_t milliseconds;
};
const std::vector<RecordedTone>& recorded_tones();
uint64_t virtual_delay_ms();  // the total of the delays under the headless runtime
void clear_recorded_tones();

// Test seams. Fixes what getdate and gettime report (until cleared).
void set_fixed_clock(const ClockDate& d, const ClockTime& t);
void clear_fixed_clock();
// Forces the virtual (recording, non-sleeping) speaker and delay on or off
// regardless of the runtime: 1 on, 0 off, -1 follow the runtime (default).
void set_virtual_time(int mode);

}  // namespace zelca::platform
