// Sessions: start and stop, backends on a real clock (a fake one here, with
// a clock the test controls), frames, idling, pacing and quitting.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "headless_session.h"
#include "int1_3/mouse.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace zelca {
namespace {

using platform::HostEvent;
using test::HeadlessSession;

// A real-clock backend whose time moves 1 ms per pump, by the whole timeout
// in wait, as if it had slept, and by present_cost_us in a present; events
// are handed in by the test.
struct FakeHost {
  uint64_t t = 1'000'000;
  uint64_t present_cost_us = 0;
  int pumps = 0, waits = 0, presents = 0, opens = 0, closes = 0;
  std::vector<uint64_t> wait_timeouts;
  std::vector<uint64_t> present_times;  // when each present began
  std::vector<HostEvent> pending;
  platform::PointerView last_pointer;
  bool fail_open = false;
};
FakeHost* g_host = nullptr;

class FakeBackend final : public platform::Backend {
 public:
  bool virtual_clock() const override { return false; }
  bool open_screen(std::string* error) override {
    ++g_host->opens;
    if (g_host->fail_open) *error = "no display here";
    return !g_host->fail_open;
  }
  void close_screen() override { ++g_host->closes; }
  void pump(std::vector<HostEvent>& out) override {
    ++g_host->pumps;
    g_host->t += 1000;
    deliver(out);
  }
  void wait(std::vector<HostEvent>& out, uint64_t timeout_us) override {
    ++g_host->waits;
    g_host->wait_timeouts.push_back(timeout_us);
    if (g_host->pending.empty()) g_host->t += timeout_us;
    deliver(out);
  }
  void present(const platform::Screen&, const platform::PointerView& p) override {
    ++g_host->presents;
    g_host->present_times.push_back(g_host->t);
    g_host->t += g_host->present_cost_us;
    g_host->last_pointer = p;
  }
  uint64_t now_us() override { return g_host->t; }
  void warp_pointer(int, int) override {}

