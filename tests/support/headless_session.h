#pragma once
// A headless session for in-process tests: starts the runtime with a script
// given as text, opens the graphics screen, stops the runtime at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/graphics.h"
#include "platform/regs.h"
#include "platform/runtime.h"

namespace zelca::test {

struct HeadlessSession {
  explicit HeadlessSession(const std::string& script, bool open_screen = true, bool no_mouse = false) {
    platform::Config c;
    c.backend = platform::BackendKind::Headless;
    c.script_text = script;
    c.no_mouse = no_mouse;
    ok = platform::start(c, &error, &exit_code);
    // As the program does: the driver's reset before the screen opens (a
    // reset afterwards would clear what the script has done by then).
    REGS r{};
    if (ok) int86(0x33, &r, &r);
    if (ok && open_screen) {
      int gd = 9, gm = 2;
      initgraph(&gd, &gm, "");
    }
  }
  ~HeadlessSession() { platform::stop(); }
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  bool ok = false;
  std::string error;
  int exit_code = -1;
};

// Calls f (which queries the driver or the keyboard) until it returns true,
// at most max_calls times; true when it did.
template <class F>
bool poll_until(F f, uint64_t max_calls = 2'000'000) {
  for (uint64_t i = 0; i < max_calls; ++i)
    if (f()) return true;
  return false;
}

}  // namespace zelca::test
