// The module's one door into the tools' shared code and the atlas.
// Everything the module holds is a core::Universe; the atlas's own byte grid
// (a Gen, at most 158 by 158), from which it packs its start, is met only
// here.
#include "python/bridge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "atlas/csv.h"
#include "atlas/options.h"
#include "atlas/packed.h"
#include "atlas/run.h"
#include "atlas/sweep.h"
#include "common/golly_rule.h"
#include "common/pattern.h"
#include "common/start_config.h"
#include "common/start_type.h"
#include "engine/core_start.h"
#include "engine/engine.h"
#include "platform/fatal_error.h"
#include "platform/read_file.h"

namespace zelca::python {

namespace {

// The tools' grids hold at most MAXV by MAXH cells.
void CheckGridSize(int32_t rows, int32_t cols, const char* what) {
  core::CheckSize(rows, cols);
  if (rows > MAXV || cols > MAXH) {
    throw BadInput("universe of " + std::to_string(rows) + " by " + std::to_string(cols) + " cells: " + what +
                   " at most " + std::to_string(MAXV) + " by " + std::to_string(MAXH) + " cells");
  }
}

void ToGrid(const core::Universe& u, Gen* g) {
  for (int32_t v = 0; v < u.rows(); ++v)
    for (int32_t h = 0; h < u.cols(); ++h) g->cell[v * kGenSide + h] = u.Get(v, h) ? 1 : 0;
}

std::string Place(const std::string& where, int line, int column) {
  return (where.empty() ? "" : where + ":") + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// An option's message with the argument's name in place of the option's.
std::string Renamed(const std::string& message, const std::string& option, const std::string& name) {
  return message.rfind(option, 0) == 0 ? name + message.substr(option.size()) : message;
}

AtlasRow RowOf(const atlas::RuleResult& r) {
  AtlasRow row;
  row.rule = r.rule;
  row.digits = atlas::RuleDigits(r.rule);
  row.cls = atlas::ClassName(r.cls);
  row.transient = r.transient;
  row.period = r.period;
  row.generations = r.generations;
  row.final_live = r.final_live;
  row.mean_live = r.mean_live;
  row.sd_live_last_half = r.sd_live;
  row.symmetry_class = r.symmetry_class;
  row.own_mirror = r.own_mirror;
  return row;
}

}  // namespace

uint32_t ParseSeed(const std::string& name, const std::string& text) {
  try {
    return common::ParseSeedOption(name, text);
  } catch (const platform::FatalError& e) { throw BadInput(e.message); }
}

core::Universe MakeStart(const std::string& name, const std::string& kind, int32_t rows, int32_t cols, uint32_t seed,
                         core::Topology topology, std::vector<std::string>* warnings) {
  core::CheckSize(rows, cols);
  common::StartType st;
  std::string error;
  if (!common::ParseStartType(kind, &st, &error)) throw BadInput(name + ": " + error);
  core::Universe u(rows, cols, topology);
  if (st.path.empty()) {
    common::LayStart(st, seed, &u);
    return u;
  }
  const std::string text = ReadPatternFile(st.path, rows, cols);
  try {
    common::MakeStart(st, text, seed, &u, warnings);
  } catch (const platform::FatalError& e) { throw BadInput(e.message); }
  return u;
}

bool ReadPatternHeader(const std::string& text, PatternHeader* header) {
  int rows = 0, cols = 0;
  if (!common::RleHeaderSize(text, &cols, &rows)) return false;
  header->rows = rows;
  header->cols = cols;
  // The rule tag: what follows "rule =" on the header line, the first line
  // that is neither blank nor a comment.
  header->torus = false;
  for (size_t at = 0; at < text.size();) {
    const size_t eol = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, eol - at);
    at = eol + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const size_t rule = line.find("rule");
    const size_t equals = rule == std::string::npos ? rule : line.find('=', rule);
    if (equals != std::string::npos) {
      const size_t from = line.find_first_not_of(" \t", equals + 1);
      const size_t to = line.find_last_not_of(" \t\r");
      common::GollyTag tag;
      if (from != std::string::npos && to >= from && common::ParseGollyRuleTag(line.substr(from, to - from + 1), &tag))
        header->torus = tag.torus;
    }
    break;
  }
  return true;
}

std::string ReadPatternFile(const std::string& path, int64_t rows, int64_t cols) {
  try {
    return common::ReadPatternFile(path, rows, cols);
  } catch (const platform::FatalError& e) { throw FileError(e.message); }
}

std::string ReadPatternHead(const std::string& path) {
  // At most the room for comments before the header that any pattern file
  // has (the pattern file limit of the smallest universe), and no more once
  // a line that is not a comment is whole.
  const size_t room = static_cast<size_t>(common::PatternFileLimit(1, 1));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw FileError("cannot read pattern '" + path + "': " + std::strerror(errno));
  std::string head;
  size_t scanned = 0;  // the whole lines before it are comments or blank
  bool found = false;
  char buf[65536];
  errno = 0;
  while (!found && head.size() < room) {
    const size_t n = std::fread(buf, 1, std::min(sizeof buf, room - head.size()), f);
    if (n == 0) break;
    head.append(buf, n);
    for (size_t eol; !found && (eol = head.find('\n', scanned)) != std::string::npos; scanned = eol + 1) {
      const size_t first = head.find_first_not_of(" \t\r", scanned);
      found = first < eol && head[first] != '#';
    }
  }
  const bool failed = std::ferror(f) != 0;
  const int e = errno;
  std::fclose(f);
  if (failed) throw FileError("cannot read pattern '" + path + "': " + (e != 0 ? std::strerror(e) : "read error"));
  return head;
}

core::Universe ReadPattern(const std::string& text, const std::string& where, int32_t rows, int32_t cols,
                           core::Topology topology, std::vector<std::string>* warnings) {
  core::Universe u(rows, cols, topology);
  common::PatternError err;
  std::vector<common::PatternError> sloppy;
  if (!common::ReadRle(text, &u, &err, &sloppy)) throw BadInput(Place(where, err.line, err.column) + err.message);
  if (warnings != nullptr) {
    for (const common::PatternError& w : sloppy)
      warnings->push_back(Place(where, w.line, w.column) + "warning: " + w.message);
  }
  return u;
}

std::string WritePattern(const core::Universe& u, int32_t rule) { return common::WriteRle(u, rule); }

std::string GollyRuleText(int32_t rule) { return common::GollyRuleFile(rule); }

std::vector<std::string> AtlasClassNames() {
  std::vector<std::string> names;
  for (int i = 0; i < atlas::kClassCount; ++i) names.emplace_back(atlas::ClassName(static_cast<atlas::RuleClass>(i)));
  return names;
}

std::vector<uint16_t> ParseRuleList(const std::string& text) {
  try {
    return atlas::ParseRules(text);
  } catch (const platform::FatalError& e) { throw BadInput(Renamed(e.message, "--rules", "rules")); }
}

bool RunAtlas(const AtlasRequest& request, const std::atomic<bool>* stop, std::vector<AtlasRow>* rows,
              std::vector<std::string>* warnings) {
  CheckGridSize(request.rows, request.cols, "the atlas runs");
  if (request.topology != core::Topology::kBounded) throw BadInput("topology: the atlas runs bounded universes only");
  const core::Universe start =
      MakeStart("start", request.start, request.rows, request.cols, request.seed, request.topology, warnings);
  Gen g{};
  ToGrid(start, &g);
  atlas::RunSetup setup;
  setup.rows = request.rows;
  setup.cols = request.cols;
  setup.generations = request.generations;
  atlas::Pack(g, request.rows, request.cols, &setup.start);
  setup.kernel = atlas::PackedKernelInUse();
  atlas::SweepOptions so;
  so.threads = request.threads;
  so.stop = stop;
  std::vector<atlas::RuleResult> results;
  if (!atlas::Sweep(setup, request.rules, so, &results)) return false;
  // The rows as atlas.csv holds them: written and read back by its own code,
  // so that they equal what ReadAtlas gives for zelca-atlas's file.
  const std::string text = atlas::CsvText(results);
  const size_t body = text.find('\n') + 1;
  rows->clear();
  rows->reserve(results.size());
  try {
    for (const atlas::RuleResult& r : atlas::ReadCsvRows(std::string_view(text).substr(body), 2, "atlas"))
      rows->push_back(RowOf(r));
  } catch (const platform::FatalError& e) { throw std::logic_error(e.message); }
  return true;
}

bool FindCycle(const core::Universe& u, uint16_t rule, uint64_t max_generations, const std::atomic<bool>* stop,
               CycleFound* found) {
  CheckGridSize(u.rows(), u.cols(), "the cycle search runs");
  if (u.topology() != core::Topology::kBounded)
    throw BadInput("universe: the cycle search runs on bounded universes only");
  Gen g{};
  ToGrid(u, &g);
  atlas::RunSetup setup;
  setup.rows = u.rows();
  setup.cols = u.cols();
  setup.generations = static_cast<uint32_t>(max_generations);
  atlas::Pack(g, u.rows(), u.cols(), &setup.start);
  setup.kernel = atlas::PackedKernelInUse();
  atlas::Runner runner(setup, stop);
  const atlas::RuleResult r = runner.Run(rule);
  if (runner.stopped()) return false;
  *found = CycleFound{};
  found->repeats = r.period != 0;
  found->transient = r.transient;
  found->period = r.period;
  return true;
}

uint64_t MaxCycleGenerations() { return UINT32_MAX; }

std::vector<AtlasRow> ReadAtlas(const std::string& path) {
  // An atlas of every rule is about 6 MB; this leaves room for many, and
  // refuses an endless input (a device, a wrong file) instead of filling memory.
  constexpr size_t kLimit = size_t{1} << 30;
  std::string text, error;
  switch (platform::read_file_limited(path, kLimit, &text, &error)) {
    case platform::ReadStatus::kRead: break;
    case platform::ReadStatus::kFailed: throw FileError("cannot read '" + path + "': " + error);
    case platform::ReadStatus::kTooLarge: throw BadInput("'" + path + "' is larger than 1 GB: not an atlas");
  }
  size_t at = 0;
  size_t line_no = 1;
  std::string_view line;
  for (;; ++line_no) {
    const size_t eol = text.find('\n', at);
    line = std::string_view(text).substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    at = eol == std::string::npos ? text.size() : eol + 1;
    if (line.empty() || line[0] != '#' || at == text.size()) break;
  }
  if (line != atlas::kCsvHeader) {
    const bool crlf = !line.empty() && line.back() == '\r';
    throw BadInput(path + ":" + std::to_string(line_no) +
                   (crlf ? ": the line ends in CR LF (a Windows line end); the lines of an atlas end in LF alone"
                         : ": not the header of an atlas.csv (" + std::string(atlas::kCsvHeader) + ")"));
  }
  std::vector<AtlasRow> rows;
  try {
    for (const atlas::RuleResult& r : atlas::ReadCsvRows(std::string_view(text).substr(at), line_no + 1, path))
      rows.push_back(RowOf(r));
  } catch (const platform::FatalError& e) { throw BadInput(e.message); }
  return rows;
}

int UsableCores() { return atlas::UsableCores(); }

}  // namespace zelca::python
