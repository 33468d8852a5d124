#pragma once
// The runtime's core, shared by the driver, the keyboard and the backends:
// the query tick, the session's backend and clock, quitting.
//
// Every driver query and every keyboard query starts with tick(). The common
// case is one increment and one relaxed atomic load; the slow tick runs when
// the tick is due (every millisecond of real time, at every query on the
// virtual clock, at every query while the program idles or is being asked
// to quit). A real-clock build without threads (the web page) has no timer:
// the slow tick counts the queries and does its work every 64th.
#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace zelca::platform::rt {

extern uint64_t g_queries;
extern std::atomic<bool> g_tick_due;

void slow_tick();

inline void tick() {
  ++g_queries;
  if (g_tick_due.load(std::memory_order_relaxed)) slow_tick();
}

// The backend in use, or nullptr when the runtime has not been started.
Backend* backend();
// True while the backend's screen is open (between initgraph and closegraph).
bool screen_open();

// Config::no_mouse of the running session (false when not started).
bool no_mouse();

// The runtime's clock (virtual when headless).
uint64_t clock_us();

// The driver set the pointer: drops queued motion (and host motion not yet
// pumped on a real clock).
void drop_queued_motion();

// SIGINT/SIGTERM during a session: the process's signal handler (signals.h)
// puts the terminal back and sets a flag; the next tick turns it into a
// Quit. Hooked in by start() and by the first raw terminal read.
void ensure_signal_handlers();
extern volatile std::sig_atomic_t g_interrupt;  // set by the signal handler
inline bool interrupt_pending() { return g_interrupt != 0; }

// Set once the session has failed or has been asked to end (cleared when a
// session begins or ends): with the interrupt flag, all that the check of
// every query reads while the session goes on.
extern bool g_ending;
// What check_quit does once it has something to do: throws the failure or
// the Quit, or returns when no session runs.
void check_quit_slow();
// Throws FatalError when the session has failed, QuitRequest when it has
// been asked to end (a pending interrupt counts); a no-op otherwise.
inline void check_quit() {
  if (g_ending || interrupt_pending()) check_quit_slow();
}

// The headless backend ends the session with a script failure: throws
// FatalError with the message ("script:LINE: what") and exit code 2, and
// every later query throws it again.
[[noreturn]] void script_failure(const std::string& message);

}  // namespace zelca::platform::rt
