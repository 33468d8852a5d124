// The mouse driver calls over software interrupt 0x33.
#include "int1_3/mouse.h"

namespace zelca {

REGS regs;
REGS regs2;
SREGS sregs;

namespace {

// The box test of MOUSE_IN_BOX and IN_MOUSE on the position in regs2: the
// position divided by RAPP (unsigned), plus one, within the box, bounds
// included. A RAPP of 0 counts as 1.
bool in_box(int x1, int y1, int x2, int y2, int RAPP) {
  const unsigned rapp = RAPP == 0 ? 1u : static_cast<unsigned>(RAPP);
  const long sx = static_cast<long>(regs2.x.cx / rapp) + 1;
  const long sy = static_cast<long>(regs2.x.dx / rapp) + 1;
  return sx >= x1 && sx <= x2 && sy >= y1 && sy <= y2;
}

}  // namespace

void MOUSEINT(int AX) {
  regs.x.ax = static_cast<uint16_t>(AX);
  int86(0x33, &regs, &regs2);
}

int INIT_MOUSE() {
  MOUSEINT(0);
  return regs2.x.bx == 0 ? 1 : 0;
}

void MOUSECURSOR(int CursoreOn_Off) { MOUSEINT(CursoreOn_Off == 1 ? 1 : 2); }

int MOUSE_PRESSED(int tasto) {
  regs.x.bx = static_cast<uint16_t>(tasto);
  MOUSEINT(5);
  return regs2.x.bx != 0 ? 1 : 0;
}

int MOUSE_RELEASED(int tasto) {
  regs.x.bx = static_cast<uint16_t>(tasto);
  MOUSEINT(6);
  return regs2.x.bx != 0 ? 1 : 0;
}

void MOUSE_LIMITS(int x1, int y1, int x2, int y2) {
  regs.x.cx = static_cast<uint16_t>(x1);
  regs.x.dx = static_cast<uint16_t>(x2);
  MOUSEINT(7);
  regs.x.cx = static_cast<uint16_t>(y1);
  regs.x.dx = static_cast<uint16_t>(y2);
  MOUSEINT(8);
}

void SET_MOUSE_POS(int x, int y) {
  regs.x.cx = static_cast<uint16_t>(x);
  regs.x.dx = static_cast<uint16_t>(y);
  MOUSEINT(4);
}

void MOUSPEED(int h_ratio, int v_ratio) {
  regs.x.cx = static_cast<uint16_t>(h_ratio);
  regs.x.dx = static_cast<uint16_t>(v_ratio);
  MOUSEINT(15);
}

// The driver's cx and dx as the signed 16-bit coordinates they are, so a
// range set to negative coordinates gives the pointer back there.
pointtype MOUSEPOS() {
  MOUSEINT(3);
  return pointtype{static_cast<int16_t>(regs2.x.cx), static_cast<int16_t>(regs2.x.dx)};
}

int MOUSE_IN_BOX(int x1, int y1, int x2, int y2, int RAPP) {
  MOUSEINT(3);
  return in_box(x1, y1, x2, y2, RAPP) ? 1 : 0;
}

int IN_MOUSE(int x1, int y1, int x2, int y2, int RAPP) {
  regs.x.ax = 3;
  int86(0x33, &regs, &regs2);
  if (!in_box(x1, y1, x2, y2, RAPP)) return -1;
  return static_cast<int>(regs2.x.bx) - 1;
}

}  // namespace zelca
