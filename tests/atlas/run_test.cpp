// One rule's run: the cycle search against a store of every state, and rules
// whose class follows from their definition.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "atlas/run.h"

namespace zelca::atlas {
namespace {

struct Universe {
  int rows = 0;
  int cols = 0;
  Gen start{};
};

RunSetup SetupFor(const Universe& u, uint32_t generations, PackedKernel k) {
  RunSetup s;
  s.rows = u.rows;
  s.cols = u.cols;
  s.generations = generations;
  s.kernel = k;
  Pack(u.start, u.rows, u.cols, &s.start);
  return s;
}

// The engine run with every state kept, compared with all earlier ones.
struct Naive {
  bool cyclic = false;
  uint32_t transient = 0, period = 0, generations = 0;
  std::vector<uint32_t> live;
  bool interior_full_on_cycle = false;
};

Naive NaiveRun(const Universe& u, uint16_t rule, uint32_t n) {
  static Gen g[2];
  DV = static_cast<int16_t>(u.rows);
  DH = static_cast<int16_t>(u.cols);
  Gen_wbit(rule, wolf);
  g[0] = u.start;
  std::vector<std::string> states;
  Naive r;
  auto state = [&](const Gen& x) {
    std::string s;
    uint32_t live = 0;
    for (int v = 0; v < u.rows; ++v)
      for (int h = 0; h < u.cols; ++h) {
        s += x.cell[v * kGenSide + h] != 0 ? '1' : '0';
        live += x.cell[v * kGenSide + h] != 0;
      }
    r.live.push_back(live);
    return s;
  };
  states.push_back(state(g[0]));
  for (uint32_t t = 1; t <= n; ++t) {
    Itera_Rule(&g[(t - 1) % 2], &g[t % 2]);
    states.push_back(state(g[t % 2]));
    for (uint32_t i = 0; i < t; ++i) {
      if (states[i] == states[t]) {
        r.cyclic = true;
        r.transient = i;
        r.period = t - i;
        r.generations = t;
        bool full = u.rows > 2 && u.cols > 2;
        for (int v = 1; v < u.rows - 1; ++v)
          for (int h = 1; h < u.cols - 1; ++h) full = full && states[i][v * u.cols + h] == '1';
        r.interior_full_on_cycle = full;
        return r;
      }
    }
  }
  r.generations = n;
  return r;
}

Universe RandomUniverse(std::mt19937& rng, int rows, int cols, unsigned density_percent) {
  Universe u;
  u.rows = rows;
  u.cols = cols;
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) u.start.cell[v * kGenSide + h] = rng() % 100 < density_percent ? 1 : 0;
  return u;
}

TEST(AtlasRun, CyclesAsAStoreOfEveryStateFindsThem) {
  std::mt19937 rng(2024);
  const int16_t dv = DV, dh = DH;
  for (int trial = 0; trial < 400; ++trial) {
    // Small universes, so that many runs close a cycle, some of them only
    // after more than one checkpoint interval, and some never within n.
    const int rows = 1 + static_cast<int>(rng() % 9);
    const int cols = 1 + static_cast<int>(rng() % 9);
    const uint32_t n = 1 + rng() % 300;
    const Universe u = RandomUniverse(rng, rows, cols, 20 + rng() % 60);
    const uint16_t rule = static_cast<uint16_t>(rng());
    const Naive want = NaiveRun(u, rule, n);
    for (PackedKernel k : {PackedKernel::kPortable, PackedKernelInUse()}) {
      const RunSetup setup = SetupFor(u, n, k);
      Runner runner(setup);
      const RuleResult got = runner.Run(rule);
      const std::string what = "rule " + std::to_string(rule) + " " + std::to_string(rows) + "x" +
                               std::to_string(cols) + " n=" + std::to_string(n);
      ASSERT_EQ(got.generations, want.generations) << what;
      if (!want.cyclic) {
        ASSERT_EQ(got.cls, RuleClass::kIrregular) << what;
        ASSERT_EQ(got.period, 0u) << what;
        continue;
      }
      ASSERT_EQ(got.transient, want.transient) << what;
      ASSERT_EQ(got.period, want.period) << what;
      const RuleClass cls = want.period >= 2                 ? RuleClass::kPeriodic
                            : want.live[want.transient] == 0 ? RuleClass::kDies
                            : want.interior_full_on_cycle    ? RuleClass::kFull
                                                             : RuleClass::kFixed;
      ASSERT_EQ(got.cls, cls) << what;
      // The statistics of the live share from the stored run.
      const double cells = rows * cols;
      double sum = 0;
      for (uint32_t live : want.live) sum += live;
      ASSERT_NEAR(got.mean_live, sum / want.live.size() / cells, 1e-12) << what;
      ASSERT_NEAR(got.final_live, want.live.back() / cells, 1e-12) << what;
    }
  }
  DV = dv;
  DH = dh;
}

TEST(AtlasRun, OneRunnerGivesEachRuleTheResultOfAFreshOne) {
  std::mt19937 rng(99);
  const Universe u = RandomUniverse(rng, 40, 37, 50);
  const RunSetup setup = SetupFor(u, 500, PackedKernelInUse());
  Runner shared(setup);
  for (int i = 0; i < 40; ++i) {
    const uint16_t rule = static_cast<uint16_t>(rng());
    Runner fresh(setup);
    const RuleResult a = shared.Run(rule);
    const RuleResult b = fresh.Run(rule);
    ASSERT_EQ(a.cls, b.cls) << rule;
    ASSERT_EQ(a.transient, b.transient) << rule;
    ASSERT_EQ(a.period, b.period) << rule;
    ASSERT_EQ(a.mean_live, b.mean_live) << rule;
    ASSERT_EQ(a.sd_live, b.sd_live) << rule;
  }
}

// Rules whose runs follow from their definition: entry n of a rule (the next
// state for the code n = 8 below + 4 left + 2 right + 1 above) is bit 15 - n.
uint16_t RuleOf(bool (*entry)(int code)) {
  uint16_t r = 0;
  for (int n = 0; n < 16; ++n)
    if (entry(n)) r |= static_cast<uint16_t>(1u << (15 - n));
  return r;
}

TEST(AtlasRun, RulesWithKnownRuns) {
  const uint16_t copy_above = RuleOf([](int n) { return (n & 1) != 0; });  // every cell copies the one above
  const uint16_t copy_left = RuleOf([](int n) { return (n & 4) != 0; });   // a shift to the right
  const uint16_t lone = RuleOf([](int n) { return n == 0; });              // live where every neighbour is dead
  ASSERT_EQ(copy_above, 0x5555);
  ASSERT_EQ(copy_left, 0x0F0F);
  ASSERT_EQ(lone, 0x8000);
  struct Case {
    const char* what;
    uint16_t rule;
    int rows, cols;
    std::vector<std::pair<int, int>> live;
    uint32_t n;
    RuleClass cls;
    uint32_t transient, period, generations;
  };
  const std::vector<Case> cases = {
      // Every entry 0: empty after one step; generations 1 and 2 are the pair.
      {"rule 0", 0, 6, 6, {{2, 2}, {3, 3}}, 100, RuleClass::kDies, 1, 1, 2},
      // Every entry 1: the interior fills at once, the dead border stays.
      {"rule 65535", 65535, 6, 7, {{0, 0}}, 100, RuleClass::kFull, 1, 1, 2},
      // Already empty: dies at generation 0.
      {"empty start", 31718, 5, 5, {}, 100, RuleClass::kDies, 0, 1, 1},
      // A cell falls one row a step and leaves through the dead bottom row.
      {"falls out", copy_above, 6, 7, {{1, 3}}, 100, RuleClass::kDies, 4, 1, 5},
      {"falls, cut short", copy_above, 6, 7, {{1, 3}}, 3, RuleClass::kIrregular, 0, 0, 3},
      // A cell moves one column right a step and leaves through the right border.
      {"moves out", copy_left, 5, 6, {{2, 1}}, 100, RuleClass::kDies, 4, 1, 5},
      // The same across a whole row, in a long run (checkpoints far apart).
      {"moves out, long run", copy_left, 3, 158, {{1, 1}}, 100000, RuleClass::kDies, 156, 1, 157},
      // One interior cell, its neighbours the dead border: live for ever.
      {"lone 3x3", lone, 3, 3, {}, 100, RuleClass::kFull, 1, 1, 2},
      // 2 by 2 interior: all live, then all dead (each has live neighbours), ...
      {"lone 4x4", lone, 4, 4, {}, 100, RuleClass::kPeriodic, 0, 2, 2},
      // ... and a universe of one row or column has no interior at all.
      {"no interior", 65535, 1, 9, {{0, 4}}, 100, RuleClass::kDies, 1, 1, 2},
      // No generations: generation 0 alone, never a pair.
      {"no generations", 0, 6, 6, {{2, 2}}, 0, RuleClass::kIrregular, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Universe u;
    u.rows = c.rows;
    u.cols = c.cols;
    for (auto [v, h] : c.live) u.start.cell[v * kGenSide + h] = 1;
    for (PackedKernel k : {PackedKernel::kPortable, PackedKernelInUse()}) {
      const RunSetup setup = SetupFor(u, c.n, k);
      Runner runner(setup);
      const RuleResult r = runner.Run(c.rule);
      EXPECT_EQ(r.cls, c.cls) << c.what;
      EXPECT_EQ(r.transient, c.transient) << c.what;
      EXPECT_EQ(r.period, c.period) << c.what;
      EXPECT_EQ(r.generations, c.generations) << c.what;
    }
  }
}

TEST(AtlasRun, LiveShareStatistics) {
  // 65535 on 6 x 7 from one live cell: shares 1/42, then 20/42 for ever.
  Universe u;
  u.rows = 6;
  u.cols = 7;
  u.start.cell[0] = 1;
  const RunSetup setup = SetupFor(u, 100, PackedKernelInUse());
  Runner runner(setup);
  const RuleResult r = runner.Run(65535);
  EXPECT_DOUBLE_EQ(r.final_live, 20.0 / 42);
  EXPECT_DOUBLE_EQ(r.mean_live, (1.0 + 20 + 20) / 3 / 42);
  // The last half of generations 0..2 is 1..2: both 20/42.
  EXPECT_EQ(r.sd_live, 0.0);
  EXPECT_EQ(r.symmetry_class, 65535);
  EXPECT_TRUE(r.own_mirror);
}

}  // namespace
}  // namespace zelca::atlas
