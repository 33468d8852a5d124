// The WebAssembly SIMD kernel held to the cell-by-cell reference, both
// topologies, narrow and wide rows; built with em++ and run in node by
// wasm_kernel.cmake. Prints one line and exits 0 when every generation, count
// and hash agrees.
#include <cstdio>
#include <random>

#include "core_fixture.h"

using namespace zelca::core;

int main() {
  std::mt19937_64 gen(5);
  Stepper stepper(1, Kernel::kWasmSimd);
  int bad = 0, runs = 0;
  const std::pair<int, int> sizes[] = {{1, 1},     {1, 70},   {70, 1},   {5, 63},   {9, 65},
                                       {158, 158}, {33, 257}, {20, 513}, {7, 2048}, {3, 3}};
  for (Topology t : {Topology::kBounded, Topology::kTorus}) {
    for (auto [rows, cols] : sizes) {
      Universe u = test::RandomUniverse(rows, cols, t, 0.4, &gen), next(rows, cols, t);
      test::Cells ref = test::CellsOf(u);
      for (int g = 0; g < 4; ++g) {
        const auto rule = static_cast<uint16_t>(gen());
        const StepResult r = stepper.Step(rule, u, &next);
        ref = test::ReferenceStep(rule, ref, rows, cols, t);
        ++runs;
        const bool ran = t == Topology::kTorus || (rows > 2 && cols > 2);
        if (test::CellsOf(next) != ref || r.live != test::LiveOf(ref) || r.hash != next.Hash() ||
            (ran && r.compiled != kCompiledWasmSimd)) {
          ++bad;
          std::printf("differs: %d by %d %s, rule %u, generation %d\n", rows, cols, TopologyName(t), rule, g + 1);
        }
        std::swap(u, next);
      }
    }
  }
  std::printf("wasm-simd128 kernel: %d of %d generations differ from the reference\n", bad, runs);
  return bad == 0 ? 0 : 1;
}
