// The desktop program's command line read as the program reads it: the
// options split off, then the numbers turned into the universe and the rule.
// Only "--" words and the short options -r and -h are options; every other
// argument is a number as the standard conversion reads it, never an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "options.h"

namespace zelca::test {
namespace {

struct Outcome {
  bool ok = false;
  std::string error;
  Options options;
  CmdLine cmd;
};

// The arguments as one line for a failure's trace: "[-x] [- 5]".
std::string Shown(const std::vector<const char*>& args) {
  std::string s;
  for (const char* a : args) s += std::string(s.empty() ? "" : " ") + "[" + a + "]";
  return s;
}

Outcome Read(std::vector<const char*> args) {
  args.insert(args.begin(), "zelca");
  Outcome o;
  o.ok = ParseOptions(static_cast<int>(args.size()), args.data(), &o.options, &o.error);
  if (o.ok) o.cmd = ReadCmdLine(o.options.positional, o.options.have_rule ? o.options.rule : -1);
  return o;
}

TEST(DesktopCommandLine, WordsThatAreNoOptionAreNumbers) {
  const struct {
    std::vector<const char*> args;
    int dv, dh, rule;
    std::string messages;
  } cases[] = {
      {{"-x"}, 32, 32, 31718, ""},
      {{"-x7"}, 32, 32, 31718, ""},  // no digits before the first other character
      {{"x7"}, 32, 32, 31718, ""},
      {{"40", "-+5"}, 40, 32, 31718, ""},
      {{"40", "60", "-.5"}, 40, 60, 31718, ""},
      {{"- 5", "50"}, 32, 50, 31718, ""},
      {{"-", "50"}, 32, 50, 31718, ""},
      {{" 12abc", "+9z", "77q"}, 12, 9, 77, ""},
      {{"40", "60", "abc"}, 40, 60, 31718, ""},
      // A sign followed by digits is read as the number, a negative one with
      // its line.
      {{"-7x", "40"}, 32, 40, 31718, "Vertical # of cells out of range: -7, using 32!\n"},
      // The short options are kept, attached or apart, among the numbers.
      {{"-x", "-r5", "40"}, 32, 40, 5, ""},
      {{"-q", "-r", "40000", "-9x"}, 32, 32, 40000, "Horizontal # of cells out of range: -9, using 32!\n"},
      {{"--", "-r", "-h", "--scale"}, 32, 32, 31718, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    const Outcome o = Read(c.args);
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.cmd.dv, c.dv);
    EXPECT_EQ(o.cmd.dh, c.dh);
    EXPECT_EQ(o.cmd.rule, c.rule);
    std::string messages;
    for (const std::string& m : o.cmd.messages) messages += m;
    EXPECT_EQ(messages, c.messages);
  }
}

TEST(DesktopCommandLine, OptionsAndTheirErrorsStay) {
  const struct {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate (see zelca --help)"},
      {{"--sclae", "2"}, "unknown option --sclae; did you mean --scale?"},
      {{"--5"}, "unknown option --5 (see zelca --help)"},
      {{"-r"}, "option -r needs a value"},
      {{"-rx"}, "invalid value for -r: 'x' (a rule number from 0 to 65535)"},
      {{"-hx"}, "option -h takes no value"},
      {{"--rule", "-1"}, "invalid value for --rule: '-1' (a rule number from 0 to 65535)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    const Outcome o = Read(c.args);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, c.error);
  }
  EXPECT_TRUE(Read({"-h", "-x"}).options.help);
}

// An option's value is its digits, however many leading zeros come first.
TEST(DesktopCommandLine, OptionNumbersTakeLeadingZerosOfAnyLength) {
  const std::string zeros(40, '0');
  const std::string seed = zeros + "4294967295", rule = zeros + "65535", scale = zeros + "7";
  const Outcome o = Read({"--seed", seed.c_str(), "-r", rule.c_str(), "--scale", scale.c_str()});
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.options.seed, 4294967295u);
  EXPECT_EQ(o.options.rule, 65535);
  EXPECT_EQ(o.options.scale, 7);
  const std::string over = zeros + "4294967296";
  const Outcome bad = Read({"--seed", over.c_str()});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error, "invalid value for --seed: '" + over + "' (a number from 0 to 4294967295)");
}

}  // namespace
}  // namespace zelca::test
