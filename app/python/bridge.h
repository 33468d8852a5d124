#pragma once
// What the Python module takes from the tools' shared code (app/common: start
// types, patterns, the Golly rule file) and from the atlas (app/atlas), in
// the module's own terms: universes of the engine core, plain texts and
// rows. Every call into those folders is in bridge.cpp, so that the module
// follows their changes in one place. Nothing here knows Python.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/universe.h"
#include "python/errors.h"

namespace zelca::python {

// The value of a seed given as text, as --seed reads it: 0 to 4294967295;
// BadInput "NAME: 'TEXT' is not a seed from 0 to 4294967295" otherwise.
uint32_t ParseSeed(const std::string& name, const std::string& text);

// The start configuration zelca-batch lays for --start KIND on a universe of
// rows by cols with the seed: a start type by its name, or an RLE pattern
// file. BadInput for a name that is neither, with zelca-batch's message
// after "NAME: " (the argument's name in place of the option's), and for a
// pattern that cannot be read onto the universe ("path:line:column:
// reason"); FileError for a pattern file that cannot be read. A pattern read
// as it stands although it is sloppy adds its warning lines
// ("path:line:column: warning: what") to *warnings.
core::Universe MakeStart(const std::string& name, const std::string& kind, int32_t rows, int32_t cols, uint32_t seed,
                         core::Topology topology, std::vector<std::string>* warnings);

// What an RLE pattern's header line says of its universe: its size (or its
// plane's or torus's, under a Zelca rule tag) and whether its tag is a
// torus's; false without a header line.
struct PatternHeader {
  int64_t rows = 0;
  int64_t cols = 0;
  bool torus = false;
};
bool ReadPatternHeader(const std::string& text, PatternHeader* header);

// A pattern file as zelca-batch reads it for a universe of rows by cols
// (up to the size limit that universe sets); FileError with its reason.
std::string ReadPatternFile(const std::string& path, int64_t rows, int64_t cols);
// The beginning of a pattern file, enough for its header line (comments of
// any length a pattern file has room for before it); FileError.
std::string ReadPatternHead(const std::string& path);

// The universe of rows by cols with the pattern's cells, placed as
// zelca-batch places a pattern file. `where` names the input in the
// messages: "glider.rle" gives "glider.rle:3:7: reason", empty gives
// "3:7: reason" (BadInput). Warnings as for MakeStart.
core::Universe ReadPattern(const std::string& text, const std::string& where, int32_t rows, int32_t cols,
                           core::Topology topology, std::vector<std::string>* warnings);

// The universe as the RLE text zelca-batch writes, with the rule's Golly tag
// (a bounded plane's or a torus's).
std::string WritePattern(const core::Universe& u, int32_t rule);

// The rule's Golly rule file, as zelca-batch --golly-rule writes it
// (Zelca-<rule>.rule).
std::string GollyRuleText(int32_t rule);

// The names of atlas.csv's classes, in their order.
std::vector<std::string> AtlasClassNames();

// The rules of --rules TEXT ("A-B" or a comma list), ascending, each once;
// BadInput with zelca-atlas's message after "rules: ".
std::vector<uint16_t> ParseRuleList(const std::string& text);

struct AtlasRequest {
  std::vector<uint16_t> rules;  // ascending, each once
  int32_t rows = 158;
  int32_t cols = 158;
  core::Topology topology = core::Topology::kBounded;
  std::string start = "random";
  uint32_t seed = 1;
  // The seeds of an atlas run from several starts (empty: the seed's alone).
  std::vector<uint32_t> seeds;
  bool seeds_given = false;
  uint32_t generations = 1000;
  int threads = 1;
  bool measures = false;  // the measures beyond the classes
};

// The atlas zelca-atlas makes for the same options, as the text of its
// atlas.csv (rows in rule order). BadInput for options it refuses; FileError
// for a pattern file that cannot be read. The stop flag is looked at every
// few thousand generations; once it is set the call returns false (*csv is
// then incomplete). Warnings as for MakeStart.
bool RunAtlas(const AtlasRequest& request, const std::atomic<bool>* stop, std::string* csv,
              std::vector<std::string>* warnings);

// The earliest repeat of a rule's run from a universe within
// max_generations, found by the engine's cycle finder as the atlas finds
// it (exactly, in bounded memory): generation transient + period equals
// generation transient; on a torus up to the shift (dx, dy), the preferred
// one (0, 0 when bounded).
struct CycleFound {
  bool repeats = false;
  uint64_t transient = 0;
  uint64_t period = 0;
  int64_t dx = 0;
  int64_t dy = 0;
};
// The stop flag is looked at every few thousand generations; once it is set
// the call returns false (*found is then incomplete).
bool FindCycle(const core::Universe& u, uint16_t rule, uint64_t max_generations, const std::atomic<bool>* stop,
               CycleFound* found);
// The most generations a search takes (zelca-atlas's --generations bound).
uint64_t MaxCycleGenerations();

// The text of an atlas.csv or a part file (at most 1 GB); FileError when it
// cannot be read, BadInput when it is larger.
std::string ReadAtlasText(const std::string& path);

// The number of processors this process may run on (zelca-atlas's default threads).
int UsableCores();

}  // namespace zelca::python
