#pragma once
// What a backend provides to the platform runtime. A backend is thin glue:
// it opens and closes the host's screen, delivers host events in order,
// presents frames and tells the time. Everything else (the screen's pixels,
// the mouse driver, the key queue, pacing) is the runtime's core.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace zelca::platform {

// One event from the host, in program coordinates (0..639, 0..479).
struct HostEvent {
  enum class Type : uint8_t { Motion, ButtonDown, ButtonUp, Key, Quit };
  Type type = Type::Motion;
  int16_t x = 0, y = 0;  // Motion: the new pointer position
  uint8_t button = 0;    // ButtonDown/Up: 0 left, 1 right, 2 middle
  // Key: a PC key code: 1..255 for a character (code page 437) or control
  // key (8 Backspace, 9 Tab, 13 Enter, 27 Escape), or 0x100 + scan code for
  // an extended key (0x100 + 59 for F1, 0x100 + 72 for the up arrow).
  uint16_t key = 0;
};

// The pointer as the driver shows it.
struct PointerView {
  bool visible = false;
  int x = 0, y = 0;
};

// The driver's pointer now, for a backend that shows the screen between the
// runtime's presents (the web page, when it hands the browser its turn).
PointerView pointer_view();

// The area the driver holds the pointer in: its range, within the screen.
// Narrower than the screen while a dialog or a run confines the pointer.
struct PointerRange {
  int min_x = 0, max_x = Screen::kWidth - 1;
  int min_y = 0, max_y = Screen::kHeight - 1;
};
PointerRange pointer_range();

class Backend {
 public:
  virtual ~Backend() = default;
  // True when the clock is virtual (headless): the runtime then ticks at
  // every query instead of every millisecond of real time.
  virtual bool virtual_clock() const = 0;
  // initgraph: show the 640 by 480 screen. False, with *error set, on failure.
  virtual bool open_screen(std::string* error) = 0;
  // textmode/closegraph: the screen goes away.
  virtual void close_screen() = 0;
  // Appends the host events that are waiting, in order, without waiting.
  virtual void pump(std::vector<HostEvent>& out) = 0;
  // Waits until a host event arrives or timeout_us passes, then appends like pump.
  virtual void wait(std::vector<HostEvent>& out, uint64_t timeout_us) = 0;
  // Shows the screen with the pointer over it (never drawn into the pixels).
  virtual void present(const Screen& screen, const PointerView& pointer) = 0;
  // Monotonic microseconds (virtual when virtual_clock()).
  virtual uint64_t now_us() = 0;
  // The program set the pointer position: move the host's pointer there too.
  virtual void warp_pointer(int x, int y) = 0;
  // The driver held a host motion back at the edge of its range (a dialog
  // or a run confines the pointer): bring the host's pointer to (x, y),
  // where the driver has it, so that the next motion in any direction moves
  // the drawn pointer at once. A host pointer that cannot be moved, or a
  // window without the input focus, leaves it alone (the default).
  virtual void confine_pointer(int x, int y) {
    (void)x;
    (void)y;
  }
};

}  // namespace zelca::platform

#include <memory>

namespace zelca::platform {
struct Config;
// A factory that cannot make its backend (no display for a window) returns
// null and sets *error to one line that says why and what to do instead;
// start() passes that line on as its own error.
using BackendFactory = std::unique_ptr<Backend> (*)(const Config& config, std::string* error);
// Every backend registers its factory here, before start(): the core's
// headless backend from the start (its failures are the script's: exit code
// 2), the SDL window and the web page when the program installs them, a
// test's host as BackendKind::Custom. A factory that fails makes start()
// fail with its line and failure_exit_code. A null factory unregisters.
enum class BackendKind;
void install_backend(BackendKind kind, BackendFactory factory, int failure_exit_code = 1);
}  // namespace zelca::platform
