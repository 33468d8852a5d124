// A small text-mode program over the text-mode services: framed windows
// with shadows, coloured text, the date and time, scrolling, a beep, and the
// keys it reads. s scrolls rows 1 to 23 up, d down; c shows or hides the text
// cursor; Escape or q ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "int1_3/int1_3.h"
#include "platform/speaker_clock.h"
#include "platform/textscreen.h"

namespace {

using namespace zelca;

// Row 25 of the screen: what the last key was.
void status(const char* text) {
  Dirscreen(1, 25, 80, 25, Calcattr(3, 0) + ' ');
  Wrtd(2, 25, 3, 0, text);
}

void draw() {
  Dirscreen(1, 1, 80, 24, Calcattr(1, 9) + 0xB1);  // a shaded desktop
  Xwin(3, 2, 40, 11, 1, 14, 8, 2);
  Wrtd(5, 3, 1, 15, "Text screen services");
  Wrtd(5, 5, 2, 15, "Xwin: double frame, shadow");
  Wrtd(5, 6, 2, 14, "Wrtd: direct writes, cp437 \xEB \xED \xB0\xB1\xB2\xDB");
  Wrtd(5, 8, 2, 11, "s / d scroll up / down");
  Wrtd(5, 9, 2, 11, "c text cursor on / off");
  Wrtd(5, 10, 2, 11, "Escape or q ends");

  Xwin(45, 4, 76, 12, 4, 15, 8, 1);
  Wrtd(47, 5, 5, 14, "Block frame");
  if (char* date = GetSData()) {
    Wrtd(47, 7, 5, 15, "Date ");
    Wrtd(52, 7, 5, 15, date);
    std::free(date);
  }
  if (char* time = GetSTime()) {
    Wrtd(47, 8, 5, 15, "Time ");
    Wrtd(52, 8, 5, 15, time);
    std::free(time);
  }

  Xwin(10, 15, 70, 21, 0, 11, 8, 2);
  Wrtd(12, 17, 1, 15, "Press a key: letters, F1..F12, arrows");
  Wrtd(12, 19, 1, 10, "The key read shows in the bottom row.");
  Dirscreen(1, 24, 80, 24, Calcattr(0, 7) + ' ');
  status("ready");
}

}  // namespace

int main() {
#ifdef ZELCA_HAVE_SDL
  zelca::platform::install_sdl_audio();
#endif
  Restcol();
  CURSORE_OFF();
  draw();
  Beep(880, 60);
  bool cursor_on = false;
  for (;;) {
    int extended = 0;
    const char c = CodScan(&extended);
    const int code = static_cast<unsigned char>(c);
    if (!extended && (code == 27 || code == 'q')) break;
    char line[64];
    std::snprintf(line, sizeof line, "key %d %s", code, extended ? "extended" : "plain");
    if (!extended && code == 's') SCROLL(6);
    if (!extended && code == 'd') SCROLL(7);
    if (!extended && code == 'c') {
      cursor_on = !cursor_on;
      if (cursor_on) CURSORE_ON();
      else CURSORE_OFF();
    }
    status(line);
    Beep(440, 20);
  }
  CURSORE_ON();
  zelca::platform::text_screen_leave();
  std::printf("int1_3-demo: bye\n");
  return 0;
}
