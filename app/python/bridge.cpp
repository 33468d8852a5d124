// The module's one door into the tools' shared code and the atlas.
// Everything the module holds is a core::Universe.
#include "python/bridge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "atlas/csv.h"
#include "atlas/options.h"
#include "atlas/run.h"
#include "atlas/sweep.h"
#include "common/golly_rule.h"
#include "common/pattern.h"
#include "common/start_config.h"
#include "common/start_type.h"
#include "engine/core_start.h"
#include "engine/cycle.h"
#include "engine/engine.h"
#include "platform/fatal_error.h"
#include "platform/read_file.h"

namespace zelca::python {

namespace {

std::string Place(const std::string& where, int line, int column) {
  return (where.empty() ? "" : where + ":") + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// An option's message with the argument's name in place of the option's.
std::string Renamed(const std::string& message, const std::string& option, const std::string& name) {
  return message.rfind(option, 0) == 0 ? name + message.substr(option.size()) : message;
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

bool RunAtlas(const AtlasRequest& request, const std::atomic<bool>* stop, std::string* csv,
              std::vector<std::string>* warnings) {
  // The start zelca-atlas lays: a start type or a pattern file, at any size.
  core::CheckSize(request.rows, request.cols);
  // The seeds' starts, one a seed in the order given, as zelca-atlas --seeds
  // takes them (each once).
  std::vector<uint32_t> seeds = {request.seed};
  if (request.seeds_given) {
    std::string text;
    for (uint32_t seed : request.seeds) text += (text.empty() ? "" : ",") + std::to_string(seed);
    try {
      seeds = atlas::ParseSeeds(text);
    } catch (const platform::FatalError& e) { throw BadInput(Renamed(e.message, "--seeds", "seeds")); }
  }
  // A pattern is the same start for every seed: read (and warned of) once.
  common::StartType st;
  std::string error;
  const bool pattern = common::ParseStartType(request.start, &st, &error) && !st.path.empty();
  std::vector<core::Universe> starts;
  for (uint32_t seed : seeds) {
    starts.push_back(pattern && !starts.empty() ? starts.front()
                                                : MakeStart("start", request.start, request.rows, request.cols, seed,
                                                            request.topology, warnings));
  }
  atlas::RunSetup setup(std::move(starts));
  setup.generations = request.generations;
  setup.measures = request.measures;
  std::vector<atlas::RuleResult> results;
  if (!request.rules.empty()) {
    atlas::SweepOptions so;
    so.threads = request.threads;
    so.stop = stop;
    if (!atlas::Sweep(setup, request.rules, so, &results)) return false;
  }
  atlas::AtlasOptions o;
  o.sizes = {atlas::GridSize{request.rows, request.cols}};
  o.topology = request.topology;
  o.start = request.start;
  o.seeds = seeds;
  o.generations = request.generations;
  o.measures = request.measures;
  o.rules = request.rules;
  *csv = atlas::CsvText(results, o);
  return true;
}

bool FindCycle(const core::Universe& u, uint16_t rule, uint64_t max_generations, const std::atomic<bool>* stop,
               CycleFound* found) {
  core::CycleOptions options;
  options.motion = true;  // as the atlas: on a torus, repeats up to a translation
  options.stop = stop;
  const core::CycleResult r = core::FindCycle(u, rule, max_generations, options);
  if (stop != nullptr && stop->load()) return false;
  *found = CycleFound{};
  found->repeats = r.repeats;
  found->transient = r.transient;
  found->period = r.period;
  found->dx = r.shift.dx;
  found->dy = r.shift.dy;
  return true;
}

uint64_t MaxCycleGenerations() { return UINT32_MAX; }

std::string ReadAtlasText(const std::string& path) {
  // An atlas of every rule is about 6 MB; this leaves room for many, and
  // refuses an endless input (a device, a wrong file) instead of filling memory.
  constexpr size_t kLimit = size_t{1} << 30;
  std::string text, error;
  switch (platform::read_file_limited(path, kLimit, &text, &error)) {
    case platform::ReadStatus::kRead: break;
    case platform::ReadStatus::kFailed: throw FileError("cannot read '" + path + "': " + error);
    case platform::ReadStatus::kTooLarge: throw BadInput("'" + path + "' is larger than 1 GB: not an atlas");
  }
  return text;
}

int UsableCores() { return atlas::UsableCores(); }

}  // namespace zelca::python
