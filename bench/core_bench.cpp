// Speed of the engine core's packed step: cell updates a second (bounded:
// the interior; torus: every cell) for each kernel at 158 by 158 bounded and
// torus, 1024, 4096 on 1, 2, 4, 8 and all threads, and 8192. Each also
// reports the processor cycles per 512 cells (a vector), from the clock
// measured at start by a chain of dependent additions.
// "Many/..." steps the same sizes 64 generations a call (StepMany: the
// generations between not needed, the universe cut in time), reported per
// generation.
// "Machine/independent" steps one universe a thread with no sharing at all
// (a band of the side's columns each): what the machine itself gives to threads,
// the ceiling of the shared step. Run with
// --benchmark_enable_random_interleaving=true and repetitions, so that the
// load of a shared machine spreads over all of them alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core_step.h"
#include "engine/universe.h"

namespace {

using zelca::core::Kernel;
using zelca::core::Topology;
using zelca::core::Universe;

Universe RandomUniverse(int32_t side, Topology t) {
  Universe u(side, side, t);
  std::mt19937_64 gen(1);
  std::vector<uint64_t> row(static_cast<size_t>(u.words_per_row()));
  for (int32_t v = 0; v < side; ++v) {
    for (uint64_t& w : row) w = gen();
    u.SetRow(v, row.data());
  }
  return u;
}

// The processor's clock in cycles a nanosecond: the fastest of several runs
// of a chain of dependent additions (one cycle each). 0 where unmeasured.
double ClockGHz() {
#if defined(__x86_64__)
  static const double ghz = [] {
    double best = 0;
    for (int run = 0; run < 20; ++run) {
      uint64_t x = 0;
      constexpr int kAdds = 4 << 20;
      const auto start = std::chrono::steady_clock::now();
      for (int k = 0; k < kAdds / 4; ++k) {
        asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(x));
      }
      const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      best = std::max(best, kAdds / ns);
    }
    return best;
  }();
  return ghz;
#else
  return 0;
#endif
}

// Cycles per 512 cells: `ns` nanoseconds for `iterations` steps over `vectors`
// vectors of 512 cells each.
double CyclesPerVector(double ns, double vectors, double iterations) {
  return ns * ClockGHz() / (vectors * iterations);
}

using Clock = std::chrono::steady_clock;
double NanosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

double Updates(int32_t side, Topology t) {
  const double inner = t == Topology::kTorus ? side : side - 2;
  return inner * inner;
}

