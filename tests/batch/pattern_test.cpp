// Reading and writing RLE patterns and plain bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/pattern.h"
#include "engine/universe.h"

namespace zelca::common {
namespace {

Gen Empty() {
  Gen g;
  std::memset(g.cell, 0, sizeof g.cell);
  return g;
}

int8_t At(const Gen& g, int v, int h) { return g.cell[v * kGenSide + h]; }

TEST(RleWriteTest, GollyStatesRunsRowsAndTrailingBorderCells) {
  Gen g = Empty();
  // Row 0 (border): .o.oo; row 3: ooo from the left border; row 4 (border) empty.
  g.cell[0 * kGenSide + 1] = 1;
  g.cell[0 * kGenSide + 3] = 1;
  g.cell[0 * kGenSide + 4] = 1;
  for (int h = 0; h < 3; ++h) g.cell[3 * kGenSide + h] = 1;
  EXPECT_EQ(WriteRle(g, 5, 8, 31718),
            "#CXRLE Pos=-4,-2\nx = 8, y = 5, rule = Zelca-31718:P8,5\n.C.2C$.6A$.6A$C2B4A!\n");
  EXPECT_EQ(WriteRle(Empty(), 4, 4, 7), "#CXRLE Pos=-2,-2\nx = 4, y = 4, rule = Zelca-7:P4,4\n$.2A$.2A!\n");
  Gen late = Empty();
  late.cell[2 * kGenSide + 2] = 1;  // leading empty rows and border cells are kept
  EXPECT_EQ(WriteRle(late, 3, 3, 1), "#CXRLE Pos=-1,-1\nx = 3, y = 3, rule = Zelca-1:P3,3\n$.A$2.C!\n");
  // No interior: every cell is a border cell.
  Gen one = Empty();
  one.cell[0] = 1;
  EXPECT_EQ(WriteRle(one, 1, 1, 65535), "#CXRLE Pos=0,0\nx = 1, y = 1, rule = Zelca-65535:P1,1\nC!\n");
  EXPECT_EQ(WriteRle(Empty(), 2, 3, 0), "#CXRLE Pos=-1,-1\nx = 3, y = 2, rule = Zelca-0:P3,2\n!\n");
}

TEST(RleWriteTest, LinesAreAtMostSeventyCharacters) {
  Gen g = Empty();
  std::mt19937 gen(5);
  for (int v = 0; v < 158; ++v)
    for (int h = 0; h < 158; ++h) g.cell[v * kGenSide + h] = static_cast<int8_t>(gen() & 1);
  const std::string text = WriteRle(g, 158, 158, 31718);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 70u);
    start = end + 1;
  }
}

TEST(RleRoundTripTest, ReadGivesBackWhatWasWritten) {
  std::mt19937 gen(11);
  for (auto [rows, cols] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{77, 101}, std::pair{158, 158}}) {
    for (int density : {0, 10, 50, 100}) {
      Gen g = Empty();
      for (int v = 0; v < rows; ++v)
        for (int h = 0; h < cols; ++h)
          g.cell[v * kGenSide + h] = static_cast<int8_t>(static_cast<int>(gen() % 100) < density);
      Gen back = Empty();
      PatternError err;
      ASSERT_TRUE(ReadRle(WriteRle(g, rows, cols, 31718), rows, cols, &back, &err))
          << err.line << ":" << err.column << ": " << err.message;
      EXPECT_EQ(std::memcmp(g.cell, back.cell, sizeof g.cell), 0) << rows << "x" << cols << " " << density;
    }
  }
}

TEST(RleReadTest, AcceptsCommentsHeaderWithoutRuleAndBlanks) {
  Gen g = Empty();
  PatternError err;
  ASSERT_TRUE(ReadRle("#N glider-like\n#C two lines\r\nx=3,y=2\r\n b o $\n 3o !\ntrailing text", 10, 10, &g, &err))
      << err.message;
  EXPECT_EQ(At(g, 0, 0), 0);
  EXPECT_EQ(At(g, 0, 1), 1);
  EXPECT_EQ(At(g, 1, 0), 1);
  EXPECT_EQ(At(g, 1, 2), 1);
  Gen h = Empty();
  ASSERT_TRUE(ReadRle("2o$\n$o!", 3, 3, &h, &err)) << err.message;  // no header, a run split over lines
  EXPECT_EQ(At(h, 0, 1), 1);
  EXPECT_EQ(At(h, 2, 0), 1);
}

