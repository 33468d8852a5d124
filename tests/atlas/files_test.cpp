// Rule lists, the CSV, the parts of a sharded atlas, the map and its PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "atlas/csv.h"
#include "atlas/map.h"
#include "atlas/options.h"
#include "atlas/page.h"
#include "atlas/part.h"
#include "atlas/start.h"
#include "atlas/text.h"
#include "common/pattern.h"
#include "common/start_config.h"
#include "engine/engine.h"
#include "platform/fatal_error.h"

namespace zelca::atlas {
namespace {

// Exercises the atlas from its text inputs to its outputs: rule lists are parsed and sharded,
// result rows are written as CSV and read back, parts are merged, and a map is drawn and passed
// through PNG. Options and SomeResults build one small atlas by hand, and the CSV and part tests
// start from its rows; WithField then spoils one field at a time so that a single check is hit.
// PartOf turns rows into the text of a part, which ReadPart parses and MergeParts joins. Round
// trips compare written text, and refusals are recognised by the message of the FatalError. The
// start test alone changes global state, DV and DH, and puts it back.
TEST(AtlasRules, ListsAndRanges) {
  // Both ends of a range belong to it, so the full range has 65536 entries, one more than the
  // largest rule number.
  EXPECT_EQ(ParseRules("0-65535").size(), 65536u);
  EXPECT_EQ(ParseRules("7"), (std::vector<uint16_t>{7}));
  // Read as every option number is, leading zeros and all.
  EXPECT_EQ(ParseRules("000000000007-0008"), (std::vector<uint16_t>{7, 8}));
  // The result is sorted and free of duplicates whatever the input order: the 2 inside 1-3 appears
  // once.
  EXPECT_EQ(ParseRules("5,1-3,2,65535"), (std::vector<uint16_t>{1, 2, 3, 5, 65535}));
  // RulesText joins neighbours into ranges, even a pair such as 9-10, and leaves single rules
  // bare.
  EXPECT_EQ(RulesText(ParseRules("5,1-3,2,65535,9-10")), "1-3,5,9-10,65535");
  // The refusals cover an empty list or item, a number above 65535 at either end of a range, a
  // reversed range, a sign, a space, and a number too long for 32 bits.
  for (const char* bad : {"", "65536", "1-65536", "-1", "3-2", "a", "1,,2", "1-", "-", "1-2-3", " 1", "99999999999"}) {
    EXPECT_THROW(ParseRules(bad), platform::FatalError) << "'" << bad << "'";
  }
}

TEST(AtlasRules, ShardsSplitTheListWithoutGapOrOverlap) {
  // 21 rules and one more make 22, which four shards cannot share equally, so the uneven split is
  // tested too.
  const std::vector<uint16_t> rules = ParseRules("10-30,100");
  std::vector<uint16_t> all;
  for (int k = 1; k <= 4; ++k) {
    const std::vector<uint16_t> part = ShardRules(rules, k, 4);
    all.insert(all.end(), part.begin(), part.end());
  }
  // Joining the shards need not give the list's order, so it is restored before comparing. Sorting
  // keeps duplicates, so a rule in two shards still shows as a difference, as does a lost one.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, rules);
  EXPECT_TRUE(ShardRules(ParseRules("1-2"), 3, 3).empty());  // more parts than rules: an empty part
}

// The literal option lines and CSV rows expected further down spell out these values, so changing
// a size, seed, start or generation count here means changing those texts as well.
AtlasOptions Options(const std::string& rules) {
  AtlasOptions o;
  o.sizes = {GridSize{20, 31}};
  o.start = "p=0.20";
  o.seeds = {7};
  o.generations = 50;
  o.rules = ParseRules(rules);
  return o;
}

// A CSV line with field k (0 on) replaced.
std::string WithField(const std::string& line, size_t k, const std::string& value) {
  // Empty fields have to survive the split, because a row without measures has four of them in a
  // row and later field numbers count them.
  std::vector<std::string> f = Split(line, ',');
  // at() throws on a field number beyond the line instead of writing past the vector.
  f.at(k) = value;
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) out += (i > 0 ? "," : "") + f[i];
  return out;
}

// The line with its four measures set.
std::string Measures(const std::string& line, const std::string& activity, const std::string& damage,
                     const std::string& radius, const std::string& entropy) {
  // Activity, damage, damage radius and entropy are fields 15 to 18. They are set together because
  // a row must have all four or none.
  return WithField(WithField(WithField(WithField(line, 15, activity), 16, damage), 17, radius), 18, entropy);
}

// One row of each class, as an atlas of 20 by 31 cells and 50 generations
// (Options) has them, from one seed; on a torus with a travelling rule among them.
std::vector<RuleResult> SomeResults(bool torus = false) {
  std::vector<RuleResult> rs;
  // Entry i is the class of the i-th rule in the loop below, so the two lists must keep the same
  // length and order.
  const RuleClass classes[] = {RuleClass::kDies,
                               RuleClass::kFixed,
                               RuleClass::kFull,
                               RuleClass::kPeriodic,
                               torus ? RuleClass::kTravelling : RuleClass::kUndecided,
                               RuleClass::kUndecided};
  for (uint16_t rule : {0, 1, 2, 31718, 32768, 65535}) {
    RuleResult r;
    r.rule = rule;
    // The row is appended at the end of the loop, so the size so far is this row's index.
    r.cls = classes[rs.size()];
    const bool undecided = r.cls == RuleClass::kUndecided;
    // Gives the decided rows differing transients: rule 31718 gets 95154 % 17 = 5 and rule 32768
    // gets 98304 % 17 = 10. An undecided row must have none, or the part reader refuses it.
    r.transient = undecided ? 0 : 3 * rule % 17;
    // Follows what the reader demands of a class: more than 1 for periodic, 1 for dies, fixed and
    // full, and 0 where no period was found.
    r.period = r.cls == RuleClass::kPeriodic ? 6 : undecided ? 0 : r.cls == RuleClass::kTravelling ? 4 : 1;
    // A decided run ends after its transient and one period, as 5 + 6 = 11 for rule 31718. An
    // undecided one runs to the atlas's limit of 50.
    r.generations = undecided ? 50 : r.transient + r.period;
    // A full bounded universe has live cells in its interior only, 18 by 29 of the 620, or
    // 0.841935. On a torus there is no border and the share is 1.
    r.final_live = r.cls == RuleClass::kDies ? 0 : r.cls == RuleClass::kFull ? (torus ? 1.0 : 18.0 * 29 / 620) : 0.25;
    if (r.cls == RuleClass::kTravelling) {
      r.dx = -15;  // within (-31/2, 31/2] and (-10, 10]
      r.dy = 10;
    }
    r.mean_live = 0.5;
    r.sd_live = 0.125;
    r.rows = 20;
    r.cols = 31;
    // One seed gives one vote, for the row's own class; the reader checks that the class is the
    // majority of these counts.
    r.class_counts[static_cast<int>(r.cls)] = 1;
    // Fills the symmetry columns, which the reader checks against the rule number, so the rule
    // must be set before this call.
    SetSymmetry(&r);
    rs.push_back(r);
  }
  return rs;
}

// The rows with measures, as an atlas with --measures has them.
std::vector<RuleResult> Measured(std::vector<RuleResult> rs) {
  // Row 0 has no damage at all and row 5 has the top values 1.0 and 4.0, so both ends of the
  // ranges are read back. Row 3 gets activity 0.09375 and entropy 1.75, the figures expected in
  // the round trip test.
  for (size_t i = 0; i < rs.size(); ++i) {
    rs[i].measured = true;
    rs[i].activity = i == 5 ? 1.0 : 0.03125 * static_cast<double>(i);
    rs[i].damage = i == 0 ? 0.0 : 0.5;
    rs[i].damage_radius = i == 0 ? 0 : 9;
    rs[i].entropy = i == 5 ? 4.0 : 0.25 + 0.5 * static_cast<double>(i);
  }
  return rs;
}

// Fixes the exact text of the current form, then reads rows back in three variants: without
// measures, with them, and in the shorter previous form.
TEST(AtlasCsv, RoundTrip) {
  const AtlasOptions o = Options("0-2,31718,32768,65535");
  const std::vector<RuleResult> rs = SomeResults();
  const std::string csv = CsvText(rs, o);
  // The options line, the header, a row a rule.
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "# zelca-atlas rows=20 columns=31 topology=bounded start=p=0.20 seeds=7 generations=50 "
            "measures=off damage_generations=100 by_symmetry_class=0 rules=0-2,31718,32768,65535");
  const std::string body = csv.substr(csv.find('\n') + 1);
  ASSERT_EQ(body.substr(0, body.find('\n')), kCsvHeader);
  // The 14 characters skipped are the leading "# zelca-atlas ", which is not part of what
  // ParseOptionsLine takes.
  EXPECT_EQ(ParseOptionsLine(csv.substr(14, csv.find('\n') - 14)).rules, o.rules);
  // The digits are the rule in binary, highest bit first. The run of commas after periodic:1 is
  // the four empty measures, and shares are written with six decimals.
  EXPECT_EQ(CsvLine(rs[3], o), "31718,0111101111100110,periodic,5,6,11,0.250000,0.500000,0.125000," +
                                   std::to_string(rs[3].symmetry_class) +
                                   ",0,0,0,1.000000,periodic:1,,,,,20,31,bounded,p=0.20");
  AtlasOptions torus = o;
  torus.topology = core::Topology::kTorus;
  const std::vector<RuleResult> moving = SomeResults(true);
  // Only the travelling row has a non-zero shift: columns first, then rows, just before the
  // agreement.
  EXPECT_EQ(CsvLine(moving[4], torus), "32768,1000000000000000,travelling,10,4,14,0.250000,0.500000,0.125000," +
                                           std::to_string(moving[4].symmetry_class) +
                                           ",1,-15,10,1.000000,travelling:1,,,,,20,31,torus,p=0.20");
  // The texts are compared, not the structs, because six decimals do not give back a share such as
  // 522/620 exactly. The 3 is the file line of the first row, after the options line and the
  // header, and is used in messages.
  EXPECT_EQ(CsvRows(ReadCsvRows(CsvRows(moving, torus), 3, "x.csv", torus), torus), CsvRows(moving, torus));
  EXPECT_EQ(CsvRows(ReadCsvRows(CsvRows(rs, o), 3, "x.csv", o), o), CsvRows(rs, o));
  // Measured rows: four more numbers, read back as written.
  const std::vector<RuleResult> measured = Measured(rs);
  EXPECT_EQ(CsvLine(measured[3], o),
            "31718,0111101111100110,periodic,5,6,11,0.250000,0.500000,0.125000," +
                std::to_string(rs[3].symmetry_class) +
                ",0,0,0,1.000000,periodic:1,0.093750,0.500000,9,1.750000,20,31,bounded,p=0.20");
  EXPECT_EQ(CsvRows(ReadCsvRows(CsvRows(measured, o), 3, "x.csv", o), o), CsvRows(measured, o));
  // The previous form's rows (13 columns): one seed, the options' size.
  std::string previous;
  for (const RuleResult& r : rs) {
    const std::string line = CsvLine(r, o);
    size_t at = 0;
    // After 13 rounds the position is just past the 13th comma, so cutting one character before it
    // leaves fields 0 to 12.
    for (int k = 0; k < 13; ++k) at = line.find(',', at) + 1;
    previous += line.substr(0, at - 1) + "\n";
  }
  // The expected text is that of the full rows, so the reader has to supply the ten missing
  // columns, among them agreement, class counts, size, topology and start.
  EXPECT_EQ(CsvRows(ReadCsvRows(previous, 3, "x.csv", o, CsvForm::kPrevious), o), CsvRows(rs, o));
}

