#pragma once
// The atlas's start configuration on an engine core universe: laid exactly
// as zelca-batch lays it for the same size, start type and seed, with its
// text for the page and its digest for the parts of a sharded atlas.
#include <string>
#include <vector>

#include "atlas/options.h"
#include "atlas/page.h"
#include "engine/universe.h"

namespace zelca::atlas {

struct AtlasStart {
  explicit AtlasStart(core::Universe u) : universe(std::move(u)) {}
  core::Universe universe;
  PageStart page;
  std::string digest;        // StartDigest of page.rle
  std::string pattern_path;  // a pattern start's file, absolute
};

// The start of an atlas of these options (their topology and start) at one
// size and seed. A start type is laid by the core for any size; a pattern
// file is read onto the universe as zelca-batch reads one (of any size, on
// either topology; the file at most its size's limit). pattern_path, when given, is where a pattern
// start's file is read from (a part's record of it) instead of the start's
// own name. Warnings on a sloppy pattern go to standard error when `warn`.
// Throws platform::FatalError.
AtlasStart LayAtlasStart(const AtlasOptions& o, const GridSize& size, uint32_t seed, const std::string& pattern_path,
                         bool warn = true);
// The first size's start from the first seed, with the digest of every
// start of the atlas (each size's, each seed's: StartHash), laid one at a
// time. The page shows the first.
AtlasStart LayAtlasStarts(const AtlasOptions& o, const std::string& pattern_path);
// The starts of one size, one a seed in the order of o.seeds.
std::vector<core::Universe> LaySizeStarts(const AtlasOptions& o, const GridSize& size, const std::string& pattern_path);

}  // namespace zelca::atlas
