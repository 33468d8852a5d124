// The atlas's options, its rule lists and the options line of its parts.
// Their whole numbers are read by the one number parser of the options
// (cli::ParseNumber).
#include "atlas/options.h"

#include <algorithm>
#include <unordered_set>

#include "atlas/text.h"
#include "cmdline/cmdline.h"
#include "cmdline/options_table.h"
#include "platform/fatal_error.h"
#include "platform/read_file.h"

namespace zelca::atlas {

// Turns the texts that decide an atlas's results into checked values, and those values back into
// text. Rule lists are gathered as marks over the rule numbers, so their order and repeats vanish,
// while seeds and sizes keep the order given and refuse repeats. OptionsLine and ParseOptionsLine
// are two halves of one format, and the reader hands its lists to ParseSeeds, ParseSizes and
// ParseRules, so the same limits hold there. Bad input ends in a platform::FatalError, except a
// negative side, which becomes a message and the default.
AtlasSize ReadSizes(const std::vector<std::string>& positional) {
  constexpr int kDefaultSide = 158;
  AtlasSize s;
  int64_t side[2] = {kDefaultSide, kDefaultSide};
  const char* const what[2] = {"Vertical", "Horizontal"};
  for (size_t i = 0; i < 2 && i < positional.size(); ++i) {
    const int64_t n = ParseLong(positional[i].c_str());
    if (n < 0) {
      s.messages.push_back(std::string(what[i]) + " # of cells out of range: " + NumberText(positional[i].c_str()) +
                           ", using " + std::to_string(kDefaultSide) + "!\n");
    } else if (n > 0) {
      side[i] = n;
    }
  }
  try {
    // The check sees the 64-bit numbers, before they are narrowed to int below, so a huge side is
    // refused rather than cut to a smaller one.
    core::CheckSize(side[0], side[1]);
  } catch (const core::SizeError& e) { throw platform::FatalError{e.what()}; }
  s.rows = static_cast<int>(side[0]);
  s.cols = static_cast<int>(side[1]);
  return s;
}

namespace {

// One item of a rule list: a rule (a = b) or a range A-B; false when it is
// neither.
bool ParseRuleItem(const std::string& item, uint64_t* a, uint64_t* b) {
  const size_t dash = item.find('-');
  // The comma expression copies *a to *b only after the number has parsed, and then yields true.
  if (dash == std::string::npos) return cli::ParseNumber(item, 0, 65535, a) && ((*b = *a), true);
  return cli::ParseNumber(item.substr(0, dash), 0, 65535, a) && cli::ParseNumber(item.substr(dash + 1), 0, 65535, b);
}

// The rules marked by ranges' ends (+1 at a range's first rule, -1 after its
// last), so that any number of ranges costs one pass over the rules.
std::vector<uint16_t> MarkedRules(const std::vector<int32_t>& starts) {
  std::vector<uint16_t> rules;
  int32_t open = 0;
  // The counter is wider than a rule because a uint16_t would wrap to 0 after 65535 and the loop
  // would not end.
  for (unsigned r = 0; r < 65536; ++r) {
    // The running sum is the number of ranges that cover r. For 3-5 and 5-7 the marks are +1 at 3
    // and 5, -1 at 6 and 8; the sum is 2 at rule 5, which is still listed once, and 0 again at 8.
    open += starts[r];
    if (open > 0) rules.push_back(static_cast<uint16_t>(r));
  }
  return rules;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::vector<uint16_t> ParseRules(const std::string& text) {
  // One slot more than there are rules: a range that ends at 65535 puts its -1 at index 65536.
  std::vector<int32_t> starts(65537, 0);
  // Item by item in place: a huge text costs no more than its own size.
  for (size_t from = 0; from <= text.size();) {
    // Without a further comma the item runs to the end of the text, and from then becomes size +
    // 1, which ends the loop. Since from may equal the size, a text ending in a comma has one
    // more, empty item, which goes to ParseRuleItem like the others.
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    from = comma + 1;
    uint64_t a = 0, b = 0;
    if (!ParseRuleItem(item, &a, &b)) {
      throw platform::FatalError{"--rules: '" + Shown(item) + "' is not a rule or a range of rules from 0 to 65535"};
    }
    // A reversed range has to stop here: its -1 would come at or before its +1 and upset the sums
    // of other ranges.
    if (a > b) throw platform::FatalError{"--rules: '" + Shown(item) + "' is an empty range"};
    ++starts[a];
    --starts[b + 1];
  }
  std::vector<uint16_t> rules = MarkedRules(starts);
  if (rules.empty()) throw platform::FatalError{"--rules: no rules in '" + Shown(text) + "'"};
  return rules;
}

std::vector<uint16_t> ParseRulesFile(const std::string& text, const std::string& name) {
  std::vector<int32_t> starts(65537, 0);
  bool any = false;
  size_t line_no = 1;
  // line_no moves on in the loop header, so lines skipped by continue are counted too and messages
  // name the right line.
  for (size_t at = 0; at < text.size(); ++line_no) {
    const size_t eol = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, eol - at);
    at = eol + 1;
    // IsBlank knows only space and tab, so without this an empty line ending in CR LF would not
    // count as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, line.find('#'));
    // Blank and comment-only lines must leave before the item loop, which would see one empty item
    // in them and fail.
    if (Trimmed(line).empty()) continue;
    auto fail = [&](const std::string& why) {
      return platform::FatalError{name + ":" + std::to_string(line_no) + ": " + why};
    };
    for (size_t from = 0; from <= line.size();) {
      const size_t comma = std::min(line.find(',', from), line.size());
      const std::string item = Trimmed(line.substr(from, comma - from));
      from = comma + 1;
      uint64_t a = 0, b = 0;
      // Tested on the trimmed item, so "1, ,2" is refused as well as "1,,2".
      if (item.empty()) throw fail("an empty item (two commas, or one at an end)");
      if (!ParseRuleItem(item, &a, &b)) {
        throw fail("'" + Shown(item) + "' is not a rule or a range of rules from 0 to 65535");
      }
      if (a > b) throw fail("'" + Shown(item) + "' is an empty range");
      ++starts[a];
      --starts[b + 1];
      any = true;
    }
  }
  // A file of blank lines and comments gets this far without an error, and only the flag tells it
  // from a list.
  if (!any) throw platform::FatalError{name + ": no rules in it"};
  return MarkedRules(starts);
}

std::string ReadRulesFile(const std::string& path) {
  // A list of every rule, one a line with a comment each, is far below this;
  // an endless input (a device, a wrong file) is refused once past it.
  constexpr size_t kLimit = size_t{16} << 20;
  // Standard input is opened by its device path, so it passes through the same limited read as a
  // named file.
  const std::string source = path == "-" ? "/dev/stdin" : path;
  const std::string shown = path == "-" ? "standard input" : "'" + path + "'";
  std::string text, error;
  // Only kRead leaves the switch; the other two statuses throw, so text is returned only after a
  // complete read.
  switch (platform::read_file_limited(source, kLimit, &text, &error)) {
    case platform::ReadStatus::kRead: break;
    case platform::ReadStatus::kFailed: throw platform::FatalError{"--rules-from: cannot read " + shown + ": " + error};
    case platform::ReadStatus::kTooLarge:
      throw platform::FatalError{"--rules-from: " + shown + " is larger than 16 MB: not a list of rules"};
  }
  return text;
}

std::vector<uint32_t> ParseSeeds(const std::string& text) {
  std::vector<uint32_t> seeds;
  std::unordered_set<uint32_t> seen;
  for (size_t from = 0; from <= text.size();) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    from = comma + 1;
    const size_t dash = item.find('-');
    uint64_t a = 0, b = 0;
    const bool ok = dash == std::string::npos ? cli::ParseNumber(item, 0, UINT32_MAX, &a) && ((b = a), true)
                                              : cli::ParseNumber(item.substr(0, dash), 0, UINT32_MAX, &a) &&
                                                    cli::ParseNumber(item.substr(dash + 1), 0, UINT32_MAX, &b);
    if (!ok) {
      throw platform::FatalError{"--seeds: '" + Shown(item) +
                                 "' is not a seed or a range of seeds from 0 to 4294967295"};
    }
    if (a > b) throw platform::FatalError{"--seeds: '" + Shown(item) + "' is an empty range"};
    // The size is tested before the loop lays the range out, so 0-4294967295 is refused without
    // adding a seed. The first test also bounds b - a before it is added to the count. With 65535
    // seeds held, "7-8" would make 65537 and is refused.
    if (b - a >= kMaxSeeds || seeds.size() + (b - a + 1) > kMaxSeeds) {
      throw platform::FatalError{"--seeds: more than " + std::to_string(kMaxSeeds) + " seeds"};
    }
    // s has 64 bits so that a range ending at 4294967295 can step past its end and stop.
    for (uint64_t s = a; s <= b; ++s) {
      if (!seen.insert(static_cast<uint32_t>(s)).second) {
        // Seeds keep their order and each may stand once, so an overlap such as "1-5,3" is an
        // error, unlike in a rule list.
        throw platform::FatalError{"--seeds: seed " + std::to_string(s) + " is given twice"};
      }
      seeds.push_back(static_cast<uint32_t>(s));
    }
  }
  return seeds;
}

std::string SeedsText(const std::vector<uint32_t>& seeds) {
  std::string out;
  for (size_t i = 0; i < seeds.size();) {
    // j runs to the end of the ascending run that starts at i: 5, 6, 7, 3 becomes "5-7,3". The
    // test for UINT32_MAX is needed because the addition would wrap, and 4294967295 followed by 0
    // would be joined into a reversed range that ParseSeeds refuses.
    size_t j = i;
    while (j + 1 < seeds.size() && seeds[j] != UINT32_MAX && seeds[j + 1] == seeds[j] + 1) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(seeds[i]);
    if (j > i) out += "-" + std::to_string(seeds[j]);
    i = j + 1;
  }
  return out;
}

std::vector<GridSize> ParseSizes(const std::string& text) {
  std::vector<GridSize> sizes;
  for (size_t from = 0; from <= text.size();) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    from = comma + 1;
    const size_t x = item.find('x');
    uint64_t r = 0, c = 0;
    // An item without an 'x' is a square, its one number copied to the columns once it has parsed.
    const bool ok = x == std::string::npos ? cli::ParseNumber(item, 1, core::kMaxSide, &r) && ((c = r), true)
                                           : cli::ParseNumber(item.substr(0, x), 1, core::kMaxSide, &r) &&
                                                 cli::ParseNumber(item.substr(x + 1), 1, core::kMaxSide, &c);
    if (!ok) {
      throw platform::FatalError{"--sizes: '" + Shown(item) + "' is not ROWSxCOLUMNS or SIDE (1 to " +
                                 std::to_string(core::kMaxSide) + ")"};
    }
    try {
      // Each side has passed on its own by now; this judges the two together.
      core::CheckSize(static_cast<int64_t>(r), static_cast<int64_t>(c));
    } catch (const core::SizeError& e) { throw platform::FatalError{std::string("--sizes: ") + e.what()}; }
    const GridSize g{static_cast<int>(r), static_cast<int>(c)};
    // Sizes are compared as numbers, so "64,64x64" is the same size given twice.
    if (std::find(sizes.begin(), sizes.end(), g) != sizes.end()) {
      throw platform::FatalError{"--sizes: " + std::to_string(g.rows) + "x" + std::to_string(g.cols) +
                                 " is given twice"};
    }
    sizes.push_back(g);
  }
  return sizes;
}

