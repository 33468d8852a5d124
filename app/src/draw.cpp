// Drawing the start configuration cell by cell with the mouse.
#include "app.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"

namespace zelca {

int8_t DrawBit(Gen* ng) {
  int8_t ok = 0;
  BarraHelp("Draw the start configuration.  Left Click=1, Right Click=stop");
  GenNulla(ng);
  Out_gen(1, ng);
  MOUSE_LIMITS(460, 60, 459 + DH, 59 + DV);
  while (IN_MOUSE(0, 0, 640, 480, 1) != 1 && ok == 0) {
    if (IN_MOUSE(0, 0, 640, 480, 1) == 0) {
      const pointtype at = MOUSEPOS();
      MOUSECURSOR(0);
      putpixel(at.x, at.y, 1);
      MOUSECURSOR(1);
      // The limits keep the pointer on the universe's cells; the test keeps
      // the grid safe should a position ever lie outside them.
      const int v = at.y - 60;
      const int h = at.x - 460;
      if (v >= 0 && v < DV && h >= 0 && h < DH) ng->cell[v * kGenSide + h] = 1;
    }
    if (IN_MOUSE(0, 0, 640, 480, 1) == 1) ok = 1;
  }
  MOUSE_LIMITS(0, 0, 639, 460);
  WaitButtonsUp();
  return ok;
}

}  // namespace zelca
