#pragma once
// The video BIOS services reached through int86(0x10, ...): text-screen
// scrolling, cursor shape, palette registers and the user font load.
#include "platform/regs.h"

namespace zelca::platform {
void video_bios(REGS* in, REGS* out, SREGS* segregs);
}  // namespace zelca::platform
