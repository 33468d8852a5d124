#pragma once
// The graphics library the program draws through: a 640 by 480, 16-colour
// screen with a current colour, fill, line style, text style and justification.
// Every operation clips to the screen; both corners of a bar or rectangle and
// both end points of a line are drawn.
#include <cstdint>

#include "platform/screen.h"

namespace zelca {

// The in-memory EGA/VGA driver that registerbgidriver takes (no file is read).
void egavga_driver();
int registerbgidriver(void (*driver)());

// Driver 9 (VGA), mode 2 (640 by 480, 16 colours). Opens the screen: on the
// window backend this opens the window. Clears the screen to colour 0 and
// resets every drawing setting and the palette.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();  // 0 after a successful initgraph
void closegraph();

void setcolor(int color);
int getcolor();
void setfillstyle(int pattern, int color);                           // pattern 1: solid
void setlinestyle(int linestyle, unsigned upattern, int thickness);  // 0 solid, 3 dashed
void settextjustify(int horiz, int vert);                            // (0, 2) left/top, (1, 1) centred
void settextstyle(int font, int direction, int charsize);            // (0,0,1) 8x8; (1,0,4) stroked
void setrgbpalette(int colornum, int red, int green, int blue);      // components 0..63

inline void putpixel(int x, int y, int color) {
  if (static_cast<unsigned>(x) < 640u && static_cast<unsigned>(y) < 480u) {
    uint8_t& p = platform::g_screen.px[y][x];
    const uint8_t c = static_cast<uint8_t>(color & 15);
    platform::g_screen.changes += (p != c);
    p = c;
  }
}
unsigned getpixel(int x, int y);  // 0 outside the screen

// Paints n cells of an automaton row as the pixels (x, y) to (x + n - 1, y):
// colour `on` where a cell holds exactly 1, colour `off` for any other value.
// The same pixels and the same count of changed pixels as n putpixel calls,
// clipped to the screen; returns the number of cells that hold 1.
int32_t putcells(int x, int y, const int8_t* cells, int n, int on, int off);

void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void floodfill(int x, int y, int border);

void outtextxy(int x, int y, const char* textstring);
int textwidth(const char* textstring);
int textheight(const char* textstring);

// Saved images: imagesize gives the bytes getimage needs for the rectangle,
// corners included, as a 16-bit count; 0 when the image does not fit in one.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);  // op 0: copy

int getmaxx();  // 639
int getmaxy();  // 479

}  // namespace zelca
