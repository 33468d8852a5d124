// zelca-batch against Golly (bgolly, the command-line runner): zelca-batch
// writes generation 0 and the rule file, bgolly runs the generations, and its
// result equals zelca-batch's own generation N state for state, bounded (a
// plane with a dead border) and on a torus (Golly's torus, every cell in the
// interior states). Then Golly's written pattern, read back by zelca-batch,
// gives the same universe again.
//
// The cases are random; the seed is printed with every failure and can be
// given again in ZELCA_GOLLY_SEED. The readers of the two file formats below
// are this test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using States = std::vector<std::vector<int>>;  // [row][column], Golly states 0..3

using zelca::test::ReadFile;
using zelca::test::ShellQuote;

// zelca-batch's RLE, read strictly: the position line, the header with the
// rule tag (a plane, or a torus), then runs of '.', 'A', 'B', 'C', '$' and
// '!'; the cells from cell (0, 0).
States ReadOurRle(const std::string& text, int rows, int cols, int rule, bool torus = false) {
  States s(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), 0));
  std::istringstream in(text);
  std::string pos, header, line, body;
  std::getline(in, pos);
  std::getline(in, header);
  EXPECT_EQ(pos, "#CXRLE Pos=" + std::to_string(-(cols / 2)) + "," + std::to_string(-(rows / 2)));
  EXPECT_EQ(header, "x = " + std::to_string(cols) + ", y = " + std::to_string(rows) + ", rule = Zelca-" +
                        std::to_string(rule) + (torus ? ":T" : ":P") + std::to_string(cols) + "," +
                        std::to_string(rows));
  while (std::getline(in, line)) body += line;
  int v = 0, h = 0, n = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      continue;
    }
    const int count = n == 0 ? 1 : n;
    n = 0;
    if (c == '.' || (c >= 'A' && c <= 'C')) {
      for (int k = 0; k < count; ++k, ++h) {
        if (v < rows && h < cols) {
          s[static_cast<size_t>(v)][static_cast<size_t>(h)] = c == '.' ? 0 : c - 'A' + 1;
        } else {
          ADD_FAILURE() << "cell beyond the universe at " << v << "," << h;
        }
      }
    } else if (c == '$') {
      v += count;
      h = 0;
    } else if (c == '!') {
      break;
    } else {
      ADD_FAILURE() << "unexpected character '" << c << "'";
    }
  }
  return s;
}

// Golly's macrocell file of a multi-state rule: leaves "1 nw ne sw se",
// nodes "<level> nw ne sw se", node 0 empty, the last node the root; the
// root's south-east child has its top-left cell at (0, 1). Returns the
// non-zero cells by (x, y).
std::map<std::pair<long, long>, int> ReadMacrocell(const std::string& text) {
  std::vector<std::vector<long>> nodes{{}};
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == '[') continue;
    std::istringstream fields(line);
    std::vector<long> node(5);
    for (long& f : node) fields >> f;
    EXPECT_TRUE(fields) << line;
    nodes.push_back(node);
  }
  std::map<std::pair<long, long>, int> cells;
  if (nodes.size() == 1) return cells;  // an empty universe
  struct Walker {
    const std::vector<std::vector<long>>& nodes;
    std::map<std::pair<long, long>, int>& cells;
    void Walk(long n, long x, long y) {
      if (n == 0) return;
      const std::vector<long>& node = nodes.at(static_cast<size_t>(n));
      const long half = node[0] == 1 ? 1 : 1L << (node[0] - 1);
      const long dx[] = {0, half, 0, half};
      const long dy[] = {0, 0, half, half};
      for (int q = 0; q < 4; ++q) {
        if (node[0] == 1) {
          if (node[static_cast<size_t>(q) + 1] != 0) cells[{x + dx[q], y + dy[q]}] = static_cast<int>(node[q + 1]);
        } else {
          Walk(node[static_cast<size_t>(q) + 1], x + dx[q], y + dy[q]);
        }
      }
    }
  } walker{nodes, cells};
  const long root = static_cast<long>(nodes.size()) - 1;
  const long half = 1L << (nodes.back()[0] - 1);
  walker.Walk(root, -half, -half + 1);
  return cells;
}

// Golly's cells on the plane of the universe, its top-left cell at
// (-cols/2, -rows/2), as the universe's states.
States OnThePlane(const std::map<std::pair<long, long>, int>& cells, int rows, int cols) {
  States s(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), 0));
  for (const auto& [xy, state] : cells) {
    const long h = xy.first + cols / 2;
    const long v = xy.second + rows / 2;
    if (v < 0 || v >= rows || h < 0 || h >= cols) {
      ADD_FAILURE() << "Golly cell beyond the universe at " << xy.first << "," << xy.second;
      continue;
    }
    s[static_cast<size_t>(v)][static_cast<size_t>(h)] = state;
  }
  return s;
}

