#pragma once
// Random headless scripts for monkey runs: moves, presses, releases, clicks
// and drags over the whole screen, biased towards the desk's buttons and the
// middle of the screen where the dialogs open. No keys (a key ends the
// program) and nothing on "Quit", so a sound program is still running when
// the script ends.
#include <cstdint>
#include <string>

namespace zelca::test {

std::string MonkeyScript(uint32_t seed, int events);

}  // namespace zelca::test
