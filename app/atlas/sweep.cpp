// The rules of an atlas shared out to threads in small blocks taken from a
// common counter, since rules end at very different generations; or, for a
// large universe, every generation shared out to the threads by bands of rows.
#include "atlas/sweep.h"

#include <sched.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace zelca::atlas {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

namespace {

constexpr size_t kBlock = 16;
// From this many cells on a generation is stepped by all the threads (the
// engine core shares out universes of at least 2048 vectors of 512 cells).
constexpr int64_t kBandCells = int64_t{1} << 20;

void ShowProgress(size_t done, size_t total, double seconds, bool last) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
  std::fprintf(stderr, "\rzelca-atlas: %zu of %zu rules, %.0f rules/s, %.0f s left   %s", done, total, rate, left,
               last ? "\n" : "");
  std::fflush(stderr);
}

}  // namespace

bool Sweep(const RunSetup& setup, const std::vector<uint16_t>& rules, const SweepOptions& so,
           std::vector<RuleResult>* results) {
  results->assign(rules.size(), RuleResult{});
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  const int n = std::max(1, so.threads);
  const bool bands = n > 1 && setup.start().cells() >= kBandCells;
  auto work = [&]() {
    // The runner sees the stop flag inside a rule's run too; a block it cut
    // short is never counted as done.
    Runner runner(setup, so.stop, RunBounds{}, bands ? n : 1);
    for (;;) {
      if (so.stop != nullptr && so.stop->load(std::memory_order_relaxed)) return;
      const size_t from = next.fetch_add(kBlock, std::memory_order_relaxed);
      if (from >= rules.size()) return;
      const size_t to = std::min(rules.size(), from + kBlock);
      for (size_t i = from; i < to; ++i) {
        (*results)[i] = runner.Run(rules[i]);
        if (runner.stopped()) return;
      }
      done.fetch_add(to - from, std::memory_order_relaxed);
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < (bands ? 1 : n); ++i) pool.emplace_back(work);
  if (!so.progress) {
    work();
  } else {
    // This thread shows the progress while the others work (one more thread).
    pool.emplace_back(work);
    const auto t0 = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    ShowProgress(0, rules.size(), 0, false);
    // The line a few times a second; the end noticed within 10 ms.
    double shown = 0;
    while (done.load() < rules.size() && !(so.stop != nullptr && so.stop->load())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (seconds() - shown >= 0.25) {
        shown = seconds();
        ShowProgress(done.load(), rules.size(), shown, false);
      }
    }
    ShowProgress(done.load(), rules.size(), seconds(), true);
  }
  for (std::thread& t : pool) t.join();
  return done.load() == rules.size();
}

}  // namespace zelca::atlas
