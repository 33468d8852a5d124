// How host input reaches the driver: one button change at a time, each
// visible to a loop that polls the button state, each counted once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_session.h"
#include "int1_3/mouse.h"
#include "platform/console.h"
#include "platform/runtime.h"

namespace zelca {
namespace {

using test::HeadlessSession;
using test::poll_until;

constexpr const char* kStayAlive = "wait 100000 ms\n";

TEST(InputOrder, InstantClickIsSeenByAPollingLoopAndCountedOnce) {
  HeadlessSession s(std::string("click left 100 100\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == 0; }));
  const pointtype p = MOUSEPOS();
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 100);
  ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == -1; }));
  EXPECT_EQ(MOUSE_PRESSED(0), 1);
  EXPECT_EQ(MOUSE_PRESSED(0), 0);
  EXPECT_EQ(MOUSE_RELEASED(0), 1);
  EXPECT_EQ(MOUSE_RELEASED(0), 0);
}

TEST(InputOrder, EachStateOfABurstIsReportedInOrder) {
  HeadlessSession s(std::string("click left\ndown right\ndown left\nup right\nup left\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  std::vector<int> seen;
  int last = -1;
  for (int i = 0; i < 300'000; ++i) {
    const int b = IN_MOUSE(0, 0, 999, 999, 1);
    if (b != last) seen.push_back(b);
    last = b;
  }
  EXPECT_EQ(seen, (std::vector<int>{0, -1, 1, 2, 0, -1}));
}

// The pointer moves and the button goes up at once (the end of a drag): a
// loop that polls the buttons and the position sees the button still down
// where the pointer went, before the release.
TEST(InputOrder, TheEndOfADragIsSeenWithTheButtonStillDown) {
  HeadlessSession s(std::string("move 100 100\ndown left\nwait 20 ms\nmove 150 120\nup left\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  bool held_there = false;
  int last = 0;
  for (int i = 0; i < 300'000 && !(last == -1 && held_there); ++i) {
    last = IN_MOUSE(0, 0, 999, 999, 1);
    const pointtype p = MOUSEPOS();
    if (last == 0 && p.x == 150 && p.y == 120) held_there = true;
  }
  EXPECT_TRUE(held_there);
  EXPECT_EQ(last, -1) << "the release came";
  EXPECT_EQ(MOUSE_RELEASED(0), 1);
}

// A drag given faster than the program polls (the moves come all at once):
// while the button is held a polling loop still sees every position, the
// press where it happened first.
TEST(InputOrder, EveryPositionOfAFastDragIsSeenWhileTheButtonIsHeld) {
  std::string script = "move 100 100\ndown left\n";
  for (int x = 101; x <= 110; ++x) script += "move " + std::to_string(x) + " 100\n";
  script += "up left\n";
  HeadlessSession s(script + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  std::vector<int> seen;
  int last = 0;
  for (int i = 0; i < 300'000 && !(last == -1 && !seen.empty()); ++i) {
    last = IN_MOUSE(0, 0, 999, 999, 1);
    const pointtype p = MOUSEPOS();
    if (last == 0 && (seen.empty() || seen.back() != p.x)) seen.push_back(p.x);
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
  EXPECT_EQ(last, -1) << "the release came";
}

// A press, the release count cleared, then a wait on the release count alone
// (no button-state queries): the release still comes.
TEST(InputOrder, ClearThenWaitForReleaseGetsTheRelease) {
  HeadlessSession s(std::string("click left 10 10\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 1024, 800, 1) == 0; }));
  MOUSE_RELEASED(0);
  EXPECT_TRUE(poll_until([] { return MOUSE_RELEASED(0) == 1; }, 1'000'000));
}

TEST(InputOrder, ReleaseLoopWithoutStateQueriesDoesNotDeadlock) {
  HeadlessSession s(std::string("click left\nclick left\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  int releases = 0;
  for (int i = 0; i < 1'000'000 && releases < 2; ++i) releases += MOUSE_RELEASED(0);
  EXPECT_EQ(releases, 2);
}

TEST(InputOrder, MotionWaitsBehindAPendingButtonChange) {
  HeadlessSession s(std::string("move 10 10\ndown left\nup left\nmove 200 200\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == 0; }));
  EXPECT_EQ(MOUSEPOS().x, 10) << "the move after the release waits for it";
  ASSERT_TRUE(poll_until([] { return MOUSEPOS().x == 200; }));
  EXPECT_EQ(MOUSE_RELEASED(0), 1);
}

TEST(InputOrder, SettingThePositionDropsQueuedMotion) {
  HeadlessSession s(std::string("down left\nup left\nmove 300 300\n") + kStayAlive);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == 0; }));
  SET_MOUSE_POS(20, 30);
  for (int i = 0; i < 200'000; ++i) MOUSEPOS();
  EXPECT_EQ(MOUSE_RELEASED(0), 1) << "button changes stay queued";
  const pointtype p = MOUSEPOS();
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 30);
}

// After a button change the next one waits until the state has been
// reported by exactly two function-3 queries (the one that saw the change
// counting as the first) or for 50 ms, and for at least 10 ms in any case.
// Queries that report no state (the release count, the keyboard) do not
// count.
TEST(InputOrder, TheNextChangeWaitsForTwoReportsOfTheStateOr50ms) {
  {
    HeadlessSession s(std::string("click left\n") + kStayAlive);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == 0; }));  // the first report
    for (int i = 0; i < 20'000; ++i) kbhit();                                  // 20 ms: past the gap between changes
    EXPECT_EQ(MOUSE_RELEASED(0), 0) << "one report is not enough";
    EXPECT_EQ(IN_MOUSE(0, 0, 999, 999, 1), 0) << "the second report still sees the press";
    kbhit();
    EXPECT_EQ(MOUSE_RELEASED(0), 1) << "the release comes right after the second report";
  }
  {
    HeadlessSession s(std::string("click left\n") + kStayAlive);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == 0; }));
    const uint64_t pressed_at = platform::now_us();
    ASSERT_TRUE(poll_until([] { return MOUSE_RELEASED(0) == 1; }));
    EXPECT_EQ(platform::now_us() - pressed_at, 50'000u) << "with one report, the release waits 50 ms";
  }
}

// Holds from the script: "wait N ms" on the virtual clock (1 us a query),
// "wait N polls" in queries.
TEST(InputOrder, HoldsLastAsLongAsTheScriptWaits) {
  struct Case {
    const char* script;
    uint64_t min_us, max_us;
  } cases[] = {
      {"down left\nwait 100 ms\nup left\n", 100'000, 101'000},
      {"down left\nwait 30000 polls\nup left\n", 30'000, 31'000},
      // Shorter than the gap between two changes: the release waits for it.
      {"down left\nwait 2 ms\nup left\n", 10'000, 10'100},
  };
  for (const Case& c : cases) {
    HeadlessSession s(std::string(c.script) + kStayAlive);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == 0; }));
    const uint64_t down_at = platform::now_us();
    ASSERT_TRUE(poll_until([] { return IN_MOUSE(0, 0, 999, 999, 1) == -1; }));
    const uint64_t held = platform::now_us() - down_at;
    EXPECT_GE(held + 2, c.min_us) << c.script;  // seen one query late at most
    EXPECT_LE(held, c.max_us) << c.script;
  }
}

}  // namespace
}  // namespace zelca
