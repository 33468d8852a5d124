#pragma once
// The window backend on X11: what it does when the connection to the X
// server or its window goes away underneath SDL. Without this, Xlib's own
// handlers end the process through exit(), whose destructors then wait for
// a timer thread that is no longer woken: the program hangs.
#include <SDL.h>
#include <SDL_syswm.h>

namespace zelca::platform {

// Installs the X error handlers once, when SDL's video driver is x11: a lost
// connection (the server stopped, or another client killed it) ends the
// program at once with "the display connection was lost" and exit code 1;
// an error about the watched window, which another client destroyed, marks
// it lost. Other errors go to the handler that was there before.
void watch_x11_display();

// The window whose loss is watched (nullptr: none).
void watch_x11_window(SDL_Window* window);

// True when the watched window has been destroyed by someone else, either
// seen as its destruction event (SDL_SYSWMEVENT) or as an error about it.
bool x11_window_lost(const SDL_Event* event);

// A window of this process has been destroyed by someone else. SDL's second
// connection to the server may still hold requests about it, whose errors
// would reach Xlib's default handler (which ends the process) once SDL has
// put that handler back while it closes its connections.
bool x11_window_was_lost();

}  // namespace zelca::platform