TEST(AtlasCsv, TheClassesOfSeveralSeeds) {
  // The largest count first, equal counts in the classes' order.
  uint32_t counts[kClassCount] = {1, 0, 0, 4, 0, 0};
  EXPECT_EQ(ClassesText(counts), "periodic:4;dies:1");
  uint32_t tie[kClassCount] = {0, 2, 0, 2, 1, 0};
  // Fixed and periodic both have 2, and fixed comes first because its class index is lower.
  // Classes with a count of zero are left out.
  EXPECT_EQ(ClassesText(tie), "fixed:2;periodic:2;travelling:1");
  AtlasOptions o = Options("31718");
  // Five seeds to match the counts 4 + 1 copied into the row below.
  o.seeds = {1, 2, 3, 4, 5};
  RuleResult r = SomeResults()[3];
  std::copy(std::begin(counts), std::end(counts), std::begin(r.class_counts));
  // The share of seeds that voted for the row's class, 4 of 5. The reader recomputes it from the
  // counts, so the two must be changed together.
  r.agreement = 0.8;
  const std::string line = CsvLine(r, o);
  EXPECT_NE(line.find(",0.800000,periodic:4;dies:1,,,,,20,31,"), std::string::npos) << line;
  ASSERT_EQ(ReadCsvRows(line + "\n", 3, "x", o).size(), 1u);
  // Index 0 is the class dies, the minority vote, which must survive the reading as well.
  EXPECT_EQ(ReadCsvRows(line + "\n", 3, "x", o)[0].class_counts[0], 1u);
}