std::string RulesText(const std::vector<uint16_t>& rules) {
  std::string out;
  for (size_t i = 0; i < rules.size();) {
    // No guard for the largest rule is needed here: the addition is done in int, so 65535 + 1 is
    // 65536 and equals no rule. The list must be ascending with no repeats to come out shortest.
    size_t j = i;
    while (j + 1 < rules.size() && rules[j + 1] == rules[j] + 1) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(rules[i]);
    if (j > i) out += "-" + std::to_string(rules[j]);
    i = j + 1;
  }
  return out;
}

std::string OptionsLine(const AtlasOptions& o) {
  std::string rows, cols;
  for (const GridSize& g : o.sizes) {
    // The two lists run in step: sizes 64x158 and 158x64 give rows=64,158 and columns=158,64.
    rows += (rows.empty() ? "" : ",") + std::to_string(g.rows);
    cols += (cols.empty() ? "" : ",") + std::to_string(g.cols);
  }
  // ParseOptionsLine counts the spaces and expects the fields in this order, so a field added,
  // moved or renamed here must change there too.
  return "rows=" + rows + " columns=" + cols + " topology=" + core::TopologyName(o.topology) + " start=" + o.start +
         " seeds=" + SeedsText(o.seeds) + " generations=" + std::to_string(o.generations) +
         " measures=" + (o.measures ? "on" : "off") + " damage_generations=" + std::to_string(o.damage_generations) +
         " by_symmetry_class=" + (o.by_symmetry_class ? "1" : "0") + " rules=" + RulesText(o.rules);
}

