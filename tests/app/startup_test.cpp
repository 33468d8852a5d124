// The console before and after the graphics screen, the options, the mouse
// check and the desktop as it first appears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixel_table.h"
#include "zelca_run.h"

namespace zelca::test {
namespace {

TEST(Console, CommandLineMessagesThenUsageThenFarewell) {
  struct Case {
    std::vector<std::string> args;
    std::string messages;
  };
  const Case cases[] = {
      {{}, ""},
      {{"200", "300"}, "Max vertical # of cells:  158!\nMax horizontal # of cells: 158!\n"},
      {{"200"}, "Max vertical # of cells:  158!\n"},
      {{"158", "158"}, ""},
      {{"-5", "40"}, "Vertical # of cells out of range: -5, using 32!\n"},
      {{"--scale=2", "--", "40", "-7"}, "Horizontal # of cells out of range: -7, using 32!\n"},
      // The number as typed, not as it is after the cut to 16 bits (-25536).
      {{"32", "32", "40000"}, "Rule number out of range: 40000, using 31718!\n"},
      // Words that are no option are numbers without digits: 0, the default.
      {{"-x7", "- 5", "-.5"}, ""},
      {{"-x", "-+5"}, ""},
  };
  for (const Case& c : cases) {
    const RunResult r = RunScript("wait 1 ms\n", c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.messages + kUsageLine + kFarewell);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Console, NoMouseEndsAtOnceWithItsMessage) {
  const RunResult r = RunScript("wait 1 ms\n", {"--no-mouse", "200"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\nSorry, this program requires the MOUSE. Buy it, stingy!...");
}

TEST(Options, HelpVersionAndBadOptions) {
  RunResult r = RunArgs({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("Usage: zelca [options] [vert [horiz [rule]]]\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("  -r, --rule N"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0 or missing: 31718"), std::string::npos) << r.out;
  EXPECT_EQ(RunArgs({"-h"}).out, r.out);
  r = RunArgs({"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "zelca 0.1.0\n");

  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"},           {"--scale"},           {"--scale", "x"},
      {"--scale", "0"},           {"--speed", "fast"},   {"--seed", "-1"},
      {"--headless=yes"},         {"--script", "s.txt"}, {"--no-mouse"},
      {"--headless", "--script"}, {"--rule", "-1"},      {"-r"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(testing::PrintToString(args));
    r = RunArgs(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.rfind("zelca: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
  r = RunArgs({"--sclae", "2"});
  EXPECT_EQ(r.err, "zelca: unknown option --sclae; did you mean --scale?\n");
  r = RunArgs({"--rule", "65536"});
  EXPECT_EQ(r.err, "zelca: invalid value for --rule: '65536' (a rule number from 0 to 65535)\n");
}

TEST(Options, TheSeedRepeatsAWholeUse) {
  // A random start (item 4 of the start menu), stopped after a while.
  const std::string script =
      "wait 2 ms\nclick left 300 340\nwait idle\nclick left 60 378\nwait 30 ms\nmove 60 364\n"
      "wait 5 ms\nclick left\nwait 30 ms\nmove 61 364\nwait 3 ms\nclick left 300 340\n"
      "wait idle\nscreenshot @/a.png\n";
  const Shot a = RunScript(script).shot("a.png");
  const Shot b = RunScript(script).shot("a.png");
  const Shot c = RunScript(script, {"--seed", "2"}).shot("a.png");
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  EXPECT_EQ(ReadText(a, 158, 380, 0, 15), "Random p=0.5");
  EXPECT_EQ(a.px, b.px);
  EXPECT_NE(a.px, c.px);
}

TEST(Options, ScriptErrorExitsTwo) {
  const RunResult r = RunScript("jump 3 4\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("script:1:"), std::string::npos) << r.err;
}

TEST(Options, NoDisplayIsAClearErrorNotTheMouseMessage) {
  const RunResult r = RunArgs({}, "no-display");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out.find("MOUSE"), std::string::npos);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

TEST(Desktop, FirstScreen) {
  const RunResult r = RunScript("wait 2 ms\nscreenshot @/a.png\n");
  ASSERT_EQ(r.exit_code, 1);
  const Shot s = r.shot("a.png");
  ASSERT_TRUE(s.ok);
  // Title bar and title.
  EXPECT_EQ(s.at(100, 10), 1);
  EXPECT_EQ(ReadText(s, 188, 8, 3, 33), "Binary 2D CA, 4-cell neighborhood");
  // The ruler: 68 ticks from y 49 to 317, seven pixels long.
  for (int y = 45; y <= 322; ++y) {
    const bool tick = y >= 49 && y <= 317 && (y - 49) % 4 == 0;
    for (int x = 431; x <= 439; ++x) {
      const bool on = tick && x >= 432 && x <= 438;
      ASSERT_EQ(s.at(x, y), on ? 3 : 2) << x << "," << y;
    }
  }
  // The "Actual:" field.
  EXPECT_EQ(ReadText(s, 155, 366, 3, 7), "Actual:");
  EXPECT_EQ(ReadText(s, 158, 380, 0, 15), "A mid \"1\"");
  ExpectPixels(s, {{155, 377, 1, "field"},
                   {283, 389, 1, "field"},
                   {154, 376, 3, "field's outline"},
                   {284, 390, 3, "field's outline"},
                   {285, 391, 2, "outside the field"}});
  // The rule strip.
  EXPECT_EQ(ReadText(s, 10, 446, 0, 47), " Wolfram's rule 31718: 0111101111100110");
  ExpectPixels(s, {{8, 440, 1, "rule strip"}, {392, 460, 3, "rule strip"}});
  // The universe's frame and size label for 32 by 32.
  ExpectPixels(s, {{455, 55, 1, "universe's frame"},
                   {497, 55, 1, "universe's frame"},
                   {497, 97, 3, "universe's frame"},
                   {498, 98, 2, "outside the frame"},
                   {456, 96, 2, "inside the frame"}});
  EXPECT_EQ(ReadText(s, 455, 102, 3, 5), "32x32");
  // The trace of generation 0 (one live cell of 1024: a bar of height 0).
  ExpectPixels(s, {{10, 319, 0, "trace column"},
                   {10, 320, 0, "trace column"},
                   {10, 318, 2, "above the trace"},
                   {9, 319, 2, "left of the trace"}});
  // The knob of rule 31718 at x = 310, the buttons, the help bar of the run.
  ExpectPixels(s, {{310, 410, 1, "knob"}, {325, 410, 3, "knob"}});
  EXPECT_EQ(ReadText(s, 26, 415, 0, 2), "W-");
  EXPECT_EQ(ReadText(s, 358, 415, 0, 2), "W+");
  EXPECT_EQ(ReadText(s, 21, 15, 0, 4), "Quit");
  EXPECT_EQ(ReadText(s, 418, 438, 0, 20), "Activate 65536 rules");
  EXPECT_EQ(ReadText(s, 18, 468, 0, 23), "Computing iteration no.");
}

}  // namespace
}  // namespace zelca::test
