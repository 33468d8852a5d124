// The atlas's start configuration: a start type laid by the engine core, a
// pattern read as zelca-batch reads it, and the universe written as RLE.
#include "atlas/start.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/golly_rule.h"
#include "common/pattern.h"
#include "common/start_config.h"
#include "engine/core_start.h"
#include "engine/engine.h"

namespace zelca::atlas {

namespace {

void LayPattern(const common::StartType& st, const std::string& text, bool warn, core::Universe* u) {
  const int rows = u->rows();
  const int cols = u->cols();
  if (rows > MAXV || cols > MAXH) {
    throw platform::FatalError{"--start: a pattern file is read onto at most " + std::to_string(MAXV) + " by " +
                               std::to_string(MAXH) + " cells, not " + std::to_string(rows) + " by " +
                               std::to_string(cols) + " (a start type lays any size)"};
  }
  static Gen g;
  std::memset(g.cell, 0, sizeof g.cell);
  common::PatternError err;
  std::vector<common::PatternError> sloppy;
  if (!common::ReadRle(text, rows, cols, &g, &err, &sloppy)) {
    throw platform::FatalError{st.path + ":" + std::to_string(err.line) + ":" + std::to_string(err.column) + ": " +
                               err.message};
  }
  for (const common::PatternError& w : sloppy) {
    if (!warn) break;
    std::fprintf(stderr, "zelca-atlas: %s:%d:%d: warning: %s\n", st.path.c_str(), w.line, w.column, w.message.c_str());
  }
  std::vector<uint8_t> cells(static_cast<size_t>(rows) * cols);
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) cells[static_cast<size_t>(v) * cols + h] = g.cell[v * kGenSide + h] != 0 ? 1 : 0;
  u->ImportBytes(cells.data());
}

}  // namespace

AtlasStart LayAtlasStart(const AtlasOptions& o, const GridSize& size, uint32_t seed, const std::string& pattern_path,
                         bool warn) {
  common::StartType st = common::ResolveStart(o.start);
  if (!st.path.empty() && !pattern_path.empty()) st.path = pattern_path;
  AtlasStart s(core::Universe(size.rows, size.cols, o.topology));
  if (st.path.empty()) {
    core::StartSpec spec;
    spec.type = st.type;
    spec.prob = st.prob;
    spec.exact = st.exact;
    spec.density = st.density;
    spec.seed = seed;
    core::LayStart(spec, &s.universe);
  } else {
    LayPattern(st, common::ReadPatternFile(st.path), warn, &s.universe);
    // Recorded absolute, so that a merge anywhere finds the same file.
    char* real = ::realpath(st.path.c_str(), nullptr);
    if (real == nullptr) {
      const int e = errno;
      throw platform::FatalError{"cannot resolve the pattern file '" + st.path + "': " + std::strerror(e)};
    }
    s.pattern_path = real;
    std::free(real);
  }
  s.page.rle = StartRle(s.universe);
  s.page.is_pattern = !st.path.empty();
  s.digest = StartDigest(s.page.rle);
  return s;
}

AtlasStart LayAtlasStarts(const AtlasOptions& o, const std::string& pattern_path) {
  AtlasStart first = LayAtlasStart(o, o.sizes.front(), o.seeds.front(), pattern_path);
  if (o.sizes.size() == 1 && o.seeds.size() == 1) return first;
  StartHash hash;
  for (const GridSize& size : o.sizes) {
    for (uint32_t seed : o.seeds) {
      const bool is_first = size == o.sizes.front() && seed == o.seeds.front();
      hash.Add(is_first ? first.page.rle : LayAtlasStart(o, size, seed, pattern_path, false).page.rle);
    }
  }
  first.digest = hash.Digest();
  return first;
}

std::vector<core::Universe> LaySizeStarts(const AtlasOptions& o, const GridSize& size,
                                          const std::string& pattern_path) {
  std::vector<core::Universe> starts;
  for (uint32_t seed : o.seeds) starts.push_back(LayAtlasStart(o, size, seed, pattern_path, false).universe);
  return starts;
}

std::string StartRle(const core::Universe& u) {
  // The form of common::WriteRle: the plane's top-left cell in Golly's
  // coordinates, the header, then runs of the cells' states, lines of at
  // most 70 characters, trailing dead border cells of a row and trailing
  // empty rows dropped.
  const int rows = u.rows();
  const int cols = u.cols();
  std::string out = "#CXRLE Pos=" + std::to_string(-(cols / 2)) + "," + std::to_string(-(rows / 2)) + "\n";
  out += "x = " + std::to_string(cols) + ", y = " + std::to_string(rows) +
         ", rule = " + common::GollyRuleTag(0, rows, cols) + "\n";
  static constexpr char kLetter[] = {'.', 'A', 'B', 'C'};
  std::string line;
  auto emit = [&out, &line](long long n, char tag) {
    std::string token = n > 1 ? std::to_string(n) : std::string();
    token += tag;
    if (line.size() + token.size() > 70) {
      out += line;
      out += '\n';
      line.clear();
    }
    line += token;
  };
  std::vector<int> state(static_cast<size_t>(cols));
  long long pending_rows = 0;
  for (int v = 0; v < rows; ++v) {
    const uint64_t* r = u.Row(v);
    for (int h = 0; h < cols; ++h) {
      state[static_cast<size_t>(h)] = common::GollyCellState(((r[h >> 6] >> (h & 63)) & 1) != 0, v, h, rows, cols);
    }
    int last = cols - 1;
    while (last >= 0 && state[static_cast<size_t>(last)] == common::kGollyDeadBorder) --last;
    if (last >= 0) {
      if (pending_rows > 0) emit(pending_rows, '$');
      pending_rows = 0;
      for (int h = 0; h <= last;) {
        const int s = state[static_cast<size_t>(h)];
        int k = h;
        while (k <= last && state[static_cast<size_t>(k)] == s) ++k;
        emit(k - h, kLetter[s]);
        h = k;
      }
    }
    ++pending_rows;
  }
  emit(1, '!');
  out += line;
  out += '\n';
  return out;
}

}  // namespace zelca::atlas