AtlasOptions ParseOptionsLine(const std::string& line) {
  AtlasOptions o;
  // The fields are counted before the line is split, so that a huge line
  // costs no more than its own size.
  const size_t spaces = static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
  // Must come before the general count check, which would reject the same line with a message that
  // does not say what to do.
  if (spaces == 5 && line.find(" topology=") == std::string::npos) {
    throw platform::FatalError{
        "the options of an older zelca-atlas (no topology; the class 'irregular' is now 'undecided'): run its shard "
        "again"};
  }
  // The previous form: one size, one seed, every rule run, no measures.
  const bool previous = spaces == 6 && line.find(" seed=") != std::string::npos;
  // Seven fields have 6 spaces and ten have 9. The search for " seed=" does not match " seeds=",
  // so the two forms cannot be confused. The previous form leaves measures, damage_generations and
  // by_symmetry_class at their defaults.
  if (!previous && spaces != 9) {
    throw platform::FatalError{"options line has " + std::to_string(spaces + 1) + " fields, not 10"};
  }
  const std::vector<std::string> fields = Split(line, ' ');
  const std::vector<const char*> names =
      previous ? std::vector<const char*>{"rows", "columns", "topology", "start", "seed", "generations", "rules"}
               : std::vector<const char*>{"rows",
                                          "columns",
                                          "topology",
                                          "start",
                                          "seeds",
                                          "generations",
                                          "measures",
                                          "damage_generations",
                                          "by_symmetry_class",
                                          "rules"};
  std::vector<std::string> rows, cols;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = names[i];
    const std::string prefix = name + "=";
    // Fields are matched by place, not looked up by name: rfind from position 0 accepts the prefix
    // only at the very start of the field.
    if (fields[i].rfind(prefix, 0) != 0) throw platform::FatalError{"options line: '" + prefix + "' expected"};
    const std::string v = fields[i].substr(prefix.size());
    uint64_t n = 0;
    if (name == "rows") {
      rows = Split(v, ',');
    } else if (name == "columns") {
      cols = Split(v, ',');
    } else if (name == "topology") {
      if (v != "bounded" && v != "torus") throw platform::FatalError{"options line: bad topology"};
      o.topology = v == "torus" ? core::Topology::kTorus : core::Topology::kBounded;
    } else if (name == "start") {
      if (v.empty()) throw platform::FatalError{"options line: empty start"};
      o.start = v;
    } else if (name == "seed" || name == "generations" || name == "damage_generations") {
      if (!cli::ParseNumber(v, 0, UINT32_MAX, &n)) throw platform::FatalError{"options line: bad " + name};
      if (name == "seed") {
        o.seeds = {static_cast<uint32_t>(n)};
      } else if (name == "generations") {
        o.generations = static_cast<uint32_t>(n);
      } else {
        o.damage_generations = static_cast<uint32_t>(n);
      }
    } else if (name == "seeds") {
      // ParseSeeds words its errors for --seeds, so they are replaced by one that names the
      // options line.
      try {
        o.seeds = ParseSeeds(v);
      } catch (const platform::FatalError&) { throw platform::FatalError{"options line: bad seeds"}; }
    } else if (name == "measures") {
      if (v != "on" && v != "off") throw platform::FatalError{"options line: bad measures"};
      o.measures = v == "on";
    } else if (name == "by_symmetry_class") {
      if (v != "0" && v != "1") throw platform::FatalError{"options line: bad by_symmetry_class"};
      o.by_symmetry_class = v == "1";
    } else {
      // "rules" arrives here as the one name left over. A new name added to the list without a
      // branch of its own would also be read as rules.
      o.rules = ParseRules(v);
    }
  }
  // Needed before the loop below, which indexes cols by the rows' count.
  if (rows.size() != cols.size()) throw platform::FatalError{"options line: as many rows as columns expected"};
  std::string sizes;
  // The places are joined again in the form ParseSizes reads: rows=64,158 and columns=64,158
  // become "64x64,158x158". Its range, limit and repeat checks then apply here too.
  for (size_t i = 0; i < rows.size(); ++i) sizes += (i > 0 ? "," : "") + rows[i] + "x" + cols[i];
  try {
    o.sizes = ParseSizes(sizes);
  } catch (const platform::FatalError&) { throw platform::FatalError{"options line: bad rows or columns"}; }
  return o;
}