// Spoils one valid row field by field and checks that the reader names the fault, and in several
// cases the line too.
TEST(AtlasCsv, BadRowsNameTheLine) {
  const AtlasOptions o = Options("0-2,31718,32768,65535");
  // Row 1 is rule 1, class fixed, from a single seed; the cases count on that in their class and
  // agreement texts.
  const std::string good = CsvLine(SomeResults()[1], o);
  std::string previous;  // its first 13 fields: a row of the previous form
  // The comma operator puts both assignments in the loop body. The text grows by a field in each
  // round and holds 13 fields at the end.
  for (size_t k = 0, at = 0; k < 13; ++k) at = good.find(',', at) + 1, previous = good.substr(0, at - 1);
  // Field 10 follows from the rule number, so the opposite of whatever was written is sure to be
  // wrong.
  const std::string flipped = Split(good, ',')[10] == "1" ? "0" : "1";
  struct Case {
    std::string text;
    std::string message;
  };
  // Line numbers start at 3, so a second row is reported as x:4. Some cases break the agreement
  // between two fields: rule 2 keeps the digits of rule 1, and fixed:2;dies:1 would need an
  // agreement of 0.666667, not 1. In dies:1;fixed:1 the tie is in the right order, which makes
  // dies the majority of a row that says fixed.
  const std::vector<Case> cases = {
      {good + "\n1,2\n", "x:4: expected 23 fields"},
      {previous + "\n", "x:3: expected 23 fields, found 13"},
      {WithField(good, 11, "-0") + "\n", "bad shift"},
      {WithField(good, 12, "x") + "\n", "bad shift"},
      {WithField(good, 0, "70000") + "\n", "x:3: bad rule"},
      {WithField(good, 0, "2") + "\n", "x:3: digits"},
      {WithField(good, 2, "wobbly") + "\n", "unknown class"},
      {WithField(good, 6, "1.5") + "\n", "bad live share"},
      {WithField(good, 10, flipped) + "\n", "mirror field"},
      {WithField(good, 14, "fixed:1;dies:1") + "\n", "x:3: classes 'fixed:1;dies:1' out of their order"},
      {WithField(good, 14, "dies:1;fixed:1") + "\n", "x:3: class fixed is not the majority of 'dies:1;fixed:1'"},
      {WithField(good, 14, "fixed:2;dies:1") + "\n", "x:3: agreement '1.000000' is not that of 'fixed:2;dies:1'"},
      {WithField(good, 14, "fixed:0") + "\n", "bad classes"},
      {WithField(good, 14, "fixed:1;fixed:1") + "\n", "bad classes"},
      {WithField(good, 14, "") + "\n", "bad classes"},
      {WithField(good, 19, "0") + "\n", "bad rows"},
      {WithField(good, 20, "x") + "\n", "bad columns"},
      {WithField(good, 21, "torus") + "\n", "topology 'torus' is not the atlas's"},
      {WithField(good, 22, "random") + "\n", "start 'random' is not the atlas's"},
      // The measures: all four or none, each within its range.
      {WithField(good, 15, "0.5") + "\n", "bad damage ''"},
      {Measures(good, "1.000001", "0.5", "3", "2.0") + "\n", "bad activity '1.000001'"},
      {Measures(good, "0.5", "-0.1", "3", "2.0") + "\n", "bad damage '-0.1'"},
      {Measures(good, "0.5", "0.5", "-3", "2.0") + "\n", "bad damage radius '-3'"},
      {Measures(good, "0.5", "0.5", "3.5", "2.0") + "\n", "bad damage radius"},
      {Measures(good, "0.5", "0.5", "3", "4.5") + "\n", "bad entropy '4.5'"},
      {Measures(good, "0.5", "0.5", "3", "nan") + "\n", "bad entropy"},
  };
  for (const Case& c : cases) {
    try {
      ReadCsvRows(c.text, 3, "x", o);
      // Reached only when the bad row was accepted without an exception.
      ADD_FAILURE() << c.text;
    } catch (const platform::FatalError& e) { EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message; }
  }
}

