// The program's life: options, the platform, the mouse check, the command
// line on the console, the desktop, the first run, the command loop over the
// desktop's eight buttons, and the farewell.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "app.h"
#include "cmdline/cmdline.h"
#include "options.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace zelca {

namespace {

// The start-up template of the desktop's buttons, in the order of S.
const Gitem kButtons[8] = {
    {10, 405, "W-"},
    {342, 405, "W+"},
    {5, 5, "Quit"},
    {402, 390, "New"},
    {14, 365, "Start gen >"},
    {304, 365, "Window"},
    {64, 405, "                              "},
    {402, 428, "Activate 65536 rules"},
};

// The program's state, as the start-up sequence and the command loop keep it.
struct State {
  Gen g[2];
  int32_t w_num = 31718;
  int16_t gen_t = 1;
  int16_t gent_hlp = 1;
  int16_t prob_hlp = 0;
  int16_t on65 = 0;
  int8_t item = 0;
  int16_t nv = 0, nh = 0;
  char buf[15] = {};
  int Drive = 9, Modo = 2;
  Gitem S[8];
  void* Menu = nullptr;
};

// Command 5: the start menus, then a run.
void StartMenus(State& st) {
  BarraHelp("Choose the initial configuration of the universe...");
  st.gent_hlp = st.gen_t;
  pointtype at = MOUSEPOS();
  st.gen_t =
      GetItemOpts(static_cast<int16_t>(at.x - 35), static_cast<int16_t>(st.S[4].y - 60), 130, MenuStart, 7, &st.Menu);
  if (st.gen_t == 5) {
    st.prob_hlp = prob;
    at = MOUSEPOS();
    prob = GetItemOpts(static_cast<int16_t>(at.x - 20), static_cast<int16_t>(at.y - 135), 70, MenuProb, 11, &st.Menu);
    if (prob == 0) prob = st.prob_hlp;
  }
  if (st.gen_t == 0) st.gen_t = st.gent_hlp;
  if (st.gen_t == 7) DrawBit(&st.g[0]);
  Itera(st.gen_t, st.w_num, wolf, st.g);
  // "Draw" holds for this one run; later runs use the type chosen before it.
  if (st.gen_t == 7) st.gen_t = st.gent_hlp;
}

// The command loop; returns when the program is to end.
void CommandLoop(State& st) {
  for (;;) {
    if (kbhit()) return;
    st.item = SELECTbutton(st.S, 8);
    switch (st.item) {
      case 1:  // "W-": the previous rule, from 0 round to max
        st.w_num = st.w_num - 1;
        if (st.w_num < 0) st.w_num = static_cast<int32_t>(max);
        PSlide(st.w_num);
        Itera(st.gen_t, st.w_num, wolf, st.g);
        break;
      case 2:  // "W+": the next rule, from max round to 0
        st.w_num = st.w_num + 1;
        if (static_cast<uint32_t>(st.w_num) > max) st.w_num = 0;
        PSlide(st.w_num);
        Itera(st.gen_t, st.w_num, wolf, st.g);
        break;
      case 3:  // "Quit"
        return;
      case 4:  // "New"
        Itera(st.gen_t, st.w_num, wolf, st.g);
        break;
      case 5:  // "Start gen >"
        StartMenus(st);
        break;
      case 6:  // "Window"
        st.nv = DV;
        st.nh = DH;
        if (GetSpace(&st.nv, &st.nh) >= 0) {
          DV = st.nv;
          DH = st.nh;
        }
        Itera(st.gen_t, st.w_num, wolf, st.g);
        break;
      case 7:  // the slider
        st.w_num = GetSlide(st.w_num);
        PSlide(st.w_num);
        Itera(st.gen_t, st.w_num, wolf, st.g);
        break;
      case 8:  // "Activate 65536 rules"
        st.on65 = static_cast<int16_t>(1 - st.on65);
        max = st.on65 == 1 ? 65535u : 32767u;
        GENbutton(st.S[7].x, st.S[7].y, st.S[7].Gi, static_cast<int8_t>(101 + st.on65));
        st.w_num = static_cast<int32_t>(static_cast<uint32_t>(st.w_num) % max);
        PSlide(st.w_num);
        Itera(st.gen_t, st.w_num, wolf, st.g);
        break;
      default: break;
    }
  }
}

// From the mouse check to the end of the command loop.
int Run(State& st, const Options& options) {
  for (int i = 0; i < 8; ++i) st.S[i] = kButtons[i];
  st.Drive = 9;
  st.Modo = 2;
  st.gen_t = 1;
  st.on65 = 0;
  st.Menu = nullptr;

  if (INIT_MOUSE() == 1) {
    std::printf("\nSorry, this program requires the MOUSE. Buy it, stingy!...");
    std::fflush(stdout);
    return 0;
  }

  const CmdLine cmd = ReadCmdLine(options.positional, options.have_rule ? options.rule : -1);
  DV = cmd.dv;
  DH = cmd.dh;
  st.w_num = cmd.rule;
  // A rule above 32767 (from --rule) starts with the 65536-rule range on, as
  // if "Activate 65536 rules" had been clicked.
  if (st.w_num > 32767) {
    st.on65 = 1;
    max = 65535u;
  }
  for (const std::string& line : cmd.messages) std::printf("%s", line.c_str());
  std::printf("%s", cmd.usage.c_str());
  std::fflush(stdout);
  getch();

  registerbgidriver(egavga_driver);
  initgraph(&st.Drive, &st.Modo, "");
  MOUSE_LIMITS(0, 0, 639, 479);
  MOUSECURSOR(1);
  Desk();
  for (int i = 0; i < 8; ++i)
    GENbutton(st.S[i].x, st.S[i].y, st.S[i].Gi, static_cast<int8_t>(i == 7 ? 101 + st.on65 : 101));
  std::snprintf(st.buf, sizeof st.buf, "%s", MenuStart[st.gen_t - 1]);
  Field(155, 366, 15, "Actual:", st.buf);
  Gen_wbit(st.w_num, wolf);
  PSlide(st.w_num);
  srand(options.have_seed ? options.seed : static_cast<uint32_t>(std::time(nullptr)));
  Itera(st.gen_t, st.w_num, wolf, st.g);
  CommandLoop(st);
  Saluti();
  return 1;
}

}  // namespace

