// Speed of the atlas: the packed step of each kernel beside the engine's
// byte step at 158 by 158 (interior cell updates a second, one core), one
// rule's whole run with its cycle search, and the sweep of many rules on
// 1 .. all cores (rules a second; the scaling table is the ratio of these).
#include <benchmark/benchmark.h>

#include <random>

#include "engine/engine.h"
#include "atlas/packed.h"
#include "atlas/run.h"
#include "atlas/sweep.h"

namespace {

using namespace zelca::atlas;

zelca::Gen grids[2];

void FillRandom(zelca::Gen* g) {
  std::mt19937 gen(1);
  for (auto& c : g->cell) c = static_cast<int8_t>(gen() & 1);
}

constexpr int kSide = 158;
const double kInterior = static_cast<double>(kSide - 2) * (kSide - 2);

void EngineStep(benchmark::State& state) {
  zelca::DV = kSide;
  zelca::DH = kSide;
  zelca::Gen_wbit(31718, zelca::wolf);
  FillRandom(&grids[0]);
  int cur = 0;
  for (auto _ : state) {
    zelca::Itera_Rule(&grids[cur], &grids[1 - cur]);
    cur = 1 - cur;
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string("engine ") + (zelca::StepKernelInUse() == zelca::StepKernel::kAvx2 ? "avx2" : "other"));
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(kInterior * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EngineStep);

void PackedStep(benchmark::State& state, PackedKernel k) {
  if (!PackedKernelAvailable(k)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  FillRandom(&grids[0]);
  static PackedGen p[2];
  Pack(grids[0], kSide, kSide, &p[0]);
  const Row mask = InteriorMask(kSide);
  const RuleHalves rule = HalvesOf(31718);
  int cur = 0;
  for (auto _ : state) {
    const Fold f = StepPacked(k, p[cur], &p[1 - cur], kSide, mask, rule);
    benchmark::DoNotOptimize(f);
    cur = 1 - cur;
  }
  state.SetLabel(PackedKernelName(k));
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(kInterior * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(PackedStep, avx512_popcnt, PackedKernel::kAvx512Popcnt);
BENCHMARK_CAPTURE(PackedStep, avx512, PackedKernel::kAvx512);
BENCHMARK_CAPTURE(PackedStep, avx2, PackedKernel::kAvx2);
BENCHMARK_CAPTURE(PackedStep, portable, PackedKernel::kPortable);

RunSetup& Setup(uint32_t generations) {
  static RunSetup s;
  FillRandom(&grids[0]);
  zelca::DV = kSide;
  zelca::DH = kSide;
  s.rows = kSide;
  s.cols = kSide;
  s.generations = generations;
  s.kernel = PackedKernelInUse();
  Pack(grids[0], kSide, kSide, &s.start);
  return s;
}

// One irregular rule's 1000 generations with the cycle search: the search's
// cost beside the bare step's.
void RuleRun(benchmark::State& state) {
  const RunSetup& s = Setup(1000);
  Runner runner(s);
  uint64_t gens = 0;
  for (auto _ : state) {
    const RuleResult r = runner.Run(31718);
    gens += r.generations;
    benchmark::DoNotOptimize(r);
  }
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(kInterior * static_cast<double>(gens), benchmark::Counter::kIsRate);
}
BENCHMARK(RuleRun)->Unit(benchmark::kMillisecond);

// One rule's long run at 12 by 12 (up to 10^6 generations): the bounded
// cycle search's cost once its table and checkpoints have thinned out,
// generations a second.
void LongRun(benchmark::State& state) {
  static RunSetup s;
  zelca::Gen g{};
  std::mt19937 gen(1);
  for (int v = 0; v < 12; ++v)
    for (int h = 0; h < 12; ++h) g.cell[v * zelca::kGenSide + h] = static_cast<int8_t>(gen() & 1);
  s.rows = 12;
  s.cols = 12;
  s.generations = 1000000;
  s.kernel = PackedKernelInUse();
  Pack(g, 12, 12, &s.start);
  Runner runner(s);
  uint64_t gens = 0;
  for (auto _ : state) {
    const RuleResult r = runner.Run(static_cast<uint16_t>(state.range(0)));
    gens += r.generations;
    state.SetLabel(ClassName(r.cls) + std::string(" after ") + std::to_string(r.generations));
    benchmark::DoNotOptimize(r);
  }
  state.counters["generations_per_second"] = benchmark::Counter(static_cast<double>(gens), benchmark::Counter::kIsRate);
}
BENCHMARK(LongRun)->Unit(benchmark::kMillisecond)->Arg(31926)->Arg(31080);

// 4096 rules spread over the range, 1000 generations, on N threads.
void SweepRules(benchmark::State& state) {
  const RunSetup& s = Setup(1000);
  std::vector<uint16_t> rules;
  for (unsigned r = 0; r < 65536; r += 16) rules.push_back(static_cast<uint16_t>(r));
  SweepOptions so;
  so.threads = static_cast<int>(state.range(0));
  std::vector<RuleResult> results;
  for (auto _ : state) {
    Sweep(s, rules, so, &results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["rules_per_second"] =
      benchmark::Counter(static_cast<double>(rules.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SweepRules)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->DenseRange(1, 2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(UsableCores());

}  // namespace

BENCHMARK_MAIN();