// The reader wants 16 lowercase hex digits; shorter or uppercase forms are refused in the cases
// further down.
const char* const kDigest = "0123456789abcdef";

// Writes the rows as given, without matching them to shard k of n or to the options, so tests can
// produce parts that the reader or the merge must refuse.
std::string PartOf(const AtlasOptions& o, int k, int n, const std::vector<RuleResult>& rows,
                   const std::string& digest = kDigest, const std::string& pattern = "") {
  Part p;
  p.options = o;
  p.k = k;
  p.n = n;
  p.digest = digest;
  p.pattern_path = pattern;
  p.results = rows;
  return PartText(p);
}

// Merging has to give the CSV that one undivided run would have written, or name the part or rule
// that prevents it.
TEST(AtlasParts, MergeChecksThatThePartsFit) {
  const AtlasOptions o = Options("0-2,31718,32768,65535");
  const std::vector<RuleResult> rs = SomeResults();
  EXPECT_EQ(OptionsLine(ParseOptionsLine(OptionsLine(o))), OptionsLine(o));
  // The numbers in which are indexes into rs, not rules: 3 stands for rule 31718, 4 for 32768 and
  // 5 for 65535. Each part goes through its text form, so the reader is tested along with the
  // merge.
  auto part = [&](const AtlasOptions& opts, int k, int n, std::vector<size_t> which,
                  const std::string& digest = kDigest) {
    std::vector<RuleResult> sel;
    for (size_t i : which) sel.push_back(rs[i]);
    return ReadPart(PartOf(opts, k, n, sel, digest), "p" + std::to_string(k));
  };
  // Names go with parts by position and appear in the merge's messages; having more names than
  // parts does no harm here.
  const std::string names[] = {"p1", "p2", "p3"};
  {
    // The rows alternate between the parts, so simply appending one to the other would not give
    // the rules in order.
    const std::vector<Part> parts = {part(o, 1, 2, {0, 2, 4}), part(o, 2, 2, {1, 3, 5})};
    EXPECT_EQ(CsvText(MergeParts(parts, names), o), CsvText(rs, o));
    EXPECT_EQ(parts[0].digest, kDigest);
    // A part of the previous form (one size and seed in the options, 13
    // columns) merged with one of this form.
    std::string previous =
        "# zelca-atlas part 1/2 rows=20 columns=31 topology=bounded start=p=0.20 seed=7 "
        "generations=50 rules=0-2,31718,32768,65535 digest=" +
        std::string(kDigest) + "\n" + kPreviousCsvHeader + "\n";
    for (size_t i : {0, 2, 4}) {
      const std::vector<std::string> f = Split(CsvLine(rs[i], o), ',');
      for (size_t k = 0; k < 13; ++k) previous += f[k] + (k < 12 ? "," : "\n");
    }
    // The merge refuses parts with different options. The old line says nothing of measures,
    // damage generations or symmetry classes, so reading it must yield the same values as the new
    // part has.
    const std::vector<Part> mixed = {ReadPart(previous, "p1"), part(o, 2, 2, {1, 3, 5})};
    EXPECT_EQ(CsvText(MergeParts(mixed, names), o), CsvText(rs, o));
  }
  {
    // Three seeds and two sizes: a row a rule and size, in the sizes' order.
    AtlasOptions many = o;
    // Both sizes have 620 cells and an interior of 522, so the shares from SomeResults, the full
    // one included, hold for either.
    many.sizes = {GridSize{20, 31}, GridSize{31, 20}};
    many.seeds = {7, 8, 9};
    EXPECT_EQ(OptionsLine(many),
              "rows=20,31 columns=31,20 topology=bounded start=p=0.20 seeds=7-9 generations=50 measures=off "
              "damage_generations=100 "
              "by_symmetry_class=0 "
              "rules=0-2,31718,32768,65535");
    EXPECT_EQ(OptionsLine(ParseOptionsLine(OptionsLine(many))), OptionsLine(many));
    std::vector<RuleResult> rows;
    for (const GridSize& g : many.sizes) {
      for (RuleResult r : SomeResults()) {
        r.rows = g.rows;
        r.cols = g.cols;
        r.class_counts[static_cast<int>(r.cls)] = 2;
        // Two votes for the row's class and one for the next make three seeds. The modulus wraps
        // the last class round to the first.
        r.class_counts[(static_cast<int>(r.cls) + 1) % kClassCount] = 1;
        // Two thirds, rounded to the six decimals of the CSV.
        r.agreement = 0.666667;
        rows.push_back(r);
      }
    }
    std::vector<RuleResult> odd, even;
    // Each size has six rows, so the even indexes are rules 0, 2 and 32768 in both sizes. They go
    // to the second part, and the merge must still put rule 0 first.
    for (size_t i = 0; i < rows.size(); ++i) (i % 2 == 0 ? even : odd).push_back(rows[i]);
    const std::vector<Part> parts = {ReadPart(PartOf(many, 1, 2, odd), "p1"), ReadPart(PartOf(many, 2, 2, even), "p2")};
    EXPECT_EQ(CsvText(MergeParts(parts, names), many), CsvText(rows, many));
    const std::vector<Part> short_one = {ReadPart(PartOf(many, 1, 2, odd), "p1")};
    EXPECT_THROW(
        {
          try {
            // Without the even rows the very first expected row, rule 0 at the first size, is
            // missing, and it is the one named.
            MergeParts(short_one, names);
          } catch (const platform::FatalError& e) {
            EXPECT_EQ(e.message, "merge: rule 0 at 20 by 31 is in no part (a part is missing)");
            // Rethrown after the message check so that EXPECT_THROW still sees the exception and
            // its type.
            throw;
          }
        },
        platform::FatalError);
    // Rows of one seed in a part of three.
    EXPECT_THROW(ReadPart(PartOf(many, 1, 1, SomeResults()), "p1"), platform::FatalError);
  }
  {
    // A torus atlas's parts, a travelling rule among them.
    AtlasOptions torus = o;
    torus.topology = core::Topology::kTorus;
    EXPECT_EQ(OptionsLine(ParseOptionsLine(OptionsLine(torus))), OptionsLine(torus));
    const std::vector<RuleResult> moving = SomeResults(true);
    const std::vector<Part> parts = {ReadPart(PartOf(torus, 1, 1, moving), "p1")};
    EXPECT_EQ(CsvText(MergeParts(parts, names), torus), CsvText(moving, torus));
  }
  AtlasOptions measures = o;
  measures.measures = true;
  // Zero differs from the usual 100, so the round trip shows that the value is really read and
  // that zero is allowed.
  measures.damage_generations = 0;
  EXPECT_EQ(OptionsLine(ParseOptionsLine(OptionsLine(measures))), OptionsLine(measures));
  {
    // An atlas with its measures, merged from two parts.
    const std::vector<RuleResult> m = Measured(rs);
    const std::vector<Part> parts = {ReadPart(PartOf(measures, 1, 2, {m[0], m[2], m[4]}), "p1"),
                                     ReadPart(PartOf(measures, 2, 2, {m[1], m[3], m[5]}), "p2")};
    EXPECT_EQ(CsvText(MergeParts(parts, names), measures), CsvText(m, measures));
  }
  AtlasOptions other_damage = measures;
  // The one difference from the measured options, which must be enough for the merge to refuse the
  // pair.
  other_damage.damage_generations = 100;
  struct Case {
    std::vector<Part> parts;
    std::string message;
  };
  AtlasOptions other = o;
  other.seeds = {8};
  // The parts are read while this list is built, outside the try below. The reader must therefore
  // accept each of them, and the fault has to come from MergeParts.
  const std::vector<Case> cases = {
      {{part(o, 1, 2, {0, 2, 4}), part(o, 2, 2, {1})}, "rule 31718 is in no part"},
      {{part(o, 1, 2, {0, 2, 4}), part(o, 2, 2, {1, 3, 4, 5})}, "p2: rule 32768 is also in p1"},
      {{part(o, 1, 2, {0, 2, 4}), part(other, 2, 2, {1, 3, 5})}, "p2: made with other options"},
      {{ReadPart(PartOf(measures, 1, 2, Measured({rs[0], rs[2], rs[4]})), "p1"),
        ReadPart(PartOf(other_damage, 2, 2, Measured({rs[1], rs[3], rs[5]})), "p2")},
       "p2: made with other options"},
      {{part(o, 1, 2, {0, 2, 4}), part(o, 2, 2, {1, 3, 5}, "fedcba9876543210")}, "p2: made from another start"},
      {{part(Options("0-2,31718,32768"), 1, 1, {0, 1, 2, 3, 4, 5})}, "rule 65535 is outside"},
  };
  for (const Case& c : cases) {
    try {
      MergeParts(c.parts, names);
      ADD_FAILURE() << c.message;
    } catch (const platform::FatalError& e) { EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message; }
  }
}

