// The atlas's start configuration: a start type laid by the engine core, a
// pattern read as zelca-batch reads it, and the universe written as RLE.
#include "atlas/start.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/pattern.h"
#include "common/start_config.h"
#include "common/start_type.h"

namespace zelca::atlas {

namespace {

// The pattern read onto the universe as zelca-batch reads it onto one of
// this size and topology.
void LayPattern(const common::StartType& st, const std::string& text, bool warn, core::Universe* u) {
  common::PatternError err;
  std::vector<common::PatternError> sloppy;
  if (!common::ReadRle(text, u, &err, &sloppy)) {
    throw platform::FatalError{st.path + ":" + std::to_string(err.line) + ":" + std::to_string(err.column) + ": " +
                               err.message};
  }
  for (const common::PatternError& w : sloppy) {
    if (!warn) break;
    std::fprintf(stderr, "zelca-atlas: %s:%d:%d: warning: %s\n", st.path.c_str(), w.line, w.column, w.message.c_str());
  }
}

// The start type of the options, its pattern file read from pattern_path
// when that is given.
common::StartType StartOf(const AtlasOptions& o, const std::string& pattern_path) {
  common::StartType st = common::ResolveStart(o.start);
  if (!st.path.empty() && !pattern_path.empty()) st.path = pattern_path;
  return st;
}

// The start universe of one size and seed.
core::Universe LayUniverse(const AtlasOptions& o, const common::StartType& st, const GridSize& size, uint32_t seed,
                           bool warn) {
  core::Universe u(size.rows, size.cols, o.topology);
  if (st.path.empty()) {
    common::LayStart(st, seed, &u);
  } else {
    LayPattern(st, common::ReadPatternFile(st.path, size.rows, size.cols), warn, &u);
  }
  return u;
}

}  // namespace

AtlasStart LayAtlasStart(const AtlasOptions& o, const GridSize& size, uint32_t seed, const std::string& pattern_path,
                         bool warn) {
  const common::StartType st = StartOf(o, pattern_path);
  AtlasStart s(LayUniverse(o, st, size, seed, warn));
  if (!st.path.empty()) {
    // Recorded absolute, so that a merge anywhere finds the same file.
    char* real = ::realpath(st.path.c_str(), nullptr);
    if (real == nullptr) {
      const int e = errno;
      throw platform::FatalError{"cannot resolve the pattern file '" + st.path + "': " + std::strerror(e)};
    }
    s.pattern_path = real;
    std::free(real);
  }
  s.page.rle = common::WriteRle(s.universe, 0);
  s.page.is_pattern = !st.path.empty();
  s.digest = StartDigest(s.page.rle);
  return s;
}

AtlasStart LayAtlasStarts(const AtlasOptions& o, const std::string& pattern_path) {
  AtlasStart first = LayAtlasStart(o, o.sizes.front(), o.seeds.front(), pattern_path);
  if (o.sizes.size() == 1 && o.seeds.size() == 1) return first;
  const common::StartType st = StartOf(o, pattern_path);
  StartHash hash;
  for (const GridSize& size : o.sizes) {
    // A pattern is the same start for every seed: its RLE made once a size.
    std::string pattern_rle = size == o.sizes.front() ? first.page.rle : std::string();
    for (uint32_t seed : o.seeds) {
      if (size == o.sizes.front() && seed == o.seeds.front()) {
        hash.Add(first.page.rle);
      } else if (st.path.empty()) {
        hash.Add(common::WriteRle(LayUniverse(o, st, size, seed, false), 0));
      } else {
        if (pattern_rle.empty()) pattern_rle = common::WriteRle(LayUniverse(o, st, size, seed, false), 0);
        hash.Add(pattern_rle);
      }
    }
  }
  first.digest = hash.Digest();
  return first;
}

std::vector<core::Universe> LaySizeStarts(const AtlasOptions& o, const GridSize& size,
                                          const std::string& pattern_path) {
  const common::StartType st = StartOf(o, pattern_path);
  std::vector<core::Universe> starts;
  for (uint32_t seed : o.seeds) {
    // A pattern is the same start for every seed: read once.
    starts.push_back(!st.path.empty() && !starts.empty() ? starts.front() : LayUniverse(o, st, size, seed, false));
  }
  return starts;
}

}  // namespace zelca::atlas
