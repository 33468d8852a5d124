#pragma once
// Register blocks for software-interrupt calls, and the calls themselves.
// Interrupt 0x33 reaches the mouse driver, 0x10 the video BIOS.
#include <cstdint>

namespace zelca {

struct WordRegisters {
  uint16_t ax, bx, cx, dx, si, di, cflag, flags;
  uint16_t bp;  // base pointer: the offset half of es:bp (the video BIOS's font load)
};
struct ByteRegisters {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  WordRegisters x;
  ByteRegisters h;
};
struct SREGS {
  uint16_t es, cs, ss, ds;
};

// Issues interrupt intno with the registers of *in; the registers after the
// call are written to *out (which may be the same block). Returns out->x.ax.
int int86(int intno, REGS* in, REGS* out);
int int86x(int intno, REGS* in, REGS* out, SREGS* segregs);

}  // namespace zelca
