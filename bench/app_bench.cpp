// The desktop program's speed: generations a second of whole headless runs
// (the step, the display of every generation, the counter and the polling
// of the mouse and the keyboard), and the time to lay out the desktop once
// the key at the console prompt has been read.
#include <benchmark/benchmark.h>

#include <string>

#include "app.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace {

using namespace zelca;

Gen g_pair[2];

// The desktop's buttons, as the program draws them at start-up.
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

bool Open(const std::string& script) {
  platform::Config config;
  config.backend = platform::BackendKind::Headless;
  config.script_text = script;
  std::string error;
  int code = 0;
  if (!platform::start(config, &error, &code)) return false;
  INIT_MOUSE();
  return true;
}

// What the program does between the key at the prompt and its first run.
void LayOutDesktop() {
  int drive = 9, mode = 2;
  registerbgidriver(egavga_driver);
  initgraph(&drive, &mode, "");
  MOUSE_LIMITS(0, 0, 639, 479);
  MOUSECURSOR(1);
  Desk();
  for (const Gitem& b : kButtons) GENbutton(b.x, b.y, b.Gi, 101);
  Field(155, 366, 15, "Actual:", MenuStart[0]);
  Gen_wbit(31718, wolf);
  PSlide(31718);
}

// One run of 2 s of the program's clock (one driver query is 1 us), from a
// random start with density 0.5, until the script's end closes the program.
void BM_HeadlessRun(benchmark::State& state) {
  const auto side = static_cast<int16_t>(state.range(0));
  AttachDisplays();
  int64_t generations = 0;
  for (auto _ : state) {
    if (!Open("wait 2000 ms\n")) {
      state.SkipWithError("the headless platform did not start");
      return;
    }
    DV = side;
    DH = side;
    zelca::srand(1);
    try {
      LayOutDesktop();
      Itera(4, 31718, wolf, g_pair);
    } catch (const platform::QuitRequest&) {}
    generations += run_generation;
    platform::stop();
  }
  state.counters["generations_per_s"] =
      benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kIsRate);
  state.counters["generations_per_run"] =
      benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeadlessRun)->Arg(158)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the key at the console prompt to the desktop on the screen.
void BM_KeyToDesktop(benchmark::State& state) {
  AttachDisplays();
  DV = 32;
  DH = 32;
  for (auto _ : state) {
    state.PauseTiming();
    if (!Open("wait 1000 ms\n")) {
      state.SkipWithError("the headless platform did not start");
      return;
    }
    state.ResumeTiming();
    LayOutDesktop();
    state.PauseTiming();
    platform::stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KeyToDesktop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
