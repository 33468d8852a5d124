// The explorer page's module, natively: its universes against zelca-batch's
// on random cases, drawing, patterns in and out, and the calls that refuse.
#include "explorer/explorer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "program_run.h"

namespace {

// zelca-batch's output for the same case.
std::string Batch(int rows, int cols, int rule, const std::string& start, uint32_t seed, uint32_t gens) {
  char dir[] = "/tmp/zelca-explorer-XXXXXX";
  if (mkdtemp(dir) == nullptr) return "mkdtemp failed";
  const std::string out = std::string(dir) + "/out.rle";
  const std::string cmd = std::string(ZELCA_BATCH_EXE) + " " + std::to_string(rows) + " " + std::to_string(cols) +
                          " -r " + std::to_string(rule) + " -s " + start + " --seed " + std::to_string(seed) + " -g " +
                          std::to_string(gens) + " -o " + out + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::string text = status == 0 ? zelca::test::ReadFile(out) : "zelca-batch failed: " + cmd;
  std::remove(out.c_str());
  rmdir(dir);
  return text;
}

void Input(const std::string& text) {
  char* buf = zx_input(static_cast<int>(text.size()));
  ASSERT_NE(buf, nullptr);
  std::memcpy(buf, text.data(), text.size());
}

int Cell(int v, int h) { return zx_cells()[v * zx_stride() + h]; }

TEST(Explorer, RandomCasesGiveZelcaBatchsUniverses) {
  const uint32_t seed = std::random_device{}();
  std::mt19937 gen(seed);
  const char* starts[] = {"mid", "random1", "all", "random", "p=0.05", "p=0.85", "density=0.37", "alt"};
  for (int i = 0; i < 12; ++i) {
    const int rows = std::uniform_int_distribution<int>(1, 158)(gen);
    const int cols = std::uniform_int_distribution<int>(1, 158)(gen);
    const int rule = std::uniform_int_distribution<int>(0, 65535)(gen);
    const std::string start = starts[std::uniform_int_distribution<int>(0, 7)(gen)];
    const uint32_t s = gen();
    const uint32_t gens = std::uniform_int_distribution<uint32_t>(0, 300)(gen);
    SCOPED_TRACE("test seed " + std::to_string(seed) + ": " + std::to_string(rows) + "x" + std::to_string(cols) +
                 " rule " + std::to_string(rule) + " -s " + start + " --seed " + std::to_string(s) + " -g " +
                 std::to_string(gens));
    // The size after the start: a new size lays the start again.
    ASSERT_EQ(zx_set_start(start.c_str(), s), 1);
    ASSERT_EQ(zx_set_rule(rule), 1);
    ASSERT_EQ(zx_set_size(rows, cols), 1);
    // Stepped in parts, as the page does.
    zx_step(gens / 2);
    zx_step(gens - gens / 2);
    EXPECT_EQ(zx_generation(), gens);
    EXPECT_EQ(zx_write_rle(), Batch(rows, cols, rule, start, s, gens));
    EXPECT_STREQ(zx_start_name(), start.c_str());
    EXPECT_EQ(zx_seed(), s);
  }
}

TEST(Explorer, ResetAndANewRuleGoBackToGenerationZero) {
  ASSERT_EQ(zx_set_size(40, 50), 1);
  ASSERT_EQ(zx_set_start("random", 9), 1);
  ASSERT_EQ(zx_set_rule(31718), 1);
  const std::string gen0 = zx_write_rle();
  zx_step(10);
  EXPECT_NE(zx_write_rle(), gen0);
  EXPECT_EQ(zx_start_rle(), gen0);
  zx_reset();
  EXPECT_EQ(zx_generation(), 0);
  EXPECT_EQ(zx_write_rle(), gen0);
  zx_step(3);
  ASSERT_EQ(zx_set_rule(1234), 1);
  EXPECT_EQ(zx_generation(), 0);
  // The same cells under the new rule's header.
  auto cells = [](const std::string& rle) { return rle.substr(rle.find('\n', rle.find("x = "))); };
  EXPECT_EQ(cells(zx_write_rle()), cells(gen0));
}

TEST(Explorer, GollyRuleFileIsZelcaBatchs) {
  char dir[] = "/tmp/zelca-explorer-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string cmd = std::string(ZELCA_BATCH_EXE) + " -r 40000 --golly-rule " + dir + " -o /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string path = std::string(dir) + "/Zelca-40000.rule";
  const std::string written = zelca::test::ReadFile(path);
  std::remove(path.c_str());
  rmdir(dir);
  ASSERT_EQ(zx_set_rule(40000), 1);
  EXPECT_EQ(zx_golly_rule(), written);
  EXPECT_EQ(zx_output_length(), static_cast<int>(written.size()));
}

TEST(Explorer, PopulationsOfEachStep) {
  ASSERT_EQ(zx_set_size(30, 30), 1);
  ASSERT_EQ(zx_set_start("mid", 1), 1);
  ASSERT_EQ(zx_set_rule(31718), 1);
  zx_step(3);
  // One cell, then its four neighbours, then the diamond's rim under 31718.
  const int32_t* p = zx_populations();
  EXPECT_EQ(p[0], 4);
  zx_reset();
  for (int i = 0; i < 3; ++i) {
    zx_step(1);
    EXPECT_EQ(zx_populations()[0], zx_population());
    EXPECT_EQ(p[i], zx_population()) << "generation " << i + 1;
  }
}

TEST(Explorer, OutOfRangeCallsChangeNothing) {
  ASSERT_EQ(zx_set_size(20, 21), 1);
  ASSERT_EQ(zx_set_rule(77), 1);
  for (auto [rows, cols] : {std::pair{0, 5}, {5, 0}, {159, 5}, {5, 159}, {-1, -1}}) {
    EXPECT_EQ(zx_set_size(rows, cols), 0) << rows << "x" << cols;
  }
  EXPECT_EQ(zx_rows(), 20);
  EXPECT_EQ(zx_cols(), 21);
  EXPECT_EQ(zx_set_rule(-1), 0);
  EXPECT_EQ(zx_set_rule(65536), 0);
  EXPECT_EQ(zx_rule(), 77);
  EXPECT_EQ(zx_rule_entry(16), -1);
  EXPECT_EQ(zx_rule_entry(-1), -1);
  EXPECT_EQ(zx_set_start("p=0.5", 1), 0);
  EXPECT_NE(std::string(zx_error()).find("p=0.01"), std::string::npos);
  EXPECT_EQ(zx_set_start("walls", 1), 0);
  EXPECT_EQ(zx_input(-1), nullptr);
  EXPECT_EQ(zx_input(zx_input_limit() + 1), nullptr);
}

TEST(Explorer, RuleEntriesAreTheDigitsMostSignificantFirst) {
  ASSERT_EQ(zx_set_rule(31718), 1);
  const int want[16] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0};
  for (int n = 0; n < 16; ++n) EXPECT_EQ(zx_rule_entry(n), want[n]) << n;
}

