// The runtime core: the session (start/stop), the query tick, the input
// queue that feeds the mouse driver and the key queue, frames and pacing.
#include "platform/runtime.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "headless.h"
#include "mouse_driver.h"
#include "platform/backend.h"
#include "platform/screen.h"
#include "platform/textscreen.h"
#include "runtime_hooks.h"
#include "runtime_internal.h"
#include "script.h"
#include "terminal.h"

namespace zelca::platform {

namespace rt {
uint64_t g_queries = 0;
std::atomic<bool> g_tick_due{false};
}  // namespace rt

namespace {

constexpr uint64_t kPresentGapUs = 16'000;   // at most ~60 frames a second
constexpr uint64_t kIdleAfterUs = 20'000;    // quiet polling before blocking
constexpr uint64_t kIdleWaitUs = 100'000;    // longest block while idle
constexpr uint64_t kFrameUs = 16'667;        // pace: one display refresh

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

BackendFactory g_factories[3] = {nullptr, nullptr, nullptr};

volatile std::sig_atomic_t g_interrupt = 0;
bool g_handlers_installed = false;
struct sigaction g_old_int, g_old_term;

struct Session {
  bool started = false;
  Config config;
  std::unique_ptr<Backend> backend;
  bool virtual_clock = true;
  uint64_t clock = 0;  // the virtual clock, or the last real reading
  bool screen_open = false;
  const char* quit_why = nullptr;  // set: every query throws

  std::deque<HostEvent> input;
  std::deque<int> keys;
  std::vector<HostEvent> scratch;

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

  // Button changes applied so far (a pace wait ends at one).
  uint64_t button_changes = 0;
  // The last motion that moved the pointer: the query during which it was
  // applied and when. A button change behind it waits until the program's
  // polls have seen the pointer there.
  uint64_t motion_query = 0;
  uint64_t motion_us = 0;
  bool motion_unseen = false;

  // Pacing.
  uint64_t pace_deadline = 0;

