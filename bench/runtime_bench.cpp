// The cost of one driver or keyboard query: on the virtual clock (every
// query is a slow tick) and on a real clock (the common case is the fast path).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "int1_3/mouse.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace {

using namespace zelca;

class QuietHost final : public platform::Backend {
 public:
  bool virtual_clock() const override { return false; }
  bool open_screen(std::string*) override { return true; }
  void close_screen() override {}
  void pump(std::vector<platform::HostEvent>&) override {}
  void wait(std::vector<platform::HostEvent>&, uint64_t) override {}
  void present(const platform::Screen&, const platform::PointerView&) override {}
  uint64_t now_us() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  void warp_pointer(int, int) override {}
};

std::unique_ptr<platform::Backend> make_quiet(const platform::Config&, std::string*) {
  return std::make_unique<QuietHost>();
}

void open_session(platform::BackendKind kind) {
  platform::Config c;
  c.backend = kind;
  std::string error;
  int code = 0;
  platform::start(c, &error, &code);
  INIT_MOUSE();
  int gd = 9, gm = 2;
  initgraph(&gd, &gm, "");
}

void BM_InMouseHeadless(benchmark::State& state) {
  open_session(platform::BackendKind::Headless);
  for (auto _ : state) benchmark::DoNotOptimize(IN_MOUSE(0, 0, 999, 999, 1));
  platform::stop();
}
BENCHMARK(BM_InMouseHeadless);

// A run draws all the time, so the real-clock runtime never idles: this is
// the busy program's cost per query, slow ticks (1 a millisecond) included.
void BM_InMouseRealClockBusy(benchmark::State& state) {
  platform::install_backend(platform::BackendKind::Custom, make_quiet);
  open_session(platform::BackendKind::Custom);
  uint64_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IN_MOUSE(0, 0, 999, 999, 1));
    if ((++i & 1023) == 0) putpixel(static_cast<int>(i >> 10) % 640, 0, static_cast<int>(i >> 20) & 1);
  }
  platform::stop();
  platform::install_backend(platform::BackendKind::Custom, nullptr);
}
BENCHMARK(BM_InMouseRealClockBusy);

void BM_KbhitHeadless(benchmark::State& state) {
  open_session(platform::BackendKind::Headless);
  for (auto _ : state) benchmark::DoNotOptimize(kbhit());
  platform::stop();
}
BENCHMARK(BM_KbhitHeadless);

}  // namespace

BENCHMARK_MAIN();
