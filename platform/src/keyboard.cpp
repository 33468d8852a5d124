// getch and kbhit: from the key queue while the graphics screen is open,
// from the terminal otherwise.
#include "platform/console.h"
#include "input_queue.h"
#include "runtime_internal.h"
#include "terminal.h"

namespace zelca {

int kbhit() {
  platform::rt::tick();
  if (platform::rt::screen_open()) return platform::input::keys().empty() ? 0 : 1;
  platform::rt::check_quit();
  return platform::term::key_waiting() ? 1 : 0;
}

int getch() {
  platform::rt::tick();
  if (!platform::rt::screen_open()) {
    platform::rt::check_quit();
    return platform::term::read_key();
  }
  std::deque<int>& keys = platform::input::keys();
  while (keys.empty()) platform::rt::tick();
  const int c = keys.front();
  keys.pop_front();
  return c;
}

}  // namespace zelca
