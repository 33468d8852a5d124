// The explorer page's module, natively: its universes against zelca-batch's
// on random cases, drawing, patterns in and out, and the calls that refuse.
#include "explorer/explorer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cell_reference.h"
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

// Cells as bytes, row by row.
std::vector<uint8_t> Copy(const int8_t* cells) {
  const size_t n = static_cast<size_t>(zx_rows()) * static_cast<size_t>(zx_cols());
  return std::vector<uint8_t>(cells, cells + n);
}

int Live(const std::vector<uint8_t>& c) {
  int n = 0;
  for (uint8_t b : c) n += b;
  return n;
}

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
  for (auto [rows, cols] :
       {std::pair{0, 5}, {5, 0}, {zx_max_side() + 1, 5}, {5, zx_max_side() + 1}, {-1, -1}, {8193, 8192}}) {
    EXPECT_EQ(zx_set_size(rows, cols), 0) << rows << "x" << cols;
    EXPECT_NE(std::string(zx_error()).find("beyond the limits (1 to 1048576 rows and columns, at most 67108864 cells)"),
              std::string::npos)
        << zx_error();
  }
  EXPECT_EQ(zx_set_topology(2), 0);
  EXPECT_EQ(zx_set_topology(-1), 0);
  EXPECT_EQ(zx_topology(), 0);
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
                        {"x = 9000, y = 9000\n3o!\n",
                         "pattern of 9000 columns by 9000 rows: a universe of 9000 by 9000 cells is beyond the limits"},
                        {"x = 3, y = 3\n3o$3o\n", "missing '!'"},
                        {"x = 3, y = 2\n3o$3o$3o!\n", "pattern larger than the universe"}}) {
    Input(c.text);
    EXPECT_EQ(zx_read_rle(), 0) << c.text;
    EXPECT_NE(std::string(zx_error()).find(c.message), std::string::npos) << zx_error();
    EXPECT_EQ(zx_rows(), 20);
    EXPECT_EQ(zx_write_rle(), before);
  }
}

// Sizes beyond the desktop's 158 (up to 2048), odd widths about the words of
// 64 cells and the vectors of 256, both topologies: every step against the
// cell-by-cell reference, the populations of each step its live cells.
TEST(Explorer, LargeAndTorusRunsAreTheReferences) {
  const uint32_t seed = std::random_device{}();
  std::mt19937 gen(seed);
  const int sides[] = {1, 2, 3, 63, 64, 65, 127, 128, 129, 159, 255, 256, 257, 511, 513, 1000, 2048};
  const char* starts[] = {"random", "p=0.20", "density=0.37", "all", "alt", "mid", "random1"};
  struct Case {
    int rows, cols;
  };
  std::vector<Case> cases = {{2048, 2048}, {2048, 37}, {41, 2048}, {1, 300}, {300, 1}};
  for (int i = 0; i < 14; ++i) { cases.push_back({sides[gen() % std::size(sides)], sides[gen() % std::size(sides)]}); }
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto [rows, cols] = cases[i];
    const bool torus = i % 2 == 0;
    const int rule = i % 7 == 1 ? 0 : i % 7 == 3 ? 65535 : static_cast<int>(gen() % 65536);
    const std::string start = starts[gen() % std::size(starts)];
    const uint32_t s = gen();
    // About 40 million cell updates a case at most.
    const int64_t cells = int64_t{rows} * cols;
    const int gens = static_cast<int>(std::min<int64_t>(1 + gen() % 60, 40000000 / cells + 1));
    SCOPED_TRACE("test seed " + std::to_string(seed) + ": " + std::to_string(rows) + "x" + std::to_string(cols) +
                 (torus ? " torus" : " bounded") + " rule " + std::to_string(rule) + " -s " + start + " --seed " +
                 std::to_string(s) + " -g " + std::to_string(gens));
    ASSERT_EQ(zx_set_size(rows, cols), 1) << zx_error();
    ASSERT_EQ(zx_set_topology(torus ? 1 : 0), 1);
    ASSERT_EQ(zx_set_start(start.c_str(), s), 1);
    ASSERT_EQ(zx_set_rule(rule), 1);
    EXPECT_EQ(zx_topology(), torus ? 1 : 0);
    std::vector<uint8_t> want = Copy(zx_start_cells());
    ASSERT_EQ(Copy(zx_cells()), want);
    EXPECT_EQ(zx_population(), Live(want));
    // In parts of up to 7 generations, each one's population checked.
    for (int done = 0; done < gens;) {
      const int n = std::min(gens - done, 1 + static_cast<int>(gen() % 7));
      zx_step(static_cast<uint32_t>(n));
      for (int k = 0; k < n; ++k) {
        want = zelca::test::ReferenceStep(want, rows, cols, torus, rule);
        ASSERT_EQ(zx_populations()[k], Live(want)) << "generation " << done + k + 1;
      }
      done += n;
      ASSERT_EQ(Copy(zx_cells()), want) << "generation " << done;
    }
    EXPECT_EQ(zx_generation(), gens);
    EXPECT_EQ(zx_population(), Live(want));
  }
}

