// The browser's steps side by side in node, 158 by 158, rule 31718 from a
// random start: the engine core's packed step (wasm-simd128: the new
// generation, its live count and its hash) bounded and torus, and the byte
// step the explorer module used before (Itera_Rule's WebAssembly SIMD rows:
// the new generation only). Each repetition times every step in turn for
// about a fifth of a second; printed: steps a second, the median and the
// range over the repetitions, and the packed step against the byte step.
// Built with em++ and run by bench/wasm.cmake (the target wasm_step_bench).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/core_step.h"
#include "engine/engine.h"
#include "engine/universe.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 158;
constexpr uint16_t kRule = 31718;
constexpr int kBatch = 2000;  // steps between two looks at the clock

// Steps a second of `step` (which makes kBatch steps) over about `seconds`.
template <class F>
double Rate(F&& step, double seconds) {
  const Clock::time_point t0 = Clock::now();
  int64_t steps = 0;
  double took = 0;
  do {
    step();
    steps += kBatch;
    took = std::chrono::duration<double>(Clock::now() - t0).count();
  } while (took < seconds);
  return static_cast<double>(steps) / took;
}

struct Packed {
  zelca::core::Stepper stepper{1, zelca::core::Kernel::kWasmSimd};
  zelca::core::Universe u[2];
  int cur = 0;
  uint64_t sink = 0;
  explicit Packed(zelca::core::Topology t)
      : u{zelca::core::Universe(kSide, kSide, t), zelca::core::Universe(kSide, kSide, t)} {
    std::mt19937_64 gen(1);
    std::vector<uint64_t> row(static_cast<size_t>(u[0].words_per_row()));
    for (int v = 0; v < kSide; ++v) {
      for (uint64_t& w : row) w = gen();
      u[0].SetRow(v, row.data());
    }
  }
  void Run() {
    for (int k = 0; k < kBatch; ++k) {
      const zelca::core::StepResult r = stepper.Step(kRule, u[cur], &u[1 - cur]);
      sink += r.live ^ r.hash;
      cur = 1 - cur;
    }
  }
};

struct Bytes {
  std::unique_ptr<zelca::Gen> g[2] = {std::make_unique<zelca::Gen>(), std::make_unique<zelca::Gen>()};
  int cur = 0;
  Bytes() {
    zelca::DV = kSide;
    zelca::DH = kSide;
    zelca::Gen_wbit(kRule, zelca::wolf);
    std::mt19937_64 gen(1);
    for (int8_t& c : g[0]->cell) c = static_cast<int8_t>(gen() & 1);
    for (int8_t& c : g[1]->cell) c = 0;
  }
  void Run() {
    for (int k = 0; k < kBatch; ++k) {
      zelca::Itera_Rule_with(zelca::StepKernel::kWasmSimd, g[cur].get(), g[1 - cur].get());
      cur = 1 - cur;
    }
  }
};

struct Figures {
  std::vector<double> rates;
  double Median() const {
    std::vector<double> r = rates;
    std::sort(r.begin(), r.end());
    return r[r.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  Packed bounded(zelca::core::Topology::kBounded);
  Packed torus(zelca::core::Topology::kTorus);
  Bytes bytes;
  Figures f[3];
  const char* names[3] = {"byte step (old)", "packed bounded", "packed torus"};
  // One untimed round warms the code up.
  bytes.Run();
  bounded.Run();
  torus.Run();
  for (int r = 0; r < reps; ++r) {
    f[0].rates.push_back(Rate([&] { bytes.Run(); }, 0.2));
    f[1].rates.push_back(Rate([&] { bounded.Run(); }, 0.2));
    f[2].rates.push_back(Rate([&] { torus.Run(); }, 0.2));
  }
  std::printf("158 by 158, rule %u, %d repetitions, steps a second: median (lowest to highest)\n", kRule, reps);
  for (int k = 0; k < 3; ++k) {
    const auto [lo, hi] = std::minmax_element(f[k].rates.begin(), f[k].rates.end());
    std::printf("  %-16s %10.0f (%.0f to %.0f)", names[k], f[k].Median(), *lo, *hi);
    if (k > 0) std::printf("  %.2f times the byte step", f[k].Median() / f[0].Median());
    std::printf("\n");
  }
  // Keeps the results alive.
  return (bounded.sink ^ torus.sink) == 1 ? 2 : 0;
}
