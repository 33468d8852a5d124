// The web backend: the screen on a 2D canvas of the page, the page's mouse
// and keyboard as host events. The program's busy loops run unchanged; the
// backend hands control back to the browser from inside the driver's polls
// (with Asyncify) about every 16 ms, presents the screen then, and takes the
// events the page has queued meanwhile.
#include "platform/web_backend.h"

#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/frame_renderer.h"
#include "platform/runtime.h"
#include "platform/screen.h"

// --- The page's side -------------------------------------------------------
// The page (web/zelca-page.js) keeps Module.zelcaHost: the canvas, the event
// queue its listeners fill, and what it shows around the canvas.

// The bodies of these blocks are JavaScript, laid out as such.
// clang-format off
// The screen opened (1) or closed (0).
EM_JS(void, zelca_web_screen, (int open), {
  if (Module.zelcaHost) Module.zelcaHost.screen(open !== 0);
});

// Copies host rows [y0, y1) of the 640-pixel-wide RGBA frame at `pixels`
// onto the canvas; the pointer as drawn into the frame is reported along.
EM_JS(void, zelca_web_put_rows,
      (const uint8_t* pixels, int y0, int y1, int pointer_visible, int px, int py), {
  const host = Module.zelcaHost;
  if (!host) return;
  const w = 640;
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels + y0 * w * 4, (y1 - y0) * w * 4);
  host.putRows(new ImageData(bytes, w, y1 - y0), y0, pointer_visible !== 0, px, py);
});

// The area the driver holds the pointer in, after every present: while it
// is narrower than the screen the page follows the host's motion once the
// hand has gone beyond it (the page cannot move the host's pointer).
EM_JS(void, zelca_web_pointer_range, (int min_x, int max_x, int min_y, int max_y), {
  if (Module.zelcaHost) Module.zelcaHost.pointerRange(min_x, max_x, min_y, max_y);
});

// The driver put the pointer at (x, y): the program set it (held 0), or a
// motion went beyond the area that holds it (held 1).
EM_JS(void, zelca_web_pointer_at, (int x, int y, int held), {
  if (Module.zelcaHost) Module.zelcaHost.pointerAt(x, y, held !== 0);
});

// Moves up to `max` queued events into `out`, five 32-bit numbers each:
// type (0 motion, 1 button down, 2 button up, 3 key), x, y, button, key.
// Returns the number of events moved.
EM_JS(int, zelca_web_take_events, (int32_t* out, int max), {
  const host = Module.zelcaHost;
  if (!host) return 0;
  const q = host.events;
  const n = Math.min(max, Math.floor(q.length / 5));
  if (n === 0) return 0;
  HEAP32.set(q.slice(0, n * 5), out >> 2);
  q.splice(0, n * 5);
  return n;
});

// Lets the browser run: its events, its painting. Returns as soon as the
// browser has handled what is waiting (a message to itself rather than a
// timer, which browsers hold back to 4 ms when timers chain). In a hidden
// page it sleeps 16 ms, so the browser's throttling of hidden pages' timers
// slows the program down instead of letting it spin.
EM_ASYNC_JS(void, zelca_web_yield, (), {
  await new Promise((resume) => {
    if (document.hidden) {
      setTimeout(resume, 16);
      return;
    }
    const ch = Module.zelcaYieldChannel || (Module.zelcaYieldChannel = new MessageChannel());
    ch.port1.onmessage = () => resume();
    ch.port2.postMessage(0);
  });
});

// Sleeps up to `ms`, or until the page queues an event (it calls
// Module.zelcaHost.wake()).
EM_ASYNC_JS(void, zelca_web_wait, (int ms), {
  const host = Module.zelcaHost;
  await new Promise((resume) => {
    let timer = 0;
    const done = () => {
      clearTimeout(timer);
      if (host) host.wake = null;
      resume();
    };
    timer = setTimeout(done, ms);
    if (host) host.wake = done;
  });
});
// clang-format on

namespace zelca::platform {

namespace {

// The runtime, which has no timer thread in the page, runs its slow tick
// every 64 polls on the real clock; it paces runs, presents frames and
// blocks in wait() while the program idles, as for the window. The program
// runs this long between two visits to the browser (one display refresh).
constexpr double kBusySliceMs = 16.0;

constexpr int kEventWords = 5;
constexpr int kEventBatch = 64;

class WebBackend final : public Backend {
 public:
  WebBackend() : frame_(static_cast<size_t>(Screen::kWidth) * Screen::kHeight, 0) {}
  ~WebBackend() override { close_screen(); }