// zelca-batch for sizes above 158 and on a torus.
TEST(Explorer, RandomTorusAndLargeCasesGiveZelcaBatchsUniverses) {
  const uint32_t seed = std::random_device{}();
  std::mt19937 gen(seed);
  for (int i = 0; i < 8; ++i) {
    const int rows = 1 + static_cast<int>(gen() % 2048), cols = 1 + static_cast<int>(gen() % 700);
    const bool torus = i % 2 == 0;
    const int rule = static_cast<int>(gen() % 65536);
    const uint32_t s = gen(), gens = gen() % 100;
    SCOPED_TRACE("test seed " + std::to_string(seed) + ": " + std::to_string(rows) + "x" + std::to_string(cols));
    ASSERT_EQ(zx_set_size(rows, cols), 1);
    ASSERT_EQ(zx_set_topology(torus ? 1 : 0), 1);
    ASSERT_EQ(zx_set_start("p=0.40", s), 1);
    ASSERT_EQ(zx_set_rule(rule), 1);
    zx_step(gens);
    char dir[] = "/tmp/zelca-explorer-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string out = std::string(dir) + "/out.rle";
    const std::string cmd = std::string(ZELCA_BATCH_EXE) + " " + std::to_string(rows) + " " + std::to_string(cols) +
                            " --topology " + (torus ? "torus" : "bounded") + " -r " + std::to_string(rule) +
                            " -s p=0.40 --seed " + std::to_string(s) + " -g " + std::to_string(gens) + " -o " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(zx_write_rle(), zelca::test::ReadFile(out)) << cmd;
    std::remove(out.c_str());
    rmdir(dir);
  }
}

TEST(Explorer, ATorusIsWrittenUnderItsTagAndReadBackAsATorus) {
  ASSERT_EQ(zx_set_size(6, 9), 1);
  ASSERT_EQ(zx_set_topology(1), 1);
  ASSERT_EQ(zx_set_start("p=0.40", 3), 1);
  ASSERT_EQ(zx_set_rule(40000), 1);
  zx_step(5);
  const std::string saved = zx_write_rle();
  const std::vector<uint8_t> cells = Copy(zx_cells());
  EXPECT_NE(saved.find("x = 9, y = 6, rule = Zelca-40000:T9,6\n"), std::string::npos) << saved;
  // Every cell in state 1 or 2: Golly computes every cell of its torus.
  const std::string body = saved.substr(saved.find('\n', saved.find("x = ")) + 1);
  EXPECT_EQ(body.find_first_of(".bCo"), std::string::npos) << saved;
  // Read on a bounded universe of another size: the file's size and torus.
  ASSERT_EQ(zx_set_topology(0), 1);
  ASSERT_EQ(zx_set_size(20, 20), 1);
  Input(saved);
  ASSERT_EQ(zx_read_rle(), 1) << zx_error();
  EXPECT_EQ(zx_topology(), 1);
  EXPECT_EQ(zx_rows(), 6);
  EXPECT_EQ(zx_cols(), 9);
  EXPECT_EQ(Copy(zx_cells()), cells);
  EXPECT_EQ(zx_write_rle(), saved);
  // A pattern of another program keeps the topology; a bounded file of
  // ours makes the universe bounded again.
  Input("x = 3, y = 1\n3o!\n");
  ASSERT_EQ(zx_read_rle(), 1) << zx_error();
  EXPECT_EQ(zx_topology(), 1);
  EXPECT_EQ(zx_population(), 3);
  ASSERT_EQ(zx_set_size(5, 5), 1);
  ASSERT_EQ(zx_set_topology(0), 1);
  const std::string bounded = zx_write_rle();
  ASSERT_EQ(zx_set_topology(1), 1);
  Input(bounded);
  ASSERT_EQ(zx_read_rle(), 1) << zx_error();
  EXPECT_EQ(zx_topology(), 0);
  // A torus tag that is no torus.
  Input("x = 3, y = 1, rule = Zelca-5:T0,4\n3B!\n");
  EXPECT_EQ(zx_read_rle(), 0);
  EXPECT_STREQ(zx_error(),
               "line 1, column 22: rule tag 'Zelca-5:T0,4': a torus has a width and a height of 1 or more "
               "(:T<columns>,<rows>)");
}

