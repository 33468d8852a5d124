// zelca-batch against a small simulator written here on its own: random
// sizes, rules, start patterns (given as RLE files) and generation counts,
// bounded and on a torus, the output compared cell by cell; sizes from one
// cell to millions, and any number of threads giving the same bytes. The
// simulator, the RLE writer and the strict RLE and PBM readers below share
// no code with the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using Grid = std::vector<std::vector<int>>;  // [row][column], 0 or 1

Grid Dead(int rows, int cols) {
  return Grid(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), 0));
}

// One generation: the interior from the four edge neighbours, code =
// 8*below + 4*left + 2*right + 1*above, next state = bit (15 - code) of the
// rule; the border dead. On a torus every cell, the neighbours taken around
// the edges (row -1 is the last row, column -1 the last column).
Grid Step(const Grid& old, int rule, bool torus) {
  const int rows = static_cast<int>(old.size());
  const int cols = rows > 0 ? static_cast<int>(old[0].size()) : 0;
  Grid next = Dead(rows, cols);
  const int edge = torus ? 0 : 1;
  for (int v = edge; v + edge < rows; ++v) {
    for (int h = edge; h + edge < cols; ++h) {
      const int below = old[(v + 1) % rows][h];
      const int left = old[v][(h + cols - 1) % cols];
      const int right = old[v][(h + 1) % cols];
      const int above = old[(v + rows - 1) % rows][h];
      const int code = 8 * below + 4 * left + 2 * right + 1 * above;
      next[v][h] = (rule >> (15 - code)) & 1;
    }
  }
  return next;
}

Grid Evolve(Grid g, int rule, int generations, bool torus = false) {
  for (int i = 0; i < generations; ++i) g = Step(g, rule, torus);
  return g;
}

// The documented generator of the random start types.
struct Lcg {
  uint32_t state;
  int Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
};

// A start pattern in RLE, written in one of several equally valid styles:
// 0: the universe's size in the header, every cell written; 1: the live
// cells' extent in the header and a rule, every count written; 2: no header.
std::string ToRle(const Grid& g, std::mt19937& gen) {
  int rows = static_cast<int>(g.size());
  int cols = static_cast<int>(g[0].size());
  const int style = static_cast<int>(gen() % 3);
  std::string out = "#C start pattern\n";
  if (style == 1) {
    int extent_rows = 0, extent_cols = 0;
    for (int v = 0; v < rows; ++v)
      for (int h = 0; h < cols; ++h)
        if (g[v][h]) {
          extent_rows = std::max(extent_rows, v + 1);
          extent_cols = std::max(extent_cols, h + 1);
        }
    rows = std::max(extent_rows, 1);
    cols = std::max(extent_cols, 1);
    out += "x = " + std::to_string(cols) + ", y = " + std::to_string(rows) + ", rule = B3/S23\n";
  } else if (style == 0) {
    out += "x = " + std::to_string(cols) + ", y = " + std::to_string(rows) + "\n";
  }
  std::string line;
  auto put = [&](int n, char tag) {
    std::string token = (n > 1 || (style == 1 && tag != '!')) ? std::to_string(n) : "";
    token += tag;
    if (line.size() + token.size() > 70) {
      out += line + "\n";
      line.clear();
    }
    line += token;
  };
  for (int v = 0; v < rows; ++v) {
    int h = 0;
    const int end = style == 0 ? cols : [&] {
      int e = cols;
      while (e > 0 && g[v][e - 1] == 0) --e;
      return e;
    }();
    while (h < end) {
      int k = h;
      while (k < end && g[v][k] == g[v][h]) ++k;
      put(k - h, g[v][h] ? 'o' : 'b');
      h = k;
    }
    put(1, v + 1 < rows ? '$' : '!');
  }
  return out + line + "\n";
}

