#pragma once
// Universe files of the batch runner: run-length encoded patterns (read and
// written, in the form Golly reads) and plain bitmaps (written), on a
// universe value (engine/universe.h) of any size, bounded or torus. The
// desktop engine's generation grid (`Gen`, at most 158 by 158, bounded) is
// read and written through the same code for the callers that still hold
// one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
//
// On a universe value the size and the topology are the universe's. A torus
// tag of ours (":T<cols>,<rows>") is read only onto a torus universe, where
// it places the pattern as a plane does (a torus larger than the universe is
// refused); on a bounded universe it is refused. Under a torus tag every cell
// is inside, so a '.' anywhere is named. The reader takes time linear in the
// text and the universe's rows, whatever the run counts, and allocates one
// row of words, never a cell at a time.
bool ReadRle(const std::string& text, core::Universe* u, PatternError* error,
             std::vector<PatternError>* warnings = nullptr);
// The same onto the bounded universe rows by cols of a generation grid.
bool ReadRle(const std::string& text, int rows, int cols, Gen* g, PatternError* error,
             std::vector<PatternError>* warnings = nullptr);

// The size an RLE pattern's header line gives (columns x, rows y; under one
// of our Golly rules with a bounded plane or a torus, its size), for a reader
// that fits the universe to the pattern; false without a header line
// (comment lines before it are skipped). Numbers above 2^30 read as 2^30.
bool RleHeaderSize(const std::string& text, int* cols, int* rows);

// Where a writer puts its text, a piece at a time (pieces of about 64 KiB),
// so that a universe of any size is written without its whole text in memory.
using TextSink = std::function<void(const std::string& piece)>;

// The universe (rows by cols from cell (0, 0)) as an RLE pattern that Golly
// opens with our rule file: "#CXRLE Pos=<x>,<y>" (the plane's top-left
// cell), the header "x = <cols>, y = <rows>, rule = Zelca-<rule>:P<cols>,<rows>",
// then the cells' states (golly_rule.h) as runs of '.', 'A', 'B' and 'C';
// lines of at most 70 characters, trailing '.' cells of a row and trailing
// empty rows dropped. A torus is written with the tag
// "Zelca-<rule>:T<cols>,<rows>" and every cell 'A' (dead) or 'B' (live).
void WriteRle(const core::Universe& u, int32_t rule, const TextSink& sink);
std::string WriteRle(const core::Universe& u, int32_t rule);
// The bounded universe rows by cols of a generation grid.
std::string WriteRle(const Gen& g, int rows, int cols, int32_t rule);

// The universe as a plain bitmap (P1): 1 for a live cell, one row per line.
void WritePbm(const core::Universe& u, const TextSink& sink);
std::string WritePbm(const core::Universe& u);
std::string WritePbm(const Gen& g, int rows, int cols);

}  // namespace zelca::common