// Checks what the reader demands of the first line, the header and the rows against the options,
// and where it places the blame.
TEST(AtlasParts, APartIsReadLineByLineWithItsFaultsNamed) {
  const AtlasOptions o = Options("0-2,31718,32768,65535");
  const std::vector<RuleResult> rs = SomeResults();
  const std::string good = PartOf(o, 1, 1, rs);
  AtlasOptions torus = o;
  torus.topology = core::Topology::kTorus;
  const std::string head = good.substr(0, good.find(kCsvHeader)) + kCsvHeader + "\n";
  // A row of rule 1 (fixed) with its fields changed.
  auto row = [&](int transient, int period, int generations, const char* cls, const char* final_live) {
    RuleResult r = rs[1];
    r.transient = static_cast<uint32_t>(transient);
    r.period = static_cast<uint32_t>(period);
    r.generations = static_cast<uint32_t>(generations);
    std::string line = WithField(CsvLine(r, o), 2, cls);
    // The class counts must name the same class, or the majority check would refuse the row before
    // the check under test.
    line = WithField(line, 14, std::string(cls) + ":1");
    return WithField(line, 6, final_live) + "\n";
  };
  const std::string full_share = "0.841935";  // 18 * 29 interior cells of 620
  // The same row with a shift, in a part of a torus atlas (or a bounded one).
  const std::string torus_good = PartOf(torus, 1, 1, rs);
  const std::string torus_head = torus_good.substr(0, torus_good.find(kCsvHeader)) + kCsvHeader + "\n";
  auto moved = [&](const char* cls, int dx, int dy, const char* final_live) {
    std::string line = row(2, 1, 3, cls, final_live);
    // The newline would otherwise stay inside the last field and the row would end in two of them,
    // leaving a blank line.
    line.pop_back();
    line = WithField(WithField(line, 11, std::to_string(dx)), 12, std::to_string(dy));
    // A row's topology must be the one in the options line, so the torus name is set here; cases
    // for a bounded part overwrite it again.
    return WithField(line, 21, core::TopologyName(torus.topology)) + "\n";
  };
  AtlasOptions with_measures = o;
  with_measures.measures = true;
  with_measures.damage_generations = 7;
  const std::string measured_good = PartOf(with_measures, 1, 1, Measured(rs));
  const std::string measured_head = measured_good.substr(0, measured_good.find(kCsvHeader)) + kCsvHeader + "\n";
  struct Case {
    std::string text;
    std::string message;  // empty: read
  };
  // Each row is consistent except for the point tested: 999949 + 50 does add up to 999999, so only
  // the atlas's limit of 50 can refuse it. For 20 by 31 cells a column shift may reach 15 and a
  // row shift 10 but not -10, as the lower end is excluded. A full share of 0.841935 is right on a
  // bounded universe and wrong on a torus, where it must be 1.
  const std::vector<Case> cases = {
      {good, ""},
      {good + "\n\n", ""},  // blank lines at the end
      {head + row(2, 1, 3, "fixed", "0.250000") + "\n" + row(2, 1, 3, "fixed", "0.250000"),
       "x:4: a blank line between rows"},
      {head + " " + row(2, 1, 3, "fixed", "0.250000"), "x:3: bad rule ' 1'"},
      {[&] {
         std::string t = good;
         // The insertion pushes the newline one place on, so the search resumes two places later.
         // A smaller step would find the same newline for ever.
         for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2) t.insert(at, "\r");
         return t;
       }(),
       "x:1: the line ends in CR LF"},
      {head + row(2, 1, 3, "fixed", "0.250000") + "1,0\r\n", "x:4: the line ends in CR LF"},
      {head.substr(0, head.size() - 1) + "\r\n", "x:2: the line ends in CR LF"},
      {head + std::string(200000, ',') + "\n", "x:3: expected 23 fields, found 200001"},
      // The rows against the options: -g 50, 20 by 31 cells.
      {head + row(999949, 50, 999999, "periodic", "0.250000"), "x:3: rule 1: generations 999999 above the atlas's 50"},
      {head + row(0, 0, 49, "undecided", "0.250000"), "undecided rule run for 49 generations"},
      {head + row(3, 0, 50, "undecided", "0.250000"), "undecided rule with a transient"},
      {head + row(2, 1, 3, "irregular", "0.250000"), "x:3: unknown class 'irregular'"},
      {head + row(40, 1, 3, "fixed", "0.250000"), "transient 40 and period 1 do not add up to the generations 3"},
      {head + row(3, 0, 3, "fixed", "0.250000"), "period 0"},
      {head + row(2, 1, 3, "periodic", "0.250000"), "periodic rule of period 1"},
      {head + row(2, 2, 4, "fixed", "0.250000"), "fixed rule with a period above 1"},
      {head + row(2, 1, 3, "fixed", "0.000000"), "fixed rule with a period above 1, no live cell"},
      {head + row(2, 1, 3, "fixed", full_share.c_str()), "fixed rule"},
      {head + row(2, 1, 3, "dies", "0.250000"), "a rule that dies"},
      {head + row(2, 1, 3, "dies", "0.000000"), ""},
      {head + row(2, 1, 3, "full", "0.250000"), "a full rule"},
      {head + row(2, 1, 3, "full", full_share.c_str()), ""},
      {head + row(2, 5, 7, "periodic", "0.000000"), ""},
      // Shifts: only of a travelling rule, only on a torus, within the ranges.
      {torus_head + moved("travelling", -15, 10, "0.250000"), ""},
      {torus_head + moved("travelling", 0, 0, "0.250000"), "x:3: rule 1: a shift with a class other than travelling"},
      {torus_head + moved("fixed", 1, 0, "0.250000"), "a shift with a class other than travelling"},
      {torus_head + moved("travelling", 16, 0, "0.250000"), "shift 16,0 outside the universe's ranges"},
      {torus_head + moved("travelling", 0, -10, "0.250000"), "shift 0,-10 outside"},
      {torus_head + moved("travelling", 1, 0, "0.000000"), "a travelling rule with no live cell"},
      {head + WithField(moved("travelling", 1, 0, "0.250000"), 21, "bounded"),
       "a travelling rule on a bounded universe"},
      {torus_head + WithField(row(2, 1, 3, "full", "1.000000"), 21, "torus"), ""},
      {torus_head + WithField(row(2, 1, 3, "full", full_share.c_str()), 21, "torus"), "a full rule"},
      // The first line: an older part without the start's digest, a digest
      // of the wrong form, a pattern line that is not an absolute path.
      {"# zelca-atlas part 1/1 " + OptionsLine(o) + "\n" + kCsvHeader + "\n", "x:1: no start digest"},
      // A part of an older zelca-atlas: no topology, classes and columns of its own.
      {"# zelca-atlas part 1/2 rows=9 columns=11 start=random seed=1 generations=30 rules=0-40 "
       "digest=825913a0327bdca0\nrule,digits,class,transient,period,generations,final_live,mean_live,"
       "sd_live_last_half,symmetry_class,own_mirror\n0,0000000000000000,dies,1,1,2,0.000000,0.185185,0.000000,0,1\n",
       "x:1: the options of an older zelca-atlas (no topology; the class 'irregular' is now 'undecided'): run its "
       "shard again"},
      // Rows with measures only in an atlas with them, and within its size.
      {head + CsvLine(Measured(rs)[1], o) + "\n", "x:3: rule 1: measures in a row of an atlas without them"},
      {measured_head + CsvLine(rs[1], with_measures) + "\n",
       "x:3: rule 1: no measures in a row of an atlas with --measures"},
      {measured_head + CsvLine(Measured(rs)[1], with_measures) + "\n", ""},
      {measured_head +
           [&] {
             RuleResult r = Measured(rs)[1];
             // Radius 9 is accepted in the case above this one; 31, the longer side of the grid,
             // is already too large.
             r.damage_radius = 31;
             return CsvLine(r, with_measures);
           }() +
           "\n",
       "x:3: rule 1: damage radius 31 beyond the universe"},
      {PartOf(o, 1, 1, rs, "0123"), "x:1: no start digest"},
      {PartOf(o, 1, 1, rs, "0123456789ABCDEF"), "x:1: no start digest"},
      {PartOf(o, 1, 1, rs, kDigest, "glider.rle"), "x:2: the pattern line does not name an absolute path"},
      {"rule,digits\n", "x:1: not a part of an atlas"},
      {"# zelca-atlas part 3/2 " + OptionsLine(o) + "\n", "x:1: bad part number"},
      {"# zelca-atlas part 1/1 rows=20 digest=0123456789abcdef\n" + std::string(kCsvHeader) + "\n",
       "x:1: options line"},
      {"# zelca-atlas part 1/1 " + OptionsLine(o) + " digest=0123456789abcdef\nrule\n", "x:2: the CSV header"},
  };
  for (const Case& c : cases) {
    try {
      const Part p = ReadPart(c.text, "x");
      // A case that expects a message fails here if the part was read after all.
      EXPECT_EQ(c.message, "") << c.text.substr(0, 200);
    } catch (const platform::FatalError& e) {
      EXPECT_NE(c.message, "") << e.message;
      // A message starting with the name is compared from the beginning of the error, so its line
      // number is checked; others may stand anywhere in it.
      if (c.message.rfind("x:", 0) == 0) {
        EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << e.message;
      } else {
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
      }
    }
  }
  // A path with a space in it must come back whole.
  const Part p = ReadPart(PartOf(o, 1, 1, rs, kDigest, "/a/b c/glider.rle"), "x");
  EXPECT_EQ(p.pattern_path, "/a/b c/glider.rle");
  EXPECT_EQ(CsvText(p.results, o), CsvText(rs, o));
  // A newline would break the pattern line in two, so the writer itself refuses such a path;
  // nothing is read here.
  EXPECT_THROW(PartOf(o, 1, 1, rs, kDigest, "/a/b\nc"), platform::FatalError);
}