// A start pattern in the older form: rule W4N<rule>, 'b' and 'o', from (0, 0).
std::string OldRle(const std::vector<std::vector<int>>& live, int rule) {
  const int rows = static_cast<int>(live.size());
  const int cols = static_cast<int>(live[0].size());
  std::string out =
      "x = " + std::to_string(cols) + ", y = " + std::to_string(rows) + ", rule = W4N" + std::to_string(rule) + "\n";
  for (int v = 0; v < rows; ++v) {
    for (int h = 0; h < cols; ++h) out += live[static_cast<size_t>(v)][static_cast<size_t>(h)] ? 'o' : 'b';
    out += v + 1 < rows ? "$\n" : "!\n";
  }
  return out;
}

std::string Dump(const States& s) {
  std::string out;
  for (const auto& row : s) {
    for (int c : row) out += ".ABC"[c];
    out += '\n';
  }
  return out;
}

// One case: the start (live cells) on a universe of its size, run by both
// programs.
struct Case {
  std::vector<std::vector<int>> start;
  int rule;
  int generations;
  bool torus;
};

class GollyCrossCheckTest : public zelca::test::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_STRNE(ZELCA_BGOLLY, "") << "bgolly not found (Debian's golly; tools/setup.sh installs it)";
    TempDirTest::SetUp();
  }

  // Runs a command in the test's folder, its home there too (bgolly writes
  // nothing anywhere else); fails on a non-zero exit.
  void Run(const std::string& exe, const std::vector<std::string>& args) const {
    std::string cmd = "cd " + ShellQuote(dir_) + " && HOME=" + ShellQuote(dir_) + " " + ShellQuote(exe);
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    cmd += " >" + ShellQuote(Path("stdout")) + " 2>" + ShellQuote(Path("stderr")) + " </dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n"
                                                               << ReadFile(Path("stdout")) << ReadFile(Path("stderr"));
  }
  void Batch(const std::vector<std::string>& args) const { Run(ZELCA_BATCH_EXE, args); }
  // bgolly from our pattern file to generation n, with our rule files.
  void Golly(const std::string& pattern, int n, const std::string& out) const {
    Run(ZELCA_BGOLLY, {"-a", "RuleLoader", "-s", Path("rules") + "/", "-q", "-q", "-m", std::to_string(n), "-o",
                       Path(out), Path(pattern)});
  }
  // zelca-batch writes the start and the rule file and runs the generations;
  // bgolly runs them from the start; the two agree state for state, and
  // Golly's own RLE read back by zelca-batch is the same universe.
  void Check(const Case& c) const;
};

