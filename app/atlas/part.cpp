// The parts of a sharded atlas and their merging.
#include "atlas/part.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "atlas/csv.h"
#include "cmdline/options_table.h"
#include "platform/fatal_error.h"
#include "platform/read_file.h"

namespace zelca::atlas {

namespace {

const char* const kMagic = "# zelca-atlas part ";
const char* const kDigestField = " digest=";
const char* const kPatternLine = "# pattern ";

// The line at *at (without its LF), and *at past it; false at the end.
bool NextLine(const std::string& text, size_t* at, std::string* line) {
  if (*at >= text.size()) return false;
  const size_t eol = text.find('\n', *at);
  const size_t end = eol == std::string::npos ? text.size() : eol;
  line->assign(text, *at, end - *at);
  *at = eol == std::string::npos ? text.size() : eol + 1;
  return true;
}

// Why a row cannot be one of an atlas of these options; empty when it can.
std::string RowFault(const RuleResult& r, const AtlasOptions& o) {
  const std::string gens = std::to_string(r.generations);
  if (std::find(o.sizes.begin(), o.sizes.end(), GridSize{r.rows, r.cols}) == o.sizes.end()) {
    return "size " + std::to_string(r.rows) + " by " + std::to_string(r.cols) + " is not one of the atlas's";
  }
  uint64_t seeds = 0;
  for (uint32_t k : r.class_counts) seeds += k;
  if (seeds != o.seeds.size()) {
    return "classes over " + std::to_string(seeds) + " seeds, not the atlas's " + std::to_string(o.seeds.size());
  }
  if (r.generations > o.generations) {
    return "generations " + gens + " above the atlas's " + std::to_string(o.generations);
  }
  if (r.measured != o.measures) {
    return o.measures ? "no measures in a row of an atlas with --measures"
                      : "measures in a row of an atlas without them";
  }
  // A differing cell is never farther than the universe's larger side.
  if (r.damage_radius >= std::max(r.rows, r.cols)) {
    return "damage radius " + std::to_string(r.damage_radius) + " beyond the universe";
  }
  const bool torus = o.topology == core::Topology::kTorus;
  const bool moved = r.dx != 0 || r.dy != 0;
  if (moved != (r.cls == RuleClass::kTravelling)) return "a shift with a class other than travelling, or none with it";
  if (moved) {
    if (!torus) return "a travelling rule on a bounded universe";
    if (core::NormalShift(r.dx, r.dy, r.rows, r.cols) != core::Shift{r.dx, r.dy}) {
      return "shift " + std::to_string(r.dx) + "," + std::to_string(r.dy) + " outside the universe's ranges";
    }
  }
  if (r.cls == RuleClass::kUndecided) {
    if (r.transient != 0 || r.period != 0) return "an undecided rule with a transient or a period";
    if (r.generations != o.generations) {
      return "an undecided rule run for " + gens + " generations, not the atlas's " + std::to_string(o.generations);
    }
    return "";
  }
  if (r.period == 0) return "a cycle of period 0";
  if (uint64_t{r.transient} + r.period != r.generations) {
    return "transient " + std::to_string(r.transient) + " and period " + std::to_string(r.period) +
           " do not add up to the generations " + gens;
  }
  // The live share of the first generation on the cycle, as printed (6
  // decimals): none for dies, every cell computed for full (the interior of
  // a bounded universe, all of a torus).
  const double cells = static_cast<double>(r.rows) * r.cols;
  const double computed = torus ? cells : r.rows > 2 && r.cols > 2 ? static_cast<double>(r.rows - 2) * (r.cols - 2) : 0;
  const bool empty = r.final_live == 0;
  const bool full = computed > 0 && std::fabs(r.final_live - computed / cells) <= 5.0001e-7;
  switch (r.cls) {
    case RuleClass::kPeriodic: return r.period >= 2 ? "" : "a periodic rule of period 1";
    case RuleClass::kDies: return r.period == 1 && empty ? "" : "a rule that dies with a period above 1 or live cells";
    case RuleClass::kFull:
      return r.period == 1 && full ? "" : "a full rule with a period above 1 or not every computed cell live";
    case RuleClass::kFixed:
      return r.period == 1 && !empty && !full ? "" : "a fixed rule with a period above 1, no live cell or all of them";
    case RuleClass::kTravelling: return !empty ? "" : "a travelling rule with no live cell";
    case RuleClass::kUndecided: break;
  }
  return "";
}

// " at R by C", for messages.
std::string SizeText(const RuleResult& r) { return " at " + std::to_string(r.rows) + " by " + std::to_string(r.cols); }

}  // namespace

std::string PartText(const Part& p) { return PartHead(p) + CsvRows(p.results, p.options); }

std::string PartHead(const Part& p) {
  std::string head = kMagic + std::to_string(p.k) + "/" + std::to_string(p.n) + " " + OptionsLine(p.options) +
                     kDigestField + p.digest + "\n";
  if (!p.pattern_path.empty()) {
    if (p.pattern_path.find_first_of("\r\n") != std::string::npos) {
      throw platform::FatalError{"the pattern file's path '" + p.pattern_path +
                                 "' has a line break, which a part cannot record"};
    }
    head += kPatternLine + p.pattern_path + "\n";
  }
  return head + kCsvHeader + "\n";
}

Part ReadPart(const std::string& text, const std::string& name) {
  const std::string magic = kMagic;
  size_t at = 0;
  size_t line_no = 1;
  std::string first;
  if (text.rfind(magic, 0) != 0 || !NextLine(text, &at, &first) || at > text.size() || text[at - 1] != '\n') {
    throw platform::FatalError{name + ":1: not a part of an atlas (no '" + magic + "K/N' line)"};
  }
  if (!first.empty() && first.back() == '\r') {
    throw platform::FatalError{name +
                               ":1: the line ends in CR LF (a Windows line end); a part's lines end in LF alone"};
  }
  first.erase(0, magic.size());
  const size_t space = first.find(' ');
  const size_t slash = first.find('/');
  Part p;
  uint64_t k = 0, n = 0;
  if (space == std::string::npos || slash == std::string::npos || slash > space ||
      !cli::ParseNumber(first.substr(0, slash), 1, 1000000, &k) ||
      !cli::ParseNumber(first.substr(slash + 1, space - slash - 1), 1, 1000000, &n) || k > n) {
    throw platform::FatalError{name + ":1: bad part number"};
  }
  p.k = static_cast<int>(k);
  p.n = static_cast<int>(n);
  std::string options = first.substr(space + 1);
  const size_t digest_at = options.rfind(kDigestField);
  const size_t digest_size = std::string(kDigestField).size();
  if (digest_at == std::string::npos || options.size() - digest_at - digest_size != 16 ||
      options.find_first_not_of("0123456789abcdef", digest_at + digest_size) != std::string::npos) {
    throw platform::FatalError{name + ":1: no start digest (a part of an older zelca-atlas?): run its shard again"};
  }
  p.digest = options.substr(digest_at + digest_size);
  options.erase(digest_at);
  try {
    p.options = ParseOptionsLine(options);
  } catch (const platform::FatalError& e) { throw platform::FatalError{name + ":1: " + e.message}; }
  std::string line;
  ++line_no;
  if (NextLine(text, &at, &line) && line.rfind(kPatternLine, 0) == 0) {
    p.pattern_path = line.substr(std::string(kPatternLine).size());
    if (p.pattern_path.empty() || p.pattern_path[0] != '/' || p.pattern_path.back() == '\r') {
      throw platform::FatalError{name + ":2: the pattern line does not name an absolute path"};
    }
    ++line_no;
    if (!NextLine(text, &at, &line)) line.clear();
  }
  if (line != kCsvHeader && line != kPreviousCsvHeader) {
    const bool crlf = !line.empty() && line.back() == '\r';
    throw platform::FatalError{name + ":" + std::to_string(line_no) +
                               (crlf ? ": the line ends in CR LF (a Windows line end); a part's lines end in LF alone"
                                     : ": the CSV header line expected")};
  }
  const CsvForm form = line == kCsvHeader ? CsvForm::kCurrent : CsvForm::kPrevious;
  p.results = ReadCsvRows(std::string_view(text).substr(at), line_no + 1, name, p.options, form);
  for (size_t i = 0; i < p.results.size(); ++i) {
    const std::string fault = RowFault(p.results[i], p.options);
    if (!fault.empty()) {
      throw platform::FatalError{name + ":" + std::to_string(line_no + 1 + i) + ": rule " +
                                 std::to_string(p.results[i].rule) + ": " + fault};
    }
  }
  return p;
}

std::vector<RuleResult> MergeParts(const std::vector<Part>& parts, const std::string* names) {
  if (parts.empty()) throw platform::FatalError{"merge: no parts given"};
  const AtlasOptions& o = parts[0].options;
  const std::string options = OptionsLine(o);
  // A row's place: its size's in the options, then its rule.
  auto size_index = [&](const RuleResult& r) {
    return static_cast<size_t>(std::find(o.sizes.begin(), o.sizes.end(), GridSize{r.rows, r.cols}) - o.sizes.begin());
  };
  std::map<std::pair<size_t, uint16_t>, size_t> owner;  // (size, rule) -> part index
  std::vector<RuleResult> all;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (OptionsLine(parts[i].options) != options) {
      throw platform::FatalError{names[i] + ": made with other options than " + names[0] + " (" +
                                 OptionsLine(parts[i].options) + " against " + options + ")"};
    }
    if (parts[i].digest != parts[0].digest) {
      throw platform::FatalError{names[i] + ": made from another start than " + names[0] + " (start digest " +
                                 parts[i].digest + " against " + parts[0].digest + ")"};
    }
    for (const RuleResult& r : parts[i].results) {
      const auto [it, fresh] = owner.emplace(std::make_pair(size_index(r), r.rule), i);
      if (!fresh) {
        throw platform::FatalError{names[i] + ": rule " + std::to_string(r.rule) +
                                   (o.sizes.size() > 1 ? SizeText(r) : "") + " is also in " + names[it->second] +
                                   " (the parts overlap)"};
      }
      if (!std::binary_search(o.rules.begin(), o.rules.end(), r.rule)) {
        throw platform::FatalError{names[i] + ": rule " + std::to_string(r.rule) + " is outside the atlas's rules"};
      }
      all.push_back(r);
    }
  }
  for (size_t s = 0; s < o.sizes.size(); ++s) {
    for (uint16_t rule : o.rules) {
      if (owner.count({s, rule}) == 0) {
        RuleResult missing;
        missing.rows = o.sizes[s].rows;
        missing.cols = o.sizes[s].cols;
        throw platform::FatalError{"merge: rule " + std::to_string(rule) +
                                   (o.sizes.size() > 1 ? SizeText(missing) : "") +
                                   " is in no part (a part is missing)"};
      }
    }
  }
  std::sort(all.begin(), all.end(), [&](const RuleResult& a, const RuleResult& b) {
    return std::make_pair(size_index(a), a.rule) < std::make_pair(size_index(b), b.rule);
  });
  return all;
}

std::string ReadPartFile(const std::string& path) {
  // A part of an atlas has at most 65536 lines of about 80 characters. An
  // endless or huge input (a device, a wrong file) is refused once it has
  // passed this, instead of filling memory.
  constexpr size_t kLimit = size_t{64} << 20;
  std::string text, error;
  switch (platform::read_file_limited(path, kLimit, &text, &error)) {
    case platform::ReadStatus::kRead: break;
    case platform::ReadStatus::kFailed: throw platform::FatalError{"cannot read '" + path + "': " + error};
    case platform::ReadStatus::kTooLarge:
      throw platform::FatalError{"'" + path + "' is larger than 64 MB: not a part of an atlas"};
  }
  return text;
}

}  // namespace zelca::atlas
