// Speed of the atlas on the engine core: one rule's run with its cycle
// search (bounded, torus up to translation, torus with exact repeats only:
// the cost of motion; with --measures: their cost), a long run of a small universe, the sweep of many
// rules on 1 .. all cores (rules a second), and the whole atlas as the
// program runs it, beside an earlier build of the program when
// ZELCA_OLD_ATLAS names its executable (both with the same cores, in one
// run).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "atlas/run.h"
#include "atlas/start.h"
#include "atlas/sweep.h"
#include "atlas/symmetry_rows.h"

extern "C" char** environ;

namespace {

using namespace zelca::atlas;
using zelca::core::Topology;

constexpr int kSide = 158;

// The atlas's own start: random (p = 0.5), seed 1, 158 by 158.
RunSetup Setup(uint32_t generations, Topology t, bool motion = true, bool measures = false) {
  AtlasOptions o;
  o.topology = t;
  RunSetup s(LayAtlasStart(o, o.sizes.front(), 1, "").universe);
  s.generations = generations;
  s.motion = motion;
  s.measures = measures;
  return s;
}

double Updates(Topology t) {
  const double inner = t == Topology::kTorus ? kSide : kSide - 2;
  return inner * inner;
}

// One undecided rule's 1000 generations with the cycle search (and with
// the measures: the cost of --measures on the rules that take longest).
void RuleRun(benchmark::State& state, Topology t, bool motion, bool measures = false) {
  const RunSetup s = Setup(1000, t, motion, measures);
  Runner runner(s);
  uint64_t gens = 0;
  for (auto _ : state) {
    const RuleResult r = runner.Run(31718);
    gens += r.generations;
    benchmark::DoNotOptimize(r);
  }
  state.counters["cell_updates_per_second"] =
      benchmark::Counter(Updates(t) * static_cast<double>(gens), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(RuleRun, bounded, Topology::kBounded, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RuleRun, torus_motion, Topology::kTorus, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RuleRun, torus_exact, Topology::kTorus, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RuleRun, bounded_measures, Topology::kBounded, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RuleRun, torus_measures, Topology::kTorus, true, true)->Unit(benchmark::kMicrosecond);

// The translation key of one 158 by 158 torus generation (made only where
// a generation's live counts repeat an earlier one's): random cells, a few
// sparse ones, and diagonal stripes (whose rows and columns all look alike).
void TranslationKey(benchmark::State& state) {
  zelca::core::Universe u(kSide, kSide, Topology::kTorus);
  std::mt19937 gen(1);
  for (int v = 0; v < kSide; ++v)
    for (int h = 0; h < kSide; ++h) {
      const bool live = state.range(0) == 0   ? (gen() & 1) != 0
                        : state.range(0) == 1 ? gen() % 50 == 0
                                              : (v + h) % 4 < 2;
      u.Set(v, h, live);
    }
  zelca::core::ShiftMatcher matcher;
  for (auto _ : state) benchmark::DoNotOptimize(matcher.Key(u));
  state.SetLabel(state.range(0) == 0 ? "random" : state.range(0) == 1 ? "sparse" : "stripes");
}
BENCHMARK(TranslationKey)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// One rule's long run at 12 by 12 (up to 10^6 generations): the bounded
// cycle search's cost once its table and checkpoints have thinned out,
// generations a second.
void LongRun(benchmark::State& state) {
  zelca::core::Universe u(12, 12);
  std::mt19937 gen(1);
  for (int v = 0; v < 12; ++v)
    for (int h = 0; h < 12; ++h) u.Set(v, h, (gen() & 1) != 0);
  RunSetup s(u);
  s.generations = 1000000;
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
void SweepRules(benchmark::State& state, Topology t, bool motion, bool measures = false) {
  const RunSetup s = Setup(1000, t, motion, measures);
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
BENCHMARK_CAPTURE(SweepRules, bounded, Topology::kBounded, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->DenseRange(1, 2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(UsableCores());
BENCHMARK_CAPTURE(SweepRules, bounded_measures, Topology::kBounded, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->DenseRange(1, 2);
BENCHMARK_CAPTURE(SweepRules, torus_motion, Topology::kTorus, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Arg(1);
BENCHMARK_CAPTURE(SweepRules, torus_exact, Topology::kTorus, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Arg(1);

// Every rule of the atlas (65536, 1000 generations, 158 by 158, random) in
// this process on every core it may use (taskset chooses them): bounded;
// on a torus with repeats up to translation and with exact repeats only
// (the cost of motion); from 5 seeds' starts; and each symmetry class's
// smallest rule alone (what --by-symmetry-class runs).
void AllRules(benchmark::State& state, Topology t, bool motion, int seeds, bool by_class) {
  AtlasOptions o;
  o.topology = t;
  std::vector<zelca::core::Universe> starts;
  for (int k = 1; k <= seeds; ++k)
    starts.push_back(LayAtlasStart(o, o.sizes.front(), static_cast<uint32_t>(k), "").universe);
  RunSetup s(starts);
  s.generations = 1000;
  s.motion = motion;
  std::vector<uint16_t> rules;
  for (unsigned r = 0; r < 65536; ++r) rules.push_back(static_cast<uint16_t>(r));
  if (by_class) rules = ClassRepresentatives(rules);
  SweepOptions so;
  so.threads = UsableCores();
  std::vector<RuleResult> results;
  for (auto _ : state) {
    Sweep(s, rules, so, &results);
    benchmark::DoNotOptimize(results.data());
  }
  state.SetLabel(std::to_string(so.threads) + " threads, " + std::to_string(rules.size()) + " rules run");
}
BENCHMARK_CAPTURE(AllRules, bounded, Topology::kBounded, true, 1, false)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(AllRules, torus_motion, Topology::kTorus, true, 1, false)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(AllRules, torus_exact, Topology::kTorus, false, 1, false)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(AllRules, bounded_5_seeds, Topology::kBounded, true, 5, false)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(AllRules, bounded_by_symmetry_class, Topology::kBounded, true, 1, true)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// The whole atlas (65536 rules, 1000 generations, 158 by 158, random, seed
// 1) as a program run: `exe -q -j N -o DIR [extra]` on the first N cores
// this process may use.
void WholeAtlas(benchmark::State& state, std::string exe, std::vector<std::string> extra) {
  const int cores = static_cast<int>(state.range(0));
  cpu_set_t mine;
  CPU_ZERO(&mine);
  sched_getaffinity(0, sizeof mine, &mine);
  cpu_set_t use;
  CPU_ZERO(&use);
  for (int c = 0, n = 0; c < CPU_SETSIZE && n < cores; ++c) {
    if (CPU_ISSET(c, &mine)) {
      CPU_SET(c, &use);
      ++n;
    }
  }
  char dir_template[] = "/tmp/zelca-atlas-bench-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  std::vector<std::string> words = {exe, "-q", "-j", std::to_string(cores), "-o", dir};
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    // The child runs on the chosen cores (set here, inherited by the spawn).
    cpu_set_t saved = mine;
    sched_setaffinity(0, sizeof use, &use);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    sched_setaffinity(0, sizeof saved, &saved);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("the atlas program failed: " + exe).c_str());
      break;
    }
  }
  const std::string clean = "rm -rf '" + dir + "'";
  if (std::system(clean.c_str()) != 0) state.SkipWithError("cannot remove the bench's folder");
}

void Register() {
  const int all = UsableCores();
  struct Program {
    std::string name, exe;
    std::vector<std::string> extra;
  };
  std::vector<Program> programs;
  if (const char* old = std::getenv("ZELCA_OLD_ATLAS"); old != nullptr && *old != '\0') {
    programs.push_back({"old", old, {}});
  }
  programs.push_back({"new", ZELCA_ATLAS_EXE, {}});
  programs.push_back({"new-torus", ZELCA_ATLAS_EXE, {"--topology", "torus"}});
  programs.push_back({"new-measures", ZELCA_ATLAS_EXE, {"--measures"}});
  programs.push_back({"new-5-seeds", ZELCA_ATLAS_EXE, {"--seeds", "1-5"}});
  programs.push_back({"new-by-symmetry-class", ZELCA_ATLAS_EXE, {"--by-symmetry-class"}});
  for (const Program& p : programs) {
    auto* b = benchmark::RegisterBenchmark(("WholeAtlas/" + p.name).c_str(), WholeAtlas, p.exe, p.extra);
    b->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Arg(1)->Arg(2);
    if (all > 2) b->Arg(all);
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
