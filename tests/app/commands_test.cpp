// The desktop's buttons: each command and the run it starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelca_run.h"

namespace zelca::test {
namespace {

// Stops the run in progress with a click where there is no button and waits
// until the program waits for the next command.
const char* const kStop = "click left 300 340\nwait idle\n";

std::string Click(int x, int y) {
  return "click left " + std::to_string(x) + " " + std::to_string(y) + "\nwait 30 ms\n";
}
// The buttons' faces.
const std::string kWMinus = Click(30, 415);
const std::string kWPlus = Click(360, 415);
const std::string kQuit = Click(30, 15);
const std::string kNew = Click(420, 400);
const std::string kStartGen = Click(60, 378);
const std::string kWindow = Click(340, 378);
const std::string kSlider = Click(200, 415);
const std::string kRange = Click(450, 440);

std::string Strip(const Shot& s) { return ReadText(s, 10, 446, 0, 47); }
long Counter(const Shot& s) { return std::stol("0" + ReadText(s, 210, 468, 0, 12)); }

TEST(Commands, RuleStepsAndRangeSwitchWrap) {
  struct Case {
    const char* what;
    std::string commands;
    const char* strip;
    int knob;  // the knob's left edge
  };
  const std::string stop = kStop;
  const Case cases[] = {
      {"W+ above 32767", kWPlus + stop, " Wolfram's rule 0: 0000000000000000", 66},
      {"W- below 0", kWPlus + stop + kWMinus + stop, " Wolfram's rule 32767: 0111111111111111", 319},
      {"W+ reaches 32767 itself", kWMinus + stop + kWPlus + stop, " Wolfram's rule 32767: 0111111111111111", 319},
      {"range on: W- below 0, W+ above 65535", kWPlus + stop + kRange + stop + kWMinus + stop + kWPlus + stop,
       " Wolfram's rule 0: 0000000000000000", 66},
      {"range on keeps, W+ goes on", kRange + stop + kWPlus + stop, " Wolfram's rule 32768: 1000000000000000",
       66 + 126},
      {"range on and off: 32767 to 0", kRange + stop + kRange + stop, " Wolfram's rule 0: 0000000000000000", 66},
      {"W- to 65535, range off: 1", kWPlus + stop + kRange + stop + kWMinus + stop + kRange + stop,
       " Wolfram's rule 1: 0000000000000001", 66},
      {"slider to 39890, range off: 7123",
       kRange + stop + kSlider + "move 220 415\nwait 5 ms\nclick left\nwait 30 ms\n" + stop + kRange + stop,
       " Wolfram's rule 7123: 0001101111010011", 66 + 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunScript("wait 2 ms\n" + stop + c.commands + "screenshot @/a.png\n", {"32", "32", "32767"});
    ASSERT_EQ(r.exit_code, 1);
    const Shot s = r.shot("a.png");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(Strip(s), c.strip);
    EXPECT_EQ(s.at(c.knob, 410), 1) << "knob";
    EXPECT_EQ(s.at(c.knob + 15, 410), 3) << "knob";
    EXPECT_EQ(s.at(c.knob - 1, 410), 2) << "knob";
  }
}

TEST(Commands, RangeButtonShowsItsState) {
  const RunResult r = RunScript("wait 2 ms\n" + std::string(kStop) + kRange + kStop + "screenshot @/on.png\n" + kRange +
                                kStop + "screenshot @/off.png\n");
  const Shot on = r.shot("on.png");
  const Shot off = r.shot("off.png");
  ASSERT_TRUE(on.ok && off.ok);
  EXPECT_EQ(ReadText(on, 418, 438, 3, 20), "Activate 65536 rules");
  EXPECT_EQ(on.at(400, 426), 2);
  EXPECT_EQ(ReadText(off, 418, 438, 0, 20), "Activate 65536 rules");
  EXPECT_EQ(off.at(400, 426), 0);
}

TEST(Commands, RuleOptionStartsWithThatRuleAndItsRange) {
  struct Case {
    std::vector<std::string> args;
    const char* strip;
    bool range_on;
    const char* after_wplus;  // "W+" then wraps (or not) within the range
  };
  const Case cases[] = {
      {{"--rule", "40000"}, " Wolfram's rule 40000: 1001110001000000", true, " Wolfram's rule 40001: 1001110001000001"},
      {{"-r65535"}, " Wolfram's rule 65535: 1111111111111111", true, " Wolfram's rule 0: 0000000000000000"},
      {{"--rule=32767"}, " Wolfram's rule 32767: 0111111111111111", false, " Wolfram's rule 0: 0000000000000000"},
      {{"--rule", "0", "10", "10", "5"},
       " Wolfram's rule 0: 0000000000000000",
       false,
       " Wolfram's rule 1: 0000000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult r = RunScript(
        "wait 2 ms\n" + std::string(kStop) + "screenshot @/a.png\n" + kWPlus + kStop + "screenshot @/b.png\n", c.args);
    ASSERT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string(kUsageLine) + kFarewell);
    const Shot a = r.shot("a.png");
    const Shot b = r.shot("b.png");
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(Strip(a), c.strip);
    EXPECT_EQ(Strip(b), c.after_wplus);
    // The range button is dimmed (drawn as pressed) while the larger range is on.
    EXPECT_EQ(ReadText(a, 418, 438, c.range_on ? 3 : 0, 20), "Activate 65536 rules");
    EXPECT_EQ(a.at(400, 426), c.range_on ? 2 : 0);
  }
}

TEST(Commands, QuitEndsWithTheFarewell) {
  const RunResult r = RunScript("wait 2 ms\n" + std::string(kStop) + kQuit + "wait 100 ms\nscreenshot @/after.png\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, std::string(kUsageLine) + kFarewell);
  EXPECT_FALSE(r.has_file("after.png")) << "the program went on after Quit";
}

TEST(Commands, NewRunsAgainFromTheStart) {
  const RunResult r =
      RunScript("wait 60 ms\n" + std::string(kStop) + "screenshot @/a.png\n" + kNew + kStop + "screenshot @/b.png\n");
  const Shot a = r.shot("a.png");
  const Shot b = r.shot("b.png");
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_GT(Counter(a), 100);
  EXPECT_LT(Counter(b), Counter(a));
  EXPECT_GT(Counter(b), 0);
  EXPECT_EQ(ReadText(b, 158, 380, 0, 15), "A mid \"1\"");
}

TEST(Commands, StartMenuChoosesTheType) {
  // The menu opens at (60 - 35, 305); item 3, "All \"1\"", has its band at rows 343 to 357.
  const RunResult r = RunScript("wait 2 ms\n" + std::string(kStop) + "screenshot @/before.png\n" + kStartGen +
                                "screenshot @/menu.png\n" +
                                "move 60 350\nwait 5 ms\nclick left\nwait 30 ms\nmove 61 350\n"
                                "wait 1 ms\n" +
                                kStop + "screenshot @/a.png\n");
  const Shot menu = r.shot("menu.png");
  const Shot a = r.shot("a.png");
  ASSERT_TRUE(menu.ok && a.ok);
  EXPECT_EQ(ReadText(menu, 35, 319, 0, 12), "A mid \"1\"");
  EXPECT_EQ(ReadText(menu, 35, 403, 0, 12), "Draw");
  EXPECT_EQ(ReadText(a, 158, 380, 0, 15), "All \"1\"");
  // Generation 0, all live, has a full trace bar.
  EXPECT_EQ(a.at(10, 45), 0);
}

TEST(Commands, AbandonedStartMenuKeepsTheTypeAndRunsAgain) {
  const RunResult r = RunScript("wait 60 ms\n" + std::string(kStop) + "screenshot @/before.png\n" + kStartGen +
                                "move 300 378\nwait 5 ms\n" + kStop + "screenshot @/a.png\n");
  const Shot before = r.shot("before.png");
  const Shot a = r.shot("a.png");
  ASSERT_TRUE(before.ok && a.ok);
  EXPECT_EQ(ReadText(a, 158, 380, 0, 15), "A mid \"1\"");
  EXPECT_EQ(ReadText(a, 18, 468, 0, 23), "Computing iteration no.");
  // A new run: its counter started again from 1.
  EXPECT_GT(Counter(a), 1);
  EXPECT_LT(Counter(a), Counter(before));
  // The menu's rectangle below the trace area is back as it was, but for the
  // inner bevel of "Start gen >" (15, 366)-(133, 390): the click left it flat
  // in colour 2 before the menu saved the screen.
  for (int y = 321; y <= 426; ++y)
    for (int x = 25; x <= 155; ++x) {
      const bool bevel =
          ((x == 15 || x == 133) && y >= 366 && y <= 390) || ((y == 366 || y == 390) && x >= 15 && x <= 133);
      ASSERT_EQ(a.at(x, y), bevel ? 2 : before.at(x, y)) << x << "," << y;
    }
}

TEST(Commands, DensityMenuAndItsAbandonKeepTheLastDensity) {
  // An abandoned density menu keeps the density chosen last, 0.5 before any.
  // Item 5 of the start menu, then item 8 ("p=0.80") of the density menu,
  // which opens at (60 - 20, 378 - 135); its item 8 band is rows 351 to 365.
  const std::string choose = kStartGen + "click left\nwait 30 ms\nmove 61 378\nwait 30 ms\nmove 61 358\nwait 5 ms\n";
  const std::string abandon = choose + "move 300 358\nwait 1 ms\n" + kStop;
  const RunResult r = RunScript("wait 2 ms\n" + std::string(kStop) + abandon + "screenshot @/none.png\n" + choose +
                                "click left\nwait 30 ms\nmove 62 358\n" + "wait 1 ms\n" + kStop +
                                "screenshot @/a.png\n" + abandon + "screenshot @/b.png\n");
  // Abandoned before any density was chosen: 0.5, about half live.
  const Shot none = r.shot("none.png");
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(ReadText(none, 158, 380, 0, 15), "Random p=0.xx");
  EXPECT_EQ(none.at(10, 200), 0);
  EXPECT_EQ(none.at(10, 165), 2);
  for (const char* name : {"a.png", "b.png"}) {
    SCOPED_TRACE(name);
    const Shot s = r.shot(name);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(ReadText(s, 158, 380, 0, 15), "Random p=0.xx");
    // About 80 % live in generation 0: the bar reaches far above the middle.
    EXPECT_EQ(s.at(10, 120), 0);
    EXPECT_EQ(s.at(10, 60), 2);
  }
}

}  // namespace
}  // namespace zelca::test
