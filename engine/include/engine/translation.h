#pragma once
// Translations of a torus universe (engine/universe.h): a universe moved by
// a shift of whole cells (the cells wrapping at the edges), the shift that
// makes one universe another, and a key that does not change when a
// universe is moved.
//
// Shift convention: dx columns (positive to the right) and dy rows (positive
// downwards), each in (-size/2, size/2] (integer halves: -1 < dx <= 0 for one
// column, 0 <= dx <= 1 for two). The universe u moved by (dx, dy) is the
// universe m with m(v, h) == u(v - dy, h - dx), the indices taken modulo the
// rows and the columns.
#include <cstdint>
#include <vector>

#include "engine/universe.h"

namespace zelca::core {

struct Shift {
  int32_t dx = 0;
  int32_t dy = 0;
  bool operator==(const Shift&) const = default;
};

// The shift (dx, dy) of any whole numbers brought into the ranges above for
// a universe of rows by cols.
Shift NormalShift(int64_t dx, int64_t dy, int32_t rows, int32_t cols);

// Whether a shift is preferred to another when both fit: the zero shift
// first, then the smaller |dx| + |dy|, then the smaller dy, then the smaller dx.
bool PreferredShift(const Shift& a, const Shift& b);

// `from` moved by `shift` into *to (same size and topology; a bounded
// universe is moved the same way, its cells wrapping).
void Translate(const Universe& from, const Shift& shift, Universe* to);

// Keeps the working space of the matching and the key between calls; one a
// thread.
class ShiftMatcher {
 public:
  // Whether `to` is `from` moved by some shift; *shift (when given) is the
  // preferred one of all that fit (PreferredShift). On a bounded universe
  // only the zero shift is looked for: the same as from == to. Universes of
  // different sizes or topologies never match.
  bool Match(const Universe& from, const Universe& to, Shift* shift = nullptr);

  // A key that is the same for a torus universe and every universe moved
  // from it (and differs otherwise, up to rare collisions: it only proposes,
  // Match decides). Of a bounded universe: its Hash(). It is made of marks
  // of the rows (their live counts) and of the columns (counts modulo 4,
  // and whether any cell is live), whose windows of 8 in a row give anchors
  // that move with the universe (the windows hashing highest); from each
  // pair of anchors, when they are few, the cells are read and the least
  // hash kept (finer marks are made where the anchors are many).
  uint64_t Key(const Universe& u);

 private:
  std::vector<uint32_t> rows_a_, rows_b_, cols_a_, cols_b_;
  std::vector<int32_t> fail_, row_anchors_, col_anchors_;
  std::vector<uint64_t> row_, planes_, pairs_, seq_;
  std::vector<uint8_t> dy_ok_, dx_ok_;
  std::vector<int32_t> dys_;
};

}  // namespace zelca::core
