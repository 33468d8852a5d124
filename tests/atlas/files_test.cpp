// Rule lists, the CSV, the parts of a sharded atlas, the map and its PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "atlas/csv.h"
#include "atlas/map.h"
#include "atlas/options.h"
#include "atlas/part.h"
#include "platform/fatal_error.h"

namespace zelca::atlas {
namespace {

TEST(AtlasRules, ListsAndRanges) {
  EXPECT_EQ(ParseRules("0-65535").size(), 65536u);
  EXPECT_EQ(ParseRules("7"), (std::vector<uint16_t>{7}));
  // Read as every option number is, leading zeros and all.
  EXPECT_EQ(ParseRules("000000000007-0008"), (std::vector<uint16_t>{7, 8}));
  EXPECT_EQ(ParseRules("5,1-3,2,65535"), (std::vector<uint16_t>{1, 2, 3, 5, 65535}));
  EXPECT_EQ(RulesText(ParseRules("5,1-3,2,65535,9-10")), "1-3,5,9-10,65535");
  for (const char* bad : {"", "65536", "1-65536", "-1", "3-2", "a", "1,,2", "1-", "-", "1-2-3", " 1", "99999999999"}) {
    EXPECT_THROW(ParseRules(bad), platform::FatalError) << "'" << bad << "'";
  }
}

TEST(AtlasRules, ShardsSplitTheListWithoutGapOrOverlap) {
  const std::vector<uint16_t> rules = ParseRules("10-30,100");
  std::vector<uint16_t> all;
  for (int k = 1; k <= 4; ++k) {
    const std::vector<uint16_t> part = ShardRules(rules, k, 4);
    all.insert(all.end(), part.begin(), part.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, rules);
  EXPECT_TRUE(ShardRules(ParseRules("1-2"), 3, 3).empty());  // more parts than rules: an empty part
}

std::vector<RuleResult> SomeResults() {
  std::vector<RuleResult> rs;
  const RuleClass classes[] = {RuleClass::kDies, RuleClass::kFixed, RuleClass::kFull, RuleClass::kPeriodic,
                               RuleClass::kIrregular};
  for (uint16_t rule : {0, 1, 2, 31718, 65535}) {
    RuleResult r;
    r.rule = rule;
    r.cls = classes[rs.size()];
    r.transient = 3 * rule % 17;
    r.period = r.cls == RuleClass::kPeriodic ? 6 : r.cls == RuleClass::kIrregular ? 0 : 1;
    r.generations = 1000;
    r.final_live = 0.25;
    r.mean_live = 0.5;
    r.sd_live = 0.125;
    SetSymmetry(&r);
    rs.push_back(r);
  }
  return rs;
}

TEST(AtlasCsv, RoundTrip) {
  const std::vector<RuleResult> rs = SomeResults();
  const std::string csv = CsvText(rs);
  ASSERT_EQ(csv.substr(0, csv.find('\n')), kCsvHeader);
  EXPECT_EQ(CsvLine(rs[3]), "31718,0111101111100110,periodic,5,6,1000,0.250000,0.500000,0.125000," +
                                std::to_string(rs[3].symmetry_class) + ",0");
  const std::vector<RuleResult> back = ReadCsvRows(csv.substr(csv.find('\n') + 1), 2, "x.csv");
  EXPECT_EQ(CsvText(back), csv);
}

TEST(AtlasCsv, BadRowsNameTheLine) {
  const std::string good = CsvLine(SomeResults()[1]);
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {good + "\n1,2\n", "x:4: expected 11 fields"},
      {"70000" + good.substr(1) + "\n", "x:3: bad rule"},
      {"2" + good.substr(1) + "\n", "x:3: digits"},
      {good.substr(0, good.find("fixed")) + "wobbly" + good.substr(good.find("fixed") + 5) + "\n", "unknown class"},
      {good.substr(0, good.find("0.250000")) + "1.5" + good.substr(good.find("0.250000") + 8) + "\n", "bad live share"},
      {good.substr(0, good.size() - 2) + (good.back() == '1' ? ",0\n" : ",1\n"), "mirror field"},
  };
  for (const Case& c : cases) {
    try {
      ReadCsvRows(c.text, 3, "x");
      ADD_FAILURE() << c.text;
    } catch (const platform::FatalError& e) { EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message; }
  }
}

AtlasOptions Options(const std::string& rules) {
  AtlasOptions o;
  o.rows = 20;
  o.cols = 31;
  o.start = "p=0.20";
  o.seed = 7;
  o.generations = 50;
  o.rules = ParseRules(rules);
  return o;
}

TEST(AtlasParts, MergeChecksThatThePartsFit) {
  const AtlasOptions o = Options("0-2,31718,65535");
  const std::vector<RuleResult> rs = SomeResults();
  EXPECT_EQ(OptionsLine(ParseOptionsLine(OptionsLine(o))), OptionsLine(o));
  auto part = [&](const AtlasOptions& opts, int k, int n, std::vector<size_t> which) {
    std::vector<RuleResult> sel;
    for (size_t i : which) sel.push_back(rs[i]);
    return ReadPart(PartText(opts, k, n, sel), "p" + std::to_string(k));
  };
  const std::string names[] = {"p1", "p2", "p3"};
  {
    const std::vector<Part> parts = {part(o, 1, 2, {0, 2, 4}), part(o, 2, 2, {1, 3})};
    EXPECT_EQ(CsvText(MergeParts(parts, names)), CsvText(rs));
  }
  struct Case {
    std::vector<Part> parts;
    std::string message;
  };
  AtlasOptions other = o;
  other.seed = 8;
  const std::vector<Case> cases = {
      {{part(o, 1, 2, {0, 2, 4}), part(o, 2, 2, {1})}, "rule 31718 is in no part"},
      {{part(o, 1, 2, {0, 2, 4}), part(o, 2, 2, {1, 3, 4})}, "p2: rule 65535 is also in p1"},
      {{part(o, 1, 2, {0, 2, 4}), part(other, 2, 2, {1, 3})}, "p2: made with other options"},
      {{part(Options("0-2,31718"), 1, 1, {0, 1, 2, 3, 4})}, "rule 65535 is outside"},
  };
  for (const Case& c : cases) {
    try {
      MergeParts(c.parts, names);
      ADD_FAILURE() << c.message;
    } catch (const platform::FatalError& e) { EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message; }
  }
  for (const std::string& bad : {std::string("rule,digits\n"), "# zelca-atlas part 3/2 " + OptionsLine(o) + "\n",
                                 "# zelca-atlas part 1/1 rows=20\n" + std::string(kCsvHeader) + "\n",
                                 "# zelca-atlas part 1/1 " + OptionsLine(o) + "\nrule\n"}) {
    EXPECT_THROW(ReadPart(bad, "bad"), platform::FatalError) << bad;
  }
}

TEST(AtlasMap, PixelsByRuleAndThePngRoundTrip) {
  const std::vector<RuleResult> rs = SomeResults();
  const Picture p = MapPicture(rs);
  ASSERT_EQ(p.width, kMapSide);
  ASSERT_GT(p.height, kMapSide);  // the legend below the map
  auto pixel = [&](const Picture& q, int rule) {
    return std::vector<uint8_t>(&q.rgb[rule * 3u], &q.rgb[rule * 3u + 3]);
  };
  for (const RuleResult& r : rs) {
    uint8_t c[3];
    ClassColour(r.cls, r.mean_live, c);
    EXPECT_EQ(pixel(p, r.rule), std::vector<uint8_t>(c, c + 3)) << r.rule;
  }
  EXPECT_EQ(pixel(p, 256 * 3 + 5), std::vector<uint8_t>(kNoRuleColour, kNoRuleColour + 3));
  // Distinct colours for the classes.
  std::vector<std::vector<uint8_t>> seen;
  for (const RuleResult& r : rs) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), pixel(p, r.rule)), 0) << r.rule;
    seen.push_back(pixel(p, r.rule));
  }
  const Picture back = DecodePng(EncodePng(p));
  EXPECT_EQ(back.width, p.width);
  EXPECT_EQ(back.height, p.height);
  EXPECT_EQ(back.rgb, p.rgb);
  EXPECT_THROW(DecodePng(EncodePng(p).substr(0, 100)), platform::FatalError);
}

TEST(AtlasFiles, APartFileThatCannotBeReadIsNamed) {
  const std::string dir = ::testing::TempDir() + "zelca_atlas_files_" + std::to_string(::getpid());
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  auto message = [](const std::string& path) {
    try {
      ReadPartFile(path);
    } catch (const platform::FatalError& e) { return e.message; }
    return std::string("no error");
  };
  EXPECT_EQ(message(dir + "/missing.csv"), "cannot read '" + dir + "/missing.csv': No such file or directory");
  EXPECT_EQ(message(dir), "cannot read '" + dir + "': Is a directory");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
}  // namespace zelca::atlas
