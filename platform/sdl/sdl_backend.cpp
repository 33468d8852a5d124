// The window backend: SDL2 video and input glue for the platform runtime.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/frame_renderer.h"
#include "platform/runtime.h"
#include "sdl_keys.h"
#include "sdl_window.h"
#include "sdl_x11.h"

namespace zelca::platform {

namespace {

bool has_value(const char* s) { return s != nullptr && *s != '\0'; }

std::string no_display_error(const char* sdl_error) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string sdl = has_value(sdl_error) ? std::string("SDL: ") + sdl_error : "";
  std::string error = "cannot open a window: ";
  if (!has_value(display) && !has_value(wayland))
    error += "no display (DISPLAY is not set" + (sdl.empty() ? "" : "; " + sdl) + ")";
  else
    error += std::string("the display ") + (has_value(display) ? "DISPLAY=" : "WAYLAND_DISPLAY=") +
             (has_value(display) ? display : wayland) + " cannot be used" + (sdl.empty() ? "" : " (" + sdl + ")");
  return error + "; run with --headless for no window";
}

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(int requested_scale) : requested_scale_(requested_scale) {}
  ~SdlBackend() override {
    close_screen();
    if (fallback_ != nullptr) SDL_FreeSurface(fallback_);
    // Only video: the speaker's audio may still be in use. After a window
    // destroyed by another client, the connections are left for the
    // process's end to drop: closing them would report errors about it.
    if (!x11_window_was_lost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool virtual_clock() const override { return false; }

  bool open_screen(std::string* error) override {
    if (window_ != nullptr) return true;
    SDL_Rect usable{0, 0, Screen::kWidth, Screen::kHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
      // Nothing known of the display: a requested scale stands as it is.
      usable = {0, 0, Screen::kWidth * std::max(requested_scale_, 1), Screen::kHeight * std::max(requested_scale_, 1)};
    }
    scale_ = fit_scale(requested_scale_, usable.w, usable.h);
    if (requested_scale_ >= 1 && scale_ != requested_scale_) {
      // A window larger than the display would hide part of the desktop.
      std::fprintf(stderr, "%s: --scale %d does not fit the display (%d by %d): using --scale %d\n",
                   program_invocation_short_name, requested_scale_, usable.w, usable.h, scale_);
    }
    window_ = SDL_CreateWindow("ZELCA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Screen::kWidth * scale_,
                               Screen::kHeight * scale_, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
      if (error != nullptr) *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    if (SDL_GetWindowSurface(window_) == nullptr) {
      if (error != nullptr) *error = std::string("cannot draw into the window: ") + SDL_GetError();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    watch_x11_window(window_);
    // The pointer is drawn over the picture where the driver has it; the
    // host's own cursor would be a second one, not always in the same place.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    renderer_.reset();
    return true;
  }

  void close_screen() override {
    if (window_ == nullptr) return;
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    // Events of the window that is gone mean nothing to the next one.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    watch_x11_window(nullptr);
  }

  void pump(std::vector<HostEvent>& out) override {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) translate(ev, out);
    // Destroyed by another client, seen through an error about it.
    if (x11_window_lost(nullptr)) quit(out);
  }

  void wait(std::vector<HostEvent>& out, uint64_t timeout_us) override {
    const uint64_t ms = (timeout_us + 999) / 1000;
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<uint64_t>(ms, INT_MAX)))) translate(ev, out);
    pump(out);
  }

  void present(const Screen& screen, const PointerView& pointer) override {
    if (window_ == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (surface != surface_) {
      surface_ = surface;
      renderer_.reset();
    }
    // Straight into the window's pixels when they are 32-bit (the usual
    // case); otherwise through a 32-bit surface blitted into them.
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
      if (fallback_ == nullptr || fallback_->w != surface->w || fallback_->h != surface->h) {
        if (fallback_ != nullptr) SDL_FreeSurface(fallback_);
        fallback_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        renderer_.reset();
        if (fallback_ == nullptr) return;
      }
      target = fallback_;
    }
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] = SDL_MapRGB(target->format, expand6(screen.palette[i][0] & 63), expand6(screen.palette[i][1] & 63),
                              expand6(screen.palette[i][2] & 63));
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    const uint32_t white = SDL_MapRGB(target->format, 255, 255, 255);

    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    FrameTarget frame;
    frame.pixels = static_cast<uint32_t*>(target->pixels);
    frame.pitch = target->pitch / 4;
    frame.width = target->w;
    frame.height = target->h;
    const std::vector<RowBand>& bands = renderer_.render(screen, pointer, colours, black, white, scale_, frame);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (bands.empty()) return;

