// The option table the programs share: splitting the arguments, values,
// errors with the nearest known option, and the usage text it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/options_table.h"

namespace zelca::cli {
namespace {

// Runs the option parser, the usage formatter and the number reader on small fixed inputs and
// compares whole results. The ids here label the rows of one sample table, which the parsing and
// usage tests share; Parse turns a parser result into plain strings, so that a test can compare
// complete lists at once. The number test needs no table.
enum { kHelp, kRule, kGenerations, kSeed, kHeadless };

// The rows cover each shape: a short name of 0 leaves only the long form, and a null value name
// makes an option that takes no value. Row order matters, since the usage test expects its entries
// in this order.
const OptionSpec kTable[] = {
    {kRule, 'r', "rule", "N", "the rule\nsecond line"},
    {kGenerations, 'g', "generations", "N", "how many"},
    {kSeed, 0, "seed", "N", "seed"},
    {kHeadless, 0, "headless", nullptr, "no window"},
    {kHelp, 'h', "help", nullptr, "usage"},
};

struct Split {
  bool ok = false;
  // The name keeps its dashes and the form used, so -g 3 gives "-g=3"; an option without a value
  // ends in "=".
  std::vector<std::string> options;  // "name=value"
  std::vector<std::string> positional;
  std::string error;
};

// The list is taken by value because the program name goes in front, as in argv; the expected
// positionals show that it is not returned as an argument.
Split Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  ParsedArgs parsed;
  Split s;
  s.ok = ParseArgs(kTable, "prog", static_cast<int>(args.size()), args.data(), &parsed, &s.error);
  for (const ParsedOption& p : parsed.options) s.options.push_back(p.name + "=" + p.value);
  s.positional = parsed.positional;
  return s;
}

TEST(OptionTableTest, SplitsOptionsValuesAndNumbers) {
  // "-5" and a lone "-" are positional, while "-1" after --seed is its value. "--" is dropped and
  // ends the options, so the last "-r" needs no value.
  const Split s =
      Parse({"-5", "--rule=7", "x", "-g", "3", "-g12", "--seed", "-1", "-", "--headless", "-h", "--", "--rule", "-r"});
  ASSERT_TRUE(s.ok) << s.error;
  // A value is taken as it stands, even one that looks like a number or an option.
  EXPECT_EQ(s.options, (std::vector<std::string>{"--rule=7", "-g=3", "-g=12", "--seed=-1", "--headless=", "-h="}));
  EXPECT_EQ(s.positional, (std::vector<std::string>{"-5", "x", "-", "--rule", "-r"}));
}

TEST(OptionTableTest, ErrorsNameTheOptionAndItsNearestKnownName) {
  // A prefix such as --gen is refused rather than expanded, and "=5" stays out of the message. In
  // "-hx" the x counts as a value for -h, not as another option.
  const struct {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{"--generation"}, "unknown option --generation; did you mean --generations?"},
      {{"--gen=5"}, "unknown option --gen; did you mean --generations?"},
      {{"--sede", "1"}, "unknown option --sede; did you mean --seed?"},
      {{"--headles"}, "unknown option --headles; did you mean --headless?"},
      {{"--frobnicate"}, "unknown option --frobnicate (see prog --help)"},
      {{"--xy"}, "unknown option --xy (see prog --help)"},
      {{"-q"}, "unknown option -q (see prog --help)"},
      {{"-r"}, "option -r needs a value"},
      {{"--seed"}, "option --seed needs a value"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"-hx"}, "option -h takes no value"},
  };
  for (const auto& c : cases) {
    const Split s = Parse(c.args);
    EXPECT_FALSE(s.ok) << c.args[0];
    EXPECT_EQ(s.error, c.error) << c.args[0];
  }
}

TEST(OptionTableTest, UsageTextHasOneAlignedEntryARow) {
  // The widest entry, "-g, --generations N", sets the column: descriptions and continuation lines
  // start after 23 characters.
  EXPECT_EQ(FormatOptions(kTable),
            "  -r, --rule N         the rule\n"
            "                       second line\n"
            "  -g, --generations N  how many\n"
            "      --seed N         seed\n"
            "      --headless       no window\n"
            "  -h, --help           usage\n");
}

TEST(OptionTableTest, NumbersAreDigitsWithinTheirRange) {
  // Both bounds are inclusive. The last row is 2^64, which would wrap to 0 in 64 bits and seem in
  // range, so overflow has to be noticed while reading digits.
  const struct {
    const char* text;
    uint64_t min, max;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"0", 0, 5, true, 0},
      {"5", 0, 5, true, 5},
      {"6", 0, 5, false, 0},
      {"7", 0, 5, false, 0},
      {"0", 1, 64, false, 0},
      {"007", 0, 9, true, 7},
      {"", 0, 9, false, 0},
      {"-1", 0, 9, false, 0},
      {"+1", 0, 9, false, 0},
      {" 1", 0, 9, false, 0},
      {"1x", 0, 9, false, 0},
      {"4294967295", 0, UINT32_MAX, true, UINT32_MAX},
      {"4294967296", 0, UINT32_MAX, false, 0},
      {"18446744073709551615", 0, UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", 0, UINT64_MAX, false, 0},
  };
  for (const auto& c : cases) {
    uint64_t v = 0;
    EXPECT_EQ(ParseNumber(c.text, c.min, c.max, &v), c.ok) << "'" << c.text << "'";
    // The value is compared only on success; the 0 in refused rows is not checked.
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
  }
}

}  // namespace
}  // namespace zelca::cli
