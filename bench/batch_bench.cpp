// Speed of zelca-batch: the whole program run end to end (100,000
// generations of rule 31718 from a random start at 158 by 158, the output
// to /dev/null), this build's beside another build's executable named by
// ZELCA_BATCH_BASELINE (the byte path of an earlier zelca-batch, say), in
// the same run; the same loop inside this process on the desktop's byte
// engine and on the engine core; larger universes on 1 and several threads;
// and the pattern reader and writer on large universes (cells a second,
// which stays flat as the size grows when they are linear).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "common/pattern.h"
#include "engine/core_step.h"
#include "engine/engine.h"
#include "engine/universe.h"

namespace {

constexpr int kSide = 158;
constexpr int kGenerations = 100000;
const double kInterior = static_cast<double>(kSide - 2) * (kSide - 2);

// One run of an executable with the benchmark's arguments; false when it failed.
bool RunOnce(const std::string& exe, const std::string& args) {
  const std::string cmd = "'" + exe + "' " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void EndToEnd(benchmark::State& state, const std::string& exe, const std::string& extra) {
  if (exe.empty()) {
    state.SkipWithError("ZELCA_BATCH_BASELINE is not set (the path of the executable to compare)");
    return;
  }
  const std::string args = std::to_string(kSide) + " " + std::to_string(kSide) + " -r 31718 -s random --seed 1 -g " +
                           std::to_string(kGenerations) + " -o /dev/null " + extra;
  for (auto _ : state) {
    if (!RunOnce(exe, args)) {
      state.SkipWithError(("'" + exe + "' failed").c_str());
      return;
    }
  }
  state.counters["cell_updates_per_second"] = benchmark::Counter(
      kInterior * kGenerations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void EndToEndThisBuild(benchmark::State& state) { EndToEnd(state, ZELCA_BATCH_EXE, ""); }
void EndToEndThisBuildTorus(benchmark::State& state) { EndToEnd(state, ZELCA_BATCH_EXE, "--topology torus"); }
void EndToEndBaseline(benchmark::State& state) {
  const char* baseline = std::getenv("ZELCA_BATCH_BASELINE");
  EndToEnd(state, baseline != nullptr ? baseline : "", "");
}
BENCHMARK(EndToEndBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(EndToEndThisBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(EndToEndThisBuildTorus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The run's loop in this process: the byte engine's globals and grids (the
// path zelca-batch took before the core) and the core's Stepper with the
// live count it gives each generation.
zelca::Gen grids[2];

void ByteLoop(benchmark::State& state) {
  zelca::DV = kSide;
  zelca::DH = kSide;
  zelca::srand(1);
  zelca::Start_Gen(4, &grids[0]);
  zelca::Gen_wbit(31718, zelca::wolf);
  int cur = 0;
  for (auto _ : state) {
    zelca::Itera_Rule(&grids[cur], &grids[1 - cur]);
    cur = 1 - cur;
    benchmark::ClobberMemory();
  }
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(kInterior * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ByteLoop);

void Random(zelca::core::Universe* u) {
  std::mt19937_64 gen(1);
  std::vector<uint64_t> row(static_cast<size_t>(u->words_per_row()));
  for (int v = 0; v < u->rows(); ++v) {
    for (uint64_t& w : row) w = gen();
    u->SetRow(v, row.data());
  }
}

// Rows and columns, topology (0 bounded, 1 torus), threads.
void CoreLoop(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto cols = static_cast<int32_t>(state.range(1));
  const auto topology = state.range(2) != 0 ? zelca::core::Topology::kTorus : zelca::core::Topology::kBounded;
  zelca::core::Universe a(rows, cols, topology), b(rows, cols, topology);
  Random(&a);
  zelca::core::Stepper stepper(static_cast<int>(state.range(3)));
  uint64_t live = 0;
  for (auto _ : state) {
    live += stepper.Step(31718, a, &b).live;
    std::swap(a, b);
  }
  benchmark::DoNotOptimize(live);
  const double cells = topology == zelca::core::Topology::kTorus
                           ? static_cast<double>(rows) * cols
                           : static_cast<double>(std::max(rows - 2, 0)) * std::max(cols - 2, 0);
  state.SetLabel(zelca::core::KernelName(stepper.kernel()));
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
const int kAllCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
BENCHMARK(CoreLoop)
    ->ArgNames({"rows", "cols", "torus", "threads"})
    ->Args({kSide, kSide, 0, 1})
    ->Args({kSide, kSide, 1, 1})
    ->Args({2048, 2048, 0, 1})
    ->Args({2048, 2048, 0, 4})
    ->Args({4096, 4096, 1, 1})
    ->Args({4096, 4096, 1, 4})
    ->Args({4096, 4096, 1, kAllCores});

// The pattern reader and writer: cells a second at growing sizes.
void WriteRandomRle(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  zelca::core::Universe u(side, side, zelca::core::Topology::kTorus);
  Random(&u);
  size_t bytes = 0;
  for (auto _ : state) {
    zelca::common::WriteRle(u, 31718, [&bytes](const std::string& piece) { bytes += piece.size(); });
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(u.cells()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(WriteRandomRle)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

void ReadRandomRle(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  zelca::core::Universe u(side, side, zelca::core::Topology::kTorus);
  Random(&u);
  const std::string text = zelca::common::WriteRle(u, 31718);
  zelca::core::Universe back(side, side, zelca::core::Topology::kTorus);
  for (auto _ : state) {
    back.Clear();
    zelca::common::PatternError error;
    if (!zelca::common::ReadRle(text, &back, &error)) state.SkipWithError(error.message.c_str());
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(u.cells()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ReadRandomRle)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
