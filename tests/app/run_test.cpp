// The evolution run: what stops it, what does not, and its counter.
#include <gtest/gtest.h>

#include <string>

#include "zelca_run.h"

namespace zelca::test {
namespace {

long Counter(const Shot& s) { return std::stol("0" + ReadText(s, 210, 468, 0, 12)); }

TEST(Run, ALeftOrRightClickStopsIt) {
  for (const char* button : {"left", "right"}) {
    SCOPED_TRACE(button);
    const RunResult r = RunScript(std::string("wait 2 ms\nclick ") + button +
                                  " 300 340\nwait idle\nscreenshot @/a.png\nwait 20 ms\n"
                                  "screenshot @/b.png\n");
    const Shot a = r.shot("a.png");
    const Shot b = r.shot("b.png");
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_GT(Counter(a), 1);
    EXPECT_EQ(Counter(b), Counter(a));
    EXPECT_EQ(a.px, b.px);
  }
}

TEST(Run, TheMiddleButtonOrBothButtonsDoNotStopIt) {
  // Both buttons are reached without either being held alone: the middle
  // button first, then left and right, then the middle button let go.
  const std::string both = "down middle\nwait 20 ms\ndown left\nwait 20 ms\ndown right\nwait 20 ms\nup middle\n";
  for (const std::string& hold : {std::string("down middle\n"), both}) {
    const RunResult r =
        RunScript("wait 2 ms\n" + hold + "wait 20 ms\nscreenshot @/a.png\nwait 20 ms\nscreenshot @/b.png\n");
    const Shot a = r.shot("a.png");
    const Shot b = r.shot("b.png");
    ASSERT_TRUE(a.ok && b.ok);
    // The universe and its trace have moved on.
    bool changed = false;
    for (int y = 45; y <= 320 && !changed; ++y)
      for (int x = 8; x <= 500 && !changed; ++x) changed = a.at(x, y) != b.at(x, y);
    EXPECT_TRUE(changed);
  }
}

TEST(Run, AKeyStopsItAndEndsTheProgram) {
  const RunResult r = RunScript("wait 2 ms\nkey a\nwait 100 ms\nscreenshot @/after.png\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, std::string(kUsageLine) + kFarewell);
  EXPECT_FALSE(r.has_file("after.png")) << "the program went on after the key";
}

TEST(Run, AKeyWhileWaitingForAButtonEndsAfterTheNextCommand) {
  // The key is seen by the run that "New" starts, which stops after its first
  // generation; the command loop then ends the program.
  const RunResult r = RunScript(
      "wait 2 ms\nclick left 300 340\nwait idle\nkey a\nwait 20 ms\nscreenshot @/a.png\n"
      "click left 420 400\nwait 100 ms\nscreenshot @/after.png\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.has_file("a.png"));
  EXPECT_FALSE(r.has_file("after.png"));
}

TEST(Run, TheCounterGoesPast32767AndTheTraceWrapsFromTheWideCount) {
  // 3 by 3 cells: generation 0 has one live cell, every later one none.
  const RunResult r = RunScript("wait 2500 ms\nclick left 300 340\nwait idle\nscreenshot @/a.png\n", {"3", "3"});
  const Shot s = r.shot("a.png");
  ASSERT_TRUE(s.ok);
  const std::string digits = ReadText(s, 210, 468, 0, 12);
  ASSERT_GE(digits.size(), 6u) << digits;
  const long n = std::stol(digits);
  // The counter box grows to the right to hold the digits.
  const int right = 210 + 8 * static_cast<int>(digits.size());
  EXPECT_EQ(s.at(right, 470), 1);
  EXPECT_EQ(s.at(right + 1, 470), 2);
  // The trace holds the bars after the last multiple of 418 (whose own bar
  // went with the clearing that followed it) and no others.
  const int last = static_cast<int>(n % 418);
  EXPECT_EQ(s.at(10, 319), 2);
  for (int x = 11; x <= 10 + last; ++x) EXPECT_EQ(s.at(x, 319), 0) << x;
  for (int x = 10 + last + 1; x <= 427; ++x) EXPECT_EQ(s.at(x, 319), 2) << x;
}

}  // namespace
}  // namespace zelca::test
