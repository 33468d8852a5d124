// What a frame costs in the window: converting and scaling the screen into
// 32-bit pixels (all of it, one changed row, a moved pointer), and a whole
// present into a real window when DISPLAY names one (run under Xvfb:
// `xvfb-run -s "-screen 0 2560x1600x24" build/bench/window_bench`).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/frame_renderer.h"
#include "sdl_window.h"

namespace zelca::platform {
namespace {

std::unique_ptr<Screen> test_screen() {
  auto s = std::make_unique<Screen>();
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) s->px[y][x] = static_cast<uint8_t>((x / 8 + y / 8) & 15);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) s->palette[i][c] = static_cast<uint8_t>((i * 4 + c * 21) & 63);
  return s;
}

struct Buffer {
  std::vector<uint32_t> px;
  FrameTarget target;
  explicit Buffer(int scale) : px(static_cast<size_t>(640) * scale * 480 * scale) {
    target = {px.data(), 640 * scale, 640 * scale, 480 * scale};
  }
};

uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void BM_RenderWholeFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  auto screen = test_screen();
  auto renderer = std::make_unique<FrameRenderer>();
  Buffer buf(scale);
  for (auto _ : state) {
    renderer->reset();
    benchmark::DoNotOptimize(renderer->render(*screen, {}, colours, 0, 0xFFFFFF, scale, buf.target));
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_RenderWholeFrame)->Arg(1)->Arg(2)->Arg(3);

// A run's typical frame: a few rows of the universe changed.
void BM_RenderFewRows(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  auto screen = test_screen();
  auto renderer = std::make_unique<FrameRenderer>();
  Buffer buf(scale);
  renderer->render(*screen, {}, colours, 0, 0xFFFFFF, scale, buf.target);
  int n = 0;
  for (auto _ : state) {
    for (int y = 60; y < 60 + 8; ++y) screen->px[y][460 + (n & 127)] ^= 15;
    ++n;
    benchmark::DoNotOptimize(renderer->render(*screen, {}, colours, 0, 0xFFFFFF, scale, buf.target));
  }
}
BENCHMARK(BM_RenderFewRows)->Arg(1)->Arg(2)->Arg(3);

void BM_RenderPointerMove(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  auto screen = test_screen();
  auto renderer = std::make_unique<FrameRenderer>();
  Buffer buf(scale);
  int n = 0;
  for (auto _ : state) {
    const PointerView p{true, 100 + (n & 255), 100 + (n & 127)};
    ++n;
    benchmark::DoNotOptimize(renderer->render(*screen, p, colours, 0, 0xFFFFFF, scale, buf.target));
  }
}
BENCHMARK(BM_RenderPointerMove)->Arg(1)->Arg(2)->Arg(3);

// The whole present into a window: conversion plus handing the changed rows
// to the display server. A palette change each time forces every row.
void BM_PresentWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no DISPLAY: run under Xvfb to measure a present");
    return;
  }
  Config config;
  config.scale = static_cast<int>(state.range(0));
  std::string error;
  auto backend = make_sdl_backend(config, &error);
  if (!backend || !backend->open_screen(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto screen = test_screen();
  const bool whole = state.range(1) != 0;
  std::vector<HostEvent> events;
  int n = 0;
  for (auto _ : state) {
    if (whole) screen->palette[0][0] = static_cast<uint8_t>(n & 63);
    else
      for (int y = 60; y < 60 + 8; ++y) screen->px[y][460 + (n & 127)] ^= 15;
    ++n;
    backend->present(*screen, {true, 320, 240});
    events.clear();
    backend->pump(events);
  }
  backend->close_screen();
}
BENCHMARK(BM_PresentWindow)
    ->ArgNames({"scale", "whole"})
    ->ArgsProduct({{1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelca::platform

BENCHMARK_MAIN();
