// The atlas's CSV: a header line, then a line a rule.
#include "atlas/csv.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "atlas/text.h"
#include "cmdline/options_table.h"
#include "platform/fatal_error.h"

namespace zelca::atlas {

namespace {

std::string Fixed6(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

}  // namespace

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
    auto fail = [&](const std::string& why) -> platform::FatalError {
      return platform::FatalError{name + ":" + std::to_string(first_line + i) + ": " + why};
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

}  // namespace zelca::atlas
