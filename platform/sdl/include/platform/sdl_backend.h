#pragma once
// The desktop window backend: a 640 by 480 window, scaled by a whole number,
// that shows the screen in its exact colours, draws the mouse pointer over it
// and turns the host's mouse, keyboard and window events into HostEvents.

namespace zelca::platform {

// Registers the window backend for BackendKind::Window. Call before start().
// The display is opened in start(): with no display, start() fails with one
// line that says so and suggests --headless.
void install_sdl_backend();

}  // namespace zelca::platform