// Strict reader for the program's RLE: the position line
// "#CXRLE Pos=<-C/2>,<-R/2>", the header "x = C, y = R, rule = Zelca-<rule>:P<C>,<R>"
// (":T<C>,<R>" on a torus), then only runs, '$', '!' and line ends, lines of
// at most 70 characters, no trailing '.' run in a row, no empty rows before
// the '!'. Cells are the Golly states: border cells '.' (dead) or 'C' (live),
// interior cells 'A' (dead) or 'B' (live), every interior cell written; on a
// torus every cell is interior. Fails the test on any departure from that form.
Grid ReadStrictRle(const std::string& text, int rows, int cols, int rule, bool torus = false) {
  Grid g = Dead(rows, cols);
  std::istringstream in(text);
  std::string position, header;
  std::getline(in, position);
  std::getline(in, header);
  EXPECT_EQ(position, "#CXRLE Pos=" + std::to_string(-(cols / 2)) + "," + std::to_string(-(rows / 2)));
  EXPECT_EQ(header, "x = " + std::to_string(cols) + ", y = " + std::to_string(rows) + ", rule = Zelca-" +
                        std::to_string(rule) + (torus ? ":T" : ":P") + std::to_string(cols) + "," +
                        std::to_string(rows));
  std::string body, line;
  bool ended_with_newline = !text.empty() && text.back() == '\n';
  EXPECT_TRUE(ended_with_newline);
  while (std::getline(in, line)) {
    EXPECT_LE(line.size(), 70u) << line;
    EXPECT_FALSE(line.empty());
    body += line;
  }
  EXPECT_LE(header.size(), 70u);
  Grid written = Dead(rows, cols);
  int v = 0, h = 0, n = 0;
  char prev = 0;
  bool done = false;
  int faults = 0;  // a wrong universe is named by its first faults, not by each of its cells
  for (size_t i = 0; i < body.size() && faults < 5; ++i) {
    const char c = body[i];
    EXPECT_FALSE(done) << "text after '!'";
    if (c >= '0' && c <= '9') {
      EXPECT_FALSE(n == 0 && c == '0') << "run count with a leading 0";
      n = n * 10 + (c - '0');
      continue;
    }
    const int count = n == 0 ? 1 : n;
    EXPECT_FALSE(n == 1) << "a run of 1 is written without its count";
    n = 0;
    if (c == '.' || c == 'A' || c == 'B' || c == 'C') {
      EXPECT_LE(h + count, cols);
      EXPECT_LT(v, rows);
      for (int k = 0; k < count && h + k < cols && v < rows; ++k) {
        const bool border = !torus && (v == 0 || v == rows - 1 || h + k == 0 || h + k == cols - 1);
        if (border != (c == '.' || c == 'C')) {
          ADD_FAILURE() << "state '" << c << "' at " << v << "," << h + k;
          ++faults;
        }
        g[v][h + k] = c == 'B' || c == 'C';
        written[v][h + k] = 1;
      }
      h += count;
    } else if (c == '$') {
      EXPECT_NE(prev, '.') << "trailing dead border cells before '$'";
      v += count;
      h = 0;
    } else if (c == '!') {
      EXPECT_NE(prev, '.') << "trailing dead border cells before '!'";
      EXPECT_NE(prev, '$') << "empty rows before '!'";
      done = true;
    } else {
      ADD_FAILURE() << "unexpected character '" << c << "'";
      ++faults;
    }
    prev = c;
  }
  EXPECT_TRUE(done) << "no '!'";
  const int edge = torus ? 0 : 1;
  for (int r = edge; r + edge < rows && faults < 5; ++r)
    for (int k = edge; k + edge < cols && faults < 5; ++k)
      if (!written[r][k]) {
        ADD_FAILURE() << "interior cell " << r << "," << k << " left out";
        ++faults;
      }
  return g;
}

Grid ReadPbm(const std::string& text, int rows, int cols) {
  std::istringstream in(text);
  std::string magic;
  int c = 0, r = 0;
  in >> magic >> c >> r;
  EXPECT_EQ(magic, "P1");
  EXPECT_EQ(c, cols);
  EXPECT_EQ(r, rows);
  Grid g = Dead(rows, cols);
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) {
      char bit = 0;
      in >> bit;
      EXPECT_TRUE(bit == '0' || bit == '1');
      g[v][h] = bit == '1';
    }
  char extra = 0;
  EXPECT_FALSE(in >> extra) << "data after the raster";
  return g;
}

using zelca::test::ShellQuote;

class CrossCheckTest : public zelca::test::TempDirTest {
 protected:
  // Runs the program; returns its standard output, fails on a non-zero exit
  // or anything on standard error.
  std::string Run(const std::vector<std::string>& args) const {
    const zelca::test::ProgramResult r = RunProgram(ZELCA_BATCH_EXE, args);
    std::string cmd = "zelca-batch";
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    EXPECT_EQ(r.code, 0) << cmd << "\n" << r.err;
    EXPECT_EQ(r.err, "") << cmd;
    return r.out;
  }
};

std::string Describe(int rows, int cols, int rule, int generations) {
  return std::to_string(rows) + "x" + std::to_string(cols) + " rule " + std::to_string(rule) + " generations " +
         std::to_string(generations);
}

