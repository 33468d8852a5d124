// The atlas's options, its rule lists and the options line of its parts.
// Their whole numbers are read by the one number parser of the options
// (cli::ParseNumber).
#include "atlas/options.h"

#include "atlas/text.h"
#include "cmdline/options_table.h"
#include "platform/fatal_error.h"

namespace zelca::atlas {

std::vector<uint16_t> ParseRules(const std::string& text) {
  std::vector<bool> in(65536, false);
  bool any = false;
  for (const std::string& item : Split(text, ',')) {
    const size_t dash = item.find('-');
    uint64_t a = 0, b = 0;
    const bool ok = dash == std::string::npos ? cli::ParseNumber(item, 0, 65535, &a) && ((b = a), true)
                                              : cli::ParseNumber(item.substr(0, dash), 0, 65535, &a) &&
                                                    cli::ParseNumber(item.substr(dash + 1), 0, 65535, &b);
    if (!ok) {
      throw platform::FatalError{"--rules: '" + item + "' is not a rule or a range of rules from 0 to 65535"};
    }
    if (a > b) throw platform::FatalError{"--rules: '" + item + "' is an empty range"};
    for (uint64_t r = a; r <= b; ++r) in[r] = true;
    any = true;
  }
  std::vector<uint16_t> rules;
  for (unsigned r = 0; r < 65536; ++r) {
    if (in[r]) rules.push_back(static_cast<uint16_t>(r));
  }
  if (!any || rules.empty()) throw platform::FatalError{"--rules: no rules in '" + text + "'"};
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
  return "rows=" + std::to_string(o.rows) + " columns=" + std::to_string(o.cols) + " start=" + o.start +
         " seed=" + std::to_string(o.seed) + " generations=" + std::to_string(o.generations) +
         " rules=" + RulesText(o.rules);
}

AtlasOptions ParseOptionsLine(const std::string& line) {
  AtlasOptions o;
  const std::vector<std::string> fields = Split(line, ' ');
  const char* const names[] = {"rows", "columns", "start", "seed", "generations", "rules"};
  if (fields.size() != 6)
    throw platform::FatalError{"options line has " + std::to_string(fields.size()) + " fields, not 6"};
  for (size_t i = 0; i < 6; ++i) {
    const std::string prefix = std::string(names[i]) + "=";
    if (fields[i].rfind(prefix, 0) != 0) throw platform::FatalError{"options line: '" + prefix + "' expected"};
    const std::string v = fields[i].substr(prefix.size());
    uint64_t n = 0;
    switch (i) {
      case 0:
      case 1:
        if (!cli::ParseNumber(v, 1, 158, &n)) throw platform::FatalError{"options line: bad " + std::string(names[i])};
        (i == 0 ? o.rows : o.cols) = static_cast<int>(n);
        break;
      case 2:
        if (v.empty()) throw platform::FatalError{"options line: empty start"};
        o.start = v;
        break;
      case 3:
      case 4:
        if (!cli::ParseNumber(v, 0, UINT32_MAX, &n))
          throw platform::FatalError{"options line: bad " + std::string(names[i])};
        (i == 3 ? o.seed : o.generations) = static_cast<uint32_t>(n);
        break;
      default: o.rules = ParseRules(v); break;
    }
  }
  return o;
}

std::vector<uint16_t> ShardRules(const std::vector<uint16_t>& rules, int k, int n) {
  std::vector<uint16_t> out;
  for (size_t i = static_cast<size_t>(k - 1); i < rules.size(); i += static_cast<size_t>(n)) out.push_back(rules[i]);
  return out;
}

}  // namespace zelca::atlas
