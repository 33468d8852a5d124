// Checks of the 8x8 screen font: the properties that text and boxes drawn
// with it depend on.
#include "font8x8.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace zelca::platform {
namespace {

using Glyph = std::array<uint8_t, 8>;

Glyph glyph(int code) {
  Glyph g{};
  for (int r = 0; r < 8; ++r) g[r] = kFont8x8[code][r];
  return g;
}

bool pixel(int code, int row, int col) { return (kFont8x8[code][row] & (0x80 >> col)) != 0; }

int pixel_count(int code) {
  int n = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) n += pixel(code, r, c) ? 1 : 0;
  return n;
}

std::string hex(int code) {
  static const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[code >> 4] + digits[code & 15];
}

bool is_blank_code(int code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

// Codes whose glyphs fill the whole cell so that they tile or join: the
// inverse pictographs, the shades, the box-drawing characters and the blocks.
bool spans_cell(int code) { return code == 0x08 || code == 0x0A || (code >= 0xB0 && code <= 0xDF); }

bool is_descender(int code) { return code == 'g' || code == 'j' || code == 'p' || code == 'q' || code == 'y'; }

TEST(Font, BlankCodesAreBlankAndFullBlockIsFull) {
  for (int code : {0x00, 0x20, 0xFF}) EXPECT_EQ(pixel_count(code), 0) << hex(code);
  EXPECT_EQ(pixel_count(0xDB), 64);
}

TEST(Font, HalfBlocksSplitTheCellExactly) {
  // lower/upper and left/right halves: disjoint, together the full cell.
  for (auto [a, b] : {std::pair{0xDC, 0xDF}, std::pair{0xDD, 0xDE}}) {
    EXPECT_EQ(pixel_count(a), 32) << hex(a);
    EXPECT_EQ(pixel_count(b), 32) << hex(b);
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(kFont8x8[a][r] & kFont8x8[b][r], 0) << hex(a) << " row " << r;
      EXPECT_EQ(kFont8x8[a][r] | kFont8x8[b][r], 0xFF) << hex(a) << " row " << r;
    }
  }
}

TEST(Font, ShadesGetDarkerInOrder) {
  const int light = pixel_count(0xB0), medium = pixel_count(0xB1), dark = pixel_count(0xB2);
  EXPECT_GT(light, 0);
  EXPECT_LT(light, medium);
  EXPECT_LT(medium, dark);
  EXPECT_LT(dark, 64);
}

TEST(Font, EveryNonBlankGlyphIsDrawnAndDistinct) {
  // Two codes with the same glyph (a pasted glyph left unedited) or an
  // empty glyph would make texts unreadable; only the three blanks agree.
  for (int a = 0; a < 256; ++a) {
    if (is_blank_code(a)) continue;
    EXPECT_GT(pixel_count(a), 0) << hex(a) << " is empty";
    for (int b = a + 1; b < 256; ++b) {
      if (is_blank_code(b)) continue;
      EXPECT_NE(glyph(a), glyph(b)) << hex(a) << " and " << hex(b) << " look the same";
    }
  }
}

TEST(Font, GlyphsKeepTheGapColumnClear) {
  // Characters drawn 8 pixels apart keep a one-pixel gap; only the glyphs
  // that are meant to join their neighbours reach column 7.
  for (int code = 0; code < 256; ++code) {
    if (spans_cell(code)) continue;
    for (int r = 0; r < 8; ++r) EXPECT_FALSE(pixel(code, r, 7)) << hex(code) << " row " << r;
  }
}

TEST(Font, LettersAndDigitsStayAboveTheBottomRowExceptDescenders) {
  for (int code = 0x20; code < 0x7F; ++code) {
    const bool alnum = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (!alnum) continue;
    bool bottom = false;
    for (int c = 0; c < 8; ++c) bottom = bottom || pixel(code, 7, c);
    EXPECT_EQ(bottom, is_descender(code)) << "'" << static_cast<char>(code) << "'";
  }
}

TEST(Font, CapitalsAndDigitsUseTheFullHeight) {
  // Capitals and digits start on row 0 and end on row 6, so a line of them
  // has one height.
  for (int code = 0x20; code < 0x7F; ++code) {
    if (!((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))) continue;
    EXPECT_NE(kFont8x8[code][0], 0) << static_cast<char>(code);
    EXPECT_NE(kFont8x8[code][6], 0) << static_cast<char>(code);
  }
}

// The way a box-drawing glyph meets one edge of its cell: the pixels along
// that edge.
enum class Edge { kNone, kSingle, kDouble, kOther };

Edge classify(uint8_t edge_bits) {
  // Bit i (from the left or the top) of the edge; lines sit at 3 (single)
  // and at 2 and 4 (double).
  if (edge_bits == 0) return Edge::kNone;
  if (edge_bits == (0x80 >> 3)) return Edge::kSingle;
  if (edge_bits == ((0x80 >> 2) | (0x80 >> 4))) return Edge::kDouble;
  return Edge::kOther;
}

