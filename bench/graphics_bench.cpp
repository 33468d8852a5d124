// The drawing operations the desktop uses every generation, and the rest
// of the graphics library at the sizes the program uses them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/png.h"

namespace {

using namespace zelca;

void open_screen() {
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
}

// One generation of the largest universe, one putpixel a cell.
void BM_PutpixelUniverse158(benchmark::State& state) {
  open_screen();
  int t = 0;
  for (auto _ : state) {
    for (int v = 0; v < 158; ++v)
      for (int h = 0; h < 158; ++h) putpixel(460 + h, 60 + v, ((v * 158 + h + t) % 3) ? 0 : 15);
    ++t;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 158 * 158);
  closegraph();
}
BENCHMARK(BM_PutpixelUniverse158);

// The rule strip's panel and a full-screen window body.
void BM_Bar(benchmark::State& state) {
  open_screen();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  int c = 0;
  for (auto _ : state) {
    setfillstyle(1, (c++ & 1) + 1);
    bar(0, 0, w - 1, h - 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  closegraph();
}
BENCHMARK(BM_Bar)->Args({385, 21})->Args({640, 480});

void BM_LineHorizontal(benchmark::State& state) {
  open_screen();
  int c = 0;
  for (auto _ : state) {
    setcolor(c++ & 15);
    line(3, 468, 638, 468);
    benchmark::ClobberMemory();
  }
  closegraph();
}
BENCHMARK(BM_LineHorizontal);

void BM_LineDiagonalClipped(benchmark::State& state) {
  open_screen();
  int c = 0;
  for (auto _ : state) {
    setcolor(c++ & 15);
    line(-100000, -90000, 100000, 95000);
    benchmark::ClobberMemory();
  }
  closegraph();
}
BENCHMARK(BM_LineDiagonalClipped);

// The rule strip's text: 43 characters in the 8x8 font.
void BM_TextRuleStrip(benchmark::State& state) {
  open_screen();
  int c = 0;
  for (auto _ : state) {
    setcolor(c++ & 15);
    outtextxy(10, 446, " Wolfram's rule 31718: 0111101111100110");
    benchmark::ClobberMemory();
  }
  closegraph();
}
BENCHMARK(BM_TextRuleStrip);

void BM_FloodfillWholeScreen(benchmark::State& state) {
  open_screen();
  int c = 0;
  for (auto _ : state) {
    setfillstyle(1, (c++ & 1) + 1);
    floodfill(320, 240, 15);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  closegraph();
}
BENCHMARK(BM_FloodfillWholeScreen);

// The pop-up menu's largest box saved and put back.
void BM_MenuBoxSaveRestore(benchmark::State& state) {
  open_screen();
  std::vector<unsigned char> buf(imagesize(100, 100, 230, 277));
  for (auto _ : state) {
    getimage(100, 100, 230, 277, buf.data());
    putimage(100, 100, buf.data(), 0);
    benchmark::ClobberMemory();
  }
  closegraph();
}
BENCHMARK(BM_MenuBoxSaveRestore);

void BM_WritePng(benchmark::State& state) {
  open_screen();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) putpixel(x, y, (x / 8 + y / 8) & 3);
  const std::string path = "/tmp/zelca_graphics_bench.png";
  std::string error;
  for (auto _ : state) {
    if (!platform::write_png(path, platform::g_screen, &error)) state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
  closegraph();
}
BENCHMARK(BM_WritePng);

}  // namespace

BENCHMARK_MAIN();