void Saluti() {
  textmode(3);
  std::printf("Thank you for using ZELCA, see you...\n");
  std::printf("Comments and bug reports: the ZELCA project's issue tracker.\n");
  std::fflush(stdout);
}

int ZelcaMain(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "zelca: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", UsageText().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", kVersion);
    return 0;
  }

  platform::Config config;
  config.backend = options.headless ? platform::BackendKind::Headless : platform::BackendKind::Window;
  config.scale = options.scale;
  config.script_path = options.script;
  config.no_mouse = options.no_mouse;
  config.speed = options.speed;
  int exit_code = 1;
  if (!platform::start(config, &error, &exit_code)) {
    std::fprintf(stderr, "zelca: %s\n", error.c_str());
    return exit_code != 0 ? exit_code : 1;
  }

  AttachDisplays();
  // The grids are 51,200 bytes: they live on the heap for the program's life.
  State* st = new State();
  int code = 1;
  try {
    code = Run(*st, options);
  } catch (const platform::QuitRequest& quit) {
    // The window was closed, Ctrl+C was pressed or the script ended: the
    // program ends as "Quit" does, wherever it was. A pop-up menu that was
    // open still holds the screen area it saved.
    std::free(st->Menu);
    st->Menu = nullptr;
    // The terminal has echoed Ctrl+C as "^C" without ending the line: the
    // farewell starts on a line of its own.
    if (quit.why != nullptr && std::strcmp(quit.why, "interrupted") == 0 && isatty(STDOUT_FILENO)) {
      std::printf("\n");
    }
    Saluti();
    code = 1;
  } catch (const platform::FatalError& fatal) {
    // A failed script or a screen that could not open: no farewell, the
    // session ends and the reason is the last line.
    std::free(st->Menu);
    delete st;
    platform::stop();
    std::fflush(stdout);
    std::fprintf(stderr, "zelca: %s\n", fatal.message.c_str());
    std::fflush(stderr);
    return fatal.exit_code;
  }
  delete st;
  platform::stop();
  return code;
}

}  // namespace zelca