 private:
  static void deliver(std::vector<HostEvent>& out) {
    out.insert(out.end(), g_host->pending.begin(), g_host->pending.end());
    g_host->pending.clear();
  }
};

std::unique_ptr<platform::Backend> make_fake(const platform::Config&, std::string*) {
  return std::make_unique<FakeBackend>();
}

class RealClockSession : public ::testing::Test {
 protected:
  void begin(platform::Speed speed = {}) {
    g_host = &host_;
    platform::install_backend(platform::BackendKind::Custom, make_fake);
    platform::Config c;
    c.backend = platform::BackendKind::Custom;
    c.speed = speed;
    std::string error;
    int code = 0;
    ASSERT_TRUE(platform::start(c, &error, &code)) << error;
    INIT_MOUSE();
    int gd = 9, gm = 2;
    initgraph(&gd, &gm, "");
  }
  void TearDown() override {
    platform::stop();
    platform::install_backend(platform::BackendKind::Custom, nullptr);
    g_host = nullptr;
  }
  // Polls the driver for up to two seconds of real time until done().
  template <class F>
  bool poll_real(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
      for (int i = 0; i < 1000; ++i) {
        MOUSEPOS();
        if (done()) return true;
      }
    return false;
  }
  FakeHost host_;
};

TEST_F(RealClockSession, PollingWithNothingChangingBlocksInWaitAndWakesOnInput) {
  begin();
  MOUSECURSOR(1);
  ASSERT_TRUE(poll_real([] { return g_host->waits > 0; }));
  EXPECT_GE(g_host->presents, 1) << "the frame is shown before blocking";
  EXPECT_TRUE(g_host->last_pointer.visible);
  EXPECT_EQ(g_host->wait_timeouts.back(), 100'000u);
  HostEvent move;
  move.type = HostEvent::Type::Motion;
  move.x = 42;
  move.y = 43;
  g_host->pending.push_back(move);
  ASSERT_TRUE(poll_real([] { return MOUSEPOS().x == 42; }));
  EXPECT_EQ(MOUSEPOS().y, 43);
}

TEST_F(RealClockSession, ChangedScreenIsPresented) {
  begin();
  ASSERT_TRUE(poll_real([] { return g_host->waits > 0; }));
  const int before = g_host->presents;
  putpixel(5, 5, 15);
  ASSERT_TRUE(poll_real([before] { return g_host->presents > before; }));
}

TEST_F(RealClockSession, QuitEventThrowsOnEveryLaterQuery) {
  begin();
  HostEvent quit;
  quit.type = HostEvent::Type::Quit;
  g_host->pending.push_back(quit);
  bool thrown = false;
  try {
    poll_real([] { return false; });
  } catch (const platform::QuitRequest& q) {
    thrown = true;
    EXPECT_STREQ(q.why, "the window was closed");
  }
  EXPECT_TRUE(thrown);
  EXPECT_THROW(MOUSEPOS(), platform::QuitRequest);
  EXPECT_THROW(kbhit(), platform::QuitRequest);
  EXPECT_THROW(platform::pace_generation(), platform::QuitRequest);
}

TEST_F(RealClockSession, DisplayPaceKeepsASteadyCadenceAndResyncsWhenLate) {
  begin();
  platform::pace_generation();  // sets the cadence
  uint64_t last = host_.t;
  for (int i = 0; i < 5; ++i) {
    putpixel(i, 0, 15);
    const int presents = host_.presents;
    platform::pace_generation();
    EXPECT_EQ(host_.t - last, 16'667u) << i;
    EXPECT_EQ(host_.presents, presents + 1) << "each paced generation is shown";
    last = host_.t;
  }
  // A generation that took long: no waiting, the cadence starts again from now.
  host_.t += 100'000;
  const int waits = host_.waits;
  platform::pace_generation();
  EXPECT_EQ(host_.waits, waits);
  last = host_.t;
  platform::pace_generation();
  EXPECT_EQ(host_.t - last, 16'667u);
}

TEST_F(RealClockSession, PerSecondPaceWaitsItsPeriod) {
  platform::Speed sp;
  sp.mode = platform::Speed::Mode::PerSecond;
  sp.per_second = 10;
  begin(sp);
  platform::pace_generation();
  const uint64_t first = host_.t;
  platform::pace_generation();
  platform::pace_generation();
  EXPECT_EQ(host_.t - first, 200'000u);
}

platform::Speed per_second(uint32_t n) {
  platform::Speed sp;
  sp.mode = platform::Speed::Mode::PerSecond;
  sp.per_second = n;
  return sp;
}

struct PaceCase {
  const char* name;
  platform::Speed speed;
  uint64_t period_us;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PaceClickTest : public RealClockSession, public ::testing::WithParamInterface<PaceCase> {};

// A click (press and release at once) that comes while the run sleeps
// between two generations: the wait ends there, the run's next poll sees
// the button down, each change is counted once, and the next generation
// still comes at the deadline the click cut short.
TEST_P(PaceClickTest, ClickDuringTheWaitIsSeenByTheNextPoll) {
  begin(GetParam().speed);
  const uint64_t period = GetParam().period_us;
  platform::pace_generation();  // sets the cadence
  const uint64_t start = host_.t;
  HostEvent down, up;
  down.type = HostEvent::Type::ButtonDown;
  up.type = HostEvent::Type::ButtonUp;
  g_host->pending = {down, up};
  platform::pace_generation();
  EXPECT_LT(host_.t - start, period) << "the wait goes on after the click";
  EXPECT_EQ(IN_MOUSE(0, 0, 999, 999, 1), 0) << "the press is gone when the run looks";
  ASSERT_TRUE(poll_real([] { return IN_MOUSE(0, 0, 999, 999, 1) == -1; }));
  EXPECT_EQ(MOUSE_PRESSED(0), 1);
  EXPECT_EQ(MOUSE_RELEASED(0), 1);
  if (host_.t < start + period) {
    platform::pace_generation();
    EXPECT_EQ(host_.t, start + period);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, PaceClickTest,
                         ::testing::Values(PaceCase{"display", platform::Speed{}, 16'667},
                                           PaceCase{"five_a_second", per_second(5), 200'000},
                                           PaceCase{"one_a_second", per_second(1), 1'000'000}),
                         [](const ::testing::TestParamInfo<PaceCase>& p) { return std::string(p.param.name); });

class DrawingClickTest : public RealClockSession, public ::testing::WithParamInterface<PaceCase> {};

// A click (press and release at once) that comes while a generation is
// drawn: the drawing's two polls see the press and cut the drawing short.
// However long the drawing took (past the 10 ms between changes, past the
// 50 ms a state is kept for), the run's poll after the pace sees the button
// down too, so the click stops the run; then the release follows.
TEST_P(DrawingClickTest, ClickSeenByTheDrawingIsDownWhenTheRunLooks) {
  begin(GetParam().speed);
  platform::pace_generation();  // sets the cadence
  for (const uint64_t drawing_us : {20'000u, 60'000u}) {
    HostEvent down, up;
    down.type = HostEvent::Type::ButtonDown;
    up.type = HostEvent::Type::ButtonUp;
    g_host->pending = {down, up};
    ASSERT_TRUE(poll_real([] { return IN_MOUSE(0, 0, 999, 999, 1) == 0; })) << drawing_us;
    ASSERT_EQ(IN_MOUSE(0, 0, 999, 999, 1), 0) << drawing_us;
    host_.t += drawing_us;
    platform::pace_generation();
    // The run's poll comes with the timer's tick due, as it does after the
    // few steps between the pace and the poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(IN_MOUSE(0, 0, 999, 999, 1), 0)
        << "the press is gone when the run looks, after " << drawing_us << " us of drawing";
    ASSERT_TRUE(poll_real([] { return IN_MOUSE(0, 0, 999, 999, 1) == -1; })) << drawing_us;
    EXPECT_EQ(MOUSE_PRESSED(0), 1) << drawing_us;
    EXPECT_EQ(MOUSE_RELEASED(0), 1) << drawing_us;
    platform::pace_generation();
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, DrawingClickTest,
                         ::testing::Values(PaceCase{"display", platform::Speed{}, 16'667},
                                           PaceCase{"five_a_second", per_second(5), 200'000},
                                           PaceCase{"max", platform::Speed{platform::Speed::Mode::Max, 0}, 0}),
                         [](const ::testing::TestParamInfo<PaceCase>& p) { return std::string(p.param.name); });

TEST_F(RealClockSession, KeyDuringTheWaitEndsIt) {
  begin(per_second(1));
  platform::pace_generation();
  const uint64_t start = host_.t;
  HostEvent key;
  key.type = HostEvent::Type::Key;
  key.key = 'q';
  g_host->pending = {key};
  platform::pace_generation();
  EXPECT_LT(host_.t - start, 1'000'000u);
  EXPECT_TRUE(kbhit());
}

// A slow pace shows each generation when it has been drawn (as soon as the
// frame gap allows), not a whole period later just before the next one.
TEST_F(RealClockSession, PerSecondPaceShowsTheGenerationBeforeItWaits) {
  begin(per_second(1));
  platform::pace_generation();  // shows the screen as it is; sets the cadence
  const uint64_t start = host_.t;
  ASSERT_EQ(host_.present_times.size(), 1u);
  EXPECT_EQ(host_.present_times[0], start);

  putpixel(1, 1, 15);  // drawn right after a present: shown 16 ms later
  platform::pace_generation();
  EXPECT_EQ(host_.t, start + 1'000'000);
  ASSERT_EQ(host_.present_times.size(), 2u);
  EXPECT_EQ(host_.present_times[1], start + 16'000);

  putpixel(2, 1, 15);  // drawn long after one: shown at once
  const uint64_t drawn = host_.t;
  platform::pace_generation();
  ASSERT_EQ(host_.present_times.size(), 3u);
  EXPECT_EQ(host_.present_times[2], drawn);
}

// A frame that takes long to go out (a large window) is not quiet polling:
// the ticks right after it do not block as if the program were idle.
TEST_F(RealClockSession, SlowPresentDoesNotCountAsIdleTime) {
  host_.present_cost_us = 30'000;
  begin();
  ASSERT_TRUE(poll_real([] { return g_host->presents >= 1; }));
  const int pumps = host_.pumps;
  ASSERT_TRUE(poll_real([pumps] { return g_host->pumps >= pumps + 3; }));
  EXPECT_EQ(host_.waits, 0) << "blocked right after the first frame";
}

TEST_F(RealClockSession, MaxSpeedDoesNotWait) {
  platform::Speed sp;
  sp.mode = platform::Speed::Mode::Max;
  begin(sp);
  const uint64_t t = host_.t;
  for (int i = 0; i < 10; ++i) platform::pace_generation();
  EXPECT_EQ(host_.t, t);
}

TEST(Session, ScreenThatCannotOpenEndsWithItsError) {
  FakeHost host;
  host.fail_open = true;
  g_host = &host;
  platform::install_backend(platform::BackendKind::Custom, make_fake);
  platform::Config c;
  c.backend = platform::BackendKind::Custom;
  std::string error;
  int code = 0;
  ASSERT_TRUE(platform::start(c, &error, &code)) << error;
  int gd = 9;
  int gm = 2;
  try {
    initgraph(&gd, &gm, "");
    ADD_FAILURE() << "initgraph returned";
  } catch (const platform::FatalError& e) {
    EXPECT_EQ(e.message, "no display here");
    EXPECT_EQ(e.exit_code, 2);
  }
  platform::stop();
  platform::install_backend(platform::BackendKind::Custom, nullptr);
  g_host = nullptr;
}

TEST(Session, WindowWithoutABackendIsAnError) {
  platform::Config c;
  c.backend = platform::BackendKind::Window;
  std::string error;
  int code = 0;
  EXPECT_FALSE(platform::start(c, &error, &code));
  EXPECT_EQ(error, "this build has no window backend; run with --headless");
  EXPECT_NE(code, 0);
  EXPECT_FALSE(platform::started());
}

TEST(Session, RepeatedSessionsStartFresh) {
  for (int run = 0; run < 3; ++run) {
    HeadlessSession s("wait 1000 ms\n");
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(platform::query_count(), 1u) << "the session's driver reset";
    EXPECT_EQ(INIT_MOUSE(), 0);
    const pointtype p = MOUSEPOS();
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    EXPECT_EQ(platform::now_us(), 3u) << "one microsecond a query";
    SET_MOUSE_POS(1, 1);
    MOUSE_LIMITS(0, 0, 10, 10);
    platform::stop();
    EXPECT_FALSE(platform::started());
    EXPECT_FALSE(platform::g_screen.open);
    platform::stop();  // twice is harmless
  }
}

TEST(Session, InterruptBecomesAQuitRequest) {
  HeadlessSession s("wait 1000 ms\n");
  ASSERT_TRUE(s.ok) << s.error;
  MOUSEPOS();
  std::raise(SIGINT);
  try {
    MOUSEPOS();
    FAIL() << "no QuitRequest";
  } catch (const platform::QuitRequest& q) { EXPECT_STREQ(q.why, "interrupted"); }
}

TEST(Session, PaceReturnsAtOnceWhenHeadless) {
  HeadlessSession s("wait 1000 ms\n");
  ASSERT_TRUE(s.ok) << s.error;
  const uint64_t t = platform::now_us();
  platform::pace_generation();
  EXPECT_EQ(platform::now_us(), t);
}

}  // namespace
}  // namespace zelca
