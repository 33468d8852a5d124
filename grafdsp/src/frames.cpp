// Frames, shadowed text, colour schemes, the help bar and windows: the
// lowest layer of the toolkit, which every screen is drawn from.
#include <cstdio>
#include <cstring>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"

namespace zelca {

const int16_t GreenMenu[12] = {0, 0, 0, 55, 63, 55, 31, 41, 31, 12, 28, 12};
const int16_t GrayMenu[12] = {0, 0, 0, 63, 63, 63, 43, 43, 43, 20, 20, 20};

const char* const default_msg = "Click a button to choose a command; any key ends the program.";

void Cornice(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t LUCE) {
  MOUSECURSOR(0);
  if (LUCE == 2 || LUCE == 4) {
    setfillstyle(1, 2);
    bar(x1, y1, x2, y2);
  }
  // Raised styles light the top and left edges; sunken ones the bottom and right.
  const int first = LUCE <= 2 ? 1 : 3;
  const int second = LUCE <= 2 ? 3 : 1;
  setcolor(first);
  line(x1, y2 - 1, x1, y1);
  line(x1, y1, x2, y1);
  setcolor(second);
  line(x1 + 1, y2, x2, y2);
  line(x2, y1 + 1, x2, y2);
  MOUSECURSOR(1);
}

void GText(int16_t x, int16_t y, int8_t ombra, const char* testo) {
  MOUSECURSOR(0);
  if (ombra == 1) {
    setcolor(1);
    outtextxy(x + 1, y + 1, testo);
    setcolor(0);
    outtextxy(x, y, testo);
  } else {
    int colour = 0;
    if (ombra == 2) colour = 1;
    if (ombra == 3) colour = 3;
    setcolor(colour);
    outtextxy(x, y, testo);
  }
  MOUSECURSOR(1);
}

void NewColorMenu(const int16_t* CTable) {
  for (int k = 0; k < 4; ++k) { setrgbpalette(k, CTable[3 * k], CTable[3 * k + 1], CTable[3 * k + 2]); }
}

void BarraHelp(const char* infbar) {
  Cornice(0, 463, 639, 479, 2);
  if (std::strcmp(infbar, "") == 0) {
    GText(5, 468, 0, default_msg);
  } else {
    GText(18, 468, 0, infbar);
  }
}

void Win(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int col, int coltit, int colbordo, const char* msg,
         int WINUM) {
  MOUSECURSOR(0);
  setfillstyle(1, col);
  bar(x1, y1, x2, y2);
  if (static_cast<int16_t>(y2 - y1) > 25) {
    setfillstyle(1, colbordo);
    bar(x1 + 5, y1 + 4, x2 - 5, y1 + 18);
    Cornice(static_cast<int16_t>(x1 + 5), static_cast<int16_t>(y1 + 4), static_cast<int16_t>(x2 - 5),
            static_cast<int16_t>(y1 + 18), 1);
  }
  Cornice(x1, y1, x2, y2, 1);
  Cornice(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(y1 + 1), static_cast<int16_t>(x2 - 1),
          static_cast<int16_t>(y2 - 1), 1);
  // The separator above the window's bottom edge, in the colour the last
  // outline left current.
  line(x1 + 3, y2 - 12, x2 - 2, y2 - 12);
  settextjustify(1, 1);
  // The title buffer holds 39 characters; a longer formatted title is cut.
  char title[40];
  if (col == 1) {
    std::snprintf(title, sizeof title, "%d - %s", WINUM, msg);
  } else {
    std::snprintf(title, sizeof title, "%s", msg);
  }
  const uint16_t need = static_cast<uint16_t>(std::strlen(msg) * 8 + 30);
  const uint16_t room = static_cast<uint16_t>(x2 - x1);
  if (need < room) {
    const int16_t width = static_cast<int16_t>(x2 - x1);
    GText(static_cast<int16_t>(x1 + width / 2), static_cast<int16_t>(y1 + 12), static_cast<int8_t>(coltit), title);
  }
  settextjustify(0, 2);
  MOUSECURSOR(1);
}

}  // namespace zelca
