// The Golly rule tag and rule file of a rule number.
#include "common/golly_rule.h"

#include "common/golly_rule_file.h"
#include "platform/fatal_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zelca::common {
namespace {

TEST(GollyRuleTagTest, WrittenAndReadBack) {
  EXPECT_EQ(GollyRuleTag(31718, 20, 30), "Zelca-31718:P30,20");
  EXPECT_EQ(GollyRuleTag(0, 1, 1), "Zelca-0:P1,1");
  EXPECT_EQ(GollyRuleTag(40000, 500, 300, core::Topology::kTorus), "Zelca-40000:T300,500");
  EXPECT_EQ(GollyRuleFileName(65535), "Zelca-65535.rule");

  struct Case {
    const char* text;
    bool ours;
    int32_t rule;
    char topology;  // 'P' a plane, 'T' a torus, 0 neither
    long long cols, rows;
    const char* problem;  // after "rule tag '<text>': "
  };
  const char* const kPlaneForm = "a bounded plane has a width and a height of 1 or more (:P<columns>,<rows>)";
  const char* const kTorusForm = "a torus has a width and a height of 1 or more (:T<columns>,<rows>)";
  const char* const kTopologies = "only a bounded plane (:P<columns>,<rows>) or a torus (:T<columns>,<rows>) is read";
  const Case cases[] = {
      {"Zelca-31718:P30,20", true, 31718, 'P', 30, 20, ""},
      {"Zelca-0:p1,158", true, 0, 'P', 1, 158, ""},  // Golly also takes a lower-case letter
      {"Zelca-65535", true, 65535, 0, 0, 0, ""},
      {"Zelca-9:T30,20", true, 9, 'T', 30, 20, ""},
      {"Zelca-9:t1,1048576", true, 9, 'T', 1, 1048576, ""},
      // Ours, but not a universe: named, never read as something else.
      {"Zelca-9:K30*,20", true, 9, 0, 0, 0, kTopologies},
      {"Zelca-9:", true, 9, 0, 0, 0, kTopologies},
      {"Zelca-9:P0,20", true, 9, 0, 0, 0, kPlaneForm},
      {"Zelca-9:P0,0", true, 9, 0, 0, 0, kPlaneForm},
      {"Zelca-9:P-5,-5", true, 9, 0, 0, 0, kPlaneForm},
      {"Zelca-9:P30,20x", true, 9, 0, 0, 0, kPlaneForm},
      {"Zelca-9:P30", true, 9, 0, 0, 0, kPlaneForm},
      {"Zelca-9:T0,20", true, 9, 0, 0, 0, kTorusForm},
      {"Zelca-9:T30+2,20", true, 9, 0, 0, 0, kTorusForm},  // Golly's torus with a shift
      {"Zelca-9:T30,20*", true, 9, 0, 0, 0, kTorusForm},
      {"Zelca-65536:P5,5", true, 0, 0, 0, 0, "rule number 65536 is not from 0 to 65535"},
      {"Zelca-99999999999999999999999", true, 0, 0, 0, 0, "rule number 99999999999999999999999 is not from 0 to 65535"},
      // Not ours: the old tag, foreign rules, names that are not a rule file of ours.
      {"W4N31718", false, 0, 0, 0, 0, ""},
      {"B3/S23:P30,20", false, 0, 0, 0, 0, ""},
      {"Zelca-", false, 0, 0, 0, 0, ""},
      {"Zelca-:P5,5", false, 0, 0, 0, 0, ""},
      {"Zelca-0070", false, 0, 0, 0, 0, ""},
      {"Zelca-70b", false, 0, 0, 0, 0, ""},
      {"zelca-70", false, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    GollyTag tag;
    EXPECT_EQ(ParseGollyRuleTag(c.text, &tag), c.ours) << c.text;
    if (!c.ours) continue;
    EXPECT_EQ(tag.problem, *c.problem == '\0' ? std::string() : "rule tag '" + std::string(c.text) + "': " + c.problem)
        << c.text;
    if (*c.problem != '\0') continue;
    EXPECT_EQ(tag.rule, c.rule) << c.text;
    EXPECT_EQ(tag.plane, c.topology == 'P') << c.text;
    EXPECT_EQ(tag.torus, c.topology == 'T') << c.text;
    if (c.topology != 0) {
      EXPECT_EQ(tag.cols, c.cols) << c.text;
      EXPECT_EQ(tag.rows, c.rows) << c.text;
    }
  }
}

// Golly shows the border (and the outside) apart from the dead interior, and
// the live states apart from both: the four colours differ.
TEST(GollyRuleFileTest, ColoursTellTheStatesApart) {
  const std::string file = GollyRuleFile(31718);
  const size_t at = file.find("\n@COLORS\n");
  ASSERT_NE(at, std::string::npos);
  std::istringstream in(file.substr(at + 9));
  std::set<std::vector<int>> colours;
  std::set<int> states;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    int state = -1, r = -1, g = -1, b = -1;
    fields >> state >> r >> g >> b;
    ASSERT_TRUE(fields) << line;
    EXPECT_TRUE(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255) << line;
    states.insert(state);
    colours.insert({r, g, b});
  }
  EXPECT_EQ(states, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(colours.size(), 4u) << "two states share a colour";
  EXPECT_NE(file.find("\n1 0 0 0 "), std::string::npos) << "dead cells black";
  EXPECT_NE(file.find("\n2 255 255 255 "), std::string::npos) << "live cells white";
}

// The table's lines "C,N,E,S,W,C'" of a rule file, by their five inputs.
std::vector<std::string> TableLines(const std::string& file) {
  std::istringstream in(file);
  std::string line;
  std::vector<std::string> out;
  bool table = false;
  while (std::getline(in, line)) {
    if (line.rfind("@", 0) == 0) table = line == "@TABLE";
    if (table && !line.empty() && line[0] >= '0' && line[0] <= '9') out.push_back(line);
  }
  return out;
}

TEST(GollyRuleFileTest, HeaderAndEveryInputOnce) {
  const std::string file = GollyRuleFile(31718);
  EXPECT_EQ(file.rfind("@RULE Zelca-31718\n", 0), 0u);
  for (const char* line : {"\n@TABLE\n", "\nn_states:4\n", "\nneighborhood:vonNeumann\n", "\nsymmetries:none\n"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line;
  }
  const std::vector<std::string> lines = TableLines(file);
  std::set<std::string> inputs;
  for (const std::string& l : lines) {
    ASSERT_EQ(l.size(), 11u) << l;
    inputs.insert(l.substr(0, 9));
  }
  EXPECT_EQ(inputs.size(), lines.size()) << "an input combination listed twice";
  EXPECT_EQ(lines.size(), 4u * 4 * 4 * 4 * 4);
}

// The next state of an interior cell from its neighbours: the neighbourhood
// code is 8 S + 4 W + 2 E + N, and the rule's bit 15 - code gives the cell.
// A rule with one bit set is live for exactly that code.
TEST(GollyRuleFileTest, NeighbourOrderAndBorderCells) {
  struct Case {
    int code;
    const char* live_nesw;  // which of N, E, S, W are live for that code
  };
  const Case cases[] = {{0, "...."}, {1, "N..."}, {2, ".E.."}, {4, "...W"}, {8, "..S."}, {15, "NESW"}};
  for (const Case& c : cases) {
    int live = 0;
    for (const std::string& l : TableLines(GollyRuleFile(1 << (15 - c.code)))) {
      if (l.back() != '2') continue;
      ++live;
      EXPECT_TRUE(l[0] == '1' || l[0] == '2') << "code " << c.code << ": a border cell born: " << l;
      std::string nesw;
      for (int k = 0; k < 4; ++k) nesw += l[2 + 2 * k] >= '2' ? "NESW"[k] : '.';
      EXPECT_EQ(nesw, c.live_nesw) << "code " << c.code << ": " << l;
    }
    // Interior cells of states 1 and 2, each neighbour in either of its two
    // live or two dead states.
    EXPECT_EQ(live, 2 * 2 * 2 * 2 * 2) << "code " << c.code;
  }
  // Border cells (0, 3) become 0 whatever their neighbours; interior cells
  // never become 0 or 3.
  for (const std::string& l : TableLines(GollyRuleFile(65535))) {
    const bool border = l[0] == '0' || l[0] == '3';
    EXPECT_EQ(l.back(), border ? '0' : '2') << l;
  }
}

class GollyRuleWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = ::testing::TempDir() + "zelca_rule_XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    const std::string cmd = "ls -A '" + dir_ + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[512];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) {
      std::string s = buf;
      if (!s.empty() && s.back() == '\n') s.pop_back();
      out.push_back(s);
    }
    if (p != nullptr) ::pclose(p);
    return out;
  }
  std::string dir_;
};

