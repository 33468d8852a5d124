// The speaker over SDL2 audio: a square wave at the frequency the program
// asks for, opened the first time a tone sounds.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/speaker_clock.h"

namespace zelca::platform {
namespace {

constexpr int kRate = 44100;
constexpr int16_t kAmplitude = 3000;  // about a tenth of full scale

std::atomic<unsigned> g_frequency{0};
SDL_AudioDeviceID g_device = 0;
uint64_t g_phase = 0;  // in 1/kRate-periods times frequency, kept by the audio thread

void fill(void*, Uint8* stream, int len) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int samples = len / static_cast<int>(sizeof(int16_t));
  const unsigned f = g_frequency.load(std::memory_order_relaxed);
  for (int i = 0; i < samples; ++i) {
    if (f == 0) {
      out[i] = 0;
      continue;
    }
    // The phase runs over 0..2*kRate per period: the first half high, the second low.
    g_phase = (g_phase + 2ull * f) % (2ull * kRate);
    out[i] = g_phase < static_cast<uint64_t>(kRate) ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  }
}

// The sound libraries under SDL report a missing device on stderr, which
// would land in the middle of a text screen: stderr is muted while the
// device opens.
class MutedStderr {
 public:
  MutedStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~MutedStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  MutedStderr(const MutedStderr&) = delete;
  MutedStderr& operator=(const MutedStderr&) = delete;

 private:
  int saved_ = -1;
};

bool open_audio() {
  MutedStderr muted;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = fill;
  SDL_AudioSpec have{};
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

void tone(unsigned frequency) {
  // Above half the sample rate a square wave only aliases: such tones are silent.
  g_frequency.store(frequency < kRate / 2 ? frequency : 0, std::memory_order_relaxed);
}

void close_audio() {
  if (g_device != 0) {
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

const SoundDevice kSdlAudio{open_audio, tone, close_audio};

}  // namespace

void install_sdl_audio() { install_sound_device(&kSdlAudio); }

}  // namespace zelca::platform
