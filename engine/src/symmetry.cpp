// The symmetries of the square as 2x2 matrices on (row, column) offsets, and
// everything else derived from them: the neighbour permutation, the codes, the
// rule images, the class and the cell mapping.
#include "engine/symmetry.h"

namespace zelca {

namespace {

struct Matrix {
  int a, b;  // dv' = a*dv + b*dh
  int c, d;  // dh' = c*dv + d*dh
};

Matrix MatrixOf(Symmetry s) {
  switch (s) {
    case Symmetry::kIdentity: return {1, 0, 0, 1};
    case Symmetry::kRotate90: return {0, 1, -1, 0};  // right -> down, down -> left
    case Symmetry::kRotate180: return {-1, 0, 0, -1};
    case Symmetry::kRotate270: return {0, -1, 1, 0};
    case Symmetry::kMirrorColumns: return {1, 0, 0, -1};
    case Symmetry::kMirrorRows: return {-1, 0, 0, 1};
    case Symmetry::kMirrorDiagonal: return {0, 1, 1, 0};
    case Symmetry::kMirrorAntiDiagonal: return {0, -1, -1, 0};
  }
  return {1, 0, 0, 1};
}

}  // namespace

Offset MapOffset(Symmetry s, Offset o) {
  const Matrix m = MatrixOf(s);
  return {m.a * o.dv + m.b * o.dh, m.c * o.dv + m.d * o.dh};
}

std::array<int, 4> NeighbourPermutation(Symmetry s) {
  std::array<int, 4> perm{};
  for (int i = 0; i < 4; ++i) {
    const Offset image = MapOffset(s, kNeighbourOffsets[i]);
    for (int j = 0; j < 4; ++j) {
      if (kNeighbourOffsets[j] == image) perm[i] = j;
    }
  }
  return perm;
}

int MapCode(Symmetry s, int code) {
  const std::array<int, 4> perm = NeighbourPermutation(s);
  int out = 0;
  for (int i = 0; i < 4; ++i) {
    if ((code & kNeighbourWeights[i]) != 0) out |= kNeighbourWeights[perm[i]];
  }
  return out;
}

uint16_t MapRule(Symmetry s, uint16_t rule) {
  // The image of every code under every symmetry, made once: a rule's image
  // is then sixteen lookups (the atlas takes the class of every rule).
  struct Codes {
    uint8_t of[kSymmetryCount][16];
  };
  static const Codes codes = [] {
    Codes c{};
    for (int k = 0; k < kSymmetryCount; ++k)
      for (int n = 0; n < 16; ++n) c.of[k][n] = static_cast<uint8_t>(MapCode(kSymmetries[k], n));
    return c;
  }();
  const uint8_t* image = codes.of[static_cast<int>(s)];
  // Entry n of a rule is bit 15 - n of its number.
  unsigned out = 0;
  for (int n = 0; n < 16; ++n) {
    if ((rule >> (15 - n)) & 1u) out |= 1u << (15 - image[n]);
  }
  return static_cast<uint16_t>(out);
}

uint16_t SymmetryClass(uint16_t rule) {
  uint16_t least = rule;
  for (Symmetry s : kSymmetries) {
    const uint16_t image = MapRule(s, rule);
    if (image < least) least = image;
  }
  return least;
}

bool IsOwnMirror(uint16_t rule) { return MapRule(Symmetry::kMirrorColumns, rule) == rule; }

bool SwapsSides(Symmetry s) { return MatrixOf(s).a == 0; }

void MapCell(Symmetry s, int rows, int cols, int v, int h, int* v_out, int* h_out) {
  // Doubled offsets from the centre of the universe, so that even and odd
  // sizes both map onto whole cells.
  const Offset c = MapOffset(s, {2 * v - (rows - 1), 2 * h - (cols - 1)});
  const int rows2 = SwapsSides(s) ? cols : rows;
  const int cols2 = SwapsSides(s) ? rows : cols;
  *v_out = (c.dv + rows2 - 1) / 2;
  *h_out = (c.dh + cols2 - 1) / 2;
}

}  // namespace zelca