TEST_F(GollyRuleWriteTest, WritesTheRuleFileIntoTheFolder) {
  // With or without the trailing '/'; a second write replaces the file.
  WriteGollyRuleFile(dir_, 40000);
  std::ofstream(dir_ + "/Zelca-40000.rule", std::ios::app) << "junk";
  WriteGollyRuleFile(dir_ + "/", 40000);
  std::ifstream in(dir_ + "/Zelca-40000.rule", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), GollyRuleFile(40000));
  EXPECT_EQ(Files(), std::vector<std::string>{"Zelca-40000.rule"}) << "no temporary file left";
}

TEST_F(GollyRuleWriteTest, AFolderThatCannotTakeItIsReported) {
  auto message = [](const std::string& dir) {
    try {
      WriteGollyRuleFile(dir, 7);
    } catch (const platform::FatalError& e) { return e.message; }
    return std::string("no error");
  };
  EXPECT_EQ(message(dir_ + "/missing"), "cannot write '" + dir_ + "/missing/Zelca-7.rule': No such file or directory");
  // A plain file where the folder should be.
  std::ofstream(dir_ + "/file") << "x";
  EXPECT_EQ(message(dir_ + "/file"), "cannot write '" + dir_ + "/file/Zelca-7.rule': Not a directory");
  EXPECT_EQ(Files(), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace zelca::common
