// Speed of the engine core's packed step: cell updates a second (bounded:
// the interior; torus: every cell) for each kernel at 158 by 158 bounded and
// torus, 1024, 4096 on one thread and on all, and 8192.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <thread>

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

double Updates(int32_t side, Topology t) {
  const double inner = t == Topology::kTorus ? side : side - 2;
  return inner * inner;
}

void CoreStep(benchmark::State& state, Kernel k, int32_t side, Topology t, int threads) {
  if (!zelca::core::KernelAvailable(k)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  zelca::core::Stepper stepper(threads, k);
  Universe u[2] = {RandomUniverse(side, t), Universe(side, side, t)};
  int cur = 0;
  // Rule 31718 keeps a random start irregular for many generations.
  for (auto _ : state) {
    const zelca::core::StepResult r = stepper.Step(31718, u[cur], &u[1 - cur]);
    benchmark::DoNotOptimize(r);
    cur = 1 - cur;
  }
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(Updates(side, t) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Register() {
  const int all = static_cast<int>(std::thread::hardware_concurrency());
  struct Size {
    int32_t side;
    Topology t;
    int threads;
  };
  const Size sizes[] = {
      {158, Topology::kBounded, 1},    {158, Topology::kTorus, 1},    {1024, Topology::kBounded, 1},
      {1024, Topology::kTorus, 1},     {4096, Topology::kBounded, 1}, {4096, Topology::kTorus, 1},
      {4096, Topology::kBounded, 2},   {4096, Topology::kBounded, 4}, {4096, Topology::kBounded, 8},
      {4096, Topology::kBounded, all}, {8192, Topology::kBounded, 1}, {8192, Topology::kBounded, all}};
  for (Kernel k : {Kernel::kAvx512Popcnt, Kernel::kAvx512, Kernel::kAvx2, Kernel::kPortable}) {
    for (const Size& s : sizes) {
      const std::string name = std::string("Core/") + zelca::core::KernelName(k) + "/" + std::to_string(s.side) + "/" +
                               zelca::core::TopologyName(s.t) + "/threads:" + std::to_string(s.threads);
      auto* b = benchmark::RegisterBenchmark(name.c_str(), CoreStep, k, s.side, s.t, s.threads);
      if (s.threads > 1) b->UseRealTime();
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