TEST(AtlasPage, TheExplorerAddressIsAPagesAddress) {
  // A colon makes a scheme only before the first slash, so a/b:c.html counts as a relative path.
  // Scheme names are accepted in either case.
  for (const char* good : {"../explorer.html", "explorer.html", "/site/explorer.html", "//host/explorer.html",
                           "http://host:8080/x/explorer.html?a=1#b", "HTTPS://host/explorer.html",
                           "file:///srv/site/explorer.html", "a/b:c.html"}) {
    EXPECT_TRUE(UsableExplorerAddress(good)) << good;
  }
  // Refused are the empty address, other schemes in any case, white space, quotes, angle brackets,
  // backslash, backtick and bytes outside ASCII.
  for (const char* bad :
       {"", "../explorer page.html", "http://host/a b", "javascript:alert(1)", "JavaScript:x", "data:text/html,x",
        "vbscript:x", "x\"y", "x'y", "x<y", "x>y", "x\\y", "x`y", "tab\there", "line\nbreak", "caf\xc3\xa9"}) {
    EXPECT_FALSE(UsableExplorerAddress(bad)) << bad;
  }
}

// Checks the map pixel by pixel at the rules that have rows, then that encoding and decoding lose
// nothing.
TEST(AtlasMap, PixelsByRuleAndThePngRoundTrip) {
  const std::vector<RuleResult> rs = SomeResults(true);  // every class once
  const Picture p = MapPicture(rs);
  ASSERT_EQ(p.width, kMapSide);
  ASSERT_GT(p.height, kMapSide);  // the legend below the map
  // A rule's number is its pixel's index, counted row by row from the top left, with three bytes a
  // pixel. For rule 65535 the end index is 196608, which the legend rows below the map keep inside
  // the vector.
  auto pixel = [&](const Picture& q, int rule) {
    return std::vector<uint8_t>(&q.rgb[rule * 3u], &q.rgb[rule * 3u + 3]);
  };
  for (const RuleResult& r : rs) {
    uint8_t c[3];
    // The colour may depend on the mean live share too. It is 0.5 in all these rows, so the
    // differences tested below come from the class alone.
    ClassColour(r.cls, r.mean_live, c);
    EXPECT_EQ(pixel(p, r.rule), std::vector<uint8_t>(c, c + 3)) << r.rule;
  }
  // Rule 773 has no row, so its pixel must have the colour kept for absent rules.
  EXPECT_EQ(pixel(p, 256 * 3 + 5), std::vector<uint8_t>(kNoRuleColour, kNoRuleColour + 3));
  // Distinct colours for the classes.
  std::vector<std::vector<uint8_t>> seen;
  for (const RuleResult& r : rs) {
    // Counted before the row's own colour is added, so a match means that an earlier class has the
    // same colour.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), pixel(p, r.rule)), 0) << r.rule;
    seen.push_back(pixel(p, r.rule));
  }
  const Picture back = DecodePng(EncodePng(p));
  EXPECT_EQ(back.width, p.width);
  EXPECT_EQ(back.height, p.height);
  EXPECT_EQ(back.rgb, p.rgb);
  // A file cut short must be refused, not decoded into a partial picture.
  EXPECT_THROW(DecodePng(EncodePng(p).substr(0, 100)), platform::FatalError);
}

