#pragma once
// What decides an atlas's results, its rule lists, and the options line
// that its parts carry.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/universe.h"

namespace zelca::atlas {

// Everything that decides an atlas's results.
struct AtlasOptions {
  int rows = 158;
  int cols = 158;
  core::Topology topology = core::Topology::kBounded;
  std::string start = "random";
  uint32_t seed = 1;
  uint32_t generations = 1000;
  std::vector<uint16_t> rules;  // ascending, each once
};

// The universe's size from the program's numbers `vert` and `horiz`, read
// as zelca-batch reads them (leading blanks, a sign, digits): 0 or missing
// is 158; a negative number is 158 too, with a line naming it as it was
// typed ("Vertical # of cells out of range: -5, using 158!\n"); any size up
// to the engine core's limits, above them platform::FatalError (exit code 2)
// with the core's one line.
struct AtlasSize {
  int rows = 158;
  int cols = 158;
  std::vector<std::string> messages;  // each ending in '\n'
};
AtlasSize ReadSizes(const std::vector<std::string>& positional);

// Reads "A-B" or a comma list of numbers and ranges (0 .. 65535); ascending,
// duplicates removed. Throws platform::FatalError (exit code 2) naming the text.
std::vector<uint16_t> ParseRules(const std::string& text);
// The shortest comma list of ranges of an ascending rule list.
std::string RulesText(const std::vector<uint16_t>& rules);

// The options as one line ("rows=158 columns=158 topology=bounded
// start=random seed=1 generations=1000 rules=0-65535"), as the parts of a
// sharded atlas carry them; ParseOptionsLine reads it back (throws
// platform::FatalError; the line of an older zelca-atlas, without the
// topology, is named as such).
std::string OptionsLine(const AtlasOptions& o);
AtlasOptions ParseOptionsLine(const std::string& line);

// A digest of a start configuration as its RLE text (app/common's WriteRle
// of the laid universe): 16 hexadecimal digits of its 64-bit FNV-1a hash.
// The parts of an atlas and the ranks of an MPI job carry it, so that one
// made from another start (a pattern file changed since) is refused.
std::string StartDigest(const std::string& start_rle);

// The rules of part k (1..n) of n: every n-th rule of the list from the k-th.
std::vector<uint16_t> ShardRules(const std::vector<uint16_t>& rules, int k, int n);

}  // namespace zelca::atlas
