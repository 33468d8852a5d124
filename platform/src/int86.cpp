#include "platform/regs.h"

#include "mouse_driver.h"
#include "runtime_internal.h"
#include "video_bios.h"

namespace zelca {

int int86x(int intno, REGS* in, REGS* out, SREGS* segregs) {
  switch (intno) {
    case 0x33:
      platform::rt::tick();
      platform::mouse_driver(*in, *out);
      break;
    case 0x10: platform::video_bios(in, out, segregs); break;
    default:
      *out = *in;  // no such service: the registers come back unchanged
      break;
  }
  return out->x.ax;
}

int int86(int intno, REGS* in, REGS* out) {
  SREGS segregs{};
  return int86x(intno, in, out, &segregs);
}

}  // namespace zelca
