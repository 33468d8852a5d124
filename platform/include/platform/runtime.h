#pragma once
// The platform runtime: which backend shows the screen and delivers input,
// and how the program's busy loops are kept exact and cheap on a modern
// machine. Every query of the mouse driver (int86 0x33) and of the keyboard
// (kbhit, getch) passes through the runtime's tick, which pumps host events
// into the driver, presents frames and sleeps while the program waits.
#include <cstdint>
#include <string>

#include "platform/fatal_error.h"

namespace zelca::platform {

// Window: the desktop's (or the page's canvas); Headless: no screen, a
// virtual clock, scripted input; Web: the page's; Custom: a backend the
// program brings itself (a test's or a benchmark's host).
enum class BackendKind { Window, Headless, Web, Custom };
constexpr int kBackendKinds = 4;

// How fast a run goes in a window (see pace_generation).
struct Speed {
  enum class Mode { Display, PerSecond, Max };
  Mode mode = Mode::Display;
  uint32_t per_second = 0;  // for Mode::PerSecond
};

struct Config {
  BackendKind backend = BackendKind::Window;
  int scale = 0;            // window: 0 = the largest integer scale that fits the display
  std::string script_path;  // headless: the input script (empty: no input)
  std::string script_text;  // headless: the script itself, when not read from a file
  bool no_mouse = false;    // headless: the driver reports no mouse (zero buttons)
  Speed speed;
};

// Starts the platform with a backend. On failure (no display for a window, a
// script that cannot be read or parsed) returns false and sets *error to one
// line that says what is wrong; the caller prints it and exits non-zero.
// A script error has the form "script:LINE: message" and asks for exit code 2
// (see *exit_code).
bool start(const Config& config, std::string* error, int* exit_code);
// Closes whatever is open; restores the terminal. Safe to call twice.
void stop();
bool started();

// Thrown from a driver or keyboard query when the user has asked the program
// to end from outside it: the window was closed, Ctrl+C was pressed in the
// terminal, or the headless script ended. The program catches it at the top
// and ends as "Quit" does.
struct QuitRequest {
  const char* why;
};

// FatalError (platform/fatal_error.h) is thrown from a driver or keyboard
// query, or from initgraph, when the session cannot go on: a headless script
// failed ("script:LINE: what": a screenshot that cannot be written, a wait
// for idle that never ends) or the screen could not open. Every later query
// throws it again. The program's top level ends the session (stop), prints
// the message after its own name and exits with exit_code.

// Ends the process at once, for a backend whose host gives it no way back
// (the window system's callback for a lost connection must not return):
// standard output flushed, the terminal and the text screen put back as
// the ending signals do, "PROGRAM: message" on standard error, then
// _exit(exit_code). No destructor runs, so none can wait on a thread that
// will never answer.
[[noreturn]] void end_at_once(const char* message, int exit_code);

// The one place where a run is paced. Called once after every generation the
// run has drawn. Window, Speed::Display: returns at the next display refresh
// (about 60 a second), presenting the generation. Speed::PerSecond: returns
// when 1/N s has passed since the previous call. Speed::Max and headless:
// returns at once (the window still shows the newest generation at each
// refresh). Input is pumped while it waits.
void pace_generation();

// For tests and the headless script: the number of driver and keyboard
// queries so far, and the runtime's clock in microseconds (virtual when headless).
uint64_t query_count();
uint64_t now_us();

}  // namespace zelca::platform
