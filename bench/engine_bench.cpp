// Speed of the generation step: interior cells computed per second for each
// kernel at the largest universe, a small one and an odd-sized one.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/engine.h"

namespace {

using zelca::Gen;
using zelca::StepKernel;

Gen grids[2];

void StepBench(benchmark::State& state, StepKernel kernel) {
  if (!zelca::StepKernelAvailable(kernel)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  zelca::DV = static_cast<int16_t>(state.range(0));
  zelca::DH = static_cast<int16_t>(state.range(1));
  zelca::Gen_wbit(31718, zelca::wolf);
  std::mt19937 gen(1);
  for (auto& c : grids[0].cell) c = static_cast<int8_t>(gen() & 1);
  int cur = 0;
  for (auto _ : state) {
    zelca::Itera_Rule_with(kernel, &grids[cur], &grids[1 - cur]);
    cur = 1 - cur;
    benchmark::ClobberMemory();
  }
  const double interior = static_cast<double>(zelca::DV - 2) * (zelca::DH - 2);
  state.counters["cells_per_second"] =
      benchmark::Counter(interior * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Args({158, 158})->Args({32, 32})->Args({101, 77}); }

BENCHMARK_CAPTURE(StepBench, avx2, StepKernel::kAvx2)->Apply(Sizes);
BENCHMARK_CAPTURE(StepBench, ssse3, StepKernel::kSsse3)->Apply(Sizes);
BENCHMARK_CAPTURE(StepBench, portable, StepKernel::kPortable)->Apply(Sizes);
BENCHMARK_CAPTURE(StepBench, reference, StepKernel::kReference)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
