// The runtime core: the query tick, the timer that makes it due, idle
// detection, presenting frames and pacing a run.
#include "platform/runtime.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "input_queue.h"
#include "mouse_driver.h"
#include "platform/backend.h"
#include "platform/screen.h"
#include "platform/textscreen.h"
#include "runtime_hooks.h"
#include "runtime_internal.h"
#include "runtime_session.h"
#include "terminal.h"

namespace zelca::platform {

namespace rt {
uint64_t g_queries = 0;
std::atomic<bool> g_tick_due{false};
bool g_ending = false;
}  // namespace rt

namespace {

constexpr uint64_t kPresentGapUs = 16'000;  // at most ~60 frames a second
constexpr uint64_t kIdleAfterUs = 20'000;   // quiet polling before blocking
constexpr uint64_t kIdleWaitUs = 100'000;   // longest block while idle
constexpr uint64_t kFrameUs = 16'667;       // pace: one display refresh

// A build without threads (the web page) has no timer to set the tick flag:
// on the real clock the flag stays set and the queries are counted, so that
// every kPollsPerTick-th query runs the slow tick (every query while idle,
// which blocks in the backend's wait).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kTimerThread = false;
#else
constexpr bool kTimerThread = true;
#endif
constexpr uint32_t kPollsPerTick = 64;

// The 1 ms timer of the real-clock backends. While the program idles it
// sleeps; leaving idle wakes it at once.
class Timer {
 public:
  void start() {
    stop_ = false;
    slow_ = false;
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  void set_slow(bool slow) {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      slow_ = slow;
    }
    if (!slow) cv_.notify_one();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(m_);
    while (!stop_) {
      if (slow_) {
        // Idle: the program blocks in the backend's wait and keeps the tick
        // due itself, so the timer sleeps until the program is busy again.
        cv_.wait(lock, [this] { return stop_ || !slow_; });
      } else {
        cv_.wait_for(lock, std::chrono::microseconds(1'000), [this] { return stop_ || slow_; });
      }
      rt::g_tick_due.store(true, std::memory_order_relaxed);
    }
  }

  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool slow_ = false;
};

// Everything a session knows, reset as a whole when one begins or ends.
struct SessionState {
  Config config;
  bool virtual_clock = true;
  uint64_t clock = 0;  // the virtual clock, or the last real reading
  bool screen_open = false;
  const char* quit_why = nullptr;     // set: every query throws QuitRequest
  std::optional<FatalError> failure;  // set: every query throws it
  std::vector<HostEvent> scratch;     // what one pump or wait delivered

  // Frames.
  bool ever_presented = false;
  uint64_t last_present_us = 0;
  uint64_t presented_changes = 0;
  PointerView presented_pointer;

  // Idle detection (real clock).
  bool input_arrived = false;
  uint64_t seen_changes = 0;
  uint64_t last_activity_us = 0;
  bool idle = false;

  // Pacing.
  uint64_t pace_deadline = 0;

  // Without a timer: queries since the last slow tick.
  uint32_t polls = 0;
};

bool g_started = false;
std::unique_ptr<Backend> g_backend;
SessionState g_s;
Timer g_timer;

bool pointer_differs(const PointerView& a, const PointerView& b) {
  return a.visible != b.visible || (a.visible && (a.x != b.x || a.y != b.y));
}

bool frame_dirty() {
  return !g_s.ever_presented || g_screen.changes != g_s.presented_changes ||
         pointer_differs(mouse_pointer_view(), g_s.presented_pointer);
}

uint64_t read_clock() {
  if (!g_s.virtual_clock) g_s.clock = g_backend->now_us();
  return g_s.clock;
}

// Presents the frame; returns the clock after it.
uint64_t present_now(uint64_t now) {
  const PointerView view = mouse_pointer_view();
  g_backend->present(g_screen, view);
  g_s.ever_presented = true;
  g_s.last_present_us = now;
  g_s.presented_changes = g_screen.changes;
  g_s.presented_pointer = view;
  // The program did not poll while the frame went out (a whole window can
  // take 20 ms and more): that time is not quiet polling, so it does not
  // count towards going idle.
  if (g_s.virtual_clock) return now;
  const uint64_t after = read_clock();
  g_s.last_activity_us = std::max(g_s.last_activity_us, after);
  return after;
}

void set_quit(const char* why) {
  if (!g_s.quit_why) g_s.quit_why = why;
  rt::g_ending = true;
  rt::g_tick_due.store(true, std::memory_order_relaxed);
}

const char* quit_event_why() { return g_s.virtual_clock ? "the script ended" : "the window was closed"; }

// Hands what the backend gave to the input queue. The window closed ends the
// program at once, not after the input queued before it: that is paced to
// the program's polls and can take a long time to drain after a burst. A
// script's end stays behind the script's events.
void take_host_events() {
  if (g_s.scratch.empty()) return;  // the common case: nothing came
  if (!g_s.virtual_clock) {
    for (const HostEvent& e : g_s.scratch)
      if (e.type == HostEvent::Type::Quit) set_quit(quit_event_why());
  }
  input::take(g_s.scratch);
}

void pump_backend() {
  g_s.scratch.clear();
  g_backend->pump(g_s.scratch);
  take_host_events();
}

void wait_backend(uint64_t timeout_us) {
  g_s.scratch.clear();
  g_backend->wait(g_s.scratch, timeout_us);
  take_host_events();
}

void apply_input() {
  if (input::events().empty()) return;
  const input::Applied done = input::apply(g_s.clock, rt::g_queries);
  if (done.any) g_s.input_arrived = true;
  if (done.quit) set_quit(quit_event_why());
}

void set_idle(bool idle) {
  if (g_s.idle == idle) return;
  g_s.idle = idle;
  g_timer.set_slow(idle);
}

// Ends the session with an error the program cannot go on from; later
// queries throw it again until the session stops.
[[noreturn]] void fail(const std::string& message, int exit_code) {
  g_s.failure = FatalError{message, exit_code};
  rt::g_ending = true;
  rt::g_tick_due.store(true, std::memory_order_relaxed);
  throw *g_s.failure;
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal interface.

namespace rt {

Backend* backend() { return g_backend.get(); }
bool screen_open() { return g_s.screen_open; }
bool no_mouse() { return g_started && g_s.config.no_mouse; }
uint64_t clock_us() { return g_s.clock; }

void drop_queued_motion() {
  if (!g_backend) return;
  if (!g_s.virtual_clock) pump_backend();
  input::drop_motion();
}

void check_quit_slow() {
  if (!g_started) return;
  if (g_s.failure) throw *g_s.failure;
  if (interrupt_pending()) set_quit("interrupted");
  if (g_s.quit_why) throw QuitRequest{g_s.quit_why};
}

void script_failure(const std::string& message) { fail(message, 2); }

void slow_tick() {
  if (!g_started) {
    g_tick_due.store(false, std::memory_order_relaxed);
    return;
  }
  check_quit();
  if (g_s.virtual_clock) {
    g_s.clock += 1;
    pump_backend();
    apply_input();
    check_quit();
    return;
  }

  // Real clock: the timer sets the flag again in a millisecond; without a
  // timer the flag stays set and the queries are counted.
  if (kTimerThread) {
    g_tick_due.store(false, std::memory_order_relaxed);
  } else if (!g_s.idle && ++g_s.polls < kPollsPerTick) {
    return;
  }
  g_s.polls = 0;
  uint64_t now = read_clock();
  pump_backend();
  apply_input();
  check_quit();

  if (g_screen.changes != g_s.seen_changes || g_s.input_arrived) {
    g_s.seen_changes = g_screen.changes;
    g_s.input_arrived = false;
    g_s.last_activity_us = now;
    set_idle(false);
  }
  if (g_s.screen_open && frame_dirty() && now - g_s.last_present_us >= kPresentGapUs) now = present_now(now);

  if (!g_s.idle && input::events().empty() && now >= g_s.last_activity_us + kIdleAfterUs) set_idle(true);
  if (!g_s.idle) return;

  // Idle: nothing moves on the screen and no input comes. Block until the
  // host has something; every query keeps coming here until that changes.
  if (g_s.screen_open && frame_dirty()) present_now(now);
  wait_backend(kIdleWaitUs);
  now = read_clock();
  apply_input();
  if (g_s.input_arrived || g_screen.changes != g_s.seen_changes) {
    g_s.input_arrived = false;
    g_s.seen_changes = g_screen.changes;
    g_s.last_activity_us = now;
    set_idle(false);
  } else {
    g_tick_due.store(true, std::memory_order_relaxed);
  }
  check_quit();
}

bool running() { return g_started; }

void begin(std::unique_ptr<Backend> backend, const Config& config) {
  mouse_power_on();
  term::reset();
  input::reset();
  g_queries = 0;
  g_screen.open = false;
  g_s = SessionState{};
  g_ending = false;
  g_s.config = config;
  g_s.seen_changes = g_screen.changes;
  g_backend = std::move(backend);
  g_s.virtual_clock = g_backend->virtual_clock();
  g_started = true;
  if (g_s.virtual_clock) {
    g_tick_due.store(true, std::memory_order_relaxed);  // every query ticks
    return;
  }
  g_s.clock = g_backend->now_us();
  g_s.last_activity_us = g_s.clock;
  if (kTimerThread) {
    g_timer.start();
  } else {
    g_tick_due.store(true, std::memory_order_relaxed);  // every query counts
  }
}

void end() {
  g_timer.stop();
  if (g_backend && g_s.screen_open) g_backend->close_screen();
  g_s.screen_open = false;
  g_screen.open = false;
  term::restore();
  text_screen_leave();  // a text screen shown in the terminal ends with the session
  g_backend.reset();
  g_started = false;
  g_tick_due.store(false, std::memory_order_relaxed);
  g_s = SessionState{};
  g_ending = false;
  input::reset();
}

}  // namespace rt

// ---------------------------------------------------------------------------
// Public interface.

uint64_t query_count() { return rt::g_queries; }
uint64_t now_us() { return g_started ? read_clock() : 0; }

void pace_generation() {
  if (!g_started || g_s.virtual_clock) return;
  rt::check_quit();
  const Speed& sp = g_s.config.speed;
  if (sp.mode == Speed::Mode::Max) {
    // The run looks at the buttons next: a click the generation's drawing
    // saw is still down there.
    input::renew_state_reports(read_clock());
    return;
  }
  const uint64_t period =
      sp.mode == Speed::Mode::Display ? kFrameUs : (sp.per_second == 0 ? kFrameUs : 1'000'000 / sp.per_second);
  uint64_t now = read_clock();
  // The generation just drawn is shown now (Display: always, it is the
  // frame of this refresh; otherwise as soon as the frame gap allows), not
  // at the end of the wait.
  if (g_s.screen_open && frame_dirty() &&
      (sp.mode == Speed::Mode::Display || now - g_s.last_present_us >= kPresentGapUs))
    now = present_now(now);
  uint64_t next = g_s.pace_deadline + period;
  if (g_s.pace_deadline == 0 || now >= next + period) next = now;  // first call, or late: resync
  const size_t keys = input::keys().size();
  bool cut_short = false;
  // The program makes no queries while it waits here: the timer may sleep.
  if (now < next) set_idle(true);
  while (now < next) {
    // A button change or a key ends the wait: the run looks at the buttons
    // and the keyboard only between generations, and a click must not come
    // and go while it sleeps. So a button change is not applied here but
    // left for the end of the wait, where the run's poll follows. The
    // cadence stays: the next call waits for the same deadline.
    if (input::button_change_queued() || input::keys().size() != keys) {
      cut_short = true;
      break;
    }
    uint64_t timeout = next - now;
    if (!input::events().empty()) timeout = std::min<uint64_t>(timeout, 1000);
    if (g_s.screen_open && frame_dirty()) {
      const uint64_t gap_end = g_s.last_present_us + kPresentGapUs;
      timeout = std::min<uint64_t>(timeout, gap_end > now ? gap_end - now : 0);
    }
    wait_backend(timeout);
    now = read_clock();
    if (!input::button_change_queued()) apply_input();
    rt::check_quit();
    if (g_s.screen_open && frame_dirty() && now - g_s.last_present_us >= kPresentGapUs) now = present_now(now);
  }
  if (!cut_short) g_s.pace_deadline = next;
  // The run looks at the buttons next. A click the generation's drawing saw
  // (and cut short) must still be down there, however long the drawing and
  // the wait took; a click that came during the wait is applied now.
  input::renew_state_reports(now);
  apply_input();
  // The run goes on drawing: it is busy, not idle.
  g_s.last_activity_us = std::max(g_s.last_activity_us, now);
  set_idle(false);
  rt::check_quit();
}

void runtime_open_screen() {
  if (!g_started) return;
  std::fflush(stdout);
  std::fflush(stderr);
  term::restore();
  std::string err;
  if (!g_backend->open_screen(&err)) fail(err.empty() ? "cannot open the screen" : err, 2);
  g_s.screen_open = true;
  g_s.ever_presented = false;
  g_s.last_activity_us = read_clock();
  set_idle(false);
}

void runtime_close_screen() {
  if (!g_started || !g_s.screen_open) return;
  g_backend->close_screen();
  g_s.screen_open = false;
}

}  // namespace zelca::platform
