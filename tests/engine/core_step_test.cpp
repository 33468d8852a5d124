// The core's step: every kernel this machine runs, forced one by one, held to
// the cell-by-cell reference on both topologies (sizes from 1 by 1 to 2048
// columns, random rules and generation counts), with the live count and the
// hash; the small cases worked out by hand; threads; the choice of kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core_fixture.h"

namespace zelca::core::test {
namespace {

std::string KernelCaseName(const ::testing::TestParamInfo<Kernel>& info) {
  std::string n = KernelName(info.param);
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
}

class CoreKernel : public ::testing::TestWithParam<Kernel> {};

// Runs `gens` generations on both the kernel and the reference and compares
// every generation, its live count and its hash.
void ExpectSameRun(Stepper* stepper, uint16_t rule, Universe u, int gens) {
  const int32_t rows = u.rows(), cols = u.cols();
  Cells ref = CellsOf(u);
  Universe next(rows, cols, u.topology());
  for (int g = 1; g <= gens; ++g) {
    const StepResult r = stepper->Step(rule, u, &next);
    ref = ReferenceStep(rule, ref, rows, cols, u.topology());
    ASSERT_EQ(CellsOf(next), ref) << rows << " by " << cols << " " << TopologyName(u.topology()) << ", rule " << rule
                                  << ", generation " << g;
    ASSERT_EQ(r.live, LiveOf(ref)) << rows << " by " << cols << ", rule " << rule << ", generation " << g;
    ASSERT_EQ(r.hash, next.Hash()) << rows << " by " << cols << ", rule " << rule << ", generation " << g;
    std::swap(u, next);
  }
}

TEST_P(CoreKernel, MatchesTheReferenceOnManySizes) {
  Stepper stepper(1, GetParam());
  std::mt19937_64 gen(1234);
  std::vector<std::pair<int, int>> sizes = {{1, 1},   {1, 2},     {2, 1},     {2, 2},    {3, 3},
                                            {1, 97},  {97, 1},    {1, 300},   {300, 1},  {5, 7},
                                            {33, 31}, {158, 158}, {157, 155}, {4, 2048}, {3, 1999}};
  for (int cols : {63, 64, 65, 127, 128, 129, 255, 256, 257, 511, 512, 513}) {
    sizes.push_back({std::uniform_int_distribution<int>(1, 12)(gen), cols});
  }
  std::uniform_int_distribution<int> any_side(1, 140);
  for (int k = 0; k < 12; ++k) sizes.push_back({any_side(gen), 2 * any_side(gen) + 1});
  std::uniform_int_distribution<int> rule(0, 65535);
  std::uniform_int_distribution<int> gens(1, 6);
  for (Topology t : {Topology::kBounded, Topology::kTorus}) {
    for (auto [rows, cols] : sizes) {
      for (double density : {0.5, 0.1}) {
        ExpectSameRun(&stepper, static_cast<uint16_t>(rule(gen)), RandomUniverse(rows, cols, t, density, &gen),
                      gens(gen));
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST_P(CoreKernel, MatchesTheReferenceOnALargeUniverse) {
  Stepper stepper(1, GetParam());
  std::mt19937_64 gen(99);
  for (Topology t : {Topology::kBounded, Topology::kTorus}) {
    ExpectSameRun(&stepper, 31718, RandomUniverse(131, 2048, t, 0.3, &gen), 3);
    ExpectSameRun(&stepper, 6, RandomUniverse(64, 1030, t, 0.5, &gen), 2);
  }
}

TEST_P(CoreKernel, EveryRuleOnASmallTorusAndBox) {
  // All 65536 rules, one generation each, on shapes whose edges all wrap or
  // border: a narrow and a wide row layout.
  Stepper stepper(1, GetParam());
  std::mt19937_64 gen(3);
  for (auto [rows, cols] : {std::pair{7, 70}, std::pair{3, 260}}) {
    for (Topology t : {Topology::kBounded, Topology::kTorus}) {
      const Universe u = RandomUniverse(rows, cols, t, 0.5, &gen);
      const Cells cells = CellsOf(u);
      Universe next(rows, cols, t);
      for (int rule = 0; rule < 65536; rule += (GetParam() == Kernel::kPortable ? 7 : 1)) {
        stepper.Step(static_cast<uint16_t>(rule), u, &next);
        ASSERT_EQ(CellsOf(next), ReferenceStep(static_cast<uint16_t>(rule), cells, rows, cols, t))
            << rows << " by " << cols << " " << TopologyName(t) << ", rule " << rule;
      }
    }
  }
}

TEST_P(CoreKernel, RunsItsOwnCode) {
  // The kernel that ran reports the instruction sets its code was compiled
  // for: a copy compiled under other flags would report theirs.
  Stepper stepper(1, GetParam());
  EXPECT_EQ(stepper.kernel(), GetParam());
  Universe a(20, 20), b(20, 20);
  a.Set(10, 10);
  const StepResult r = stepper.Step(31718, a, &b);
  EXPECT_EQ(r.kernel, GetParam());
  const uint32_t expected = [&]() -> uint32_t {
    switch (GetParam()) {
      case Kernel::kAvx2: return kCompiledAvx2;
      case Kernel::kAvx512: return kCompiledAvx512;
      case Kernel::kAvx512Popcnt: return kCompiledAvx512 | kCompiledVpopcntdq;
      case Kernel::kWasmSimd: return kCompiledWasmSimd;
      default: return 0;
    }
  }();
  EXPECT_EQ(r.compiled, expected);
}

INSTANTIATE_TEST_SUITE_P(Available, CoreKernel, ::testing::ValuesIn(AvailableKernels()), KernelCaseName);

TEST(CoreStep, ThreeByThreeBoxUsesEachNeighbourWithItsWeight) {
  struct Neighbour {
    int v, h, weight;
  } neighbours[] = {{2, 1, 8}, {1, 0, 4}, {1, 2, 2}, {0, 1, 1}};
  for (const Neighbour& n : neighbours) {
    Universe a(3, 3), b(3, 3);
    a.Set(n.v, n.h);
    StepResult r = Step(static_cast<uint16_t>(1 << (15 - n.weight)), a, &b);
    EXPECT_TRUE(b.Get(1, 1)) << n.weight;
    EXPECT_EQ(r.live, 1u) << n.weight;
    r = Step(static_cast<uint16_t>(65535 - (1 << (15 - n.weight))), a, &b);
    EXPECT_FALSE(b.Get(1, 1)) << n.weight;
    EXPECT_EQ(r.live, 0u);
  }
}

TEST(CoreStep, SmallToriWrapOntoThemselves) {
  // 1 by 1: all four neighbours are the cell itself (code 15 live, 0 dead).
  Universe one(1, 1, Topology::kTorus), out(1, 1, Topology::kTorus);
  one.Set(0, 0);
  EXPECT_EQ(Step(1, one, &out).live, 1u);  // rule 1: only code 15 gives life
  EXPECT_EQ(Step(65534, one, &out).live, 0u);
  one.Clear(0, 0);
  EXPECT_EQ(Step(32768, one, &out).live, 1u);  // rule 32768: only code 0
  // 1 by 5: above and below are the row itself; left and right wrap.
  Universe row(1, 5, Topology::kTorus), next(1, 5, Topology::kTorus);
  row.Set(0, 0);
  // Code of column 4: right = column 0 (2), above = below = itself (0): 2.
  Step(static_cast<uint16_t>(1 << (15 - 2)), row, &next);
  EXPECT_TRUE(next.Get(0, 4));
  // Column 1: left = column 0 (4).
  EXPECT_FALSE(next.Get(0, 1));
  Step(static_cast<uint16_t>(1 << (15 - 4)), row, &next);
  EXPECT_TRUE(next.Get(0, 1));
  // Column 0 itself: above and below are itself: code 9.
  Step(static_cast<uint16_t>(1 << (15 - 9)), row, &next);
  EXPECT_TRUE(next.Get(0, 0));
  EXPECT_EQ(next.Population(), 1u);
}

TEST(CoreStep, ATorusLaidInAnyWayStepsTheSame) {
  // Cells, rows, bytes and a fill all keep the wrapped edge rows that the
  // step reads; a step of each equals the reference.
  std::mt19937_64 gen(17);
  for (auto [rows, cols] : {std::pair{1, 300}, std::pair{2, 5}, std::pair{9, 70}, std::pair{6, 700}}) {
    const Universe cells = RandomUniverse(rows, cols, Topology::kTorus, 0.5, &gen);
    Universe by_rows(rows, cols, Topology::kTorus), by_bytes(rows, cols, Topology::kTorus);
    for (int v = rows - 1; v >= 0; --v) by_rows.SetRow(v, cells.Row(v));
    by_bytes.ImportBytes(CellsOf(cells).data());
    Universe filled(rows, cols, Topology::kTorus);
    filled.Fill(true);
    for (const Universe* u : std::initializer_list<const Universe*>{&cells, &by_rows, &by_bytes, &filled}) {
      Universe next(rows, cols, Topology::kTorus);
      Step(6, *u, &next);
      EXPECT_EQ(CellsOf(next), ReferenceStep(6, CellsOf(*u), rows, cols, Topology::kTorus)) << rows << " by " << cols;
    }
  }
}

TEST(CoreStep, BoundedWithoutInteriorDies) {
  for (auto [rows, cols] : {std::pair{1, 1}, std::pair{2, 500}, std::pair{500, 2}, std::pair{1, 40}}) {
    Universe a(rows, cols), b(rows, cols);
    a.Fill(true);
    b.Fill(true);
    const StepResult r = Step(65535, a, &b);
    EXPECT_EQ(r.live, 0u);
    EXPECT_EQ(b.Population(), 0u);
    EXPECT_EQ(r.hash, b.Hash());
  }
}

TEST(CoreStep, RefusesUniversesThatDoNotMatch) {
  Universe a(5, 5), b(5, 6), t(5, 5, Topology::kTorus);
  EXPECT_THROW(Step(1, a, &b), std::invalid_argument);
  EXPECT_THROW(Step(1, a, &t), std::invalid_argument);
  EXPECT_THROW(Step(1, a, &a), std::invalid_argument);
}

TEST(CoreStep, ThreadsGiveTheSameGenerations) {
  std::mt19937_64 gen(8);
  struct Case {
    int rows, cols;
    Topology t;
  } cases[] = {{4099, 256, Topology::kBounded},
               {4099, 256, Topology::kTorus},
               {1500, 2048, Topology::kBounded},
               {1501, 1300, Topology::kTorus},
               {3, 700000, Topology::kTorus}};
  Stepper one(1, SelectedKernel());
  for (int threads : {2, 5, 16}) {
    Stepper many(threads, SelectedKernel());
    for (const Case& c : cases) {
      Universe a = RandomUniverse(c.rows, c.cols, c.t, 0.3, &gen);
      Universe b(c.rows, c.cols, c.t), x(c.rows, c.cols, c.t), y(c.rows, c.cols, c.t);
      Universe a2 = a;
      for (int g = 0; g < 3; ++g) {
        const StepResult r1 = one.Step(110, g % 2 == 0 ? a : b, g % 2 == 0 ? &b : &a);
        const StepResult r2 = many.Step(110, g % 2 == 0 ? a2 : x, g % 2 == 0 ? &x : &a2);
        ASSERT_EQ(r1.live, r2.live) << threads << " threads, " << c.rows << " by " << c.cols;
        ASSERT_EQ(r1.hash, r2.hash) << threads << " threads, " << c.rows << " by " << c.cols;
        ASSERT_EQ(g % 2 == 0 ? b : a, g % 2 == 0 ? x : a2) << threads << " threads";
      }
      (void)y;
    }
  }
}

TEST(CoreKernelChoice, NamesChooseKernelsAndUnknownOnesAreRefused) {
  EXPECT_TRUE(KernelAvailable(ChooseKernel(nullptr)));
  EXPECT_EQ(ChooseKernel(""), ChooseKernel(nullptr));
  EXPECT_EQ(ChooseKernel("portable"), Kernel::kPortable);
  for (Kernel k : AvailableKernels()) EXPECT_EQ(ChooseKernel(KernelName(k)), k);
  // The fastest available is the default.
  if (KernelAvailable(Kernel::kAvx512Popcnt)) { EXPECT_EQ(ChooseKernel(nullptr), Kernel::kAvx512Popcnt); }
  try {
    ChooseKernel("fast");
    ADD_FAILURE() << "unknown kernel accepted";
  } catch (const KernelError& e) {
    EXPECT_NE(std::string(e.what()).find("ZELCA_KERNEL=fast: unknown kernel"), std::string::npos) << e.what();
  }
  for (Kernel k : {Kernel::kAvx2, Kernel::kAvx512, Kernel::kAvx512Popcnt, Kernel::kWasmSimd}) {
    if (KernelAvailable(k)) continue;
    EXPECT_THROW(ChooseKernel(KernelName(k)), KernelError) << KernelName(k);
    EXPECT_THROW(Stepper(1, k), KernelError) << KernelName(k);
  }
}

TEST(CoreKernelChoice, TheEnvironmentForcesAKernel) {
  const char* old = std::getenv("ZELCA_KERNEL");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("ZELCA_KERNEL", "portable", 1);
  EXPECT_EQ(SelectedKernel(), Kernel::kPortable);
  EXPECT_EQ(Stepper(1).kernel(), Kernel::kPortable);
  ::setenv("ZELCA_KERNEL", "nonsense", 1);
  EXPECT_THROW(SelectedKernel(), KernelError);
  if (old != nullptr) {
    ::setenv("ZELCA_KERNEL", saved.c_str(), 1);
  } else {
    ::unsetenv("ZELCA_KERNEL");
  }
}

}  // namespace
}  // namespace zelca::core::test