TEST_F(CrossCheckTest, RandomPatternsRulesAndSizes) {
  std::mt19937 gen(20261222);
  for (int i = 0; i < 300; ++i) {
    // Small sizes, where the border (or the wrap) matters most, come up often.
    const int rows = 1 + static_cast<int>(gen() % (i % 4 == 0 ? 6 : 158));
    const int cols = 1 + static_cast<int>(gen() % (i % 4 == 1 ? 6 : 158));
    const int rule = static_cast<int>(gen() % 65536);
    const int generations = static_cast<int>(gen() % 301);
    const int density = static_cast<int>(gen() % 101);
    const bool torus = (i / 2) % 2 == 1;
    Grid start = Dead(rows, cols);
    for (auto& row : start)
      for (int& cell : row) cell = static_cast<int>(gen() % 100) < density;
    {
      std::ofstream f(Path("start.rle"), std::ios::binary);
      f << ToRle(start, gen);
    }
    const Grid want = Evolve(start, rule, generations, torus);
    const std::string what = Describe(rows, cols, rule, generations) + (torus ? " torus" : " bounded");
    const bool pbm = i % 5 == 4;
    // The rule by option, or (1..32767) as the third number.
    std::vector<std::string> args{std::to_string(rows), std::to_string(cols)};
    if (rule >= 1 && rule <= 32767 && i % 2 == 0) {
      args.push_back(std::to_string(rule));
    } else {
      args.insert(args.end(), {"--rule", std::to_string(rule)});
    }
    args.insert(args.end(), {"-s", Path("start.rle"), "-g", std::to_string(generations)});
    if (torus) args.insert(args.end(), {"--topology", "torus"});
    if (pbm) args.insert(args.end(), {"-f", "pbm"});
    const std::string out = Run(args);
    const Grid got = pbm ? ReadPbm(out, rows, cols) : ReadStrictRle(out, rows, cols, rule, torus);
    ASSERT_EQ(got, want) << what;
    if (!pbm) {
      // The output read back by the program itself: 0 generations give it unchanged.
      std::ofstream(Path("again.rle"), std::ios::binary) << out;
      std::vector<std::string> again{
          std::to_string(rows), std::to_string(cols),       "--rule", std::to_string(rule), "-s", Path("again.rle"),
          "--topology",         torus ? "torus" : "bounded"};
      ASSERT_EQ(Run(again), out) << what;
    }
  }
}

// The random start types from a seed: one draw per cell, row by row, a cell
// live when the draw modulo 10000 is at most the density's last live value;
// "random1" draws the row, then the column.
struct Density {
  const char* start;
  int last_live;
};
const Density kDensities[] = {{"random", 4999}, {"p=0.01", 99},   {"p=0.02", 199},  {"p=0.03", 299},
                              {"p=0.05", 500},  {"p=0.10", 1000}, {"p=0.20", 2000}, {"p=0.40", 4000},
                              {"p=0.80", 8000}, {"p=0.85", 8500}, {"p=0.95", 9499}, {"p=0.99", 9900}};

Grid RandomStart(int rows, int cols, uint32_t seed, const Density& d) {
  Lcg lcg{seed};
  Grid start = Dead(rows, cols);
  for (auto& row : start)
    for (int& cell : row) cell = lcg.Next() % 10000 <= d.last_live;
  return start;
}

TEST_F(CrossCheckTest, RandomStartTypesFromTheDocumentedGenerator) {
  std::mt19937 gen(7);
  for (int i = 0; i < 80; ++i) {
    const int rows = 1 + static_cast<int>(gen() % 158);
    const int cols = 1 + static_cast<int>(gen() % 158);
    const int rule = static_cast<int>(gen() % 65536);
    const int generations = static_cast<int>(gen() % 40);
    const uint32_t seed = static_cast<uint32_t>(gen());
    const bool torus = i % 2 == 1;
    Grid start = Dead(rows, cols);
    std::string type;
    if (i % 13 == 12) {
      type = "random1";
      Lcg lcg{seed};
      const int rv = lcg.Next();
      const int rh = lcg.Next();
      start[rows > 1 ? rv % (rows - 1) : 0][cols > 1 ? rh % (cols - 1) : 0] = 1;
    } else {
      const Density& d = kDensities[static_cast<size_t>(i) % 12];
      type = d.start;
      start = RandomStart(rows, cols, seed, d);
    }
    const Grid want = Evolve(start, rule, generations, torus);
    const std::string out =
        Run({std::to_string(rows), std::to_string(cols), "-r", std::to_string(rule), "-s", type, "--seed",
             std::to_string(seed), "-g", std::to_string(generations), "--topology", torus ? "torus" : "bounded"});
    ASSERT_EQ(ReadStrictRle(out, rows, cols, rule, torus), want)
        << type << " seed " << seed << " " << Describe(rows, cols, rule, generations) << (torus ? " torus" : "");
  }
}

