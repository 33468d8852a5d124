// Soak: one long headless run of the desktop program, more than 10 million
// generations with the display of every generation, while the process's
// resident memory is sampled twice a second. The counters give the memory
// after the first second, at the end and at its highest, and the growth
// from the first sample to the last: a flat run grows by nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace {

using namespace zelca;

Gen g_pair[2];

// The resident memory in kB (0 when it cannot be read).
long ResidentKb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  long size = 0, resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return n == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Samples the resident memory every half second while the run goes on.
class Sampler {
 public:
  Sampler() : thread_([this] { Loop(); }) {}
  ~Sampler() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<long>& samples() const { return samples_; }

 private:
  void Loop() {
    while (!stop_) {
      samples_.push_back(ResidentKb());
      for (int i = 0; i < 50 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::atomic<bool> stop_{false};
  std::vector<long> samples_;
  std::thread thread_;
};

// 32 by 32 cells compute about 14 generations a millisecond of the
// program's clock (one driver query is 1 us): 800 s of it is over 10 million.
void BM_Soak(benchmark::State& state) {
  constexpr int64_t kGenerations = 10'000'000;
  AttachDisplays();
  int64_t generations = 0;
  std::vector<long> samples;
  for (auto _ : state) {
    platform::Config config;
    config.backend = platform::BackendKind::Headless;
    config.script_text = "wait 800000 ms\n";
    std::string error;
    int code = 0;
    if (!platform::start(config, &error, &code)) {
      state.SkipWithError(error.c_str());
      return;
    }
    INIT_MOUSE();
    DV = 32;
    DH = 32;
    zelca::srand(1);
    Sampler sampler;
    try {
      int drive = 9, mode = 2;
      registerbgidriver(egavga_driver);
      initgraph(&drive, &mode, "");
      MOUSECURSOR(1);
      Desk();
      Gen_wbit(31718, wolf);
      Itera(4, 31718, wolf, g_pair);
    } catch (const platform::QuitRequest&) {}
    sampler.Stop();
    generations += run_generation;
    samples = sampler.samples();
    platform::stop();
  }
  if (generations < kGenerations) state.SkipWithError("fewer than 10 million generations were computed");
  // The first second holds the start-up's allocations.
  const size_t first = std::min<size_t>(2, samples.empty() ? 0 : samples.size() - 1);
  const long start_kb = samples.empty() ? 0 : samples[first];
  const long end_kb = samples.empty() ? 0 : samples.back();
  const long max_kb =
      samples.empty() ? 0 : *std::max_element(samples.begin() + static_cast<long>(first), samples.end());
  state.counters["generations"] = static_cast<double>(generations);
  state.counters["rss_samples"] = static_cast<double>(samples.size());
  state.counters["rss_start_kB"] = static_cast<double>(start_kb);
  state.counters["rss_end_kB"] = static_cast<double>(end_kb);
  state.counters["rss_max_kB"] = static_cast<double>(max_kb);
  state.counters["rss_growth_kB"] = static_cast<double>(end_kb - start_kb);
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
