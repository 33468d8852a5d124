// textmode and the console's text colours.
#include "console_state.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/screen.h"

namespace zelca {

namespace {
int g_text_color = 7;
int g_text_background = 0;
}  // namespace

void textmode(int) {
  // Any text mode ends graphics mode; the program only asks for 3 (80 columns, colour).
  if (platform::g_screen.open) closegraph();
}

void textcolor(int newcolor) { g_text_color = newcolor; }
void textbackground(int newcolor) { g_text_background = newcolor; }

namespace platform {
int console_text_color() { return g_text_color; }
int console_text_background() { return g_text_background; }
}  // namespace platform

}  // namespace zelca