// A new topology lays a start type again and keeps a drawn start.
TEST(Explorer, ATopologyChangeLaysTheStartAgain) {
  ASSERT_EQ(zx_set_size(30, 40), 1);
  ASSERT_EQ(zx_set_topology(0), 1);
  ASSERT_EQ(zx_set_start("random", 4), 1);
  const std::vector<uint8_t> laid = Copy(zx_start_cells());
  zx_step(3);
  ASSERT_EQ(zx_set_topology(1), 1);
  EXPECT_EQ(zx_generation(), 0);
  EXPECT_EQ(Copy(zx_cells()), laid);
  EXPECT_STREQ(zx_start_name(), "random");
  zx_clear();
  zx_line(0, 0, 0, 39, 1);
  ASSERT_EQ(zx_set_topology(0), 1);
  EXPECT_EQ(zx_population(), 40);
  EXPECT_STREQ(zx_start_name(), "");
  // The row on the edge of a torus: its neighbours are the last row's.
  ASSERT_EQ(zx_set_topology(1), 1);
  ASSERT_EQ(zx_set_rule(1 << 15 >> 1), 1);  // code 1 (live above only) gives life
  zx_step(1);
  EXPECT_EQ(Cell(1, 5), 1);
  EXPECT_EQ(Cell(29, 5), 0);
}

TEST(Explorer, TheStartSerialFollowsTheStart) {
  ASSERT_EQ(zx_set_size(20, 20), 1);
  uint32_t last = zx_start_serial();
  auto changed = [&last] {
    const uint32_t now = zx_start_serial();
    const bool moved = now != last;
    last = now;
    return moved;
  };
  zx_step(4);
  EXPECT_FALSE(changed()) << "a step";
  zx_reset();
  EXPECT_FALSE(changed()) << "a reset";
  ASSERT_EQ(zx_set_start("all", 1), 1);
  EXPECT_TRUE(changed()) << "a start type";
  zx_set_cell(3, 3, 0);
  EXPECT_TRUE(changed()) << "a drawn cell";
  ASSERT_EQ(zx_set_size(21, 20), 1);
  EXPECT_TRUE(changed()) << "a size";
  zx_step(2);
  ASSERT_EQ(zx_keep_rule(77), 1);
  EXPECT_TRUE(changed()) << "a rule change that keeps the universe";
  Input("x = 2, y = 2\n2o!\n");
  ASSERT_EQ(zx_read_rle(), 1);
  EXPECT_TRUE(changed()) << "a pattern";
}

