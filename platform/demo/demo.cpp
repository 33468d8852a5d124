// platform-demo: a test card of the platform alone. It draws the sixteen
// colours, a grid with corner markers, text, a filled circle; shows the
// mouse pointer and its position; marks every click with a cross (white for
// the left button, yellow for the right, light cyan for the middle) and
// prints "click X Y" (left), "click right X Y" or "click middle X Y"; ends
// on a key, printing "key N".
//
//   platform-demo [--headless] [--script FILE] [--scale N]
//
// Exit codes: 0 after a key, 1 when the window was closed (or the script
// ended), 2 for a bad command line or when the platform cannot start.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/regs.h"
#include "platform/runtime.h"
#ifdef ZELCA_HAVE_SDL
#include "platform/sdl_backend.h"
#endif

namespace {

using namespace zelca;

struct Mouse {
  int buttons = 0, x = 0, y = 0;
};

REGS mouse_call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  REGS r{};
  r.x.ax = function;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = dx;
  int86(0x33, &r, &r);
  return r;
}

Mouse read_mouse() {
  const REGS r = mouse_call(3);
  return {r.x.bx, r.x.cx, r.x.dx};
}

void draw_card() {
  // The sixteen colours as bars with their numbers.
  for (int i = 0; i < 16; ++i) {
    setfillstyle(1, i);
    bar(i * 40, 20, i * 40 + 39, 99);
    char label[4];
    std::snprintf(label, sizeof label, "%d", i);
    setcolor(i == 0 || i == 1 || i == 4 || i == 5 || i == 6 || i == 8 ? 15 : 0);
    outtextxy(i * 40 + 4, 24, label);
  }
  // A grid on the left half of the lower part.
  setcolor(8);
  for (int x = 0; x <= 320; x += 20) line(x, 120, x, 479);
  for (int y = 120; y <= 479; y += 20) line(0, y, 320, y);
  // The screen's edge, and a marker in each corner (the corner pixel included).
  setcolor(7);
  rectangle(0, 0, 639, 479);
  setfillstyle(1, 14);
  bar(0, 0, 4, 4);
  bar(635, 0, 639, 4);
  bar(0, 475, 4, 479);
  bar(635, 475, 639, 479);
  // Text in the 8 by 8 font.
  setcolor(15);
  outtextxy(8, 104, "ZELCA platform test card");
  // A circle, filled inside.
  setcolor(11);
  circle(480, 280, 80);
  setfillstyle(1, 4);
  floodfill(480, 280, 11);
}

void show_position(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "x=%3d y=%3d", x, y);
  setfillstyle(1, 0);
  bar(400, 400, 400 + 8 * 12, 407);
  setcolor(15);
  outtextxy(400, 400, text);
}

// The driver's button bits: 0 left, 1 right, 2 middle.
void mark_click(int button, int x, int y) {
  static const int kColour[3] = {15, 14, 11};
  static const char* const kName[3] = {"", "right ", "middle "};
  setcolor(kColour[button]);
  line(x - 3, y, x + 3, y);
  line(x, y - 3, x, y + 3);
  std::printf("click %s%d %d\n", kName[button], x, y);
  std::fflush(stdout);
}

int usage() {
  std::fprintf(stderr, "usage: platform-demo [--headless] [--script FILE] [--scale N]\n");
  return 2;
}

int run() {
  // The mouse is asked for first, in text mode, as the program does.
  if (mouse_call(0).x.bx == 0) {
    std::printf("no mouse\n");
    return 0;
  }
  int driver = 9, mode = 2;
  registerbgidriver(egavga_driver);
  initgraph(&driver, &mode, "");
  draw_card();
  mouse_call(7, 0, 0, 639);
  mouse_call(8, 0, 0, 479);
  // The pointer starts at a place of the program's choosing (the host's
  // pointer is moved there too).
  mouse_call(4, 0, 200, 150);
  mouse_call(1);

  // Nothing seen yet: the first query shows the position (and a button
  // already down counts as a press).
  Mouse last{0, -1, -1};
  for (;;) {
    const Mouse m = read_mouse();
    if (m.x != last.x || m.y != last.y) show_position(m.x, m.y);
    // A press is a button seen down after it was seen up.
    for (int b = 0; b < 3; ++b)
      if ((m.buttons & (1 << b)) && !(last.buttons & (1 << b))) mark_click(b, m.x, m.y);
    last = m;
    if (kbhit()) {
      const int k = getch();
      if (k == 0) std::printf("key 0 %d\n", getch());
      else std::printf("key %d\n", k);
      std::fflush(stdout);
      textmode(3);
      return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::Config config;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      config.backend = platform::BackendKind::Headless;
    } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      config.backend = platform::BackendKind::Headless;
      config.script_path = argv[++i];
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || n < 0 || n > 16) return usage();
      config.scale = static_cast<int>(n);
    } else {
      return usage();
    }
  }
#ifdef ZELCA_HAVE_SDL
  platform::install_sdl_backend();
#endif
  std::string error;
  int exit_code = 0;
  if (!platform::start(config, &error, &exit_code)) {
    std::fprintf(stderr, "platform-demo: %s\n", error.c_str());
    return 2;
  }
  int code;
  try {
    code = run();
  } catch (const platform::QuitRequest&) {
    // The window was closed (or the script ended): stop() below closes the
    // screen; no query of the driver may follow.
    std::printf("quit\n");
    std::fflush(stdout);
    code = 1;
  } catch (const platform::FatalError& fatal) {
    platform::stop();
    std::fflush(stdout);
    std::fprintf(stderr, "zelca: %s\n", fatal.message.c_str());
    return fatal.exit_code;
  }
  platform::stop();
  return code;
}