uint8_t column_bits(int code, int col) {
  uint8_t bits = 0;
  for (int r = 0; r < 8; ++r)
    if (pixel(code, r, col)) bits |= static_cast<uint8_t>(0x80 >> r);
  return bits;
}

struct Arms {
  Edge up, down, left, right;
};

Arms arms_of(int code) {
  return {classify(kFont8x8[code][0]), classify(kFont8x8[code][7]), classify(column_bits(code, 0)),
          classify(column_bits(code, 7))};
}

TEST(Font, BoxDrawingEdgesAreSingleDoubleOrNothing) {
  // With every edge in one of three forms, any two box glyphs whose arms
  // agree join seamlessly, whichever pair they are.
  for (int code = 0xB3; code <= 0xDA; ++code) {
    const Arms a = arms_of(code);
    int arms = 0;
    for (Edge e : {a.up, a.down, a.left, a.right}) {
      EXPECT_NE(e, Edge::kOther) << hex(code);
      arms += e != Edge::kNone ? 1 : 0;
    }
    EXPECT_GE(arms, 2) << hex(code);
  }
}

TEST(Font, BoxDrawingArmsMatchTheirCharacters) {
  using E = Edge;
  struct Case {
    int code;
    Arms arms;
  };
  const Case cases[] = {
      {0xC4, {E::kNone, E::kNone, E::kSingle, E::kSingle}},      // horizontal
      {0xB3, {E::kSingle, E::kSingle, E::kNone, E::kNone}},      // vertical
      {0xC5, {E::kSingle, E::kSingle, E::kSingle, E::kSingle}},  // cross
      {0xDA, {E::kNone, E::kSingle, E::kNone, E::kSingle}},      // down and right
      {0xD9, {E::kSingle, E::kNone, E::kSingle, E::kNone}},      // up and left
      {0xCD, {E::kNone, E::kNone, E::kDouble, E::kDouble}},      // double horizontal
      {0xBA, {E::kDouble, E::kDouble, E::kNone, E::kNone}},      // double vertical
      {0xCE, {E::kDouble, E::kDouble, E::kDouble, E::kDouble}},  // double cross
      {0xC9, {E::kNone, E::kDouble, E::kNone, E::kDouble}},      // double down and right
      {0xBC, {E::kDouble, E::kNone, E::kDouble, E::kNone}},      // double up and left
      {0xD1, {E::kNone, E::kSingle, E::kDouble, E::kDouble}},    // down single, horizontal double
      {0xD7, {E::kDouble, E::kDouble, E::kSingle, E::kSingle}},  // vertical double, horizontal single
      {0xB8, {E::kNone, E::kSingle, E::kDouble, E::kNone}},      // down single, left double
      {0xD6, {E::kNone, E::kDouble, E::kNone, E::kSingle}},      // down double, right single
  };
  for (const Case& c : cases) {
    const Arms a = arms_of(c.code);
    EXPECT_EQ(a.up, c.arms.up) << hex(c.code);
    EXPECT_EQ(a.down, c.arms.down) << hex(c.code);
    EXPECT_EQ(a.left, c.arms.left) << hex(c.code);
    EXPECT_EQ(a.right, c.arms.right) << hex(c.code);
  }
}

TEST(Font, HorizontalLinesRunUnbrokenAcrossCells) {
  // ─ next to ─ and ─ next to ┼: the right column of one meets the left
  // column of the next, and the line itself has no holes.
  EXPECT_EQ(column_bits(0xC4, 7), column_bits(0xC4, 0));
  EXPECT_EQ(column_bits(0xC4, 7), column_bits(0xC5, 0));
  EXPECT_EQ(column_bits(0xC5, 7), column_bits(0xC4, 0));
  EXPECT_EQ(column_bits(0xCD, 7), column_bits(0xCE, 0));
  for (int code : {0xC4, 0xCD}) {
    for (int r = 0; r < 8; ++r) {
      EXPECT_TRUE(kFont8x8[code][r] == 0 || kFont8x8[code][r] == 0xFF) << hex(code) << " row " << r;
    }
  }
}

TEST(Font, DeltaAndPhiDifferFromLookalikes) {
  // The desktop writes δ after "Delta:" and φ between digits: neither may be
  // mistaken for a letter or a digit.
  for (int code : {0xEB, 0xED}) {
    // 0 1 O o d b e, Φ Θ σ
    for (int other : {0x30, 0x31, 0x4F, 0x6F, 0x64, 0x62, 0x65, 0xE8, 0xE9, 0xE5}) {
      int differing = 0;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) differing += pixel(code, r, c) != pixel(other, r, c) ? 1 : 0;
      EXPECT_GE(differing, 4) << hex(code) << " vs " << hex(other);
    }
  }
}

}  // namespace
}  // namespace zelca::platform
