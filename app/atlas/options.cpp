// The atlas's options, its rule lists and the options line of its parts.
// Their whole numbers are read by the one number parser of the options
// (cli::ParseNumber).
#include "atlas/options.h"

#include <algorithm>

#include "atlas/text.h"
#include "cmdline/cmdline.h"
#include "cmdline/options_table.h"
#include "platform/fatal_error.h"

namespace zelca::atlas {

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
    core::CheckSize(side[0], side[1]);
  } catch (const core::SizeError& e) { throw platform::FatalError{e.what()}; }
  s.rows = static_cast<int>(side[0]);
  s.cols = static_cast<int>(side[1]);
  return s;
}

std::vector<uint16_t> ParseRules(const std::string& text) {
  // Each range marks its ends (+1 at its first rule, -1 after its last), so
  // that any number of ranges costs one pass over the rules.
  std::vector<int32_t> starts(65537, 0);
  // Item by item in place: a huge text costs no more than its own size.
  for (size_t from = 0; from <= text.size();) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    from = comma + 1;
    const size_t dash = item.find('-');
    uint64_t a = 0, b = 0;
    const bool ok = dash == std::string::npos ? cli::ParseNumber(item, 0, 65535, &a) && ((b = a), true)
                                              : cli::ParseNumber(item.substr(0, dash), 0, 65535, &a) &&
                                                    cli::ParseNumber(item.substr(dash + 1), 0, 65535, &b);
    if (!ok) {
      throw platform::FatalError{"--rules: '" + Shown(item) + "' is not a rule or a range of rules from 0 to 65535"};
    }
    if (a > b) throw platform::FatalError{"--rules: '" + Shown(item) + "' is an empty range"};
    ++starts[a];
    --starts[b + 1];
  }
  std::vector<uint16_t> rules;
  int32_t open = 0;
  for (unsigned r = 0; r < 65536; ++r) {
    open += starts[r];
    if (open > 0) rules.push_back(static_cast<uint16_t>(r));
  }
  if (rules.empty()) throw platform::FatalError{"--rules: no rules in '" + Shown(text) + "'"};
  return rules;
}

std::string RulesText(const std::vector<uint16_t>& rules) {
  std::string out;
  for (size_t i = 0; i < rules.size();) {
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
  return "rows=" + std::to_string(o.rows) + " columns=" + std::to_string(o.cols) +
         " topology=" + core::TopologyName(o.topology) + " start=" + o.start + " seed=" + std::to_string(o.seed) +
         " generations=" + std::to_string(o.generations) + " rules=" + RulesText(o.rules);
}

AtlasOptions ParseOptionsLine(const std::string& line) {
  AtlasOptions o;
  // The fields are counted before the line is split, so that a huge line
  // costs no more than its own size.
  const size_t spaces = static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
  if (spaces == 5 && line.find(" topology=") == std::string::npos) {
    throw platform::FatalError{
        "the options of an older zelca-atlas (no topology; the class 'irregular' is now 'undecided'): run its shard "
        "again"};
  }
  if (spaces != 6) throw platform::FatalError{"options line has " + std::to_string(spaces + 1) + " fields, not 7"};
  const std::vector<std::string> fields = Split(line, ' ');
  const char* const names[] = {"rows", "columns", "topology", "start", "seed", "generations", "rules"};
  for (size_t i = 0; i < 7; ++i) {
    const std::string prefix = std::string(names[i]) + "=";
    if (fields[i].rfind(prefix, 0) != 0) throw platform::FatalError{"options line: '" + prefix + "' expected"};
    const std::string v = fields[i].substr(prefix.size());
    uint64_t n = 0;
    switch (i) {
      case 0:
      case 1:
        if (!cli::ParseNumber(v, 1, core::kMaxSide, &n))
          throw platform::FatalError{"options line: bad " + std::string(names[i])};
        (i == 0 ? o.rows : o.cols) = static_cast<int>(n);
        break;
      case 2:
        if (v == "bounded" || v == "torus") {
          o.topology = v == "torus" ? core::Topology::kTorus : core::Topology::kBounded;
        } else {
          throw platform::FatalError{"options line: bad topology"};
        }
        break;
      case 3:
        if (v.empty()) throw platform::FatalError{"options line: empty start"};
        o.start = v;
        break;
      case 4:
      case 5:
        if (!cli::ParseNumber(v, 0, UINT32_MAX, &n))
          throw platform::FatalError{"options line: bad " + std::string(names[i])};
        (i == 4 ? o.seed : o.generations) = static_cast<uint32_t>(n);
        break;
      default: o.rules = ParseRules(v); break;
    }
  }
  try {
    core::CheckSize(o.rows, o.cols);
  } catch (const core::SizeError& e) { throw platform::FatalError{std::string("options line: ") + e.what()}; }
  return o;
}

std::string StartDigest(const std::string& start_rle) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : start_rle) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char hex[17];
  for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(h >> (60 - 4 * i)) & 15];
  hex[16] = '\0';
  return hex;
}

std::vector<uint16_t> ShardRules(const std::vector<uint16_t>& rules, int k, int n) {
  std::vector<uint16_t> out;
  for (size_t i = static_cast<size_t>(k - 1); i < rules.size(); i += static_cast<size_t>(n)) out.push_back(rules[i]);
  return out;
}

}  // namespace zelca::atlas
