#pragma once
// The mouse driver calls: small wrappers over software interrupt 0x33.
#include "platform/regs.h"

namespace zelca {

// A screen point, as MOUSEPOS returns it.
struct pointtype {
  int x, y;
};

// The module's register blocks: regs carries the values in, regs2 receives
// the values out; sregs serves the font loader.
extern REGS regs;
extern REGS regs2;
extern SREGS sregs;

void MOUSEINT(int AX);
int INIT_MOUSE();                     // 1: no mouse (zero buttons), else 0
void MOUSECURSOR(int CursoreOn_Off);  // 1 show, other values hide (counted)
int MOUSE_PRESSED(int tasto);         // 1 when button tasto was pressed since the last query
int MOUSE_RELEASED(int tasto);        // 1 when button tasto was released since the last query
void MOUSE_LIMITS(int x1, int y1, int x2, int y2);
void SET_MOUSE_POS(int x, int y);
void MOUSPEED(int h_ratio, int v_ratio);
pointtype MOUSEPOS();
int MOUSE_IN_BOX(int x1, int y1, int x2, int y2, int RAPP);
int IN_MOUSE(int x1, int y1, int x2, int y2, int RAPP);  // -1, or the button bits less one

}  // namespace zelca
