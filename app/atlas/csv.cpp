// The atlas's CSV: a header line, then a line a rule.
#include "atlas/csv.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

// A shift's whole number: digits with a '-' before them or not, within a
// universe's side.
bool ParseShift(const std::string& text, int32_t* out) {
  const bool negative = !text.empty() && text[0] == '-';
  uint64_t n = 0;
  if (!cli::ParseNumber(negative ? text.substr(1) : text, 0, core::kMaxSide, &n)) return false;
  if (negative && n == 0) return false;
  *out = negative ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
  return true;
}

// The four measures, or four empty fields for a row without them.
std::string MeasureFields(const RuleResult& r) {
  if (!r.measured) return ",,,";
  return Fixed6(r.activity) + "," + Fixed6(r.damage) + "," + std::to_string(r.damage_radius) + "," + Fixed6(r.entropy);
}

// A "%.6f" fraction from lo to hi, the whole field.
bool ParseFraction(const std::string& v, double lo, double hi, double* out) {
  char* end = nullptr;
  errno = 0;
  const double x = v.empty() ? -1 : std::strtod(v.c_str(), &end);
  if (v.empty() || errno != 0 || end != v.c_str() + v.size() || !(x >= lo && x <= hi)) return false;
  *out = x;
  return true;
}

}  // namespace

std::string RuleDigits(uint16_t rule) {
  std::string d(16, '0');
  for (int n = 0; n < 16; ++n) d[n] = static_cast<char>('0' + ((rule >> (15 - n)) & 1));
  return d;
}

const char* const kCsvHeader =
    "rule,digits,class,transient,period,generations,final_live,mean_live,sd_live_last_half,symmetry_class,own_mirror,"
    "dx,dy,agreement,classes,activity,damage,damage_radius,entropy,rows,columns,topology,start";
const char* const kPreviousCsvHeader =
    "rule,digits,class,transient,period,generations,final_live,mean_live,sd_live_last_half,symmetry_class,own_mirror,"
    "dx,dy";
const char* const kCsvCommentStart = "# zelca-atlas ";

std::string ClassesText(const uint32_t counts[kClassCount]) {
  int order[kClassCount];
  for (int c = 0; c < kClassCount; ++c) order[c] = c;
  std::stable_sort(std::begin(order), std::end(order), [&](int a, int b) { return counts[a] > counts[b]; });
  std::string out;
  for (int c : order) {
    if (counts[c] == 0) continue;
    if (!out.empty()) out += ';';
    out += std::string(ClassName(static_cast<RuleClass>(c))) + ":" + std::to_string(counts[c]);
  }
  return out;
}

std::string CsvLine(const RuleResult& r, const AtlasOptions& o) {
  return std::to_string(r.rule) + "," + RuleDigits(r.rule) + "," + ClassName(r.cls) + "," +
         std::to_string(r.transient) + "," + std::to_string(r.period) + "," + std::to_string(r.generations) + "," +
         Fixed6(r.final_live) + "," + Fixed6(r.mean_live) + "," + Fixed6(r.sd_live) + "," +
         std::to_string(r.symmetry_class) + "," + (r.own_mirror ? "1" : "0") + "," + std::to_string(r.dx) + "," +
         std::to_string(r.dy) + "," + Fixed6(r.agreement) + "," + ClassesText(r.class_counts) + "," + MeasureFields(r) +
         "," + std::to_string(r.rows) + "," + std::to_string(r.cols) + "," + core::TopologyName(o.topology) + "," +
         o.start;
}

std::string CsvHead(const AtlasOptions& o) { return kCsvCommentStart + OptionsLine(o) + "\n" + kCsvHeader + "\n"; }

std::string CsvRows(const std::vector<RuleResult>& results, const AtlasOptions& o) {
  std::string out;
  for (const RuleResult& r : results) out += CsvLine(r, o) + "\n";
  return out;
}

std::string CsvText(const std::vector<RuleResult>& results, const AtlasOptions& o) {
  return CsvHead(o) + CsvRows(results, o);
}