// `generations` generations a call: 1 is Step, more StepMany.
void CoreStepCalls(benchmark::State& state, Kernel k, int32_t side, Topology t, int threads, int generations) {
  if (!zelca::core::KernelAvailable(k)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  zelca::core::Stepper stepper(threads, k);
  Universe u[2] = {RandomUniverse(side, t), Universe(side, side, t)};
  int cur = 0;
  ClockGHz();
  const Clock::time_point start = Clock::now();
  // Rule 31718 keeps a random start irregular for many generations.
  for (auto _ : state) {
    const zelca::core::StepResult r = generations == 1 ? stepper.Step(31718, u[cur], &u[1 - cur])
                                                       : stepper.StepMany(31718, u[cur], &u[1 - cur], generations);
    benchmark::DoNotOptimize(r);
    cur = 1 - cur;
  }
  const double gens = static_cast<double>(state.iterations()) * generations;
  state.counters["cell_updates_per_second"] = benchmark::Counter(Updates(side, t) * gens, benchmark::Counter::kIsRate);
  // The vectors a step computes: every row's words (the padding words of a
  // row of at most 256 columns included).
  const double vectors = static_cast<double>(side) * u[0].stride() / 8.0;
  state.counters["cycles_per_512_cells"] = CyclesPerVector(NanosecondsSince(start), vectors, gens);
}

void CoreStep(benchmark::State& state, Kernel k, int32_t side, Topology t, int threads) {
  CoreStepCalls(state, k, side, t, threads, 1);
}

// StepMany: `kMany` generations a call.
constexpr int kMany = 64;
void CoreStepMany(benchmark::State& state, Kernel k, int32_t side, Topology t, int threads) {
  CoreStepCalls(state, k, side, t, threads, kMany);
}

// One universe a thread, each stepped by its own one-thread stepper: rows
// side / threads by side columns each, so that all together step as many
// cells as the shared step of side by side.
void Independent(benchmark::State& state, Kernel k, int32_t side, int threads) {
  if (!zelca::core::KernelAvailable(k)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  const int32_t rows = side / threads;
  constexpr int kGenerations = 50;
  for (auto _ : state) {
    std::vector<std::thread> workers;
    std::vector<double> seconds(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        zelca::core::Stepper stepper(1, k);
        const Universe seed = RandomUniverse(side, Topology::kBounded);
        Universe u[2] = {Universe(rows, side), Universe(rows, side)};
        for (int32_t v = 0; v < rows; ++v) u[0].SetRow(v, seed.Row(v));
        stepper.Step(31718, u[0], &u[1]);  // the universes in this thread's cache
        const auto start = std::chrono::steady_clock::now();
        for (int g = 0; g < kGenerations; ++g) benchmark::DoNotOptimize(stepper.Step(31718, u[g & 1], &u[1 - (g & 1)]));
        seconds[static_cast<size_t>(t)] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      });
    }
    for (std::thread& w : workers) w.join();
    // The generation takes as long as its slowest thread.
    state.SetIterationTime(*std::max_element(seconds.begin(), seconds.end()) / kGenerations);
  }
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(static_cast<double>(rows) * threads * (side - 2) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// The clock the cycle counts are made from.
void MachineClock(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ClockGHz());
  state.counters["GHz"] = ClockGHz();
}

void Register() {
  benchmark::RegisterBenchmark("Machine/clock", MachineClock)->Iterations(1);
  const int all = static_cast<int>(std::thread::hardware_concurrency());
  struct Size {
    int32_t side;
    Topology t;
    int threads;
  };
  const Size sizes[] = {{158, Topology::kBounded, 1},    {158, Topology::kTorus, 1},    {1024, Topology::kBounded, 1},
                        {1024, Topology::kTorus, 1},     {4096, Topology::kBounded, 1}, {4096, Topology::kTorus, 1},
                        {4096, Topology::kBounded, 2},   {4096, Topology::kBounded, 4}, {4096, Topology::kBounded, 8},
                        {4096, Topology::kBounded, all}, {4096, Topology::kTorus, all}, {8192, Topology::kBounded, 1},
                        {8192, Topology::kBounded, 2},   {8192, Topology::kBounded, 4}, {8192, Topology::kBounded, 8},
                        {8192, Topology::kBounded, all}};
  for (Kernel k : {Kernel::kAvx512Popcnt, Kernel::kAvx512, Kernel::kAvx2, Kernel::kPortable}) {
    for (const Size& s : sizes) {
      const std::string name = std::string("Core/") + zelca::core::KernelName(k) + "/" + std::to_string(s.side) + "/" +
                               zelca::core::TopologyName(s.t) + "/threads:" + std::to_string(s.threads);
      auto* b = benchmark::RegisterBenchmark(name.c_str(), CoreStep, k, s.side, s.t, s.threads);
      if (s.threads > 1) b->UseRealTime();
    }
  }
  for (Kernel k : {Kernel::kAvx512Popcnt, Kernel::kAvx2}) {
    for (const Size& s : sizes) {
      if (s.side < 1024) continue;
      const std::string name = std::string("Many/") + zelca::core::KernelName(k) + "/" + std::to_string(s.side) + "/" +
                               zelca::core::TopologyName(s.t) + "/threads:" + std::to_string(s.threads);
      auto* b = benchmark::RegisterBenchmark(name.c_str(), CoreStepMany, k, s.side, s.t, s.threads);
      if (s.threads > 1) b->UseRealTime();
    }
  }
  for (int32_t side : {4096, 8192}) {
    for (int threads : {1, 2, 4, 8, all}) {
      const std::string name =
          "Machine/independent/avx512-popcnt/" + std::to_string(side) + "/bounded/threads:" + std::to_string(threads);
      benchmark::RegisterBenchmark(name.c_str(), Independent, Kernel::kAvx512Popcnt, side, threads)->UseManualTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
