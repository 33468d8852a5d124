#pragma once
// Universe files of the batch runner: run-length encoded patterns (read and
// written) and plain bitmaps (written).
#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace zelca::batch {

// Where and why a pattern could not be read; line and column count from 1.
struct PatternError {
  int line = 0;
  int column = 0;
  std::string message;
};

// Sets the live cells of an RLE pattern in g, its top-left cell at (0, 0); the
// caller has cleared the universe. Accepts '#' comment lines, the header line
// "x = <columns>, y = <rows>[, rule = <anything>]" (optional), runs of 'b'
// (dead) and 'o' (live), '$' (end of row) and '!' (end). A pattern larger
// than rows by cols, or any cell beyond them, is an error. Returns false and
// fills *error on failure; g may then hold part of the pattern.
bool ReadRle(const std::string& text, int rows, int cols, Gen* g, PatternError* error);

// The size an RLE pattern's header line gives (columns x, rows y), for a
// reader that fits the universe to the pattern; false without a header line
// (comment lines before it are skipped). Numbers above 2^30 read as 2^30.
bool RleHeaderSize(const std::string& text, int* cols, int* rows);

// The universe (rows by cols from cell (0, 0)) as an RLE pattern with the
// header "x = <cols>, y = <rows>, rule = W4N<rule>", lines of at most 70
// characters, trailing dead cells of a row and trailing empty rows dropped.
std::string WriteRle(const Gen& g, int rows, int cols, int32_t rule);

// The universe as a plain bitmap (P1): 1 for a live cell, one row per line.
std::string WritePbm(const Gen& g, int rows, int cols);

}  // namespace zelca::batch
