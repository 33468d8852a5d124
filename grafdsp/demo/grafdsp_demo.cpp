// A one-screen tour of the interface toolkit: both colour schemes, every
// frame style and shadow code, a window, buttons in each look, a pop-up
// menu, a text field and both icons. Any key, or closing the window, ends it.
//
//   grafdsp-demo [--headless] [--script FILE] [--scale N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

#if defined(ZELCA_HAVE_SDL) && __has_include("platform/sdl_backend.h")
#include "platform/sdl_backend.h"
#define GRAFDSP_DEMO_WINDOW 1
#endif

namespace {

using namespace zelca;

const char* const kMenuItems[] = {"One cell", "Random cell", "All live", "Density 0.5", "Columns", "Drawn"};
constexpr int8_t kMenuSize = 6;

// The commands, in the order SELECTbutton numbers them.
const Gitem kCommands[] = {
    {16, 262, "Menu"}, {104, 262, "Scheme"}, {208, 262, "Text"}, {296, 262, "Alert"}, {392, 262, "Quit"},
};
constexpr int8_t kCommandCount = 5;
enum Command { kMenu = 1, kScheme, kText, kAlert, kQuit };

bool g_gray = false;
char g_field[80] = "cellular";
void* g_menu_block = nullptr;

void draw_text_field() {
  GText(16, 324, 0, "Text field:");
  setfillstyle(1, 1);
  bar(112 - 3, 324 - 2, 112 + 8 * 24, 324 + 11);
  setcolor(0);
  outtextxy(112, 324, g_field);
}

void draw_screen() {
  Win(0, 0, 640, 480, 2, 3, 1, "ZELCA interface toolkit", 0);

  // Frame styles, 0 to 5: 0 draws like 1 and 5 like 3.
  GText(16, 32, 1, "Frame styles");
  for (int k = 0; k <= 5; ++k) {
    const int16_t x = static_cast<int16_t>(16 + 50 * k);
    Cornice(x, 46, static_cast<int16_t>(x + 40), 76, static_cast<int8_t>(k));
    char label[4];
    std::snprintf(label, sizeof label, "%d", k);
    GText(static_cast<int16_t>(x + 17), 58, 0, label);
  }

  // Shadow codes 0 to 3.
  GText(16, 92, 1, "Shadow codes");
  Cornice(14, 104, 318, 156, 4);
  GText(24, 112, 0, "0: black text");
  GText(24, 124, 1, "1: shadowed text");
  GText(24, 136, 2, "2: light text");
  GText(172, 112, 3, "3: dimmed text");
  GText(172, 124, 4, "4: like 0");

  // A window of its own, numbered because its body is colour 1.
  Win(336, 30, 624, 160, 1, 1, 3, "Window", 2);
  GText(352, 60, 0, "A window with a title bar,");
  GText(352, 74, 0, "a double border and a rule");
  GText(352, 88, 0, "above its bottom edge.");

  // Buttons in every look.
  GText(16, 176, 1, "Buttons");
  GENbutton(16, 196, "Normal", 101);
  GENbutton(130, 196, "Dimmed", 102);
  GENbutton(244, 196, "Pressed", 101);
  Cornice(244, 196, 244 + 88, 196 + 26, 4);
  Cornice(245, 197, 244 + 87, 196 + 25, 3);
  GText(244 + 17, 196 + 11, 3, "Pressed");

  GText(16, 244, 1, "Commands");
  for (int i = 0; i < kCommandCount; ++i) {
    const bool dimmed = i == kScheme - 1 && g_gray;
    GENbutton(kCommands[i].x, kCommands[i].y, kCommands[i].Gi, dimmed ? 102 : 101);
  }

  draw_text_field();

  // Both icons on a sunken panel.
  Cornice(464, 190, 624, 300, 4);
  GText(478, 200, 0, "Alert icons");
  Interroga(510, 254);
  Esclama(580, 254);

  BarraHelp("");
}

bool on_a_command(pointtype p) {
  for (int i = 0; i < kCommandCount; ++i) {
    const int w = static_cast<int>((std::strlen(kCommands[i].Gi) + 4) * 8);
    if (kCommands[i].y <= p.y && p.y <= kCommands[i].y + 30 && kCommands[i].x <= p.x && p.x <= kCommands[i].x + w) {
      return true;
    }
  }
  return false;
}

void show_alert() {
  Win(160, 150, 480, 330, 2, 3, 1, "Alert", 0);
  Esclama(210, 222);
  GText(248, 208, 0, "Something needs your");
  GText(248, 222, 0, "attention.");
  BarraHelp("Click Ok, or press the right button anywhere.");
  OKbutton(284, 262);
  draw_screen();
}

// Returns false when the demo should end.
bool serve(int8_t command) {
  char help[96];
  switch (command) {
    case kMenu: {
      BarraHelp("Choose an item; the right button or leaving the menu cancels.");
      // The menu opens around the pointer, its last item under it, as the
      // program's start menu does: the pointer starts inside the menu (which
      // leaving cancels), and moving up walks the items.
      const pointtype at = MOUSEPOS();
      const int x1 = std::min(std::max(at.x - 35, 0), 639 - 130);
      const int y1 = std::max(at.y - 14 * kMenuSize - 4, 17);
      const int8_t item =
          GetItemOpts(static_cast<int16_t>(x1), static_cast<int16_t>(y1), 130, kMenuItems, kMenuSize, &g_menu_block);
      if (item == 0) {
        BarraHelp("The menu was cancelled.");
      } else {
        std::snprintf(help, sizeof help, "You chose item %d: %s.", item, kMenuItems[item - 1]);
        BarraHelp(help);
      }
      return true;
    }
    case kScheme:
      g_gray = !g_gray;
      NewColorMenu(g_gray ? GrayMenu : GreenMenu);
      GENbutton(kCommands[1].x, kCommands[1].y, kCommands[1].Gi, g_gray ? 102 : 101);
      return true;
    case kText: {
      BarraHelp("Type a text; Enter keeps it, Escape cancels.");
      const char* text = XInput(112, 324, 1, 0, g_field, 24);
      std::snprintf(g_field, sizeof g_field, "%s", text);
      draw_text_field();
      std::snprintf(help, sizeof help, "You typed \"%s\".", g_field);
      BarraHelp(help);
      return true;
    }
    case kAlert: show_alert(); return true;
    default: return false;
  }
}

void run() {
  draw_screen();
  for (;;) {
    if (kbhit()) {
      getch();
      return;
    }
    if (IN_MOUSE(0, 0, 1024, 800, 1) == 0) {
      if (on_a_command(MOUSEPOS())) {
        if (!serve(SELECTbutton(kCommands, kCommandCount))) return;
      } else {
        while (!MOUSE_RELEASED(0)) {}
      }
    }
  }
}

int usage() {
  std::fprintf(stderr, "usage: grafdsp-demo [--headless] [--script FILE] [--scale N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zelca::platform::Config config;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      config.backend = zelca::platform::BackendKind::Headless;
    } else if (arg == "--script" && i + 1 < argc) {
      config.script_path = argv[++i];
    } else if (arg == "--scale" && i + 1 < argc) {
      config.scale = std::atoi(argv[++i]);
    } else {
      return usage();
    }
  }
#if defined(GRAFDSP_DEMO_WINDOW)
  zelca::platform::install_sdl_backend();
#endif
  std::string error;
  int exit_code = 1;
  if (!zelca::platform::start(config, &error, &exit_code)) {
    std::fprintf(stderr, "grafdsp-demo: %s\n", error.c_str());
    return exit_code != 0 ? exit_code : 1;
  }
  if (zelca::INIT_MOUSE() == 1) {
    std::printf("grafdsp-demo needs a mouse.\n");
  } else {
    zelca::registerbgidriver(zelca::egavga_driver);
    int driver = 9;
    int mode = 2;
    try {
      zelca::initgraph(&driver, &mode, "");
      zelca::MOUSE_LIMITS(0, 0, 639, 479);
      zelca::MOUSECURSOR(1);
      zelca::NewColorMenu(zelca::GreenMenu);
      run();
    } catch (const zelca::platform::QuitRequest&) {
      // The window was closed or the script ended.
    } catch (const zelca::platform::FatalError& fatal) {
      zelca::platform::stop();
      std::fflush(stdout);
      std::fprintf(stderr, "zelca: %s\n", fatal.message.c_str());
      return fatal.exit_code;
    }
    zelca::closegraph();
  }
  zelca::platform::stop();
  return 0;
}