std::string StartDigest(const std::string& start_rle) {
  StartHash h;
  h.Add(start_rle);
  return h.Digest();
}

void StartHash::Add(const std::string& start_rle) {
  // The bytes are taken as unsigned, since a negative char would be sign-extended and flip the
  // high bits of h_ as well. The exclusive or comes before the multiplication; swapping them gives
  // other digests, which would no longer match those already stored in parts.
  for (unsigned char c : start_rle) {
    h_ ^= c;
    h_ *= 0x100000001b3ULL;
  }
}

std::string StartHash::Digest() const {
  char hex[17];
  // The highest four bits come first (shift 60) and the lowest last (shift 0), so leading zeros
  // are kept and the text has 16 digits for every hash.
  for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(h_ >> (60 - 4 * i)) & 15];
  hex[16] = '\0';
  return hex;
}

std::vector<uint16_t> ShardRules(const std::vector<uint16_t>& rules, int k, int n) {
  std::vector<uint16_t> out;
  // k counts from 1 and n must be at least 1, or the loop would not advance. With 7 rules, part 2
  // of 3 takes indices 1 and 4; parts 1 to n together hold each rule once, and a part whose k
  // exceeds the list's length is empty.
  for (size_t i = static_cast<size_t>(k - 1); i < rules.size(); i += static_cast<size_t>(n)) out.push_back(rules[i]);
  return out;
}

}  // namespace zelca::atlas