TEST(AtlasStart, LaidAndWrittenAsZelcaBatchDoes) {
  // The start types on sizes up to the desktop program's limit: the same
  // cells and the same RLE (so the same digest) as the byte grids give.
  const int16_t dv = DV, dh = DH;
  for (const char* start : {"mid", "random1", "all", "random", "alt", "p=0.20", "density=0.3"}) {
    // The pairs are rows, then columns. They run from a single cell to oblong grids, so swapped
    // dimensions would show.
    for (auto [rows, cols] : std::vector<std::pair<int, int>>{{1, 1}, {2, 9}, {17, 31}, {158, 158}, {63, 129}}) {
      AtlasOptions o;
      o.start = start;
      const AtlasStart s = LayAtlasStart(o, GridSize{rows, cols}, 5, "");
      // MakeStart takes no size and works from these globals, so both must be set before it is
      // called.
      DV = static_cast<int16_t>(rows);
      DH = static_cast<int16_t>(cols);
      // One static grid serves all the rounds, so each start is laid over what the round before
      // left in it.
      static Gen g;
      common::MakeStart(common::ResolveStart(start), "", 5, &g);
      // Expectations, not assertions, are used in the loop: a mismatch does not leave the test
      // before DV and DH are restored.
      EXPECT_EQ(s.page.rle, common::WriteRle(g, rows, cols, 0)) << start << " " << rows << "x" << cols;
      EXPECT_EQ(s.digest, StartDigest(s.page.rle));
      EXPECT_FALSE(s.page.is_pattern);
    }
  }
  // The globals are shared with whatever runs later in the same process.
  DV = dv;
  DH = dh;
  // Larger, the same form: the header and the cells of the last row.
  AtlasOptions big;
  big.start = "all";
  const std::string rle = LayAtlasStart(big, GridSize{300, 170}, 1, "").page.rle;
  // The header gives columns before rows, and the position is minus half of each: 170 / 2 = 85 and
  // 300 / 2 = 150.
  EXPECT_EQ(rle.rfind("#CXRLE Pos=-85,-150\nx = 170, y = 300, rule = Zelca-0:P170,300\n", 0), 0u) << rle.substr(0, 80);
  // With all cells set, the last row is one run of 170 followed directly by the end mark.
  EXPECT_NE(rle.find("170C!"), std::string::npos);
}

TEST(AtlasFiles, APartFileThatCannotBeReadIsNamed) {
  // The process number keeps test runs that go on at the same time out of each other's directory.
  const std::string dir = ::testing::TempDir() + "zelca_atlas_files_" + std::to_string(::getpid());
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  // Returns a plain text when nothing is thrown, so a read that wrongly succeeds shows up as a
  // failed comparison.
  auto message = [](const std::string& path) {
    try {
      ReadPartFile(path);
    } catch (const platform::FatalError& e) { return e.message; }
    return std::string("no error");
  };
  EXPECT_EQ(message(dir + "/missing.csv"), "cannot read '" + dir + "/missing.csv': No such file or directory");
  // On Linux a directory can be opened for reading and fail only at the first read, so the error
  // of the read has to be reported as well as that of the opening.
  EXPECT_EQ(message(dir), "cannot read '" + dir + "': Is a directory");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
}  // namespace zelca::atlas