// Patterns under one of our Golly rules: the states of the rule file, placed
// on the plane as Golly places them. Each case gives the live cells of a
// 4 by 5 universe as rows of '.' and 'o'.
TEST(RleReadTest, GollyPatternsArePlacedOnThePlane) {
  struct Case {
    const char* text;
    const char* live;
  };
  const Case cases[] = {
      // As written: the position of the plane's top-left cell.
      {"#CXRLE Pos=-2,-2\nx = 5, y = 4, rule = Zelca-31718:P5,4\n$.ABC$C.3B!", ".....|..oo.|o.ooo|.....|"},
      // As Golly writes it: no position, the interior's box, centred.
      {"x = 3, y = 2, rule = Zelca-31718:P5,4\nB2A$2AB!", ".....|.o...|...o.|.....|"},
      {"x = 1, y = 1, rule = Zelca-31718:P5,4\nB!", ".....|.....|..o..|.....|"},
      // 'b' and 'o' are Golly's other letters for states 0 and 1: both dead.
      {"#CXRLE Pos=-1,-1 Gen=12\nx = 2, y = 1, rule = Zelca-9:P5,4\nboB!", ".....|...o.|.....|.....|"},
      // A box larger than the plane goes to its top-left cell.
      {"x = 5, y = 4, rule = Zelca-9:P4,4\n3$B!", ".....|.....|.....|o....|"},
      // Our name without a plane, and the old or foreign tags: from cell (0, 0).
      {"x = 2, y = 1, rule = Zelca-9\nAB!", ".o...|.....|.....|.....|"},
      {"#CXRLE Pos=-1,-1\nx = 3, y = 1, rule = W4N31718\nbob!", ".o...|.....|.....|.....|"},
      {"x = 3, y = 1, rule = B3/S23:P5,4\n2bo!", "..o..|.....|.....|.....|"},
  };
  for (const Case& c : cases) {
    Gen g = Empty();
    PatternError err;
    ASSERT_TRUE(ReadRle(c.text, 4, 5, &g, &err)) << c.text << "\n"
                                                 << err.line << ":" << err.column << ": " << err.message;
    std::string live;
    for (int v = 0; v < 4; ++v) {
      for (int h = 0; h < 5; ++h) live += At(g, v, h) != 0 ? 'o' : '.';
      live += '|';
    }
    EXPECT_EQ(live, c.live) << c.text;
  }
}

struct BadCase {
  const char* name;
  const char* text;
  int rows, cols;
  int line, column;
  const char* message;
};

class RleErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(RleErrorTest, NamesLineAndColumn) {
  const BadCase& c = GetParam();
  Gen g = Empty();
  PatternError err;
  ASSERT_FALSE(ReadRle(c.text, c.rows, c.cols, &g, &err)) << c.text;
  EXPECT_EQ(err.line, c.line) << c.text;
  EXPECT_EQ(err.column, c.column) << c.text;
  EXPECT_EQ(err.message, c.message) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, RleErrorTest,
    ::testing::Values(
        BadCase{"UnexpectedCharacter", "x = 3, y = 3\nbo$\n2ox!", 5, 5, 3, 3, "unexpected character 'x'"},
        BadCase{"WiderThanTheUniverse", "x = 6, y = 2\n6o!", 5, 5, 1, 1,
                "pattern of 6 columns by 2 rows is larger than the universe of 5 columns by 5 rows"},
        BadCase{"TallerThanTheUniverse", "x = 2, y = 9\n!", 5, 5, 1, 1,
                "pattern of 2 columns by 9 rows is larger than the universe of 5 columns by 5 rows"},
        // Numbers longer than any universe are named as the file writes them.
        BadCase{"HugeWidthAsWritten", "x = 99999999999, y = 2\n!", 5, 5, 1, 1,
                "pattern of 99999999999 columns by 2 rows is larger than the universe of 5 columns by 5 rows"},
        BadCase{"HugeHeightAsWritten", "x = 1, y = 0012345678901234567890\n!", 5, 5, 1, 1,
                "pattern of 1 columns by 0012345678901234567890 rows is larger than the universe of 5 columns by 5 "
                "rows"},
        BadCase{"RunPastTheRowEnd", "4b2o!", 5, 5, 1, 3, "pattern larger than the universe"},
        BadCase{"RowsPastTheLastRow", "5$o!", 5, 5, 1, 3, "pattern larger than the universe"},
        BadCase{"HeaderWithoutRows", "x = 3\nbo!", 5, 5, 1, 6,
                "malformed header line (expected \"x = <columns>, y = <rows>\")"},
        BadCase{"JunkAfterTheHeader", "x = 3, y = 3 junk\nbo!", 5, 5, 1, 14,
                "unexpected character 'j' in the header line"},
        BadCase{"MissingEnd", "bo$o", 5, 5, 1, 5, "missing '!' at the end of the pattern"},
        BadCase{"CountBeforeTheEnd", "bo3!", 5, 5, 1, 4, "run count without a cell before '!'"},
        BadCase{"ZeroCount", "0o!", 5, 5, 1, 1, "run count of 0"},
        BadCase{"EmptyText", "", 5, 5, 1, 1, "missing '!' at the end of the pattern"},
        // Only a header, or only comments: the end of the last line is named.
        BadCase{"OnlyAHeader", "x = 3, y = 3\n", 5, 5, 1, 13, "missing '!' at the end of the pattern"},
        BadCase{"OnlyComments", "#C one\n#C two\n", 5, 5, 2, 7, "missing '!' at the end of the pattern"},
        // Golly states: only the rule file's four, and only under our rules.
        BadCase{"StateBeyondTheRuleFile", "x = 3, y = 1, rule = Zelca-5:P5,5\nABD!", 5, 5, 2, 3,
                "unexpected character 'D'"},
        BadCase{"StatesUnderAForeignRule", "x = 3, y = 1, rule = B3/S23\nAB!", 5, 5, 2, 1, "unexpected character 'A'"},
        BadCase{"StatesUnderAMalformedRuleName", "x = 3, y = 1, rule = Zelca-070:P5,5\nAB!", 5, 5, 2, 1,
                "unexpected character 'A'"},
        // A position too far in any direction: one message.
        BadCase{"PositionLeftOfThePlane", "#CXRLE Pos=-3,0\nx = 1, y = 1, rule = Zelca-5:P5,5\nB!", 5, 5, 3, 1,
                "pattern at Pos=-3,0 reaches beyond the plane of 5 columns by 5 rows"},
        BadCase{"PositionRightOfThePlane", "#CXRLE Pos=0,-2\nx = 4, y = 1, rule = Zelca-5:P5,5\n4B!", 5, 5, 3, 1,
                "pattern at Pos=0,-2 reaches beyond the plane of 5 columns by 5 rows"},
        BadCase{"PositionAboveThePlane", "#CXRLE Pos=0,-9\nx = 1, y = 1, rule = Zelca-5:P5,5\nB!", 5, 5, 3, 1,
                "pattern at Pos=0,-9 reaches beyond the plane of 5 columns by 5 rows"},
        BadCase{"PositionBelowThePlane", "#CXRLE Pos=0,1\nx = 1, y = 3, rule = Zelca-5:P5,5\n$\n$\n2B!", 5, 5, 5, 1,
                "pattern at Pos=0,1 reaches beyond the plane of 5 columns by 5 rows"},
        // Without a position, a row beyond the plane placed on a larger universe.
        BadCase{"RowBeyondAPlaneSmallerThanTheUniverse", "x = 1, y = 1, rule = Zelca-5:P3,3\n3B!", 5, 5, 2, 1,
                "pattern larger than the plane of 3 columns by 3 rows"},
        // A position that cannot be read where it would place the pattern.
        BadCase{"PositionNotANumber", "#CXRLE Pos=a,b\nx = 1, y = 1, rule = Zelca-5:P5,5\nB!", 5, 5, 1, 8,
                "malformed position 'Pos=a,b' (expected Pos=<x>,<y>)"},
        BadCase{"PositionWithOneNumber", "#CXRLE Gen=4 Pos=5\nx = 1, y = 1, rule = Zelca-5:P5,5\nB!", 5, 5, 1, 14,
                "malformed position 'Pos=5' (expected Pos=<x>,<y>)"},
        // Tags of ours that cannot be read onto the universe name the tag.
        BadCase{"EmptyPlane", "x = 1, y = 1, rule = Zelca-5:P0,0\nB!", 5, 5, 1, 22,
                "rule tag 'Zelca-5:P0,0': a bounded plane has a width and a height of 1 or more (:P<columns>,<rows>)"},
        BadCase{"NegativePlane", "x = 1, y = 1, rule = Zelca-5:P-5,-5\nB!", 5, 5, 1, 22,
                "rule tag 'Zelca-5:P-5,-5': a bounded plane has a width and a height of 1 or more "
                "(:P<columns>,<rows>)"},
        BadCase{"Torus", "x = 1, y = 1, rule = Zelca-5:T5,5\nB!", 5, 5, 1, 22,
                "rule tag 'Zelca-5:T5,5': a torus is not read on a bounded universe"},
        BadCase{
            "KleinBottle", "x = 1, y = 1, rule = Zelca-5:K5*,5\nB!", 5, 5, 1, 22,
            "rule tag 'Zelca-5:K5*,5': only a bounded plane (:P<columns>,<rows>) or a torus (:T<columns>,<rows>) is "
            "read"},
        BadCase{"RuleNumberOutOfRange", "x = 1, y = 1, rule = Zelca-70000:P5,5\nB!", 5, 5, 1, 22,
                "rule tag 'Zelca-70000:P5,5': rule number 70000 is not from 0 to 65535"},
        BadCase{"PlaneLargerThanTheUniverse", "x = 1, y = 1, rule = Zelca-5:P8,6\nB!", 5, 5, 1, 22,
                "plane of 8 columns by 6 rows (rule tag 'Zelca-5:P8,6') is larger than the universe of 5 columns by 5 "
                "rows"},
        BadCase{"Macrocell", "[M2] (golly 3.3)\n#R Zelca-5:P5,5\n1 0 0 2 0\n", 5, 5, 1, 1,
                "Macrocell file ([M2]): a format not read (only RLE is)"}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

// A row longer or lower than the header says is read as it stands, with a
// warning naming where it begins (once for each kind); a pattern that keeps
// to its header, Golly's box on a plane included, gives none.
TEST(RleReadTest, RowsBeyondTheHeaderAreReadWithAWarning) {
  struct Case {
    const char* text;
    std::vector<std::string> warnings;  // "line:column: message"
  };
  const Case cases[] = {
      {"x = 3, y = 2\nooooo$o!", {"2:4: row 1 is longer than the header's width of 3 columns (read as it stands)"}},
      {"x = 3, y = 2\nb4o$5o!", {"2:2: row 1 is longer than the header's width of 3 columns (read as it stands)"}},
      {"x = 3, y = 1\nbo$3o$o!", {"2:4: row 2 is below the header's height of 1 rows (read as it stands)"}},
      {"x = 1, y = 1\n2o$o!",
       {"2:1: row 1 is longer than the header's width of 1 columns (read as it stands)",
        "2:4: row 2 is below the header's height of 1 rows (read as it stands)"}},
      {"x = 3, y = 2\n3o$3o!", {}},
      {"x = 3, y = 2\n3o2$!", {}},  // empty rows at the end place no cell
      {"4o$o!", {}},                // no header: nothing to keep to
      {"x = 2, y = 1, rule = Zelca-5:P5,5\n2B!", {}},
  };
  for (const Case& c : cases) {
    Gen g = Empty();
    PatternError err;
    std::vector<PatternError> warnings;
    ASSERT_TRUE(ReadRle(c.text, 5, 5, &g, &err, &warnings)) << c.text << ": " << err.message;
    std::vector<std::string> got;
    for (const PatternError& w : warnings)
      got.push_back(std::to_string(w.line) + ":" + std::to_string(w.column) + ": " + w.message);
    EXPECT_EQ(got, c.warnings) << c.text;
  }
  // The cells are those of the file, beyond the header too.
  Gen g = Empty();
  PatternError err;
  ASSERT_TRUE(ReadRle("x = 3, y = 1\nbo$5o!", 5, 5, &g, &err));
  EXPECT_EQ(At(g, 0, 1), 1);
  EXPECT_EQ(At(g, 1, 4), 1);
}

// Under our rules, cells whose letters mean other than they seem are read
// as the rule file says, with one warning of each kind; a position that
// places nothing (no plane of ours) is named too.
TEST(RleReadTest, GollyCellsThatMeanOtherThanTheySeemAreNamed) {
  const std::string hole =
      "inside the universe is '.', the border's state 0: read as a dead cell (in Golly it stays dead for ever; dead "
      "cells inside are 'A')";
  const std::string only = "the pattern has only 'b' and 'o', which under rule tag ";
  struct Case {
    const char* text;
    std::vector<std::string> warnings;  // "line:column: message"
  };
  const Case cases[] = {
      // A state-0 cell inside the universe, as Golly's pencil makes it; and a
      // run of them from the border into the interior.
      {"#CXRLE Pos=-2,-2\nx = 5, y = 5, rule = Zelca-5:P5,5\n$.A.2A$.3A$.3A!", {"3:4: cell (1, 2) " + hole}},
      {"#CXRLE Pos=-2,-2\nx = 5, y = 5, rule = Zelca-5:P5,5\n$3.A$.3.$.3A!", {"3:2: cell (1, 1) " + hole}},
      {"x = 2, y = 2, rule = Zelca-5\n$.B!", {}},  // '.' on the border
      {"#CXRLE Pos=-2,-2\nx = 5, y = 5, rule = Zelca-5:P5,5\n$.3A$.ABA$.3A!", {}},
      // Only 'b' and 'o': dead cells under our rules, live elsewhere.
      {"x = 3, y = 1, rule = Zelca-5:P5,5\nb2o!",
       {"2:2: " + only + "'Zelca-5:P5,5' are dead cells (states 0 and 1): its live cells are 'B'"}},
      {"x = 3, y = 2, rule = Zelca-5\n3b$\nbo!",
       {"3:2: " + only + "'Zelca-5' are dead cells (states 0 and 1): its live cells are 'B'"}},
      {"x = 3, y = 1, rule = Zelca-5:P5,5\nboB!", {}},
      {"x = 3, y = 1, rule = Zelca-5:P5,5\n3b!", {}},
      {"x = 3, y = 1, rule = B3/S23\nbo!", {}},
      // A position that cannot be read where none is used.
      {"#CXRLE Pos=5\nx = 1, y = 1\no!",
       {"1:8: malformed position 'Pos=5' (expected Pos=<x>,<y>; not used without a plane of ours)"}},
      {"#CXRLE Pos=1,x\no!",
       {"1:8: malformed position 'Pos=1,x' (expected Pos=<x>,<y>; not used without a plane of ours)"}},
      {"#CXRLE Pos=1,2 Gen=7\nx = 1, y = 1\no!", {}},
  };
  for (const Case& c : cases) {
    Gen g = Empty();
    PatternError err;
    std::vector<PatternError> warnings;
    ASSERT_TRUE(ReadRle(c.text, 5, 5, &g, &err, &warnings)) << c.text << ": " << err.message;
    std::vector<std::string> got;
    for (const PatternError& w : warnings)
      got.push_back(std::to_string(w.line) + ":" + std::to_string(w.column) + ": " + w.message);
    EXPECT_EQ(got, c.warnings) << c.text;
  }
  // The hole is read as a dead cell, its neighbours as they are.
  Gen g = Empty();
  PatternError err;
  ASSERT_TRUE(ReadRle("#CXRLE Pos=-2,-2\nx = 5, y = 5, rule = Zelca-5:P5,5\n$.B.B$.3A$.3A!", 5, 5, &g, &err));
  EXPECT_EQ(At(g, 1, 1), 1);
  EXPECT_EQ(At(g, 1, 2), 0);
  EXPECT_EQ(At(g, 1, 3), 1);
}

TEST(PbmWriteTest, OneRowPerLine) {
  Gen g = Empty();
  g.cell[0 * kGenSide + 0] = 1;
  g.cell[1 * kGenSide + 2] = 1;
  EXPECT_EQ(WritePbm(g, 2, 3), "P1\n3 2\n100\n001\n");
}

// --- On a universe value: any size, bounded or torus.

using core::Topology;
using core::Universe;

std::string Cells(const Universe& u) {
  std::string out;
  for (int v = 0; v < u.rows(); ++v) {
    for (int h = 0; h < u.cols(); ++h) out += u.Get(v, h) ? 'o' : '.';
    out += '|';
  }
  return out;
}

TEST(UniverseRleTest, ATorusIsWrittenWithItsTagAndEveryCell) {
  Universe u(3, 4, Topology::kTorus);
  u.Set(0, 1);
  u.Set(2, 3);
  // No border states and no cell left out: in Golly a missing cell is state 0.
  EXPECT_EQ(WriteRle(u, 7), "#CXRLE Pos=-2,-1\nx = 4, y = 3, rule = Zelca-7:T4,3\nAB2A$4A$3AB!\n");
  EXPECT_EQ(WriteRle(Universe(1, 1, Topology::kTorus), 40000),
            "#CXRLE Pos=0,0\nx = 1, y = 1, rule = Zelca-40000:T1,1\nA!\n");
  // The same cells bounded: the border's states, as the grid form writes them.
  Universe b(3, 4);
  b.Set(0, 1);
  b.Set(2, 3);
  EXPECT_EQ(WriteRle(b, 7), "#CXRLE Pos=-2,-1\nx = 4, y = 3, rule = Zelca-7:P4,3\n.C$.2A$3.C!\n");
  EXPECT_EQ(WritePbm(u), "P1\n4 3\n0100\n0000\n0001\n");
}

// Random universes of sizes about the word widths and larger than the grid,
// written in pieces and read back, in both topologies.
TEST(UniverseRleTest, ReadGivesBackWhatWasWrittenAtAnySize) {
  std::mt19937 gen(64);
  for (auto [rows, cols] : {std::pair{1, 1}, std::pair{1, 64}, std::pair{65, 1}, std::pair{3, 129}, std::pair{300, 500},
                            std::pair{2, 2100}}) {
    for (Topology t : {Topology::kBounded, Topology::kTorus}) {
      for (int density : {0, 3, 50, 100}) {
        Universe u(rows, cols, t);
        for (int v = 0; v < rows; ++v)
          for (int h = 0; h < cols; ++h) u.Set(v, h, static_cast<int>(gen() % 100) < density);
        std::string text;
        size_t pieces = 0;
        WriteRle(u, 31718, [&](const std::string& piece) {
          text += piece;
          ++pieces;
        });
        const std::string what = std::to_string(rows) + "x" + std::to_string(cols) + " " + core::TopologyName(t) + " " +
                                 std::to_string(density) + "%";
        EXPECT_EQ(text, WriteRle(u, 31718)) << what;
        if (text.size() > (size_t{1} << 17)) { EXPECT_GT(pieces, 1u) << what; }
        Universe back(rows, cols, t);
        PatternError err;
        std::vector<PatternError> warnings;
        ASSERT_TRUE(ReadRle(text, &back, &err, &warnings)) << what << ": " << err.message;
        EXPECT_TRUE(warnings.empty()) << what << ": " << warnings[0].message;
        EXPECT_TRUE(back == u) << what;
      }
    }
  }
}

struct UniverseCase {
  const char* name;
  const char* text;
  int rows, cols;
  Topology topology;
  const char* cells;    // the universe read, rows ended by '|'; empty when it fails
  const char* message;  // the error, or the one warning; empty: none
};

class UniverseReadTest : public ::testing::TestWithParam<UniverseCase> {};

TEST_P(UniverseReadTest, ReadsOrNamesWhatItCannot) {
  const UniverseCase& c = GetParam();
  Universe u(c.rows, c.cols, c.topology);
  PatternError err;
  std::vector<PatternError> warnings;
  const bool ok = ReadRle(c.text, &u, &err, &warnings);
  if (*c.cells == '\0') {
    ASSERT_FALSE(ok) << c.text;
    EXPECT_EQ(err.message, c.message);
    return;
  }
  ASSERT_TRUE(ok) << err.message;
  EXPECT_EQ(Cells(u), c.cells);
  if (*c.message == '\0') {
    EXPECT_TRUE(warnings.empty()) << warnings[0].message;
  } else {
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Torus, UniverseReadTest,
    ::testing::Values(
        UniverseCase{"AtItsPosition", "#CXRLE Pos=-1,-1\nx = 3, y = 2, rule = Zelca-5:T3,2\nAB$2AB!", 2, 3,
                     Topology::kTorus, ".o.|..o|", ""},
        // As Golly writes a torus: no position, the box of its cells (all of them), centred.
        UniverseCase{"AsGollyWritesIt", "x = 3, y = 2, rule = Zelca-5:T3,2\nAB$2AB!", 2, 3, Topology::kTorus,
                     ".o.|..o|", ""},
        // A smaller torus, as a smaller plane, at the universe's top-left cell.
        UniverseCase{"SmallerAtTheTopLeft", "x = 2, y = 1, rule = Zelca-5:t2,1\nB!", 3, 3, Topology::kTorus,
                     "o..|...|...|", ""},
        UniverseCase{"LargerThanTheUniverse", "x = 2, y = 1, rule = Zelca-5:T4,2\n2A!", 2, 3, Topology::kTorus, "",
                     "torus of 4 columns by 2 rows (rule tag 'Zelca-5:T4,2') is larger than the universe of 3 columns "
                     "by 2 rows"},
        UniverseCase{"BeyondTheTorus", "#CXRLE Pos=0,0\nx = 3, y = 2, rule = Zelca-5:T3,2\n3A!", 2, 3, Topology::kTorus,
                     "", "pattern at Pos=0,0 reaches beyond the torus of 3 columns by 2 rows"},
        UniverseCase{"OnABoundedUniverse", "x = 3, y = 2, rule = Zelca-5:T3,2\nAB!", 2, 3, Topology::kBounded, "",
                     "rule tag 'Zelca-5:T3,2': a torus is not read on a bounded universe"},
        // Every cell of a torus is inside: a '.' on its edge is named too.
        UniverseCase{"StateZeroOnTheEdge", "x = 3, y = 2, rule = Zelca-5:T3,2\n.AB$3A!", 2, 3, Topology::kTorus,
                     "..o|...|",
                     "cell (0, 0) inside the universe is '.', the border's state 0: read as a dead cell (in Golly it "
                     "stays dead for ever; dead cells inside are 'A')"},
        // A bounded universe's file starts a torus: its border cells are cells like any other.
        UniverseCase{"ABoundedPlaneOnATorus", "#CXRLE Pos=-1,-1\nx = 3, y = 3, rule = Zelca-5:P3,3\nC$.B$2.C!", 3, 3,
                     Topology::kTorus, "o..|.o.|..o|", ""},
        UniverseCase{"ForeignCellsFromTheTopLeft", "x = 2, y = 2, rule = B3/S23\nbo$o!", 2, 2, Topology::kTorus,
                     ".o|o.|", ""}),
    [](const ::testing::TestParamInfo<UniverseCase>& p) { return std::string(p.param.name); });

TEST(UniverseRleTest, HeaderSizeOfATorusIsItsSize) {
  int cols = 0, rows = 0;
  ASSERT_TRUE(RleHeaderSize("x = 2, y = 1, rule = Zelca-5:T300,500\n2B!", &cols, &rows));
  EXPECT_EQ(cols, 300);
  EXPECT_EQ(rows, 500);
}

// A run far longer than the universe, and a row count far below it, end
// the reading at once: no cell of it is set one by one.
TEST(UniverseRleTest, HugeRunCountsAreRefusedWithoutBeingLaid) {
  Universe u(4, 4, Topology::kTorus);
  PatternError err;
  EXPECT_FALSE(ReadRle("999999999o!", &u, &err));
  EXPECT_EQ(err.message, "pattern larger than the universe");
  EXPECT_FALSE(ReadRle("999999999$o!", &u, &err));
  EXPECT_EQ(err.message, "pattern larger than the universe");
  EXPECT_TRUE(ReadRle("3b999999999$!", &u, &err)) << err.message;
}

}  // namespace
}  // namespace zelca::common