    rects_.clear();
    for (const RowBand& b : bands) rects_.push_back({0, b.y0, frame.width, b.y1 - b.y0});
    if (target != surface)
      for (SDL_Rect& r : rects_) {
        SDL_Rect dst = r;
        SDL_BlitSurface(target, &r, surface, &dst);
      }
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }

  uint64_t now_us() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }

  void warp_pointer(int x, int y) override {
    if (window_ == nullptr) return;
    // The middle of the host pixels that show the screen pixel.
    SDL_WarpMouseInWindow(window_, x * scale_ + scale_ / 2, y * scale_ + scale_ / 2);
  }

  void confine_pointer(int x, int y) override {
    // Only while the window has the input focus: a window in the background
    // does not take the user's pointer.
    if (window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
    warp_pointer(x, y);
  }

 private:
  HostEvent at(int wx, int wy) const {
    HostEvent e;
    e.type = HostEvent::Type::Motion;
    e.x = static_cast<int16_t>(std::clamp(wx / scale_, 0, Screen::kWidth - 1));
    e.y = static_cast<int16_t>(std::clamp(wy / scale_, 0, Screen::kHeight - 1));
    // A window coordinate left of or above the window is negative: division
    // rounds it towards 0, and the clamp keeps it on the screen's edge.
    return e;
  }

  static void key(std::vector<HostEvent>& out, uint16_t code) {
    HostEvent e;
    e.type = HostEvent::Type::Key;
    e.key = code;
    out.push_back(e);
  }

  void translate(const SDL_Event& ev, std::vector<HostEvent>& out) {
    switch (ev.type) {
      case SDL_MOUSEMOTION: out.push_back(at(ev.motion.x, ev.motion.y)); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        uint8_t button;
        switch (ev.button.button) {
          case SDL_BUTTON_LEFT: button = 0; break;
          case SDL_BUTTON_RIGHT: button = 1; break;
          case SDL_BUTTON_MIDDLE: button = 2; break;
          default: return;
        }
        // The press or release happens where the event says, which the
        // driver has to know before the button changes.
        out.push_back(at(ev.button.x, ev.button.y));
        HostEvent e;
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? HostEvent::Type::ButtonDown : HostEvent::Type::ButtonUp;
        e.x = out.back().x;
        e.y = out.back().y;
        e.button = button;
        out.push_back(e);
        break;
      }
      case SDL_KEYDOWN:
        if (const uint16_t code = pc_key_from_keydown(ev.key.keysym.scancode, ev.key.keysym.sym, ev.key.keysym.mod))
          key(out, code);
        break;
      case SDL_TEXTINPUT:
        codes_.clear();
        cp437_from_utf8(ev.text.text, codes_);
        for (const uint16_t c : codes_) key(out, c);
        break;
      case SDL_QUIT: quit(out); break;
      case SDL_SYSWMEVENT:
        // The window destroyed by another client is a window closed.
        if (x11_window_lost(&ev)) quit(out);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE: quit(out); break;
          case SDL_WINDOWEVENT_EXPOSED:
            // The window's pixels still hold the last frame: show them again.
            if (window_ != nullptr && surface_ != nullptr) SDL_UpdateWindowSurface(window_);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            surface_ = nullptr;  // the window surface is made anew: draw all of it
            renderer_.reset();
            break;
          default: break;
        }
        break;
      default: break;
    }
  }

  static void quit(std::vector<HostEvent>& out) {
    HostEvent e;
    e.type = HostEvent::Type::Quit;
    out.push_back(e);
  }

  int requested_scale_;
  int scale_ = 1;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* fallback_ = nullptr;
  FrameRenderer renderer_;
  std::vector<SDL_Rect> rects_;
  std::vector<uint16_t> codes_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const Config& config, std::string* error) {
  // The window's pixels are written here, exactly: no GPU texture between
  // them and the display (which would also load the GL stack for nothing).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click that brings the window to the front is a click in it, too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The screen saver may run while the program waits for the user.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Ctrl+C in the terminal belongs to the runtime's own handler, which turns
  // it into a Quit; SDL's would race with it for SIGINT.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the drivers for the display the environment names are asked (with
  // none named, X11, or the console's KMS/DRM where there is a graphics
  // device): the others would write their own complaints to stderr, or
  // pretend with an invisible screen. SDL_VIDEODRIVER overrides the choice.
  const bool chosen = has_value(std::getenv("SDL_VIDEODRIVER"));
  if (!chosen) {
    const char* drivers = "x11";
    if (has_value(std::getenv("WAYLAND_DISPLAY")))
      drivers = has_value(std::getenv("DISPLAY")) ? "x11,wayland" : "wayland";
    else if (!has_value(std::getenv("DISPLAY")) && access("/dev/dri", F_OK) == 0) drivers = "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  }
  const int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (!chosen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (failed != 0) {
    if (error != nullptr) *error = no_display_error(SDL_GetError());
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!chosen && driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    if (error != nullptr) *error = no_display_error("only an invisible screen is available");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // A lost display ends the program with one line instead of Xlib's exit().
  watch_x11_display();
  return std::make_unique<SdlBackend>(config.scale);
}

void install_sdl_backend() { install_backend(BackendKind::Window, &make_sdl_backend); }

}  // namespace zelca::platform
