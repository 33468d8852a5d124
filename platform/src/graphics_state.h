#pragma once
// The drawing settings shared by the parts of the graphics library: shapes
// and images (graphics.cpp), text (graphics_text.cpp) and the stroked font
// (stroke_font.cpp).
#include <cstdint>

namespace zelca::platform {

struct GraphState {
  uint8_t color = 15;               // lines, outlines, text
  uint8_t fill_color = 15;          // bar, floodfill
  int fill_pattern = 1;             // 0 empty (background colour 0), otherwise solid
  int line_style = 0;               // 0 solid, 1 dotted, 2 centre, 3 dashed, 4 user
  uint16_t line_pattern = 0xFFFFu;  // bit 15 first, repeating along each line
  int thickness = 1;                // 1 or 3
  int hjust = 0;                    // 0 left, 1 centre, 2 right
  int vjust = 2;                    // 0 bottom, 1 centre, 2 top
  int font = 0;                     // 0 the 8x8 bitmap font, 1 the stroked font
  int direction = 0;                // 0 horizontal (the only direction drawn)
  int charsize = 1;                 // 1..10
  int cp_x = 0, cp_y = 0;           // current position (moveto, lineto)
};

extern GraphState g_graph;

// The colour bar and floodfill paint with.
inline uint8_t fill_paint() { return g_graph.fill_pattern == 0 ? uint8_t{0} : g_graph.fill_color; }

// A line in the given colour and 16-bit pattern (bit 15 at the first pixel),
// clipped to the screen; thick draws it three pixels wide.
void draw_line(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern, bool thick);

// The stroked font (font 1). Its glyphs are polylines on a grid that is
// 32 units high per cell; at size n one unit is n/4 pixels. Characters
// without a stroked glyph are drawn from the 8x8 bitmap font, scaled n times.
bool stroke_has_glyph(unsigned char ch);
int stroke_advance(unsigned char ch, int size);  // pixels, for a glyph it has
void stroke_draw(int x, int y, unsigned char ch, int size, uint8_t color);

}  // namespace zelca::platform
