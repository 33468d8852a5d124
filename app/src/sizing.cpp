// The universe sizing dialog: a rubber-band rectangle dragged out from the
// viewport's corner, with a readout of its size in the help bar.
#include <cstdio>

#include "app.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"

namespace zelca {

namespace {
constexpr int ox = 460;  // the viewport's origin
constexpr int oy = 60;
}  // namespace

void OutCoord(int16_t x, int16_t y, int16_t xc, int16_t yc) {
  Cornice(x, static_cast<int16_t>(y - 2), static_cast<int16_t>(x + 70), static_cast<int16_t>(y + 8), 2);
  // Two numbers of up to three digits joined by a comma: at most 7 characters.
  char cvx[8];
  FormatText(cvx, sizeof cvx, "%d,%d", xc, yc);
  GText(static_cast<int16_t>(x + 3), y, 4, cvx);
}

int8_t GetSpace(int16_t* nv, int16_t* nh) {
  int8_t ok = 0;
  pointtype FINE;
  BarraHelp("Window sizing.                         Delta: \xEBx,\xEBy");
  MOUSECURSOR(0);
  setfillstyle(1, 0);
  bar(ox, oy, ox + MAXH, oy + MAXV);
  MOUSECURSOR(1);
  MOUSE_LIMITS(ox, oy, ox + MAXH, oy + MAXV);
  SET_MOUSE_POS(ox + DH, oy + DV);
  // Only presses made in the dialog count: neither the click on "Window" nor
  // a right click that stopped the run before it ends or cancels it.
  MOUSE_PRESSED(0);
  MOUSE_PRESSED(1);
  while (!MOUSE_PRESSED(0)) {
    FINE = MOUSEPOS();
    setlinestyle(3, 1, 1);
    setcolor(1);
    MOUSECURSOR(0);
    rectangle(ox, oy, FINE.x, FINE.y);
    MOUSECURSOR(1);
    setlinestyle(0, 1, 1);
    pointtype at = MOUSEPOS();
    *nh = static_cast<int16_t>(at.x - ox);
    *nv = static_cast<int16_t>(at.y - oy);
    WAIT_MOUSE();
    setcolor(0);
    MOUSECURSOR(0);
    rectangle(ox, oy, FINE.x, FINE.y);
    MOUSECURSOR(1);
    at = MOUSEPOS();
    OutCoord(432, 468, static_cast<int16_t>(at.x - ox), static_cast<int16_t>(at.y - oy));
    if (MOUSE_PRESSED(1)) ok = -1;
  }
  if (ok == -1) {
    BarraHelp("The old dimension is kept...");
  } else if (*nv < 1 || *nh < 1) {
    // The top row or the left column of the sizing area offers no rows or no
    // columns; the universe needs at least one of each.
    if (*nv < 1) *nv = 1;
    if (*nh < 1) *nh = 1;
    char msg[80];
    std::snprintf(msg, sizeof msg, "The universe needs at least 1 row and 1 column: size raised to %dx%d.", *nv, *nh);
    BarraHelp(msg);
  }
  MOUSE_LIMITS(0, 0, 639, 460);
  MOUSECURSOR(0);
  setfillstyle(1, 2);
  bar(450, 50, ox + MAXH + 10, oy + MAXV + 30);
  MOUSECURSOR(1);
  WaitButtonsUp();
  return ok;
}

}  // namespace zelca