  // The 1 ms timer of the real-clock backends.
  std::thread timer;
  // While idle it sleeps; leaving idle wakes it at once.
  std::mutex timer_m;
  std::condition_variable timer_cv;
  bool timer_stop = false;
  bool timer_slow = false;
  // Without a timer: queries since the last slow tick.
  uint32_t polls = 0;
};

Session g_s;

void on_signal(int sig) {
  term::restore();
  if (g_interrupt || !g_s.started) {
    // Asked twice, or no session to end: the default action.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_interrupt = 1;
  rt::g_tick_due.store(true, std::memory_order_relaxed);
}

void remove_signal_handlers() {
  if (!g_handlers_installed) return;
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  g_handlers_installed = false;
}

bool pointer_differs(const PointerView& a, const PointerView& b) {
  return a.visible != b.visible || (a.visible && (a.x != b.x || a.y != b.y));
}

bool frame_dirty() {
  return !g_s.ever_presented || g_screen.changes != g_s.presented_changes ||
         pointer_differs(mouse_pointer_view(), g_s.presented_pointer);
}

uint64_t read_clock() {
  if (!g_s.virtual_clock) g_s.clock = g_s.backend->now_us();
  return g_s.clock;
}

// Presents the frame; returns the clock after it.
uint64_t present_now(uint64_t now) {
  const PointerView view = mouse_pointer_view();
  g_s.backend->present(g_screen, view);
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

void take_events() {
  for (const HostEvent& e : g_s.scratch) g_s.input.push_back(e);
  g_s.scratch.clear();
}

void pump_backend() {
  g_s.scratch.clear();
  g_s.backend->pump(g_s.scratch);
  take_events();
}

void set_quit(const char* why) {
  if (!g_s.quit_why) g_s.quit_why = why;
  rt::g_tick_due.store(true, std::memory_order_relaxed);
}

const char* quit_event_why() {
  return g_s.virtual_clock ? "the script ended" : "the window was closed";
}

void push_key(uint16_t key) {
  if (key >= 0x100) {
    g_s.keys.push_back(0);
    g_s.keys.push_back(key - 0x100);
  } else if (key != 0) {
    g_s.keys.push_back(key);
  }
}

void timer_main() {
  std::unique_lock<std::mutex> lock(g_s.timer_m);
  while (!g_s.timer_stop) {
    if (g_s.timer_slow) {
      // Idle: the program blocks in the backend's wait and keeps the tick
      // due itself, so the timer sleeps until the program is busy again.
      g_s.timer_cv.wait(lock, [] { return g_s.timer_stop || !g_s.timer_slow; });
    } else {
      g_s.timer_cv.wait_for(lock, std::chrono::microseconds(1'000),
                            [] { return g_s.timer_stop || g_s.timer_slow; });
    }
    rt::g_tick_due.store(true, std::memory_order_relaxed);
  }
}

void stop_timer() {
  if (!g_s.timer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(g_s.timer_m);
    g_s.timer_stop = true;
  }
  g_s.timer_cv.notify_one();
  g_s.timer.join();
}

void set_idle(bool idle) {
  if (g_s.idle == idle) return;
  g_s.idle = idle;
  if (!g_s.timer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(g_s.timer_m);
    g_s.timer_slow = idle;
  }
  if (!idle) g_s.timer_cv.notify_one();
}

void reset_session_state() {
  mouse_power_on();
  term::reset();
  rt::g_queries = 0;
  g_s.clock = 0;
  g_s.screen_open = false;
  g_s.quit_why = nullptr;
  g_s.input.clear();
  g_s.keys.clear();
  g_s.scratch.clear();
  g_s.ever_presented = false;
  g_s.last_present_us = 0;
  g_s.presented_changes = 0;
  g_s.presented_pointer = PointerView{};
  g_s.input_arrived = false;
  g_s.seen_changes = g_screen.changes;
  g_s.last_activity_us = 0;
  g_s.idle = false;
  g_s.button_changes = 0;
  g_s.motion_query = 0;
  g_s.motion_us = 0;
  g_s.motion_unseen = false;
  g_s.pace_deadline = 0;
  g_s.polls = 0;
  g_interrupt = 0;
  g_screen.open = false;
}

bool read_text_file(const std::string& path, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *text = ss.str();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal interface.

namespace rt {

Backend* backend() { return g_s.backend.get(); }
bool screen_open() { return g_s.screen_open; }
bool no_mouse() { return g_s.started && g_s.config.no_mouse; }
uint64_t clock_us() { return g_s.clock; }
std::deque<HostEvent>& input_queue() { return g_s.input; }
std::deque<int>& key_queue() { return g_s.keys; }

void enqueue(const HostEvent& e) { g_s.input.push_back(e); }

namespace {

// Queries that must see the pointer where a motion put it before a button
// change queued behind the motion is applied, and the longest wait for them.
constexpr uint64_t kMotionReports = 2;
constexpr uint64_t kMotionWaitUs = 50'000;
// While a button is held (a drag) the motions queued behind each other wait
// the same way, so that a polling loop sees every position the host
// reported; with more than this many queued they are taken at once, so the
// pointer never lags far behind the hand.
constexpr size_t kDragBacklog = 32;

// Whether the position of the last motion has been seen by enough of the
// program's queries (the query during which the motion was applied counts
// as the first), or has waited long enough for them.
bool motion_seen(uint64_t now) {
  if (!g_s.motion_unseen) return true;
  if (g_queries >= g_s.motion_query + kMotionReports || now - g_s.motion_us >= kMotionWaitUs)
    g_s.motion_unseen = false;
  return !g_s.motion_unseen;
}

}  // namespace

void apply_input() {
  const uint64_t now = g_s.clock;
  while (!g_s.input.empty()) {
    const HostEvent& e = g_s.input.front();
    switch (e.type) {
      case HostEvent::Type::Motion: {
        if (g_mouse.buttons != 0 && !motion_seen(now) &&
            static_cast<size_t>(std::count_if(g_s.input.begin(), g_s.input.end(),
                                              [](const HostEvent& q) {
                                                return q.type == HostEvent::Type::Motion;
                                              })) <= kDragBacklog)
          return;  // keeps its place
        const int x = g_mouse.x, y = g_mouse.y;
        mouse_move_to(e.x, e.y);
        if (g_mouse.x != x || g_mouse.y != y) {
          g_s.motion_unseen = true;
          g_s.motion_query = g_queries;
          g_s.motion_us = now;
        }
        break;
      }
      case HostEvent::Type::ButtonDown:
      case HostEvent::Type::ButtonUp: {
        const bool down = e.type == HostEvent::Type::ButtonDown;
        const bool held = e.button <= 2 && (g_mouse.buttons & (1u << e.button)) != 0;
        if (e.button <= 2 && held != down) {
          // Keeps its place until the state before it has been seen: the
          // pointer where the last motion put it (the end of a drag, the
          // place of a click) and the previous button state.
          if (!motion_seen(now) || !mouse_button_change_due(now)) return;
          mouse_button(e.button, down, now);
          ++g_s.button_changes;
          // A drag's next motion waits until the press has been seen where
          // it happened.
          g_s.motion_unseen = true;
          g_s.motion_query = g_queries;
          g_s.motion_us = now;
        }
        break;
      }
      case HostEvent::Type::Key:
        push_key(e.key);
        break;
      case HostEvent::Type::Quit:
        set_quit(quit_event_why());
        break;
    }
    g_s.input.pop_front();
    g_s.input_arrived = true;
  }
}

void drop_queued_motion() {
  if (!g_s.backend) return;
  if (!g_s.virtual_clock) pump_backend();
  std::deque<HostEvent> kept;
  for (const HostEvent& e : g_s.input)
    if (e.type != HostEvent::Type::Motion) kept.push_back(e);
  g_s.input.swap(kept);
}

void ensure_signal_handlers() {
  if (g_handlers_installed) return;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
  sigaction(SIGINT, &sa, &g_old_int);
  sigaction(SIGTERM, &sa, &g_old_term);
  g_handlers_installed = true;
}

bool interrupt_pending() { return g_interrupt != 0; }

void check_quit() {
  if (!g_s.started) return;
  if (g_interrupt) set_quit("interrupted");
  if (g_s.quit_why) throw QuitRequest{g_s.quit_why};
}

void script_failure(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "zelca: %s\n", message.c_str());
  std::fflush(stderr);
  // Called from inside the backend: close and restore, but leave the backend
  // object itself to the exit.
  stop_timer();
  if (g_s.screen_open) g_s.backend->close_screen();
  g_s.screen_open = false;
  g_screen.open = false;
  term::restore();
  remove_signal_handlers();
  std::exit(2);
}

void slow_tick() {
  if (!g_s.started) {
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
  if (g_s.screen_open && frame_dirty() && now - g_s.last_present_us >= kPresentGapUs)
    now = present_now(now);

  if (!g_s.idle && g_s.input.empty() && now >= g_s.last_activity_us + kIdleAfterUs)
    set_idle(true);
  if (!g_s.idle) return;

  // Idle: nothing moves on the screen and no input comes. Block until the
  // host has something; every query keeps coming here until that changes.
  if (g_s.screen_open && frame_dirty()) present_now(now);
  g_s.scratch.clear();
  g_s.backend->wait(g_s.scratch, kIdleWaitUs);
  take_events();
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

}  // namespace rt

// ---------------------------------------------------------------------------
// Public interface.

void install_backend(int kind, BackendFactory factory) {
  if (kind >= 0 && kind < 3) g_factories[kind] = factory;
}

bool start(const Config& config, std::string* error, int* exit_code) {
  if (g_s.started) stop();
  auto fail = [&](const std::string& msg, int code) {
    if (error) *error = msg;
    if (exit_code) *exit_code = code;
    return false;
  };
  std::unique_ptr<Backend> b;
  if (config.backend == BackendKind::Headless) {
    std::string text = config.script_text;
    bool has_script = !config.script_text.empty();
    if (!config.script_path.empty()) {
      if (!read_text_file(config.script_path, &text))
        return fail("cannot read the script " + config.script_path, 2);
      has_script = true;
    }
    std::vector<ScriptCommand> commands;
    std::string perr;
    if (!parse_script(text, &commands, &perr)) return fail(perr, 2);
    b = make_headless_backend(std::move(commands), has_script);
  } else {
    const int kind = static_cast<int>(config.backend);
    BackendFactory f = g_factories[kind];
    if (!f) {
      return fail(config.backend == BackendKind::Window
                      ? "this build has no window backend; run with --headless"
                      : "this build has no web backend; run with --headless",
                  1);
    }
    std::string ferr;
    b = f(config, &ferr);
    if (!b) return fail(ferr.empty() ? "the backend could not start" : ferr, 1);
  }

  reset_session_state();
  g_s.config = config;
  g_s.backend = std::move(b);
  g_s.virtual_clock = g_s.backend->virtual_clock();
  g_s.started = true;
  rt::ensure_signal_handlers();
  if (g_s.virtual_clock) {
    rt::g_tick_due.store(true, std::memory_order_relaxed);  // every query ticks
  } else {
    g_s.clock = g_s.backend->now_us();
    g_s.last_activity_us = g_s.clock;
    if (kTimerThread) {
      g_s.timer_stop = false;
      g_s.timer_slow = false;
      g_s.timer = std::thread(timer_main);
    } else {
      rt::g_tick_due.store(true, std::memory_order_relaxed);  // every query counts
    }
  }
  if (exit_code) *exit_code = 0;
  return true;
}

void stop() {
  stop_timer();
  if (g_s.backend && g_s.screen_open) g_s.backend->close_screen();
  g_s.screen_open = false;
  g_screen.open = false;
  term::restore();
  text_screen_leave();  // a text screen shown in the terminal ends with the session
  g_s.backend.reset();
  g_s.started = false;
  rt::g_tick_due.store(false, std::memory_order_relaxed);
  g_s.quit_why = nullptr;
  g_s.input.clear();
  g_s.keys.clear();
  g_interrupt = 0;
  remove_signal_handlers();
}

bool started() { return g_s.started; }

uint64_t query_count() { return rt::g_queries; }
uint64_t now_us() { return g_s.started ? read_clock() : 0; }

void pace_generation() {
  if (!g_s.started || g_s.virtual_clock) return;
  rt::check_quit();
  const Speed& sp = g_s.config.speed;
  if (sp.mode == Speed::Mode::Max) return;
  const uint64_t period =
      sp.mode == Speed::Mode::Display ? kFrameUs
                                      : (sp.per_second == 0 ? kFrameUs : 1'000'000 / sp.per_second);
  uint64_t now = read_clock();
  // The generation just drawn is shown now (Display: always, it is the
  // frame of this refresh; otherwise as soon as the frame gap allows), not
  // at the end of the wait.
  if (g_s.screen_open && frame_dirty() &&
      (sp.mode == Speed::Mode::Display || now - g_s.last_present_us >= kPresentGapUs))
    now = present_now(now);
  uint64_t next = g_s.pace_deadline + period;
  if (g_s.pace_deadline == 0 || now >= next + period) next = now;  // first call, or late: resync
  const uint64_t button_changes = g_s.button_changes;
  const size_t keys = g_s.keys.size();
  bool cut_short = false;
  // The program makes no queries while it waits here: the timer may sleep.
  if (now < next) set_idle(true);
  while (now < next) {
    // A button change or a key ends the wait: the run looks at the buttons
    // and the keyboard only between generations, and a click must not come
    // and go while it sleeps. The cadence stays: the next call waits for
    // the same deadline.
    if (g_s.button_changes != button_changes || g_s.keys.size() != keys) {
      cut_short = true;
      break;
    }
    g_s.scratch.clear();
    uint64_t timeout = next - now;
    if (!g_s.input.empty()) timeout = std::min<uint64_t>(timeout, 1000);
    if (g_s.screen_open && frame_dirty()) {
      const uint64_t gap_end = g_s.last_present_us + kPresentGapUs;
      timeout = std::min<uint64_t>(timeout, gap_end > now ? gap_end - now : 0);
    }
    g_s.backend->wait(g_s.scratch, timeout);
    take_events();
    now = read_clock();
    rt::apply_input();
    rt::check_quit();
    if (g_s.screen_open && frame_dirty() && now - g_s.last_present_us >= kPresentGapUs)
      now = present_now(now);
  }
  if (!cut_short) g_s.pace_deadline = next;
  // The run goes on drawing: it is busy, not idle.
  g_s.last_activity_us = std::max(g_s.last_activity_us, now);
  set_idle(false);
}

void runtime_open_screen() {
  if (!g_s.started) return;
  std::fflush(stdout);
  std::fflush(stderr);
  term::restore();
  std::string err;
  if (!g_s.backend->open_screen(&err)) {
    std::fprintf(stderr, "zelca: %s\n", err.empty() ? "cannot open the screen" : err.c_str());
    std::fflush(stderr);
    stop();
    std::exit(2);
  }
  g_s.screen_open = true;
  g_s.ever_presented = false;
  g_s.last_activity_us = read_clock();
  set_idle(false);
}

void runtime_close_screen() {
  if (!g_s.started || !g_s.screen_open) return;
  g_s.backend->close_screen();
  g_s.screen_open = false;
}

}  // namespace zelca::platform
