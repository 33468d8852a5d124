#include "video_bios.h"

namespace zelca::platform {
// Placeholder until the text screen lands: the call returns with the
// registers unchanged.
void video_bios(REGS* in, REGS* out, SREGS*) { *out = *in; }
}  // namespace zelca::platform