TEST(Explorer, SymmetryCallsRefuseWhatIsOutOfRange) {
  EXPECT_EQ(zx_rule_image(31718, 0), 31718);
  EXPECT_EQ(zx_symmetry_class(65535), 65535);
  for (auto [rule, k] : {std::pair{-1, 0}, {65536, 0}, {5, -1}, {5, 8}}) {
    EXPECT_EQ(zx_rule_image(rule, k), -1) << rule << " " << k;
  }
  EXPECT_EQ(zx_symmetry_class(65536), -1);
  EXPECT_EQ(zx_is_own_mirror(-1), -1);
}

TEST(Explorer, LinesLeaveNoGaps) {
  ASSERT_EQ(zx_set_size(60, 60), 1);
  struct Case {
    int v0, h0, v1, h1;
  };
  for (const Case& c : {Case{5, 5, 5, 40}, {3, 50, 57, 2}, {10, 10, 50, 17}, {20, 20, 20, 20}, {-10, -3, 8, 30}}) {
    zx_clear();
    zx_line(c.v0, c.h0, c.v1, c.h1, 1);
    // Every row (or column, for a flat line) between the ends inside the
    // universe holds a cell of the line, next to the previous row's.
    const bool steep = std::abs(c.v1 - c.v0) >= std::abs(c.h1 - c.h0);
    int prev = -1000;
    const int n = std::max(std::abs(c.v1 - c.v0), std::abs(c.h1 - c.h0));
    int cells = 0;
    for (int i = 0; i <= n; ++i) {
      const int major = (steep ? std::min(c.v0, c.v1) : std::min(c.h0, c.h1)) + i;
      int found = -1;
      for (int j = 0; j < 60 && major >= 0 && major < 60; ++j) {
        if ((steep ? Cell(major, j) : Cell(j, major)) == 0) continue;
        EXPECT_EQ(found, -1) << "two cells in one line of the stroke";
        found = j;
      }
      if (major < 0 || major >= 60) continue;
      if (found < 0) continue;  // the part outside the universe
      ++cells;
      if (prev != -1000) { EXPECT_LE(std::abs(found - prev), 1) << "a gap at " << major; }
      prev = found;
    }
    EXPECT_EQ(zx_population(), cells);
    EXPECT_GT(cells, 0);
  }
  zx_clear();
  zx_line(0, 0, 0, 0, 1);
  EXPECT_EQ(Cell(0, 0), 1);
  zx_line(0, 0, 0, 0, 0);
  EXPECT_EQ(zx_population(), 0);
}

