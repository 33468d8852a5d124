#pragma once
// The 8 by 8 bitmap font of the graphics screen: one glyph per code page 437
// code, 8 rows from the top, bit 7 of a row byte the leftmost pixel.
#include <cstdint>

namespace zelca::platform {
extern const uint8_t kFont8x8[256][8];
}  // namespace zelca::platform
