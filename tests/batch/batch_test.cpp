// zelca-batch run as a separate process: results on tiny universes, the
// agreement with the engine, the options, and every error with its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "common/cells.h"
#include "common/golly_rule.h"
#include "common/pattern.h"
#include "common/start_type.h"
#include "program_run.h"

namespace zelca {
namespace {

using test::ReadFile;
using test::ShellQuote;
using test::WriteFile;
using Result = test::ProgramResult;

// Starts the batch program with an argument list and compares its exit code, standard output,
// standard error and written files with exact expected text. The expected universes are either
// spelled out or computed in this process through EngineRun, which works on global engine state.
// Paths lie in the fixture's temporary directory, so tests can also check which files a run
// created, kept or removed. Some tests bypass Run and start the program through a shell or by fork
// and exec, where they need a redirection, a pipe, a file size limit or a signal.
class BatchTest : public test::TempDirTest {
 protected:
  // Each string is one argument after the program's name, so an empty value can be passed too, as
  // the --golly-rule error case does. The captured output leaves files named stdout and stderr in
  // the test's directory, which counts when that directory is listed.
  Result Run(const std::vector<std::string>& args) const { return RunProgram(ZELCA_BATCH_EXE, args); }
};

// The same run made in this process on the desktop program's byte engine
// (its globals, grids and step): the final universe in either format and
// the trace of live counts.
struct EngineResult {
  // Both formats are written from the same final grid, so the caller can compare whichever one it
  // asked the program for.
  std::string rle, pbm, trace;
};
// The step function receives only the two grids, so the sizes and the rule must be in the globals
// DV, DH and wolf before the first step. They stay set after the return, and the next call
// overwrites them.
EngineResult EngineRun(int dv, int dh, const common::StartType& st, uint32_t seed, int32_t rule, int steps) {
  // The two grids take turns as source and target. Being static they are shared by all calls, so
  // two runs cannot overlap, and the returned strings are what outlives the next call.
  static Gen g[2];
  // The engine's sizes are 16-bit, so dv and dh must fit; the one caller passes 1 to 158.
  DV = static_cast<int16_t>(dv);
  DH = static_cast<int16_t>(dh);
  common::LayStart(st, seed, &g[0]);
  Gen_wbit(rule, wolf);
  EngineResult r;
  // Generation 0 is counted before any step, so n steps give n + 1 rows under the header, and 0
  // steps still give one row.
  r.trace = "generation,live\n0," + std::to_string(common::CountLive(g[0], dv, dh)) + "\n";
  int cur = 0;
  for (int i = 0; i < steps; ++i) {
    // Reads the current grid and writes the other, then cur follows the result: step 1 goes from
    // g[0] to g[1], step 2 back again. After 3 steps the final universe is in g[1], hence g[cur]
    // below.
    Itera_Rule(&g[cur], &g[1 - cur]);
    cur = 1 - cur;
    r.trace += std::to_string(i + 1) + "," + std::to_string(common::CountLive(g[cur], dv, dh)) + "\n";
  }
  r.rle = common::WriteRle(g[cur], dv, dh, rule);
  r.pbm = common::WritePbm(g[cur], dv, dh);
  return r;
}

TEST_F(BatchTest, SingleCellUnderTheDefaultRule) {
  Result r = Run({"7", "7", "-g", "1"});
  EXPECT_EQ(r.code, 0) << r.err;
  // In these RLE bodies '.' is a dead border cell, A a dead inner cell, B a live inner cell and C
  // a live border cell. Dead border cells at the end of a row and a last row of nothing else are
  // left out. Here the centre has died and its four side neighbours live. Pos is minus half the
  // columns, then minus half the rows, rounded towards zero: 7 gives -3.
  EXPECT_EQ(r.out, "#CXRLE Pos=-3,-3\nx = 7, y = 7, rule = Zelca-31718:P7,7\n$.5A$.2AB2A$.ABABA$.2AB2A$.5A!\n");
  EXPECT_EQ(r.err, "");
  r = Run({"7", "7"});  // no generations: the start configuration
  EXPECT_EQ(r.out, "#CXRLE Pos=-3,-3\nx = 7, y = 7, rule = Zelca-31718:P7,7\n$.5A$.5A$.2AB2A$.5A$.5A!\n");
}

// On a bounded universe of up to 158 by 158 the engine core gives what the
// byte engine gives: random sizes, every start type, rules of both ranges,
// the final universe in both formats and the trace.
TEST_F(BatchTest, BoundedRunsAreTheByteEnginesForEveryStartType) {
  const char* const starts[] = {"mid",    "random1", "all",    "random", "alt",        "p=0.01",
                                "p=0.02", "p=0.03",  "p=0.05", "p=0.10", "p=0.20",     "p=0.40",
                                "p=0.80", "p=0.85",  "p=0.95", "p=0.99", "density=0.3"};
  // A fixed generator seed makes the same 68 cases on every run. Adding, removing or reordering a
  // draw in the loop changes all later cases.
  std::mt19937 gen(1586);
  // 68 is four rounds of the 17 start names. As 17 is odd, a name's cases alternate between even
  // and odd i, so it meets both rule ranges twice; as 17 is no multiple of 3, it also meets both
  // output formats.
  for (int i = 0; i < 68; ++i) {
    const char* start = starts[static_cast<size_t>(i) % std::size(starts)];
    // Every fifth case has only 1 to 5 rows and the case after it only 1 to 5 columns, so
    // universes with little or no interior turn up regularly. The other draws give 1 to 158.
    const int rows = 1 + static_cast<int>(gen() % (i % 5 == 0 ? 5 : 158));
    const int cols = 1 + static_cast<int>(gen() % (i % 5 == 1 ? 5 : 158));
    // Even cases draw a rule from 32768 to 65535, odd ones from 0 to 32767.
    const int32_t rule = static_cast<int32_t>(gen() % 32768) + (i % 2 == 0 ? 32768 : 0);
    const int steps = static_cast<int>(gen() % 60);
    const uint32_t seed = static_cast<uint32_t>(gen());
    common::StartType st;
    std::string error;
    ASSERT_TRUE(common::ParseStartName(start, &st, &error)) << start;
    const EngineResult want = EngineRun(rows, cols, st, seed, rule, steps);
    const std::string what = std::string(start) + " " + std::to_string(rows) + "x" + std::to_string(cols) + " rule " +
                             std::to_string(rule) + " -g " + std::to_string(steps);
    const bool pbm = i % 3 == 0;
    const Result r =
        Run({std::to_string(rows), std::to_string(cols), "-r", std::to_string(rule), "-s", start, "--seed",
             std::to_string(seed), "-g", std::to_string(steps), "--trace", Path("t.csv"), "-f", pbm ? "pbm" : "rle"});
    // A failed run ends the test here, since its output and trace would have nothing to do with
    // the expected ones.
    ASSERT_EQ(r.code, 0) << what << ": " << r.err;
    EXPECT_EQ(r.out, pbm ? want.pbm : want.rle) << what;
    EXPECT_EQ(ReadFile(Path("t.csv")), want.trace) << what;
  }
}

TEST_F(BatchTest, ExactDensityIsTheEnginesAndItsSeedIsPrinted) {
  static Gen g;
  DV = 30;
  DH = 40;
  // The engine lays the start from the globals set just above, with the same density and seed as
  // the command line below.
  LayDensity(0.25, 9, &g);
  // No -g is given, so the start itself is written, and rule 0 shows only in the header.
  Result r = Run({"30", "40", "-s", "density=.25", "--seed", "9", "-r", "0"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, common::WriteRle(g, 30, 40, 0));
  // Without a seed the clock's is printed, and repeats the run.
  r = Run({"30", "40", "-s", "density=0.25"});
  // The prefix is 18 characters long, which is where the seed begins. This has to be an ASSERT:
  // substr throws if the text is shorter than its start position.
  ASSERT_EQ(r.err.rfind("zelca-batch: seed ", 0), 0u) << r.err;
  const std::string seed = r.err.substr(18, r.err.find('\n') - 18);
  // The seed is passed on as the printed text, so this also checks that --seed accepts the number
  // in the form the program writes it.
  EXPECT_EQ(Run({"30", "40", "-s", "density=0.25", "--seed", seed}).out, r.out);
  // The bounds: none live, all live.
  EXPECT_EQ(Run({"3", "4", "-s", "density=0", "--seed", "1", "-f", "pbm"}).out, "P1\n4 3\n0000\n0000\n0000\n");
  EXPECT_EQ(Run({"3", "4", "-s", "density=1.000", "--seed", "1", "-f", "pbm"}).out, "P1\n4 3\n1111\n1111\n1111\n");
}

TEST_F(BatchTest, RuleOptionOverridesTheThirdNumberAndAllowsTheWholeRange) {
  // 65535: every interior cell live after one step.
  Result r = Run({"5", "5", "7", "--rule", "65535", "-g", "1"});
  // The third number, 7, loses to --rule. The border cells stay dead although all 16 bits of the
  // rule are set, so only the inner 3 by 3 cells are B.
  EXPECT_EQ(r.out, "#CXRLE Pos=-2,-2\nx = 5, y = 5, rule = Zelca-65535:P5,5\n$.3B$.3B$.3B!\n");
  r = Run({"-r0", "7", "7", "-g", "1"});  // rule 0 itself, not the default
  // The single live cell has died and none was born. Under the default rule this run would show
  // four live cells, so the two results cannot be confused.
  EXPECT_EQ(r.out, "#CXRLE Pos=-3,-3\nx = 7, y = 7, rule = Zelca-0:P7,7\n$.5A$.5A$.5A$.5A$.5A!\n");
  r = Run({"7", "7", "0", "-g", "1"});  // 0 as a number takes the default rule
  EXPECT_EQ(r.out, "#CXRLE Pos=-3,-3\nx = 7, y = 7, rule = Zelca-31718:P7,7\n$.5A$.2AB2A$.ABABA$.2AB2A$.5A!\n");
}

TEST_F(BatchTest, OptionsAndNumbersInAnyOrder) {
  // The numbers 9, 11 and 100 are taken in their order of appearance, whatever options stand
  // between them. The two runs also cover the ways to give a value: apart, after '=' and joined to
  // a short option, as in -salt.
  const Result a = Run({"-g", "3", "9", "--start=alt", "11", "-f", "pbm", "100"});
  const Result b = Run({"9", "11", "100", "--generations=3", "-salt", "--format", "pbm"});
  EXPECT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  // PBM puts the width first, so 9 rows by 11 columns read "11 9", the reverse of the command
  // line's order.
  EXPECT_EQ(a.out.rfind("P1\n11 9\n", 0), 0u) << a.out;
}

// Sizes are not cut to the desktop's 158: any size up to the core's limits;
// 0 or a negative number takes the default with the desktop's line, and the
// third number is read as the desktop reads it.
TEST_F(BatchTest, SizesUpToTheCoresLimitsAndNegativeOnesTakeTheDefault) {
  Result r = Run({"200", "300", "--rule", "1"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The columns come first in Pos, in x and y and in the rule tag's P300,200, while the command
  // line gives the rows first.
  EXPECT_EQ(r.out.rfind("#CXRLE Pos=-150,-100\nx = 300, y = 200, rule = Zelca-1:P300,200\n", 0), 0u);
  // An argument such as -5 is read as a number, not as an unknown option.
  r = Run({"-5", "7"});
  EXPECT_EQ(r.err, "Vertical # of cells out of range: -5, using 32!\n");
  EXPECT_EQ(r.out.rfind("#CXRLE Pos=-3,-16\nx = 7, y = 32,", 0), 0u);
  // No 16-bit cut: 65568 rows are 65568 rows, not 32.
  r = Run({"65568", "1", "-f", "pbm"});
  // 65568 is 65536 + 32, so a cut to 16 bits would leave 32 rows, which is also the default.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("P1\n1 65568\n", 0), 0u);
  // The vertical 0 takes 32 without a line of its own: standard error names only the other two
  // numbers. The message shows -40000 whole; cut to 16 bits it would be 25536, a positive size.
  // 40000 is refused as the third number, though --rule accepts it.
  r = Run({"0", "-40000", "40000", "-f", "pbm"});
  EXPECT_EQ(r.err,
            "Horizontal # of cells out of range: -40000, using 32!\nRule number out of range: 40000, using 31718!\n");
  EXPECT_EQ(r.out.rfind("P1\n32 32\n", 0), 0u);
}

TEST_F(BatchTest, OutputFileFormatFromItsExtension) {
  // With no -f the extension decides: .pbm gives PBM, and .txt below gives RLE.
  ASSERT_EQ(Run({"3", "4", "-s", "all", "-o", Path("u.pbm")}).code, 0);
  EXPECT_EQ(ReadFile(Path("u.pbm")), "P1\n4 3\n1111\n1111\n1111\n");
  ASSERT_EQ(Run({"3", "4", "-s", "all", "-o", Path("u.txt")}).code, 0);
  // With every cell live, the outer rows are four C and the middle row is C, two B, C.
  const std::string all = "#CXRLE Pos=-2,-1\nx = 4, y = 3, rule = Zelca-31718:P4,3\n4C$C2BC$4C!\n";
  EXPECT_EQ(ReadFile(Path("u.txt")), all);
  // An explicit -f beats the extension, and the run replaces the file of the same name written
  // above.
  ASSERT_EQ(Run({"3", "4", "-s", "all", "-o", Path("u.pbm"), "-f", "rle"}).code, 0);
  EXPECT_EQ(ReadFile(Path("u.pbm")), all);
  const Result r = Run({"3", "4", "-o", "-"});
  // "-o -" means standard output. The start cell lies at half the rows and half the columns,
  // rounded down: row 1, column 2, counted from 0.
  EXPECT_EQ(r.out, "#CXRLE Pos=-2,-1\nx = 4, y = 3, rule = Zelca-31718:P4,3\n$.AB!\n");
}

TEST_F(BatchTest, TraceCountsLiveCellsOfEveryGeneration) {
  ASSERT_EQ(Run({"7", "7", "-g", "3", "--trace", Path("t.csv"), "-o", Path("u.rle")}).code, 0);
  // 1 cell, its 4 neighbours, then the next ring under rule 31718.
  const std::string expected_prefix = "generation,live\n0,1\n1,4\n";
  const std::string trace = ReadFile(Path("t.csv"));
  EXPECT_EQ(trace.rfind(expected_prefix, 0), 0u) << trace;
  int lines = 0;
  for (char c : trace) lines += c == '\n';
  EXPECT_EQ(lines, 5);  // header and generations 0 to 3
}

TEST_F(BatchTest, PatternFileRoundTrip) {
  const Result first = Run({"20", "30", "-s", "random", "--seed", "4", "-g", "5", "-o", Path("a.rle")});
  ASSERT_EQ(first.code, 0) << first.err;
  // Laying the written universe and computing 0 generations gives it back.
  const Result again = Run({"20", "30", "-s", Path("a.rle")});
  EXPECT_EQ(again.code, 0) << again.err;
  // The file covers the whole universe, so laying it from the top left cell shifts nothing, and
  // the output must match byte for byte, header included.
  EXPECT_EQ(again.out, ReadFile(Path("a.rle")));
  // Five more generations from the file equal ten from the start.
  const Result ten = Run({"20", "30", "-s", "random", "--seed", "4", "-g", "10"});
  const Result five_more = Run({"20", "30", "-s", Path("a.rle"), "-g", "5"});
  // Holds only because the file keeps every cell's state and both runs use the default rule; the
  // seed matters for the start alone.
  EXPECT_EQ(ten.out, five_more.out);
}

TEST_F(BatchTest, PatternIsPlacedAtTheTopLeftCell) {
  WriteFile(Path("p.rle"), "#C a small pattern\nx = 2, y = 2, rule = anything\n2o$bo!\n");
  const Result r = Run({"4", "5", "-s", Path("p.rle"), "-f", "pbm"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Row 0, column 0 is a border cell, so a pattern may cover the border. Cells outside the pattern
  // are dead, and the unknown rule name in the header does not stop the run.
  EXPECT_EQ(r.out, "P1\n5 4\n11000\n01000\n00000\n00000\n");
}

// A sloppy pattern (a row longer than its header says) runs, with a warning
// line that names the file, the line and the column.
TEST_F(BatchTest, ASloppyPatternRunsWithAWarning) {
  WriteFile(Path("wide.rle"), "x = 2, y = 1\n3o!\n");
  const Result r = Run({"3", "4", "-s", Path("wide.rle"), "-f", "pbm"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "P1\n4 3\n1110\n0000\n0000\n");
  // The header promises 2 columns and the row has 3. All three cells are laid, and the exit code
  // stays 0.
  EXPECT_EQ(r.err, "zelca-batch: " + Path("wide.rle") +
                       ":2:1: warning: row 1 is longer than the header's width of 2 columns (read as it stands)\n");
}

TEST_F(BatchTest, SeedFromTheClockIsPrinted) {
  Result r = Run({"8", "8", "-s", "random"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err.rfind("zelca-batch: seed ", 0), 0u) << r.err;
  // Takes the digits between the 18-character prefix and the end of the line.
  const std::string seed = r.err.substr(18, r.err.find('\n') - 18);
  const Result again = Run({"8", "8", "-s", "random", "--seed", seed});
  EXPECT_EQ(again.out, r.out);
  // The seed is printed only when the program chose it itself.
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(Run({"8", "8"}).err, "");  // no random start: no seed
}

TEST_F(BatchTest, HelpAndVersionGoToStandardOutput) {
  Result r = Run({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("Usage: zelca-batch [options] [vert [horiz [rule]]]\n", 0), 0u);
  // The version as the desktop program gives its own: the name and the
  // project's version, nothing else run.
  r = Run({"--version", "-o", Path("never.rle")});
  // The -o beside --version must have no effect: the version is printed and no file appears.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, std::string("zelca-batch ") + ZELCA_VERSION + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(Path("never.rle")));
}

// One failing command line. As the message is compared whole, one extra or missing character on
// standard error fails the case.
struct ErrorCase {
  std::vector<std::string> args;
  int code;
  std::string message;  // the whole standard error
};

TEST_F(BatchTest, BadInputIsAOneLineErrorWithExitCodeTwo) {
  WriteFile(Path("bad.rle"), "x = 3, y = 3\nbo$\n2ox!\n");
  WriteFile(Path("big.rle"), "x = 9, y = 2\n9o!\n");
  // The rule tag begins at column 22 of the header, hence 1:22 in both errors. The 5 by 5 torus
  // fails on 4 rows by 6 columns because it needs 5 rows, and on a bounded universe because it is
  // a torus at all.
  WriteFile(Path("torus.rle"), "x = 2, y = 1, rule = Zelca-5:T5,5\n2B!\n");
  WriteFile(Path("golly.mc"), "[M2] (golly 3.3)\n#R Zelca-5:P5,5\n1 0 0 2 0\n");
  // Wrong arguments and unusable patterns give code 2, outputs that cannot be written give code 1.
  // The size cases test the two limits apart: 65536 by 32769 has sides well within 1048576 but
  // 2147549184 cells, one row's worth above 2147483648. A number too long for 64 bits is held at
  // 9223372036854775807 and refused as a size. /dev/full is the Linux device on which writes fail
  // for lack of space.
  const ErrorCase cases[] = {
      {{"--frobnicate"}, 2, "zelca-batch: unknown option --frobnicate (see zelca-batch --help)\n"},
      {{"--generation", "5"}, 2, "zelca-batch: unknown option --generation; did you mean --generations?\n"},
      {{"--outptu=x"}, 2, "zelca-batch: unknown option --outptu; did you mean --output?\n"},
      {{"-z"}, 2, "zelca-batch: unknown option -z (see zelca-batch --help)\n"},
      {{"-h5"}, 2, "zelca-batch: option -h takes no value\n"},
      {{"-s", "glider"},
       2,
       "zelca-batch: --start: unknown start type 'glider' (mid, random1, all, random, p=0.xx, density=X, alt or a "
       "pattern file)\n"},
      {{"-s", "p=0.5"},
       2,
       "zelca-batch: --start: density 'p=0.5' is not one of p=0.01 p=0.02 p=0.03 p=0.05 p=0.10 p=0.20 p=0.40 "
       "p=0.80 p=0.85 p=0.95 p=0.99 (density=X gives any other)\n"},
      {{"-s", "density=1.5"},
       2,
       "zelca-batch: --start: density '1.5' is not a number from 0 to 1 (such as 0.1 or .25)\n"},
      {{"-s", "density=-0"},
       2,
       "zelca-batch: --start: density '-0' is not a number from 0 to 1 (such as 0.1 or .25)\n"},
      {{"-s", "density="}, 2, "zelca-batch: --start: density '' is not a number from 0 to 1 (such as 0.1 or .25)\n"},
      {{"-s", "density=1e-3"},
       2,
       "zelca-batch: --start: density '1e-3' is not a number from 0 to 1 (such as 0.1 or .25)\n"},
      {{"-g", "-5"}, 2, "zelca-batch: -g: '-5' is not a number of generations (0 or more)\n"},
      {{"--generations", "ten"}, 2, "zelca-batch: --generations: 'ten' is not a number of generations (0 or more)\n"},
      {{"-g"}, 2, "zelca-batch: option -g needs a value\n"},
      {{"--rule", "65536"}, 2, "zelca-batch: --rule: '65536' is not a rule number from 0 to 65535\n"},
      {{"-r", "-1"}, 2, "zelca-batch: -r: '-1' is not a rule number from 0 to 65535\n"},
      {{"--seed", "x"}, 2, "zelca-batch: --seed: 'x' is not a seed from 0 to 4294967295\n"},
      {{"-f", "png"}, 2, "zelca-batch: -f: unknown format 'png' (rle or pbm)\n"},
      {{"--topology", "klein"}, 2, "zelca-batch: --topology: unknown topology 'klein' (bounded or torus)\n"},
      {{"-j", "0"}, 2, "zelca-batch: -j: '0' is not a number of threads from 1 to 1024\n"},
      {{"--threads=1025"}, 2, "zelca-batch: --threads: '1025' is not a number of threads from 1 to 1024\n"},
      // Sizes beyond the core's limits, before anything is read or written.
      {{"2000000", "5", "-o", Path("never.rle")},
       2,
       "zelca-batch: universe of 2000000 by 5 cells: a side is at most 1048576\n"},
      {{"65536", "32769"}, 2, "zelca-batch: universe of 65536 by 32769 cells: at most 2147483648 cells\n"},
      {{"1", "99999999999999999999"},
       2,
       "zelca-batch: universe of 1 by 9223372036854775807 cells: a side is at most 1048576\n"},
      {{"4", "6", "--topology", "torus", "-s", Path("torus.rle")},
       2,
       "zelca-batch: " + Path("torus.rle") +
           ":1:22: torus of 5 columns by 5 rows (rule tag 'Zelca-5:T5,5') is larger than the universe of 6 columns by "
           "4 rows\n"},
      {{"5", "5", "-s", Path("bad.rle")}, 2, "zelca-batch: " + Path("bad.rle") + ":3:3: unexpected character 'x'\n"},
      {{"5", "5", "-s", Path("big.rle")},
       2,
       "zelca-batch: " + Path("big.rle") +
           ":1:1: pattern of 9 columns by 2 rows is larger than the universe of 5 columns by 5 rows\n"},
      {{"5", "5", "-s", Path("torus.rle")},
       2,
       "zelca-batch: " + Path("torus.rle") +
           ":1:22: rule tag 'Zelca-5:T5,5': a torus is not read on a bounded universe\n"},
      {{"5", "5", "-s", Path("golly.mc")},
       2,
       "zelca-batch: " + Path("golly.mc") + ":1:1: Macrocell file ([M2]): a format not read (only RLE is)\n"},
      {{"-s", Path("missing.rle")},
       2,
       "zelca-batch: cannot read pattern '" + Path("missing.rle") + "': No such file or directory\n"},
      {{"-s", dir_}, 2, "zelca-batch: cannot read pattern '" + dir_ + "': Is a directory\n"},
      {{"-o", "/dev/full"}, 1, "zelca-batch: cannot write '/dev/full': No space left on device\n"},
      {{"-o", Path("no/such/dir.rle")},
       1,
       "zelca-batch: cannot write '" + Path("no/such/dir.rle") + "': No such file or directory\n"},
      {{"--trace", "/dev/full", "-o", Path("u.rle")},
       1,
       "zelca-batch: cannot write '/dev/full': No space left on device\n"},
      {{"--golly-rule", ""}, 2, "zelca-batch: --golly-rule: empty folder name\n"},
      {{"--golly-rule", Path("no/such")},
       1,
       "zelca-batch: cannot write '" + Path("no/such/Zelca-31718.rule") + "': No such file or directory\n"},
  };
  for (const ErrorCase& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += " " + a;
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << what;
    EXPECT_EQ(r.err, c.message) << what;
  }
}

TEST_F(BatchTest, BadInputWritesNoOutputFile) {
  // 0.7 is not among the listed p= densities, so the arguments fail before the output file is
  // created.
  const Result r = Run({"-s", "p=0.7", "-o", Path("never.rle")});
  EXPECT_EQ(r.code, 2);
  EXPECT_FALSE(std::ifstream(Path("never.rle")).good());
}

TEST_F(BatchTest, GollyRuleFileBesideTheResult) {
  const Result r = Run({"9", "11", "-r", "40000", "-g", "3", "--golly-rule", dir_, "-o", Path("u.rle")});
  ASSERT_EQ(r.code, 0) << r.err;
  // The file's name is made from the rule number, and its text must equal what the shared library
  // function gives for that rule.
  EXPECT_EQ(ReadFile(Path("Zelca-40000.rule")), common::GollyRuleFile(40000));
  EXPECT_NE(ReadFile(Path("u.rle")).find("rule = Zelca-40000:P11,9\n"), std::string::npos);
  // A folder that cannot take the rule file: no result either.
  EXPECT_EQ(Run({"--golly-rule", Path("none"), "-o", Path("v.rle")}).code, 1);
  // The rule file's failure must also keep the result from appearing, so that no result is left
  // without its rule file.
  EXPECT_FALSE(std::ifstream(Path("v.rle")).good());
}

TEST_F(BatchTest, FullStandardOutputIsAnError) {
  // A shell is used because Run captures standard output itself and could not point it at
  // /dev/full.
  const std::string cmd = ShellQuote(ZELCA_BATCH_EXE) + " 9 9 >/dev/full 2>" + ShellQuote(Path("stderr"));
  const int status = std::system(cmd.c_str());
  // The exit code can be read from the status only if the command ended normally.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(Path("stderr")), "zelca-batch: cannot write standard output: No space left on device\n");
}

// The names in the directory, without "." and "..": what a run left behind.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator gives names in no set order, so they are sorted to compare with the sorted
  // lists in the tests.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BatchTest, TwoOutputsNamingOneFileAreRefusedBeforeTheRun) {
  // The old file gets a second name by a symbolic link and a third by a hard link. No resolving of
  // paths shows that the hard link is the same file, so the program has to compare the files
  // themselves.
  WriteFile(Path("old.rle"), "old");
  ASSERT_EQ(::symlink(Path("old.rle").c_str(), Path("link.rle").c_str()), 0);
  ASSERT_EQ(::link(Path("old.rle").c_str(), Path("hard.rle").c_str()), 0);
  const std::string sub = Path("sub");
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> args;
    std::string output, trace;  // as the message names them
  };
  // The first two cases name a file that does not exist yet, so there is no file to compare and
  // the paths must be matched, the second through "sub/..". The last three reach standard output
  // by its device name, by "-" or by leaving out -o.
  const Case cases[] = {
      {{"-o", Path("new.rle"), "--trace", Path("new.rle")}, "'" + Path("new.rle") + "'", "'" + Path("new.rle") + "'"},
      {{"-o", Path("new.rle"), "--trace", sub + "/../new.rle"},
       "'" + Path("new.rle") + "'",
       "'" + sub + "/../new.rle'"},
      {{"-o", Path("old.rle"), "--trace", Path("link.rle")}, "'" + Path("old.rle") + "'", "'" + Path("link.rle") + "'"},
      {{"-o", Path("hard.rle"), "--trace", Path("old.rle")}, "'" + Path("hard.rle") + "'", "'" + Path("old.rle") + "'"},
      {{"--trace", "/dev/stdout"}, "standard output", "'/dev/stdout'"},
      {{"-o", "/dev/stdout", "--trace", "-"}, "'/dev/stdout'", "standard output"},
      {{"--trace", "-"}, "standard output", "standard output"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"9", "9", "-g", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.code, 2) << c.trace;
    EXPECT_EQ(r.err, "zelca-batch: the output (" + c.output + ") and the trace (" + c.trace + ") are the same file\n");
    // Empty output shows that the refusal came before any result or trace line was written.
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ReadFile(Path("old.rle")), "old");
  // new.rle must be missing, and so must any temporary file. The names stdout and stderr belong to
  // the test's own capture of the program's output.
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"hard.rle", "link.rle", "old.rle", "stderr", "stdout", "sub"}));
  // The null device takes both.
  const Result r = Run({"9", "9", "-o", "/dev/null", "--trace", "/dev/null"});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(BatchTest, AClosedPipeIsAnOutputFailureNotADeathBySignal) {
  // The trace, far longer than a pipe holds, goes to a reader that stops after 10 bytes.
  const std::string cmd = "{ " + ShellQuote(ZELCA_BATCH_EXE) + " 8 8 -g 200000 -o " + ShellQuote(Path("u.rle")) +
                          " --trace /dev/stdout 2>" + ShellQuote(Path("stderr")) + "; echo $? >" +
                          ShellQuote(Path("code")) + "; } | head -c 10 >/dev/null";
  // This status is that of head, the last command in the pipe. The program's own exit code reaches
  // the test through the file "code".
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(ReadFile(Path("code")), "1\n");  // 141 would be SIGPIPE
  EXPECT_EQ(ReadFile(Path("stderr")), "zelca-batch: cannot write '/dev/stdout': Broken pipe\n");
  // A failed trace must not leave a result behind, although the result's own file could be
  // written.
  EXPECT_FALSE(std::filesystem::exists(Path("u.rle")));
}

// A regular file that cannot be written to its end: the shell's file size
// limit (512 bytes) stands in for a full disk.
TEST_F(BatchTest, AFailedWriteLeavesTheOldFileOrNone) {
  WriteFile(Path("old.rle"), "old");
  // exec puts the program in the shell's place, so the status below is the program's own and not
  // the shell's translation of it.
  const std::string limited = "ulimit -f 1; exec " + ShellQuote(ZELCA_BATCH_EXE) + " 158 158 -s random --seed 1 -g 2 ";
  struct Case {
    std::string args;
    std::string message;
  };
  // In the last case the trace is what outgrows the limit: with -g 2 it would be a few short rows,
  // so -g 400 is added, and the later value counts. Its failure must also keep u.rle from
  // appearing.
  const Case cases[] = {
      {"-o " + ShellQuote(Path("new.rle")), "'" + Path("new.rle") + "'"},
      {"-o " + ShellQuote(Path("old.rle")), "'" + Path("old.rle") + "'"},
      {"-o " + ShellQuote(Path("u.rle")) + " --trace " + ShellQuote(Path("old.rle")) + " -g 400",
       "'" + Path("old.rle") + "'"},
  };
  for (const Case& c : cases) {
    const std::string cmd = limited + c.args + " 2>" + ShellQuote(Path("stderr"));
    const int status = std::system(cmd.c_str());
    // Passing the file size limit raises SIGXFSZ, which ends a process by default. The program
    // must survive it, see the failed write and exit by itself.
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.args;
    EXPECT_EQ(ReadFile(Path("stderr")), "zelca-batch: cannot write " + c.message + ": File too large\n");
    EXPECT_EQ(ReadFile(Path("old.rle")), "old");
    // Neither the new file nor a temporary one may remain. There is no stdout file here because
    // these runs do not go through Run.
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"old.rle", "stderr"})) << c.args;
  }
}

TEST_F(BatchTest, AnInterruptedRunLeavesTheOldFileOrNone) {
  WriteFile(Path("old.csv"), "old");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // exec without a shell makes pid the program itself, so the signal reaches it directly. An
    // ignored signal stays ignored across exec, so SIGINT is set back to its default first. The
    // generation count is far too large to finish before the signal. _exit ends a child whose exec
    // failed without running the test program's cleanup.
    if (pid == 0) {
      ::signal(SIGINT, SIG_DFL);
      const std::string out = Path("new.rle"), trace = Path("old.csv");
      ::execl(ZELCA_BATCH_EXE, ZELCA_BATCH_EXE, "8", "8", "-g", "1000000000000", "-o", out.c_str(), "--trace",
              trace.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Signalled once both temporary files are there and the run is under way.
    for (int i = 0; i < 5000 && Listing(dir_).size() < 3; ++i) ::usleep(1000);
    // old.csv and the two temporary files make three. The wait above gives up after 5000 turns of
    // 1 ms, and then this check fails.
    EXPECT_EQ(Listing(dir_).size(), 3u);
    ::usleep(20000);
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The program has to remove its temporary files and still die of the same signal, so that its
    // parent sees the true cause. WTERMSIG means something only when WIFSIGNALED holds.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(ReadFile(Path("old.csv")), "old");
    // Also what the next signal's turn relies on: a leftover file would make its count reach three
    // too early.
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"old.csv"})) << sig;
  }
}

TEST_F(BatchTest, AnEndlessPatternFileIsRefused) {
  // Without sizes the universe is 32 by 32. /dev/zero never ends, so the reader must stop at its
  // limit: 4194304 + 2 * (1024 + 32) = 4196416 bytes.
  const Result r = Run({"-s", "/dev/zero"});
  EXPECT_EQ(r.code, 2);
  // 4 MiB and 2 bytes for each of the 32 by 32 cells and 32 rows.
  EXPECT_EQ(r.err,
            "zelca-batch: pattern '/dev/zero' is larger than 4196416 bytes, the most a pattern of 32 by 32 cells may "
            "take\n");
}

}  // namespace
}  // namespace zelca
