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

}  // namespace

AtlasStart LayAtlasStart(const AtlasOptions& o, const GridSize& size, uint32_t seed, const std::string& pattern_path,
                         bool warn) {
  common::StartType st = common::ResolveStart(o.start);
  if (!st.path.empty() && !pattern_path.empty()) st.path = pattern_path;
  AtlasStart s(core::Universe(size.rows, size.cols, o.topology));
  if (st.path.empty()) {
    common::LayStart(st, seed, &s.universe);
  } else {
    LayPattern(st, common::ReadPatternFile(st.path, size.rows, size.cols), warn, &s.universe);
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

}  // namespace zelca::atlas
