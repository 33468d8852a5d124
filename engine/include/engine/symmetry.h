#pragma once
// The eight rotations and reflections of the square and what they do to the
// neighbourhood, the rule number and the universe.
//
// A symmetry S maps a universe of rows x cols cells onto one of S's size
// (rows and columns swap for the quarter turns and the diagonal mirrors), and
// each neighbour direction onto another. The image of a rule under S is the
// rule whose run from S(start) is S(run of the rule from start) at every
// generation: its entry for a code n' is the rule's entry for the code n whose
// neighbours S moves onto those of n'. The dead border maps onto the dead
// border, so this holds for the automaton exactly, not only in the interior.
#include <array>
#include <cstdint>

namespace zelca {

// Directions are (row, column) offsets; rows grow downwards on the screen.
enum class Symmetry : uint8_t {
  kIdentity,
  kRotate90,  // a quarter turn clockwise on the screen
  kRotate180,
  kRotate270,       // a quarter turn anticlockwise
  kMirrorColumns,   // left and right exchanged (column h <-> cols-1-h)
  kMirrorRows,      // top and bottom exchanged (row v <-> rows-1-v)
  kMirrorDiagonal,  // the main diagonal fixed (row <-> column)
  kMirrorAntiDiagonal,
};
constexpr int kSymmetryCount = 8;
constexpr std::array<Symmetry, kSymmetryCount> kSymmetries = {
    Symmetry::kIdentity,      Symmetry::kRotate90,   Symmetry::kRotate180,      Symmetry::kRotate270,
    Symmetry::kMirrorColumns, Symmetry::kMirrorRows, Symmetry::kMirrorDiagonal, Symmetry::kMirrorAntiDiagonal,
};

// A (row, column) offset.
struct Offset {
  int dv = 0;
  int dh = 0;
  constexpr bool operator==(const Offset&) const = default;
};

// The four neighbours in weight order: UP1 (next row, weight 8), LF2
// (previous column, 4), RG3 (next column, 2), DW4 (previous row, 1).
constexpr std::array<Offset, 4> kNeighbourOffsets = {Offset{1, 0}, Offset{0, -1}, Offset{0, 1}, Offset{-1, 0}};
constexpr std::array<int, 4> kNeighbourWeights = {8, 4, 2, 1};

// The offset S makes of an offset (a 2x2 matrix of 0 and +-1).
Offset MapOffset(Symmetry s, Offset o);

// perm[i] = j: S carries neighbour i onto neighbour j (indices into
// kNeighbourOffsets). Derived from MapOffset.
std::array<int, 4> NeighbourPermutation(Symmetry s);

// The code of a neighbourhood after S: the state of neighbour i moves to
// neighbour perm[i]. code is 0..15.
int MapCode(Symmetry s, int code);

// The image of a rule under S (see the top of this file).
uint16_t MapRule(Symmetry s, uint16_t rule);

// The rule's symmetry class: the smallest rule number among its eight images.
uint16_t SymmetryClass(uint16_t rule);

// Whether the rule is its own left-right mirror image (kMirrorColumns).
bool IsOwnMirror(uint16_t rule);

// Whether S exchanges the numbers of rows and columns.
bool SwapsSides(Symmetry s);

// Where cell (v, h) of a universe of rows x cols lies after S, in the
// universe of S's size (cols x rows when SwapsSides(s)).
void MapCell(Symmetry s, int rows, int cols, int v, int h, int* v_out, int* h_out);

}  // namespace zelca