void GollyCrossCheckTest::Check(const Case& c) const {
  const int rows = static_cast<int>(c.start.size());
  const int cols = static_cast<int>(c.start[0].size());
  std::ofstream(Path("start.rle"), std::ios::binary) << OldRle(c.start, c.rule);
  const std::vector<std::string> universe{std::to_string(rows),   std::to_string(cols), "--rule",
                                          std::to_string(c.rule), "--topology",         c.torus ? "torus" : "bounded"};
  auto with = [&universe](std::vector<std::string> more) {
    std::vector<std::string> args = universe;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  Batch(with({"-s", Path("start.rle"), "-o", Path("gen0.rle"), "--golly-rule", Path("rules")}));
  Batch(with({"-s", Path("start.rle"), "-g", std::to_string(c.generations), "-o", Path("want.rle")}));
  const std::string want_text = ReadFile(Path("want.rle"));
  const States want = ReadOurRle(want_text, rows, cols, c.rule, c.torus);

  Golly("gen0.rle", c.generations, "golly.mc");
  const States got = OnThePlane(ReadMacrocell(ReadFile(Path("golly.mc"))), rows, cols);
  ASSERT_EQ(got, want) << "Golly:\n" << Dump(got) << "zelca-batch:\n" << Dump(want);

  // Golly's own RLE gives no position, only the box of its non-zero cells:
  // from the first generation on (and on a torus always) that is the
  // interior, which Golly and zelca-batch both centre on the plane.
  if (c.generations == 0 && !c.torus) return;
  Golly("gen0.rle", c.generations, "golly.rle");
  Batch(with({"-s", Path("golly.rle"), "-o", Path("back.rle")}));
  ASSERT_EQ(ReadFile(Path("back.rle")), want_text) << ReadFile(Path("golly.rle"));
}

uint32_t SeedOfTheRun() {
  if (const char* s = std::getenv("ZELCA_GOLLY_SEED")) return static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  return static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

TEST_F(GollyCrossCheckTest, GollyEvolvesOurUniverseExactly) {
  ASSERT_EQ(::mkdir(Path("rules").c_str(), 0755), 0);
  const uint32_t seed = SeedOfTheRun();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (ZELCA_GOLLY_SEED=" + std::to_string(seed) + " repeats it)");
  std::mt19937 gen(seed);
  for (int i = 0; i < 140; ++i) {
    // Small universes, where the border (or the wrap) is most of it, come up
    // often; 1 and 2 have no interior at all when bounded.
    const int rows = 1 + static_cast<int>(gen() % (i % 4 == 0 ? 8 : 158));
    const int cols = 1 + static_cast<int>(gen() % (i % 4 == 1 ? 8 : 158));
    // Both ranges, their ends, and rules with entry 0 set (births in empty space).
    const int rules[] = {0, 65535, static_cast<int>(gen() % 32768), 32768 + static_cast<int>(gen() % 32768),
                         static_cast<int>(gen() % 65536)};
    const int rule = rules[i % 5];
    const bool torus = (i / 5) % 2 == 1;
    const int generations = i % 8 == 0 ? static_cast<int>(gen() % 3) : static_cast<int>(gen() % 201);
    const int density = static_cast<int>(gen() % 101);
    std::vector<std::vector<int>> start(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols)));
    for (auto& row : start)
      for (int& cell : row) cell = static_cast<int>(gen() % 100) < density;
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols) + " rule " + std::to_string(rule) + " generations " +
                 std::to_string(generations) + " density " + std::to_string(density) + (torus ? " torus" : " bounded"));
    Check({start, rule, generations, torus});
    if (HasFatalFailure()) return;
  }
}

// Universes far larger than the desktop's, of both rule ranges, bounded and
// on a torus.
TEST_F(GollyCrossCheckTest, LargeUniversesInBothTopologies) {
  ASSERT_EQ(::mkdir(Path("rules").c_str(), 0755), 0);
  std::mt19937 gen(500);
  const std::pair<int, int> sizes[] = {{300, 500}, {523, 301}};
  for (const auto& [rows, cols] : sizes) {
    for (const bool torus : {false, true}) {
      for (const int rule : {static_cast<int>(gen() % 32768), 32768 + static_cast<int>(gen() % 32768)}) {
        std::vector<std::vector<int>> start(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols)));
        for (auto& row : start)
          for (int& cell : row) cell = static_cast<int>(gen() % 100) < 30;
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols) + " rule " + std::to_string(rule) +
                     (torus ? " torus" : " bounded"));
        Check({start, rule, 60, torus});
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A state-0 cell inside the universe, as Golly's pencil makes it on a dead
// cell: zelca-batch reads it as a dead cell and says so, naming the line, the
// column and the cell; Golly keeps it dead for ever. Under rule 65535 every
// interior cell is live after a step, so the two differ at that cell alone.
TEST_F(GollyCrossCheckTest, AStateZeroCellInsideIsNamedWhereGollyDiffers) {
  ASSERT_EQ(::mkdir(Path("rules").c_str(), 0755), 0);
  std::ofstream(Path("hole.rle"), std::ios::binary)
      << "#CXRLE Pos=-3,-2\nx = 6, y = 5, rule = Zelca-65535:P6,5\n$.A.2A$.4A$.4A!\n";
  Batch({"5", "6", "-r", "65535", "-s", Path("hole.rle"), "-g", "3", "-o", Path("want.rle"), "--golly-rule",
         Path("rules")});
  EXPECT_EQ(ReadFile(Path("stderr")),
            "zelca-batch: " + Path("hole.rle") +
                ":3:4: warning: cell (1, 2) inside the universe is '.', the border's state 0: read as a dead cell (in "
                "Golly it stays dead for ever; dead cells inside are 'A')\n");
  States want = ReadOurRle(ReadFile(Path("want.rle")), 5, 6, 65535);
  for (int v = 1; v < 4; ++v)
    for (int h = 1; h < 5; ++h) EXPECT_EQ(want[v][h], 2) << v << "," << h;
  Golly("hole.rle", 3, "golly.mc");
  const States got = OnThePlane(ReadMacrocell(ReadFile(Path("golly.mc"))), 5, 6);
  want[1][2] = 0;
  EXPECT_EQ(got, want) << "Golly:\n" << Dump(got);
}

}  // namespace
