// The window backend's X error handlers.
#include "sdl_x11.h"

#include <atomic>
#include <cstring>

#include "platform/runtime.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZELCA_WITH_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#define ZELCA_SDL_X11 1
#endif

namespace zelca::platform {

#if ZELCA_SDL_X11

namespace {

std::atomic<unsigned long> g_window{0};  // the watched X window (0: none)
std::atomic<bool> g_lost{false};         // it was destroyed by someone else
std::atomic<bool> g_reported{false};     // and that has been reported
// A window that was destroyed by someone else: SDL's later calls on it
// (presenting, destroying it) fail harmlessly.
std::atomic<unsigned long> g_dead{0};
XErrorHandler g_previous = nullptr;

// The connection is gone: Xlib does not let this handler return.
int on_io_error(Display*) { end_at_once("the display connection was lost", 1); }

int on_error(Display* display, XErrorEvent* error) {
  const bool about_window = error->error_code == BadWindow || error->error_code == BadDrawable;
  const unsigned long window = g_window.load();
  if (about_window && window != 0 && error->resourceid == window) {
    g_dead = window;
    g_lost = true;
    return 0;
  }
  if (about_window && error->resourceid == g_dead.load()) return 0;
  // An event sent to another client's window that has gone in the meantime
  // (a reply to a request of a client that ended): nothing of ours is lost.
  if (about_window && error->request_code == X_SendEvent) return 0;
  return g_previous != nullptr ? g_previous(display, error) : 0;
}

bool on_x11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace

void watch_x11_display() {
  static bool installed = false;
  if (installed || !on_x11()) return;
  installed = true;
  g_previous = XSetErrorHandler(on_error);
  XSetIOErrorHandler(on_io_error);
  // The window's destruction arrives as a window-system event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void watch_x11_window(SDL_Window* window) {
  g_lost = false;
  g_reported = false;
  unsigned long id = 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && on_x11() && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    id = info.info.x11.window;
  g_window = id;
}

bool x11_window_lost(const SDL_Event* event) {
  const unsigned long window = g_window.load();
  if (window == 0) return false;
  if (event != nullptr && event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr &&
      event->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == window) {
      g_dead = window;
      g_lost = true;
    }
  }
  if (!g_lost || g_reported) return false;
  g_reported = true;
  return true;
}

bool x11_window_was_lost() { return g_dead.load() != 0; }

#else

bool x11_window_was_lost() { return false; }
void watch_x11_display() {}
void watch_x11_window(SDL_Window*) {}
bool x11_window_lost(const SDL_Event*) { return false; }

#endif

}  // namespace zelca::platform