  bool virtual_clock() const override { return false; }

  bool open_screen(std::string*) override {
    open_ = true;
    renderer_.reset();
    zelca_web_screen(1);
    slice_start_ = emscripten_get_now();
    return true;
  }

  void close_screen() override {
    if (!open_) return;
    present_frame();
    open_ = false;
    zelca_web_screen(0);
  }

  // The runtime's slow tick: it comes every so many polls already.
  void pump(std::vector<HostEvent>& out) override {
    if (emscripten_get_now() - slice_start_ >= kBusySliceMs) visit_browser(out);
  }

  void wait(std::vector<HostEvent>& out, uint64_t timeout_us) override {
    present_frame();
    // Whole milliseconds, rounded up, so that a wait is never a busy yield.
    const uint64_t ms = (timeout_us + 999) / 1000;
    zelca_web_wait(static_cast<int>(ms > 1000 ? 1000 : ms));
    take_events(out);
    slice_start_ = emscripten_get_now();
  }

  void present(const Screen&, const PointerView&) override { present_frame(); }

  uint64_t now_us() override { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

  // A page cannot move the host's pointer. The page is told where the driver
  // put it: after a motion beyond a confining range it follows the host's
  // motion from there; otherwise the next host motion brings the driver's
  // pointer back under the hand.
  void warp_pointer(int x, int y) override { zelca_web_pointer_at(x, y, 0); }
  void confine_pointer(int x, int y) override { zelca_web_pointer_at(x, y, 1); }

 private:
  void visit_browser(std::vector<HostEvent>& out) {
    present_frame();
    zelca_web_yield();
    take_events(out);
    slice_start_ = emscripten_get_now();
  }

  void take_events(std::vector<HostEvent>& out) {
    int32_t words[kEventBatch * kEventWords];
    for (;;) {
      const int n = zelca_web_take_events(words, kEventBatch);
      for (int i = 0; i < n; ++i) {
        const int32_t* w = &words[i * kEventWords];
        HostEvent e;
        switch (w[0]) {
          case 0: e.type = HostEvent::Type::Motion; break;
          case 1: e.type = HostEvent::Type::ButtonDown; break;
          case 2: e.type = HostEvent::Type::ButtonUp; break;
          case 3: e.type = HostEvent::Type::Key; break;
          default: continue;
        }
        e.x = static_cast<int16_t>(w[1] < 0 ? 0 : (w[1] >= Screen::kWidth ? Screen::kWidth - 1 : w[1]));
        e.y = static_cast<int16_t>(w[2] < 0 ? 0 : (w[2] >= Screen::kHeight ? Screen::kHeight - 1 : w[2]));
        e.button = static_cast<uint8_t>(w[3] < 0 || w[3] > 2 ? 3 : w[3]);
        e.key = static_cast<uint16_t>(w[4]);
        out.push_back(e);
      }
      if (n < kEventBatch) return;
    }
  }

  void present_frame() {
    if (!open_) return;
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
      const uint32_t r = expand6(g_screen.palette[i][0] & 63);
      const uint32_t g = expand6(g_screen.palette[i][1] & 63);
      const uint32_t b = expand6(g_screen.palette[i][2] & 63);
      colours[i] = r | (g << 8) | (b << 16) | 0xFF000000u;  // RGBA bytes in memory
    }
    FrameTarget target;
    target.pixels = frame_.data();
    target.pitch = Screen::kWidth;
    target.width = Screen::kWidth;
    target.height = Screen::kHeight;
    const PointerView pointer = pointer_view();
    const std::vector<RowBand>& bands =
        renderer_.render(g_screen, pointer, colours, 0xFF000000u, 0xFFFFFFFFu, 1, target);
    for (const RowBand& b : bands)
      zelca_web_put_rows(reinterpret_cast<const uint8_t*>(frame_.data()), b.y0, b.y1, pointer.visible ? 1 : 0,
                         pointer.x, pointer.y);
    const PointerRange range = pointer_range();
    zelca_web_pointer_range(range.min_x, range.max_x, range.min_y, range.max_y);
  }

  bool open_ = false;
  double slice_start_ = 0;
  std::vector<uint32_t> frame_;
  FrameRenderer renderer_;
};

std::unique_ptr<Backend> make_web_backend(const Config&, std::string*) { return std::make_unique<WebBackend>(); }

}  // namespace

void install_web_backend() {
  install_backend(BackendKind::Web, &make_web_backend);
  // The program asks for its window; in the page, the canvas is that window.
  install_backend(BackendKind::Window, &make_web_backend);
}

}  // namespace zelca::platform