// The fixed start types on random sizes, each followed by a few generations.
TEST_F(CrossCheckTest, FixedStartTypes) {
  std::mt19937 gen(11);
  for (int i = 0; i < 60; ++i) {
    const int rows = 1 + static_cast<int>(gen() % 158);
    const int cols = 1 + static_cast<int>(gen() % 158);
    const int rule = static_cast<int>(gen() % 65536);
    const int generations = static_cast<int>(gen() % 30);
    const bool torus = (i / 3) % 2 == 1;
    Grid start = Dead(rows, cols);
    const char* types[] = {"mid", "all", "alt"};
    const std::string type = types[i % 3];
    for (int v = 0; v < rows; ++v)
      for (int h = 0; h < cols; ++h) start[v][h] = type == "all" ? 1 : type == "alt" ? h % 2 : 0;
    if (type == "mid") start[rows / 2][cols / 2] = 1;
    const std::string out = Run({std::to_string(rows), std::to_string(cols), "--rule", std::to_string(rule), "-s", type,
                                 "-g", std::to_string(generations), "--topology", torus ? "torus" : "bounded"});
    ASSERT_EQ(ReadStrictRle(out, rows, cols, rule, torus), Evolve(start, rule, generations, torus))
        << type << " " << Describe(rows, cols, rule, generations) << (torus ? " torus" : "");
  }
}

// Sizes from one cell to millions of cells, single rows and columns, widths
// about the words of 64 cells and the vectors of 512, in both topologies:
// a random start of the documented generator, a few generations of a rule
// of each range. The large universes are also run on several threads, which
// must give the same bytes as one.
TEST_F(CrossCheckTest, SizesFromOneCellToMillions) {
  struct Size {
    int rows, cols;
  };
  const Size sizes[] = {{1, 1},    {1, 2},     {2, 1},       {1, 517},    {517, 1}, {2, 2},     {3, 3},
                        {5, 63},   {4, 64},    {7, 65},      {9, 127},    {3, 128}, {5, 129},   {6, 255},
                        {4, 256},  {3, 257},   {5, 511},     {2, 512},    {3, 513}, {40, 1023}, {3, 2048},
                        {2048, 3}, {701, 333}, {2048, 2048}, {1500, 3001}};
  std::mt19937 gen(2048);
  for (const Size& z : sizes) {
    for (const bool torus : {false, true}) {
      // Below 32768 and from 32768 on (births in empty space) in turn.
      const int rule = static_cast<int>(gen() % 32768) + (torus != (z.cols % 2 == 0) ? 32768 : 0);
      const int generations = z.rows * z.cols > 100000 ? 3 : 1 + static_cast<int>(gen() % 20);
      const uint32_t seed = static_cast<uint32_t>(gen());
      const Density& d = kDensities[gen() % 12];
      const std::string what = std::to_string(z.rows) + "x" + std::to_string(z.cols) + " rule " + std::to_string(rule) +
                               " " + d.start + (torus ? " torus" : " bounded");
      SCOPED_TRACE(what);
      const Grid want = Evolve(RandomStart(z.rows, z.cols, seed, d), rule, generations, torus);
      std::vector<std::string> args{std::to_string(z.rows),
                                    std::to_string(z.cols),
                                    "-r",
                                    std::to_string(rule),
                                    "-s",
                                    d.start,
                                    "--seed",
                                    std::to_string(seed),
                                    "-g",
                                    std::to_string(generations),
                                    "--topology",
                                    torus ? "torus" : "bounded",
                                    "-f",
                                    "pbm"};
      const std::string out = Run(args);
      ASSERT_EQ(ReadPbm(out, z.rows, z.cols), want);
      if (z.rows * z.cols < 1000000) continue;
      for (const char* threads : {"2", "5"}) {
        std::vector<std::string> more = args;
        more.insert(more.end(), {"-j", threads});
        EXPECT_EQ(Run(more), out) << "-j " << threads;
      }
    }
  }
}

}  // namespace
