// The one graphics screen and the palette it starts with.
#include <cstring>

#include "platform/screen.h"

namespace zelca::platform {

// The sixteen EGA/VGA default colours, in 6-bit components.
const uint8_t kDefaultPalette[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black, blue, green, cyan
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red, magenta, brown, light grey
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // dark grey, light blue, light green, light cyan
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},  // light red, light magenta, yellow, white
};

Screen g_screen;

namespace {
// A backend that presents before initgraph shows the default colours, not
// sixteen shades of black. Same translation unit as g_screen, so it runs
// after g_screen is constructed.
[[maybe_unused]] const bool g_palette_ready = [] {
  std::memcpy(g_screen.palette, kDefaultPalette, sizeof g_screen.palette);
  return true;
}();
}  // namespace

}  // namespace zelca::platform
