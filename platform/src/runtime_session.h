#pragma once
// What the session (session.cpp) asks of the runtime: begin ticking over a
// backend, and end.
#include <memory>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace zelca::platform::rt {

// Takes the backend and begins a session with a fresh state: a mouse driver
// at power-on, empty input and key queues, the query count and the clock at
// zero (a real clock is read), the timer running on a real clock.
void begin(std::unique_ptr<Backend> backend, const Config& config);
// Joins the timer, closes the screen, puts the terminal back, leaves the text
// screen, drops the backend and clears the session's state.
void end();
// Between begin() and end().
bool running();

// The pending interrupt is forgotten.
void clear_interrupt();

}  // namespace zelca::platform::rt
