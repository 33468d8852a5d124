// The three numbers of the command line: conversion, defaults, limits and the
// console lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "cmdline/universe_numbers.h"
#include "engine/universe.h"
#include "param_name.h"

namespace zelca {
namespace {

const std::string kVLimit = "Max vertical # of cells:  158!\n";
const std::string kHLimit = "Max horizontal # of cells: 158!\n";
const std::string kUsage = "Options: ZELCA [vert][horiz][rule], hit a key to begin...\n";

struct Case {
  std::vector<std::string> args;
  int dv, dh, rule;
  std::vector<std::string> messages;
};

class CmdLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CmdLineTest, SizeRuleAndConsoleLines) {
  const Case& c = GetParam();
  const CmdLine got = ReadCmdLine(c.args);
  std::string what;
  for (const auto& a : c.args) what += "[" + a + "]";
  EXPECT_EQ(got.dv, c.dv) << what;
  EXPECT_EQ(got.dh, c.dh) << what;
  EXPECT_EQ(got.rule, c.rule) << what;
  EXPECT_EQ(got.messages, c.messages) << what;
  EXPECT_EQ(got.usage, kUsage);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CmdLineTest,
    ::testing::Values(Case{{}, 32, 32, 31718, {}}, Case{{"200", "300"}, 158, 158, 31718, {kVLimit, kHLimit}},
                      Case{{"200"}, 158, 32, 31718, {kVLimit}}, Case{{"10", "159"}, 10, 158, 31718, {kHLimit}},
                      Case{{"158", "158"}, 158, 158, 31718, {}}, Case{{"0", "0", "5"}, 32, 32, 5, {}},
                      Case{{"40", "60", "0"}, 40, 60, 31718, {}}, Case{{"40", "60", "abc"}, 40, 60, 31718, {}},
                      Case{{"x7"}, 32, 32, 31718, {}}, Case{{"  +12xyz", "\t7", "32767"}, 12, 7, 32767, {}},
                      Case{{"1", "1", "1", "99", "99"}, 1, 1, 1, {}},       // arguments after the third are ignored
                      Case{{"65536", "65537", "65536"}, 32, 1, 31718, {}},  // low 16 bits: 0, 1, 0
                      // Negative after the 16-bit cut: the defaults, with a line each.
                      Case{{"-5", "-1", "-7"},
                           32,
                           32,
                           31718,
                           {"Vertical # of cells out of range: -5, using 32!\n",
                            "Horizontal # of cells out of range: -1, using 32!\n",
                            "Rule number out of range: -7, using 31718!\n"}},
                      // 70000 -> 4464 and 40000 -> -25536 after the cut; the lines name
                      // the numbers as typed.
                      Case{{"70000", "40000", "40000"},
                           158,
                           32,
                           31718,
                           {kVLimit, "Horizontal # of cells out of range: 40000, using 32!\n",
                            "Rule number out of range: 40000, using 31718!\n"}},
                      Case{{" +40000x", "1", "-00032768abc"},
                           32,
                           1,
                           31718,
                           {"Vertical # of cells out of range: +40000, using 32!\n",
                            "Rule number out of range: -00032768, using 31718!\n"}},
                      Case{{"99999999999999999999999", "-99999999999999999999999", "32768"},
                           32,
                           32,
                           31718,
                           {"Vertical # of cells out of range: 99999999999999999999999, using 32!\n",
                            "Rule number out of range: 32768, using 31718!\n"}}),
    // Named after the arguments: Args_200_300, Args_minus5_minus1_minus7, NoArgs.
    [](const ::testing::TestParamInfo<Case>& p) {
      if (p.param.args.empty()) return std::string("NoArgs");
      std::string text;
      for (const auto& a : p.param.args) text += a + " ";
      return "Args_" + test::ParamName(text);
    });

TEST(CmdLineTest, ARuleOptionTakesThePlaceOfTheThirdNumber) {
  struct RuleCase {
    std::vector<std::string> args;
    int32_t option;
    int32_t rule;
    std::vector<std::string> messages;
  };
  const RuleCase cases[] = {
      {{"10", "10", "40000"}, 0, 0, {}},  // 0 is rule 0 here, and the third number is not read
      {{"10", "10"}, 65535, 65535, {}},
      {{"-3", "10", "7"}, 40000, 40000, {"Vertical # of cells out of range: -3, using 32!\n"}},
  };
  for (const RuleCase& c : cases) {
    const CmdLine got = ReadCmdLine(c.args, c.option);
    EXPECT_EQ(got.rule, c.rule) << c.option;
    EXPECT_EQ(got.messages, c.messages) << c.option;
  }
}

TEST(ParseLongTest, ConvertsLikeTheStandardConversion) {
  struct P {
    const char* text;
    int64_t value;
  };
  const P cases[] = {{"", 0},
                     {"abc", 0},
                     {"-", 0},
                     {"+", 0},
                     {" \t\n42", 42},
                     {"-17x", -17},
                     {"+8", 8},
                     {"12 34", 12},
                     {"- 5", 0},
                     {"0007", 7},
                     {"9223372036854775807", INT64_MAX},
                     {"9223372036854775808", INT64_MAX},
                     {"-9223372036854775808", INT64_MIN},
                     {"-99999999999999999999", INT64_MIN}};
  for (const P& p : cases) EXPECT_EQ(ParseLong(p.text), p.value) << "'" << p.text << "'";
  EXPECT_EQ(ParseLong(nullptr), 0);
}

// The numbers of a tool on the engine core: the desktop's defaults and lines
// for 0, missing and negative numbers, no 16-bit cut and no 158 for the
// sizes, the core's limits; the rule read as the desktop reads it.
TEST(UniverseNumbersTest, DesktopRulesForDefaultsTheCoresLimitsForSizes) {
  struct N {
    std::vector<std::string> args;
    int32_t option;
    int32_t rows, cols, rule;
    std::vector<std::string> messages;
  };
  const N cases[] = {
      {{}, -1, 32, 32, 31718, {}},
      {{"0", "0", "0"}, -1, 32, 32, 31718, {}},
      {{"200", "300", "7"}, -1, 200, 300, 7, {}},
      {{"65568", "1"}, -1, 65568, 1, 31718, {}},
      {{"1048576", "2048"}, -1, 1048576, 2048, 31718, {}},
      {{" +12x", "abc"}, -1, 12, 32, 31718, {}},
      {{"-5", "-70000", "40000"},
       -1,
       32,
       32,
       31718,
       {"Vertical # of cells out of range: -5, using 32!\n", "Horizontal # of cells out of range: -70000, using 32!\n",
        "Rule number out of range: 40000, using 31718!\n"}},
      {{"10", "10", "40000"}, 40000, 10, 10, 40000, {}},  // the option's rule, the third number not read
      {{"10", "10", "5"}, 0, 10, 10, 0, {}},
  };
  for (const N& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += "[" + a + "]";
    const UniverseNumbers got = ReadUniverseNumbers(c.args, c.option);
    EXPECT_EQ(got.rows, c.rows) << what;
    EXPECT_EQ(got.cols, c.cols) << what;
    EXPECT_EQ(got.rule, c.rule) << what;
    EXPECT_EQ(got.messages, c.messages) << what;
  }
  struct Beyond {
    std::vector<std::string> args;
    const char* message;
  };
  const Beyond beyond[] = {
      {{"1048577", "1"}, "universe of 1048577 by 1 cells: a side is at most 1048576"},
      {{"65536", "32769"}, "universe of 65536 by 32769 cells: at most 2147483648 cells"},
      {{"99999999999999999999"}, "universe of 9223372036854775807 by 32 cells: a side is at most 1048576"},
  };
  for (const Beyond& b : beyond) {
    try {
      ReadUniverseNumbers(b.args);
      ADD_FAILURE() << b.args[0] << " read";
    } catch (const core::SizeError& e) { EXPECT_STREQ(e.what(), b.message); }
  }
}

}  // namespace
}  // namespace zelca