std::vector<RuleResult> ReadCsvRows(std::string_view text, size_t first_line, const std::string& name,
                                    const AtlasOptions& o, CsvForm form) {
  // Line by line in place: neither the lines nor a line's fields are copied
  // out beyond the short fields of a row, so a huge or odd input costs no
  // more than its own size.
  constexpr size_t kMostFields = 23;
  const size_t kFields = form == CsvForm::kCurrent ? 23 : 13;
  std::vector<RuleResult> out;
  const std::string_view all = text;
  size_t line_no = first_line;
  size_t at = 0;
  size_t blank_line = 0;  // the first of the blank lines seen since the last row (0: none)
  for (; at < all.size(); ++line_no) {
    const size_t eol = all.find('\n', at);
    const bool terminated = eol != std::string_view::npos;
    const std::string_view line = all.substr(at, terminated ? eol - at : std::string_view::npos);
    at = terminated ? eol + 1 : all.size();
    auto fail = [&](const std::string& why) -> platform::FatalError {
      return platform::FatalError{name + ":" + std::to_string(line_no) + ": " + why};
    };
    if (!line.empty() && line.back() == '\r') {
      throw fail("the line ends in CR LF (a Windows line end); the rows of an atlas end in LF alone");
    }
    // Blank lines are taken at the end only.
    if (line.empty()) {
      if (blank_line == 0) blank_line = line_no;
      continue;
    }
    if (blank_line != 0) {
      throw platform::FatalError{name + ":" + std::to_string(blank_line) + ": a blank line between rows"};
    }
    std::string f[kMostFields];
    size_t count = 0;
    for (size_t from = 0;;) {
      const size_t comma = line.find(',', from);
      if (count < kFields)
        f[count] = std::string(line.substr(from, comma == std::string_view::npos ? comma : comma - from));
      ++count;
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    if (count != kFields) {
      throw fail("expected " + std::to_string(kFields) + " fields, found " + std::to_string(count));
    }
    RuleResult r;
    uint64_t n = 0;
    if (!cli::ParseNumber(f[0], 0, 65535, &n)) throw fail("bad rule '" + Shown(f[0]) + "'");
    r.rule = static_cast<uint16_t>(n);
    if (f[1] != RuleDigits(r.rule)) throw fail("digits '" + Shown(f[1]) + "' are not those of rule " + Shown(f[0]));
    if (!ClassFromName(f[2].c_str(), &r.cls)) throw fail("unknown class '" + Shown(f[2]) + "'");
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
      if (!ParseFraction(f[6 + k], 0, 1, shares[k])) throw fail("bad live share '" + Shown(f[6 + k]) + "'");
    }
    SetSymmetry(&r);
    if (f[9] != std::to_string(r.symmetry_class))
      throw fail("symmetry class '" + Shown(f[9]) + "' is not rule " + Shown(f[0]) + "'s");
    if (f[10] != (r.own_mirror ? "1" : "0"))
      throw fail("mirror field '" + Shown(f[10]) + "' is not rule " + Shown(f[0]) + "'s");
    if (!ParseShift(f[11], &r.dx) || !ParseShift(f[12], &r.dy)) {
      throw fail("bad shift '" + Shown(f[11]) + "," + Shown(f[12]) + "'");
    }
    if (form == CsvForm::kPrevious) {
      r.class_counts[static_cast<int>(r.cls)] = 1;
      r.agreement = 1;
      r.rows = o.sizes.front().rows;
      r.cols = o.sizes.front().cols;
      out.push_back(r);
      continue;
    }
    // The counts, in their one order, whose majority is the class.
    for (const std::string& item : Split(f[14], ';')) {
      const size_t colon = item.find(':');
      RuleClass c{};
      uint64_t k = 0;
      if (colon == std::string::npos || !ClassFromName(item.substr(0, colon).c_str(), &c) ||
          !cli::ParseNumber(item.substr(colon + 1), 1, kMaxSeeds, &k) || r.class_counts[static_cast<int>(c)] != 0) {
        throw fail("bad classes '" + Shown(f[14]) + "'");
      }
      r.class_counts[static_cast<int>(c)] = static_cast<uint32_t>(k);
    }
    if (ClassesText(r.class_counts) != f[14]) throw fail("classes '" + Shown(f[14]) + "' out of their order");
    if (MajorityClass(r.class_counts) != r.cls) {
      throw fail("class " + f[2] + " is not the majority of '" + Shown(f[14]) + "'");
    }
    uint64_t seeds = 0;
    for (uint32_t k : r.class_counts) seeds += k;
    const double share = static_cast<double>(r.class_counts[static_cast<int>(r.cls)]) / static_cast<double>(seeds);
    if (f[13] != Fixed6(share)) throw fail("agreement '" + Shown(f[13]) + "' is not that of '" + Shown(f[14]) + "'");
    r.agreement = std::strtod(f[13].c_str(), nullptr);
    // The measures: all four or none.
    const std::string* m = f + 15;
    if (!(m[0].empty() && m[1].empty() && m[2].empty() && m[3].empty())) {
      r.measured = true;
      if (!ParseFraction(m[0], 0, 1, &r.activity)) throw fail("bad activity '" + Shown(m[0]) + "'");
      if (!ParseFraction(m[1], 0, 1, &r.damage)) throw fail("bad damage '" + Shown(m[1]) + "'");
      if (!cli::ParseNumber(m[2], 0, core::kMaxSide, &n)) throw fail("bad damage radius '" + Shown(m[2]) + "'");
      r.damage_radius = static_cast<int32_t>(n);
      if (!ParseFraction(m[3], 0, 4, &r.entropy)) throw fail("bad entropy '" + Shown(m[3]) + "'");
    }
    if (!cli::ParseNumber(f[19], 1, core::kMaxSide, &n)) throw fail("bad rows '" + Shown(f[19]) + "'");
    r.rows = static_cast<int32_t>(n);
    if (!cli::ParseNumber(f[20], 1, core::kMaxSide, &n)) throw fail("bad columns '" + Shown(f[20]) + "'");
    r.cols = static_cast<int32_t>(n);
    if (f[21] != core::TopologyName(o.topology)) throw fail("topology '" + Shown(f[21]) + "' is not the atlas's");
    if (f[22] != o.start) throw fail("start '" + Shown(f[22]) + "' is not the atlas's");
    out.push_back(r);
  }
  return out;
}

}  // namespace zelca::atlas