TEST(Explorer, DrawingAfterGenerationZeroStartsFromTheUniverseShown) {
  ASSERT_EQ(zx_set_size(32, 32), 1);
  ASSERT_EQ(zx_set_start("mid", 1), 1);
  ASSERT_EQ(zx_set_rule(31718), 1);
  zx_step(5);
  const std::string shown = zx_write_rle();
  zx_set_cell(1, 1, 1);
  EXPECT_EQ(zx_generation(), 0);
  EXPECT_STREQ(zx_start_name(), "");
  EXPECT_EQ(Cell(1, 1), 1);
  zx_set_cell(1, 1, 0);
  EXPECT_EQ(zx_write_rle(), shown);
  zx_step(2);
  zx_reset();
  EXPECT_EQ(zx_write_rle(), shown);
  // A new size keeps a drawn start where it fits.
  ASSERT_EQ(zx_set_size(10, 40), 1);
  zx_set_cell(9, 39, 1);
  ASSERT_EQ(zx_set_size(32, 32), 1);
  EXPECT_EQ(Cell(9, 31), 0) << "the cells beyond the smaller size come back dead";
  EXPECT_EQ(zx_population(), 0);  // the mid cell (16, 16) lay outside 10 rows
}

TEST(Explorer, PatternsRoundTripAndTakeTheHeadersSize) {
  ASSERT_EQ(zx_set_size(47, 61), 1);
  ASSERT_EQ(zx_set_start("p=0.20", 5), 1);
  ASSERT_EQ(zx_set_rule(40000), 1);
  zx_step(7);
  const std::string saved = zx_write_rle();
  ASSERT_EQ(zx_set_size(10, 10), 1);
  Input(saved);
  ASSERT_EQ(zx_read_rle(), 1) << zx_error();
  EXPECT_EQ(zx_rows(), 47);
  EXPECT_EQ(zx_cols(), 61);
  EXPECT_EQ(zx_generation(), 0);
  EXPECT_EQ(zx_write_rle(), saved);
  // Without a header the size stays.
  Input("#C a glider's worth\nbo$2bo$3o!\n");
  ASSERT_EQ(zx_read_rle(), 1) << zx_error();
  EXPECT_EQ(zx_rows(), 47);
  EXPECT_EQ(zx_population(), 5);
  // A pattern as Golly writes it (the box of the interior) takes the size
  // of its bounded plane.
  Input("x = 3, y = 2, rule = Zelca-1:P5,4\nB2A$2AB!\n");
  ASSERT_EQ(zx_read_rle(), 1) << zx_error();
  EXPECT_EQ(zx_rows(), 4);
  EXPECT_EQ(zx_cols(), 5);
  EXPECT_EQ(zx_population(), 2);
}

TEST(Explorer, ABadPatternChangesNothing) {
  ASSERT_EQ(zx_set_size(20, 20), 1);
  ASSERT_EQ(zx_set_start("all", 1), 1);
  const std::string before = zx_write_rle();
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"x = 3, y = 3\n3o$3q!\n", "line 2, column 5: unexpected character 'q'"},
                        {"x = 200, y = 3\n3o!\n", "line 1, column 1: pattern of 200 columns by 3 rows is larger"},
                        {"x = 3, y = 3\n3o$3o\n", "missing '!'"},
                        {"x = 3, y = 2\n3o$3o$3o!\n", "pattern larger than the universe"}}) {
    Input(c.text);
    EXPECT_EQ(zx_read_rle(), 0) << c.text;
    EXPECT_NE(std::string(zx_error()).find(c.message), std::string::npos) << zx_error();
    EXPECT_EQ(zx_rows(), 20);
    EXPECT_EQ(zx_write_rle(), before);
  }
}

}  // namespace