// The pixels the page shows: a cell's colour, the border's own colours on a
// bounded universe, and at less than a pixel a cell the live share.
TEST(Explorer, RenderGivesTheCellsColoursAndShares) {
  const uint32_t dead = 0xff000000, live = 0xff0000c8, dead_border = 0xff640000, live_border = 0xff00c800;
  zx_set_colours(dead, live, dead_border, live_border);
  ASSERT_EQ(zx_set_size(10, 13), 1);
  ASSERT_EQ(zx_set_topology(0), 1);
  ASSERT_EQ(zx_set_start("random", 2), 1);
  auto colour = [&](int v, int h, bool torus) {
    const bool border = !torus && (v == 0 || h == 0 || v == 9 || h == 12);
    return Cell(v, h) != 0 ? (border ? live_border : live) : (border ? dead_border : dead);
  };
  for (int torus = 0; torus < 2; ++torus) {
    ASSERT_EQ(zx_set_topology(torus), 1);
    const uint32_t* p = zx_render(0, 0, 10, 13, 0);
    ASSERT_NE(p, nullptr);
    for (int v = 0; v < 10; ++v)
      for (int h = 0; h < 13; ++h) ASSERT_EQ(p[v * 13 + h], colour(v, h, torus)) << v << "," << h;
    // A window inside, and one reaching beyond: 0 there.
    p = zx_render(7, 11, 4, 3, 0);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        const uint32_t want = 7 + i < 10 && 11 + j < 13 ? colour(7 + i, 11 + j, torus) : 0;
        EXPECT_EQ(p[i * 3 + j], want) << i << "," << j;
      }
  }
  // Alternate columns live: a square of 2 by 2 cells is half live, of 4 by 4
  // too; the squares holding the border in the border's colours; a square cut
  // by the universe's edge counts its own cells (9 rows: the last square of
  // 2 rows holds one).
  ASSERT_EQ(zx_set_topology(0), 1);
  ASSERT_EQ(zx_set_size(9, 16), 1);
  ASSERT_EQ(zx_set_start("alt", 1), 1);
  const uint32_t half = 0xff000064, half_border = 0xff326400;
  for (int shift : {1, 2}) {
    const int k = 1 << shift, pr = (9 + k - 1) / k, pc = 16 / k;
    const uint32_t* p = zx_render(0, 0, pr, pc, shift);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < pr; ++i)
      for (int j = 0; j < pc; ++j) {
        const bool border = i == 0 || i == pr - 1 || j == 0 || j == pc - 1;
        EXPECT_EQ(p[i * pc + j], border ? half_border : half) << "shift " << shift << " pixel " << i << "," << j;
      }
  }
  // All live, 3 columns in the last square of 4 (15 columns).
  ASSERT_EQ(zx_set_size(12, 15), 1);
  ASSERT_EQ(zx_set_start("all", 1), 1);
  ASSERT_EQ(zx_set_topology(1), 1);
  const uint32_t* p = zx_render(4, 4, 2, 3, 2);
  ASSERT_NE(p, nullptr);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(p[j], live) << j;
  // What it refuses.
  for (auto [v0, h0, rows, cols, shift] : {std::tuple{-1, 0, 1, 1, 0},
                                           {12, 0, 1, 1, 0},
                                           {0, 15, 1, 1, 0},
                                           {0, 0, 0, 1, 0},
                                           {0, 0, 1, 0, 0},
                                           {0, 0, 1, 1, 5},
                                           {0, 0, 1, 1, -1},
                                           {0, 0, 4097, 4097, 0}}) {
    EXPECT_EQ(zx_render(v0, h0, rows, cols, shift), nullptr) << v0 << " " << h0 << " " << rows << " " << cols;
  }
}

// Golly (bgolly) computes the torus the module writes, under the rule file
// the module gives, to the same generations.
class ExplorerGolly : public zelca::test::TempDirTest {};

TEST_F(ExplorerGolly, GollyEvolvesTheModulesTorusAlike) {
  ASSERT_STRNE(ZELCA_BGOLLY, "") << "bgolly not found (Debian's golly; tools/setup.sh installs it)";
  const uint32_t seed = std::random_device{}();
  std::mt19937 gen(seed);
  for (int i = 0; i < 8; ++i) {
    const int rows = 1 + static_cast<int>(gen() % (i < 2 ? 4 : 70)), cols = 1 + static_cast<int>(gen() % 90);
    // Rules with entry 0 set give births in empty space: on a torus every
    // cell is computed, so Golly gives them too.
    const int rule = i % 2 == 0 ? 32768 + static_cast<int>(gen() % 32768) : static_cast<int>(gen() % 32768);
    const int gens = 1 + static_cast<int>(gen() % 40);
    SCOPED_TRACE("test seed " + std::to_string(seed) + ": " + std::to_string(rows) + "x" + std::to_string(cols) +
                 " torus rule " + std::to_string(rule) + " -g " + std::to_string(gens));
    ASSERT_EQ(zx_set_size(rows, cols), 1);
    ASSERT_EQ(zx_set_topology(1), 1);
    ASSERT_EQ(zx_set_start("p=0.20", gen()), 1);
    ASSERT_EQ(zx_set_rule(rule), 1);
    zelca::test::WriteFile(Path("start.rle"), zx_write_rle());
    const std::string rule_file = "Zelca-" + std::to_string(rule) + ".rule";
    ::mkdir(Path("rules").c_str(), 0755);
    zelca::test::WriteFile(Path("rules/" + rule_file), zx_golly_rule());
    const zelca::test::ProgramResult r =
        RunProgram("/usr/bin/env", {"HOME=" + dir_, ZELCA_BGOLLY, "-a", "RuleLoader", "-s", Path("rules") + "/", "-q",
                                    "-q", "-m", std::to_string(gens), "-o", Path("golly.rle"), Path("start.rle")});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    zx_step(static_cast<uint32_t>(gens));
    const std::string want = zx_write_rle();
    // Golly's file, read back onto the torus it names, is that generation.
    Input(zelca::test::ReadFile(Path("golly.rle")));
    ASSERT_EQ(zx_read_rle(), 1) << zx_error() << "\n" << zelca::test::ReadFile(Path("golly.rle"));
    EXPECT_EQ(zx_write_rle(), want) << "Golly:\n" << zelca::test::ReadFile(Path("golly.rle"));
  }
}

}  // namespace
