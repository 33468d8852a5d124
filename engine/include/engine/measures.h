#pragma once
// Measures of universes (engine/universe.h) over the cells a step computes:
// the cells on which two universes differ, the farthest of them from a
// cell, and the histogram of the 2 by 2 blocks with its entropy. They read
// the packed rows word by word (XOR and popcount), never cell by cell.
//
// The computed cells: every cell of a torus; of a bounded universe its
// interior, rows 1..rows-2 and columns 1..cols-2 (none when it has fewer
// than 3 rows or columns): the border is never computed, so it is never
// measured.
#include <array>
#include <cstdint>

#include "engine/core_step.h"
#include "engine/universe.h"

namespace zelca::core {

// The number of computed cells.
int64_t ComputedCells(const Universe& u);

// The computed cells whose states differ in a and b. a and b have the same
// size and topology (std::invalid_argument otherwise). With a kernel: in
// that kernel's instruction set (vpopcntq for Kernel::kAvx512Popcnt, plain
// words for the others; std::invalid_argument when it is not available);
// without, with the selected one (core_step.h's SelectedKernel). Every
// kernel counts the same.
uint64_t DifferingCells(const Universe& a, const Universe& b);
uint64_t DifferingCells(const Universe& a, const Universe& b, Kernel kernel);

// The largest distance from cell (v0, h0) of a computed cell on which a and
// b differ: the Chebyshev distance max(|dv|, |dh|), on a torus each of dv
// and dh the shorter way round (at most rows / 2 and cols / 2). -1 when no
// computed cell differs. (v0, h0) lies in the universe (std::out_of_range
// otherwise); a and b as for DifferingCells.
int32_t FarthestDifference(const Universe& a, const Universe& b, int32_t v0, int32_t h0);

// The 2 by 2 blocks of a universe, each at its top left cell (v, h): the
// cells (v, h), (v, h + 1), (v + 1, h), (v + 1, h + 1), whose states make
// the block's pattern 8 * (v, h) + 4 * (v, h + 1) + 2 * (v + 1, h) +
// (v + 1, h + 1), 0 to 15. On a torus there is a block at every cell (the
// indices wrapping: rows * cols blocks; with one row or column the block
// takes that row or column twice); on a bounded universe at every cell
// whose block lies in the interior, v in 1..rows-3 and h in 1..cols-3
// (none with fewer than 4 rows or columns). counts[p]: the blocks of
// pattern p.
using BlockCounts = std::array<uint64_t, 16>;
BlockCounts BlockHistogram(const Universe& u);

// The Shannon entropy of the patterns' frequencies in bits, 0 to 4:
// -sum over the patterns of f log2 f, f = counts[p] / all blocks (0 when
// there are no blocks).
double BlockEntropy(const BlockCounts& counts);

}  // namespace zelca::core
