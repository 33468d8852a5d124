#pragma once
// What decides an atlas's results, its rule lists, and the options line
// that its parts carry.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/universe.h"

namespace zelca::atlas {

// A universe's size.
struct GridSize {
  int rows = 158;
  int cols = 158;
  bool operator==(const GridSize&) const = default;
};

// Everything that decides an atlas's results.
struct AtlasOptions {
  std::vector<GridSize> sizes = {GridSize{}};  // at least one, each once, in the order given
  core::Topology topology = core::Topology::kBounded;
  std::string start = "random";
  std::vector<uint32_t> seeds = {1};  // at least one, each once, in the order given
  uint32_t generations = 1000;
  // The measures of each run (--measures), the damage taken after
  // damage_generations generations (--damage-generations).
  bool measures = false;
  uint32_t damage_generations = 100;
  // Only each symmetry class's smallest rule run, its row given to every
  // member of the class (square sizes only).
  bool by_symmetry_class = false;
  std::vector<uint16_t> rules;  // ascending, each once
};

// At most this many seeds (a range of them is laid out as a list).
constexpr size_t kMaxSeeds = 65536;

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

// Reads a file of rules ("name" in messages): numbers and ranges as
// ParseRules takes them, separated by commas or line ends, blanks around
// them, '#' to the end of a line a comment, blank lines skipped; ascending,
// duplicates removed. Throws platform::FatalError "name:line: reason".
std::vector<uint16_t> ParseRulesFile(const std::string& text, const std::string& name);
// The text of --rules-from's file, "-" standard input, read up to a limit
// (16 MB); throws platform::FatalError naming it.
std::string ReadRulesFile(const std::string& path);

// Reads "A-B" or a comma list of seeds and ranges (0 .. 4294967295) in the
// order given, each once, at most kMaxSeeds; throws platform::FatalError
// (exit code 2) naming the text.
std::vector<uint32_t> ParseSeeds(const std::string& text);
// The seeds as a comma list, ascending runs as ranges.
std::string SeedsText(const std::vector<uint32_t>& seeds);

// Reads "RxC" or "S" (a square) items, comma separated: each size checked
// against the engine core's limits, each once. Throws platform::FatalError.
std::vector<GridSize> ParseSizes(const std::string& text);

// The options as one line ("rows=158 columns=158 topology=bounded
// start=random seeds=1 generations=1000 measures=off damage_generations=100
// by_symmetry_class=0 rules=0-65535"; several sizes: "rows=64,158
// columns=64,158", a size a place), as the CSV's first line and the parts of
// a sharded atlas carry them; ParseOptionsLine reads it back, and the line of
// the previous zelca-atlas too ("... seed=1 generations=1000 rules=...",
// without measures; throws platform::FatalError; the line of an older one,
// without the topology, is named as such).
std::string OptionsLine(const AtlasOptions& o);
AtlasOptions ParseOptionsLine(const std::string& line);

// A digest of a start configuration as its RLE text (app/common's WriteRle
// of the laid universe): 16 hexadecimal digits of its 64-bit FNV-1a hash.
// The parts of an atlas and the ranks of an MPI job carry it, so that one
// made from another start (a pattern file changed since) is refused.
std::string StartDigest(const std::string& start_rle);
// The digest of several starts (every size's, each seed's, in that order):
// that of their RLE texts one after the other, so one start's is StartDigest's.
class StartHash {
 public:
  void Add(const std::string& start_rle);
  std::string Digest() const;

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

// The rules of part k (1..n) of n: every n-th rule of the list from the k-th.
std::vector<uint16_t> ShardRules(const std::vector<uint16_t>& rules, int k, int n);

}  // namespace zelca::atlas
