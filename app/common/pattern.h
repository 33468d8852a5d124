#pragma once
// Universe files of the batch runner: run-length encoded patterns (read and
// written, in the form Golly reads) and plain bitmaps (written).
#include <cstdint>
#include <string>
#include <vector>

#include "common/golly_rule.h"
#include "engine/engine.h"
#include "engine/universe.h"

namespace zelca::common {

// Where and why a pattern could not be read; line and column count from 1.
struct PatternError {
  int line = 0;
  int column = 0;
  std::string message;
};

// Sets the live cells of an RLE pattern in g; the caller has cleared the
// universe. Accepts '#' comment lines, the header line
// "x = <columns>, y = <rows>[, rule = <rule>]" (optional), runs of cells,
// '$' (end of row) and '!' (end). Under any rule but ours the cells are 'b'
// (dead) and 'o' (live) and the pattern's top-left cell is cell (0, 0).
// Under one of our Golly rules (golly_rule.h) the cells are the rule file's
// states ('.' or 'b', 'A' or 'o', 'B', 'C'; 'B' and 'C' live), and with a
// bounded plane the pattern is placed as Golly places it on that plane, whose
// top-left cell is cell (0, 0): at "#CXRLE Pos=<x>,<y>" if given, else
// centred on the plane.
// Errors: a pattern larger than rows by cols, or any cell beyond them (beyond
// the plane, when there is one); a plane larger than the universe; a tag of
// ours that cannot be read onto the universe (a rule number above 65535, a
// torus, another topology, a plane without a positive size); a "Pos=" that
// cannot be read where it places the pattern; a Macrocell file. Returns
// false and fills *error on failure; g may then hold part of the pattern.
// What is read but may not be what the file meant is never silent: the first
// of each kind is added to *warnings (when given) with its line and column.
// Such are a row longer than the header's width or below its height (read
// as it stands when it fits: other programs' files can be sloppy there); a
// "Pos=" that cannot be read where none is used; under our rules, a '.'
// (state 0) inside the universe (read as dead) and a pattern of only 'b' and
// 'o' (dead states there, so no cell is live).
bool ReadRle(const std::string& text, int rows, int cols, Gen* g, PatternError* error,
             std::vector<PatternError>* warnings = nullptr);

// The same onto a universe value of any size (cleared by the caller), its
// size and topology the universe's own. On a torus a tag of our torus
// (":T<columns>,<rows>") is read as a plane is, placed on it as Golly places
// a pattern on its torus; every cell is inside (a '.' anywhere is a state-0
// cell); a bounded plane is an error there.
bool ReadRle(const std::string& text, core::Universe* u, PatternError* error,
             std::vector<PatternError>* warnings = nullptr);

// The size an RLE pattern's header line gives (columns x, rows y; under one
// of our Golly rules with a bounded plane, the plane's size), for a reader
// that fits the universe to the pattern; false without a header line
// (comment lines before it are skipped). Numbers above 2^30 read as 2^30.
// Under a torus tag of ours, the torus's size. When the header names one of
// our rules, *ours (if given) is its tag (plane, torus or neither).
bool RleHeaderSize(const std::string& text, int* cols, int* rows, GollyTag* ours = nullptr);

// The universe (rows by cols from cell (0, 0)) as an RLE pattern that Golly
// opens with our rule file: "#CXRLE Pos=<x>,<y>" (the plane's top-left
// cell), the header "x = <cols>, y = <rows>, rule = Zelca-<rule>:P<cols>,<rows>",
// then the cells' states (golly_rule.h) as runs of '.', 'A', 'B' and 'C';
// lines of at most 70 characters, trailing '.' cells of a row and trailing
// empty rows dropped.
std::string WriteRle(const Gen& g, int rows, int cols, int32_t rule);

// The same for a universe value of any size. A torus is written under
// "rule = Zelca-<rule>:T<cols>,<rows>" with every cell in state 1 (dead) or 2
// (live), none dropped: Golly computes every cell of its torus, and a
// state-0 cell there would stay dead for ever.
std::string WriteRle(const core::Universe& u, int32_t rule);

// The universe as a plain bitmap (P1): 1 for a live cell, one row per line.
std::string WritePbm(const Gen& g, int rows, int cols);

}  // namespace zelca::common
