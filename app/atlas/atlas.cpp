// Options, rule lists, the CSV and the parts of a sharded atlas. Their whole
// numbers are read by the one number parser of the options (cli::ParseNumber).
#include "atlas.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "options_table.h"

namespace zelca::atlas {

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

std::string Fixed6(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

}  // namespace

std::vector<uint16_t> ParseRules(const std::string& text) {
  std::vector<bool> in(65536, false);
  bool any = false;
  for (const std::string& item : Split(text, ',')) {
    const size_t dash = item.find('-');
    uint64_t a = 0, b = 0;
    const bool ok = dash == std::string::npos ? cli::ParseNumber(item, 0, 65535, &a) && ((b = a), true)
                                              : cli::ParseNumber(item.substr(0, dash), 0, 65535, &a) &&
                                                    cli::ParseNumber(item.substr(dash + 1), 0, 65535, &b);
    if (!ok) { throw InputError{"--rules: '" + item + "' is not a rule or a range of rules from 0 to 65535"}; }
    if (a > b) throw InputError{"--rules: '" + item + "' is an empty range"};
    for (uint64_t r = a; r <= b; ++r) in[r] = true;
    any = true;
  }
  std::vector<uint16_t> rules;
  for (unsigned r = 0; r < 65536; ++r) {
    if (in[r]) rules.push_back(static_cast<uint16_t>(r));
  }
  if (!any || rules.empty()) throw InputError{"--rules: no rules in '" + text + "'"};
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
  if (fields.size() != 6) throw InputError{"options line has " + std::to_string(fields.size()) + " fields, not 6"};
  for (size_t i = 0; i < 6; ++i) {
    const std::string prefix = std::string(names[i]) + "=";
    if (fields[i].rfind(prefix, 0) != 0) throw InputError{"options line: '" + prefix + "' expected"};
    const std::string v = fields[i].substr(prefix.size());
    uint64_t n = 0;
    switch (i) {
      case 0:
      case 1:
        if (!cli::ParseNumber(v, 1, 158, &n)) throw InputError{"options line: bad " + std::string(names[i])};
        (i == 0 ? o.rows : o.cols) = static_cast<int>(n);
        break;
      case 2:
        if (v.empty()) throw InputError{"options line: empty start"};
        o.start = v;
        break;
      case 3:
      case 4:
        if (!cli::ParseNumber(v, 0, UINT32_MAX, &n)) throw InputError{"options line: bad " + std::string(names[i])};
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

std::string RuleDigits(uint16_t rule) {
  std::string d(16, '0');
  for (int n = 0; n < 16; ++n) d[n] = static_cast<char>('0' + ((rule >> (15 - n)) & 1));
  return d;
}

const char* const kCsvHeader =
    "rule,digits,class,transient,period,generations,final_live,mean_live,sd_live_last_half,symmetry_class,own_mirror";

std::string CsvLine(const RuleResult& r) {
  return std::to_string(r.rule) + "," + RuleDigits(r.rule) + "," + ClassName(r.cls) + "," +
         std::to_string(r.transient) + "," + std::to_string(r.period) + "," + std::to_string(r.generations) + "," +
         Fixed6(r.final_live) + "," + Fixed6(r.mean_live) + "," + Fixed6(r.sd_live) + "," +
         std::to_string(r.symmetry_class) + "," + (r.own_mirror ? "1" : "0");
}

std::string CsvText(const std::vector<RuleResult>& results) {
  std::string out = std::string(kCsvHeader) + "\n";
  for (const RuleResult& r : results) out += CsvLine(r) + "\n";
  return out;
}

std::vector<RuleResult> ReadCsvRows(const std::string& text, size_t first_line, const std::string& name) {
  std::vector<RuleResult> out;
  const std::vector<std::string> lines = Split(text, '\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() && i + 1 == lines.size()) break;
    auto fail = [&](const std::string& why) -> InputError {
      return InputError{name + ":" + std::to_string(first_line + i) + ": " + why};
    };
    const std::vector<std::string> f = Split(line, ',');
    if (f.size() != 11) throw fail("expected 11 fields, found " + std::to_string(f.size()));
    RuleResult r;
    uint64_t n = 0;
    if (!cli::ParseNumber(f[0], 0, 65535, &n)) throw fail("bad rule '" + f[0] + "'");
    r.rule = static_cast<uint16_t>(n);
    if (f[1] != RuleDigits(r.rule)) throw fail("digits '" + f[1] + "' are not those of rule " + f[0]);
    if (!ClassFromName(f[2].c_str(), &r.cls)) throw fail("unknown class '" + f[2] + "'");
    uint64_t t = 0, p = 0, g = 0;
    if (!cli::ParseNumber(f[3], 0, UINT32_MAX, &t) || !cli::ParseNumber(f[4], 0, UINT32_MAX, &p) ||
        !cli::ParseNumber(f[5], 0, UINT32_MAX, &g)) {
      throw fail("bad transient, period or generations");
    }
    r.transient = static_cast<uint32_t>(t);
    r.period = static_cast<uint32_t>(p);
    r.generations = static_cast<uint32_t>(g);
    // The live shares are fractions ("%.6f"), which the whole-number parser
    // does not read; strtod reads them, and only a whole field from 0 to 1 counts.
    double* shares[3] = {&r.final_live, &r.mean_live, &r.sd_live};
    for (int k = 0; k < 3; ++k) {
      const std::string& s = f[6 + k];
      char* end = nullptr;
      errno = 0;
      const double v = s.empty() ? -1 : std::strtod(s.c_str(), &end);
      if (s.empty() || errno != 0 || end != s.c_str() + s.size() || !(v >= 0 && v <= 1)) {
        throw fail("bad live share '" + s + "'");
      }
      *shares[k] = v;
    }
    SetSymmetry(&r);
    if (f[9] != std::to_string(r.symmetry_class))
      throw fail("symmetry class '" + f[9] + "' is not rule " + f[0] + "'s");
    if (f[10] != (r.own_mirror ? "1" : "0")) throw fail("mirror field '" + f[10] + "' is not rule " + f[0] + "'s");
    out.push_back(r);
  }
  return out;
}

std::string PartText(const AtlasOptions& o, int k, int n, const std::vector<RuleResult>& results) {
  return "# zelca-atlas part " + std::to_string(k) + "/" + std::to_string(n) + " " + OptionsLine(o) + "\n" +
         CsvText(results);
}

Part ReadPart(const std::string& text, const std::string& name) {
  const std::string magic = "# zelca-atlas part ";
  const size_t eol = text.find('\n');
  if (text.rfind(magic, 0) != 0 || eol == std::string::npos) {
    throw InputError{name + ":1: not a part of an atlas (no '" + magic + "K/N' line)"};
  }
  const std::string first = text.substr(magic.size(), eol - magic.size());
  const size_t space = first.find(' ');
  const size_t slash = first.find('/');
  Part p;
  uint64_t k = 0, n = 0;
  if (space == std::string::npos || slash == std::string::npos || slash > space ||
      !cli::ParseNumber(first.substr(0, slash), 1, 1000000, &k) ||
      !cli::ParseNumber(first.substr(slash + 1, space - slash - 1), 1, 1000000, &n) || k > n) {
    throw InputError{name + ":1: bad part number"};
  }
  p.k = static_cast<int>(k);
  p.n = static_cast<int>(n);
  try {
    p.options = ParseOptionsLine(first.substr(space + 1));
  } catch (const InputError& e) { throw InputError{name + ":1: " + e.message}; }
  const size_t eol2 = text.find('\n', eol + 1);
  if (eol2 == std::string::npos || text.substr(eol + 1, eol2 - eol - 1) != kCsvHeader) {
    throw InputError{name + ":2: the CSV header line expected"};
  }
  p.results = ReadCsvRows(text.substr(eol2 + 1), 3, name);
  return p;
}

std::vector<RuleResult> MergeParts(const std::vector<Part>& parts, const std::string* names) {
  if (parts.empty()) throw InputError{"merge: no parts given"};
  const std::string options = OptionsLine(parts[0].options);
  std::map<uint16_t, size_t> owner;  // rule -> part index
  std::vector<RuleResult> all;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (OptionsLine(parts[i].options) != options) {
      throw InputError{names[i] + ": made with other options than " + names[0] + " (" + OptionsLine(parts[i].options) +
                       " against " + options + ")"};
    }
    for (const RuleResult& r : parts[i].results) {
      const auto [it, fresh] = owner.emplace(r.rule, i);
      if (!fresh) {
        throw InputError{names[i] + ": rule " + std::to_string(r.rule) + " is also in " + names[it->second] +
                         " (the parts overlap)"};
      }
      all.push_back(r);
    }
  }
  for (const RuleResult& r : all) {
    if (!std::binary_search(parts[0].options.rules.begin(), parts[0].options.rules.end(), r.rule)) {
      throw InputError{names[owner[r.rule]] + ": rule " + std::to_string(r.rule) + " is outside the atlas's rules"};
    }
  }
  for (uint16_t rule : parts[0].options.rules) {
    if (owner.count(rule) == 0) {
      throw InputError{"merge: rule " + std::to_string(rule) + " is in no part (a part is missing)"};
    }
  }
  std::sort(all.begin(), all.end(), [](const RuleResult& a, const RuleResult& b) { return a.rule < b.rule; });
  return all;
}

}  // namespace zelca::atlas
