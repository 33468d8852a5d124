// One rule's run: the cycle search, the class and the live share's
// statistics against a store of every state of the desktop program's byte
// engine (bounded) and of a plain step (torus, every shift), and rules whose
// class follows from their definition.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "atlas/run.h"
#include "atlas/symmetry_rows.h"
#include "engine/engine.h"
#include "engine/symmetry.h"
#include "engine/translation.h"

namespace zelca::atlas {
namespace {

struct Universe {
  int rows = 0;
  int cols = 0;
  Gen start{};
};

core::Universe CoreOf(const Universe& u, core::Topology t = core::Topology::kBounded) {
  core::Universe c(u.rows, u.cols, t);
  for (int v = 0; v < u.rows; ++v)
    for (int h = 0; h < u.cols; ++h)
      if (u.start.cell[v * kGenSide + h] != 0) c.Set(v, h);
  return c;
}

RunSetup SetupFor(const Universe& u, uint32_t generations, core::Topology t = core::Topology::kBounded) {
  RunSetup s(CoreOf(u, t));
  s.generations = generations;
  return s;
}

// The engine run with every state kept and looked up among all earlier ones.
struct Naive {
  bool cyclic = false;
  uint32_t transient = 0, period = 0, generations = 0;
  std::vector<uint32_t> live;  // of generations 0 .. generations
  bool interior_full_on_cycle = false;
};

Naive NaiveRun(const Universe& u, uint16_t rule, uint32_t n) {
  static Gen g[2];
  DV = static_cast<int16_t>(u.rows);
  DH = static_cast<int16_t>(u.cols);
  Gen_wbit(rule, wolf);
  g[0] = u.start;
  std::map<std::string, uint32_t> seen;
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
  seen.emplace(state(g[0]), 0);
  for (uint32_t t = 1; t <= n; ++t) {
    Itera_Rule(&g[(t - 1) % 2], &g[t % 2]);
    const std::string s = state(g[t % 2]);
    const auto [it, fresh] = seen.emplace(s, t);
    if (!fresh) {
      r.cyclic = true;
      r.transient = it->second;
      r.period = t - it->second;
      r.generations = t;
      bool full = u.rows > 2 && u.cols > 2;
      for (int v = 1; v < u.rows - 1; ++v)
        for (int h = 1; h < u.cols - 1; ++h) full = full && s[v * u.cols + h] == '1';
      r.interior_full_on_cycle = full;
      return r;
    }
  }
  r.generations = n;
  return r;
}

// The population deviation of the live share over generations t - t/2 .. t,
// from the mean of the squared differences.
double Deviation(const std::vector<uint32_t>& live, double cells) {
  const size_t t = live.size() - 1;
  const size_t from = t - t / 2;
  double mean = 0;
  for (size_t k = from; k <= t; ++k) mean += live[k] / cells;
  mean /= static_cast<double>(t - from + 1);
  double var = 0;
  for (size_t k = from; k <= t; ++k) var += (live[k] / cells - mean) * (live[k] / cells - mean);
  return std::sqrt(var / static_cast<double>(t - from + 1));
}

// The deviation as the atlas has always printed it: the sums of the shares
// and of their squares as doubles, in generation order.
double DeviationAsPrinted(const std::vector<uint32_t>& live, double cells) {
  const size_t t = live.size() - 1;
  const size_t from = t - t / 2;
  double s1 = 0, s2 = 0;
  for (size_t k = from; k <= t; ++k) {
    s1 += live[k] / cells;
    s2 += (live[k] / cells) * (live[k] / cells);
  }
  const double count = static_cast<double>(t - from) + 1.0;
  const double var = s2 / count - (s1 / count) * (s1 / count);
  return var > 0 ? std::sqrt(var) : 0.0;
}

std::string Fixed6(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

Universe RandomUniverse(std::mt19937& rng, int rows, int cols, unsigned density_percent) {
  Universe u;
  u.rows = rows;
  u.cols = cols;
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) u.start.cell[v * kGenSide + h] = rng() % 100 < density_percent ? 1 : 0;
  return u;
}

// The smallest bounds a Runner takes: a table of 8 slots (its stride doubles
// every few generations), 4 checkpoints, no live counts kept and one recent
// generation, so every way of the bounded search is taken within a few
// hundred generations.
constexpr RunBounds kTinyBounds{8, 0, 0, 0};

TEST(AtlasRun, CyclesAsAStoreOfEveryStateFindsThem) {
  std::mt19937 rng(2024);
  const int16_t dv = DV, dh = DH;
  int cyclic = 0, varying = 0;
  for (int trial = 0; trial < 500; ++trial) {
    // Small universes, so that many runs close a cycle, some of them only
    // after more than one checkpoint interval, and some never within n.
    const int rows = 1 + static_cast<int>(rng() % 14);
    const int cols = 1 + static_cast<int>(rng() % 14);
    const uint32_t n = 1 + rng() % (trial % 5 == 0 ? 5000 : 400);
    const Universe u = RandomUniverse(rng, rows, cols, 20 + rng() % 60);
    const uint16_t rule = static_cast<uint16_t>(rng());
    const Naive want = NaiveRun(u, rule, n);
    const double cells = rows * cols;
    const double want_sd = Deviation(want.live, cells);
    cyclic += want.cyclic;
    varying += want_sd > 1e-3;
    {
      for (const RunBounds& bounds : {RunBounds{}, kTinyBounds}) {
        const RunSetup setup = SetupFor(u, n);
        Runner runner(setup, nullptr, bounds);
        const RuleResult got = runner.Run(rule);
        const std::string what = "rule " + std::to_string(rule) + " " + std::to_string(rows) + "x" +
                                 std::to_string(cols) + " n=" + std::to_string(n) +
                                 (bounds.table_slots == 8 ? " tiny bounds" : "");
        ASSERT_FALSE(runner.stopped()) << what;
        ASSERT_EQ(got.generations, want.generations) << what;
        // The statistics of the live share from the stored run, as printed.
        double sum = 0;
        for (uint32_t live : want.live) sum += live;
        ASSERT_NEAR(got.mean_live, sum / want.live.size() / cells, 5.1e-7) << what;
        ASSERT_EQ(Fixed6(got.final_live), Fixed6(want.live.back() / cells)) << what;
        ASSERT_EQ(got.final_live, std::stod(Fixed6(got.final_live))) << what;
        ASSERT_NEAR(got.sd_live, want_sd, 6e-7) << what;
        ASSERT_EQ(Fixed6(got.sd_live), Fixed6(DeviationAsPrinted(want.live, cells))) << what;
        if (!want.cyclic) {
          ASSERT_EQ(got.cls, RuleClass::kUndecided) << what;
          ASSERT_EQ(got.transient, 0u) << what;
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
      }
    }
  }
  // The trials hold both kinds of run, and deviations that are not 0.
  EXPECT_GT(cyclic, 300);
  EXPECT_LT(cyclic, 480);
  EXPECT_GT(varying, 200);
  DV = dv;
  DH = dh;
}

// The torus run kept whole, each generation compared with every earlier one
// under every shift: the first pair, its preferred shift and the class.
struct TorusNaive {
  bool cyclic = false;
  uint32_t transient = 0, period = 0, generations = 0;
  int32_t dx = 0, dy = 0;
  std::vector<uint32_t> live;
};

TorusNaive NaiveTorusRun(const Universe& u, uint16_t rule, uint32_t n) {
  const int rows = u.rows, cols = u.cols;
  auto at = [&](const std::vector<uint8_t>& c, int v, int h) {
    return c[static_cast<size_t>(((v % rows + rows) % rows) * cols + (h % cols + cols) % cols)];
  };
  std::vector<std::vector<uint8_t>> gens(1, std::vector<uint8_t>(static_cast<size_t>(rows * cols)));
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) gens[0][static_cast<size_t>(v * cols + h)] = u.start.cell[v * kGenSide + h] != 0;
  TorusNaive r;
  auto live = [](const std::vector<uint8_t>& c) {
    uint32_t k = 0;
    for (uint8_t x : c) k += x;
    return k;
  };
  r.live.push_back(live(gens[0]));
  for (uint32_t t = 1; t <= n; ++t) {
    const std::vector<uint8_t>& c = gens.back();
    std::vector<uint8_t> next(c.size());
    for (int v = 0; v < rows; ++v)
      for (int h = 0; h < cols; ++h) {
        const int code = 8 * at(c, v + 1, h) + 4 * at(c, v, h - 1) + 2 * at(c, v, h + 1) + at(c, v - 1, h);
        next[static_cast<size_t>(v * cols + h)] = static_cast<uint8_t>((rule >> (15 - code)) & 1);
      }
    gens.push_back(next);
    r.live.push_back(live(next));
    for (uint32_t i = 0; i < t; ++i) {
      if (r.live[i] != r.live[t]) continue;
      std::vector<core::Shift> fit;
      for (int dy = rows / 2 + 1 - rows; dy <= rows / 2; ++dy)
        for (int dx = cols / 2 + 1 - cols; dx <= cols / 2; ++dx) {
          bool same = true;
          for (int v = 0; v < rows && same; ++v)
            for (int h = 0; h < cols && same; ++h)
              same = next[static_cast<size_t>(v * cols + h)] == at(gens[i], v - dy, h - dx);
          if (same) fit.push_back({dx, dy});
        }
      if (fit.empty()) continue;
      std::sort(fit.begin(), fit.end(), core::PreferredShift);
      r.cyclic = true;
      r.transient = i;
      r.period = t - i;
      r.generations = t;
      r.dx = fit[0].dx;
      r.dy = fit[0].dy;
      return r;
    }
  }
  r.generations = n;
  return r;
}

TEST(AtlasRun, TorusRunsAsAStoreOfEveryStateUnderEveryShift) {
  std::mt19937 rng(404);
  int travelling = 0, full = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int rows = 1 + static_cast<int>(rng() % 9);
    const int cols = 1 + static_cast<int>(rng() % 9);
    const uint32_t n = 1 + rng() % 200;
    const Universe u = RandomUniverse(rng, rows, cols, trial % 3 == 0 ? 10 : 50);
    const uint16_t rule = static_cast<uint16_t>(rng());
    const TorusNaive want = NaiveTorusRun(u, rule, n);
    const double cells = rows * cols;
    const RunSetup setup = SetupFor(u, n, core::Topology::kTorus);
    Runner runner(setup);
    const RuleResult got = runner.Run(rule);
    const std::string what = "rule " + std::to_string(rule) + " " + std::to_string(rows) + "x" + std::to_string(cols);
    ASSERT_EQ(got.generations, want.generations) << what;
    ASSERT_EQ(got.transient, want.transient) << what;
    ASSERT_EQ(got.period, want.period) << what;
    ASSERT_EQ(got.dx, want.dx) << what;
    ASSERT_EQ(got.dy, want.dy) << what;
    ASSERT_EQ(Fixed6(got.final_live), Fixed6(want.live.back() / cells)) << what;
    const uint32_t last = want.live.back();
    const RuleClass cls = !want.cyclic                                 ? RuleClass::kUndecided
                          : want.dx != 0 || want.dy != 0               ? RuleClass::kTravelling
                          : want.period >= 2                           ? RuleClass::kPeriodic
                          : last == 0                                  ? RuleClass::kDies
                          : last == static_cast<uint32_t>(rows * cols) ? RuleClass::kFull
                                                                       : RuleClass::kFixed;
    ASSERT_EQ(got.cls, cls) << what;
    travelling += cls == RuleClass::kTravelling;
    full += cls == RuleClass::kFull;
  }
  EXPECT_GT(travelling, 20);
  EXPECT_GT(full, 3);
}

TEST(AtlasRun, ARepeatJustBeyondTheLimitIsNotOne) {
  // Runs cut one generation before their repeat, with a stride above 1 by
  // then: the search looks past the limit but reports within it only.
  std::mt19937 rng(7);
  const int16_t dv = DV, dh = DH;
  int checked = 0;
  for (int trial = 0; trial < 300 && checked < 40; ++trial) {
    const Universe u = RandomUniverse(rng, 6 + static_cast<int>(rng() % 5), 6 + static_cast<int>(rng() % 5), 50);
    const uint16_t rule = static_cast<uint16_t>(rng());
    const Naive full = NaiveRun(u, rule, 3000);
    if (!full.cyclic || full.generations < 40) continue;
    ++checked;
    for (uint32_t n : {full.generations - 1, full.generations}) {
      const RunSetup setup = SetupFor(u, n);
      Runner runner(setup, nullptr, kTinyBounds);
      const RuleResult got = runner.Run(rule);
      const bool within = n == full.generations;
      EXPECT_EQ(got.generations, n) << rule;
      EXPECT_EQ(got.cls == RuleClass::kUndecided, !within) << rule << " n=" << n;
      EXPECT_EQ(got.period, within ? full.period : 0u) << rule << " n=" << n;
    }
  }
  EXPECT_EQ(checked, 40);
  DV = dv;
  DH = dh;
}

TEST(AtlasRun, TheLargestLimitAndAStopInsideARun) {
  Universe u;
  u.rows = 6;
  u.cols = 6;
  u.start.cell[2 * kGenSide + 2] = 1;
  const RunSetup setup = SetupFor(u, UINT32_MAX);
  // A run that ends at its cycle is the same under the largest limit.
  Runner runner(setup);
  const RuleResult r = runner.Run(0);
  EXPECT_EQ(r.cls, RuleClass::kDies);
  EXPECT_EQ(r.generations, 2u);
  // A long run stops within a few thousand generations of the flag.
  std::mt19937 rng(5);
  const Universe big = RandomUniverse(rng, 158, 158, 50);
  const RunSetup long_setup = SetupFor(big, UINT32_MAX);
  std::atomic<bool> stop{false};
  Runner stoppable(long_setup, &stop);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
  });
  stoppable.Run(31718);
  setter.join();
  EXPECT_TRUE(stoppable.stopped());
  // The flag cleared, the same Runner runs the next rule whole.
  stop.store(false);
  const RuleResult again = stoppable.Run(0);
  EXPECT_FALSE(stoppable.stopped());
  EXPECT_EQ(again.cls, RuleClass::kDies);
  // A large universe stepped by bands of rows on several threads stops too.
  core::Universe huge(1200, 1000, core::Topology::kTorus);
  for (int v = 0; v < 1200; v += 3) huge.Set(v, (v * 7) % 1000);
  RunSetup huge_setup(huge);
  huge_setup.generations = UINT32_MAX;
  stop.store(false);
  Runner banded(huge_setup, &stop, RunBounds{}, 3);
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.store(true);
  });
  banded.Run(31718);
  later.join();
  EXPECT_TRUE(banded.stopped());
}

TEST(AtlasRun, OneRunnerGivesEachRuleTheResultOfAFreshOne) {
  std::mt19937 rng(99);
  const Universe u = RandomUniverse(rng, 40, 37, 50);
  const RunSetup setup = SetupFor(u, 500);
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
      {"falls, cut short", copy_above, 6, 7, {{1, 3}}, 3, RuleClass::kUndecided, 0, 0, 3},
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
      {"no generations", 0, 6, 6, {{2, 2}}, 0, RuleClass::kUndecided, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Universe u;
    u.rows = c.rows;
    u.cols = c.cols;
    for (auto [v, h] : c.live) u.start.cell[v * kGenSide + h] = 1;
    const RunSetup setup = SetupFor(u, c.n);
    Runner runner(setup);
    const RuleResult r = runner.Run(c.rule);
    EXPECT_EQ(r.cls, c.cls) << c.what;
    EXPECT_EQ(r.transient, c.transient) << c.what;
    EXPECT_EQ(r.period, c.period) << c.what;
    EXPECT_EQ(r.generations, c.generations) << c.what;
    EXPECT_EQ(r.dx, 0) << c.what;
    EXPECT_EQ(r.dy, 0) << c.what;
  }
}

TEST(AtlasRun, TorusRulesWithKnownRuns) {
  const uint16_t copy_left = RuleOf([](int n) { return (n & 4) != 0; });   // a shift to the right
  const uint16_t copy_below = RuleOf([](int n) { return (n & 8) != 0; });  // a shift upwards
  const uint16_t lone = RuleOf([](int n) { return n == 0; });
  struct Case {
    const char* what;
    uint16_t rule;
    int rows, cols;
    std::vector<std::pair<int, int>> live;
    RuleClass cls;
    uint32_t transient, period;
    int32_t dx, dy;
  };
  const std::vector<Case> cases = {
      // The whole universe moves: a repeat up to a shift after one step.
      {"moves right", copy_left, 5, 6, {{2, 1}, {3, 4}}, RuleClass::kTravelling, 0, 1, 1, 0},
      {"moves up", copy_below, 5, 6, {{2, 1}, {3, 4}}, RuleClass::kTravelling, 0, 1, 0, -1},
      // A row that moves along itself: every shift along it fits, the zero shift among them.
      {"a full row moves",
       copy_left,
       5,
       6,
       {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}},
       RuleClass::kFixed,
       0,
       1,
       0,
       0},
      // Every cell computed on a torus: full means every cell live.
      {"every cell live", 65535, 4, 5, {}, RuleClass::kFull, 1, 1, 0, 0},
      {"empty and full in turn", lone, 4, 5, {}, RuleClass::kPeriodic, 0, 2, 0, 0},
      {"dies", 0, 4, 5, {{1, 1}}, RuleClass::kDies, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Universe u;
    u.rows = c.rows;
    u.cols = c.cols;
    for (auto [v, h] : c.live) u.start.cell[v * kGenSide + h] = 1;
    const RunSetup setup = SetupFor(u, 100, core::Topology::kTorus);
    Runner runner(setup);
    const RuleResult r = runner.Run(c.rule);
    EXPECT_EQ(r.cls, c.cls) << c.what;
    EXPECT_EQ(r.transient, c.transient) << c.what;
    EXPECT_EQ(r.period, c.period) << c.what;
    EXPECT_EQ(r.dx, c.dx) << c.what;
    EXPECT_EQ(r.dy, c.dy) << c.what;
  }
  // Exact repeats only: the moving universe comes back after a whole turn.
  Universe u;
  u.rows = 5;
  u.cols = 6;
  u.start.cell[2 * kGenSide + 1] = 1;
  RunSetup exact = SetupFor(u, 100, core::Topology::kTorus);
  exact.motion = false;
  Runner runner(exact);
  const RuleResult r = runner.Run(copy_left);
  EXPECT_EQ(r.cls, RuleClass::kPeriodic);
  EXPECT_EQ(r.period, 6u);
}

TEST(AtlasRun, TheMajorityOfTheSeedsAndItsFirstRow) {
  using C = RuleClass;
  struct Case {
    std::vector<C> seeds;
    C majority;
    double agreement;
    size_t first;  // the seed whose row is given
  };
  const std::vector<Case> cases = {
      {{C::kPeriodic}, C::kPeriodic, 1.0, 0},
      {{C::kDies, C::kPeriodic, C::kPeriodic, C::kPeriodic, C::kPeriodic}, C::kPeriodic, 0.8, 1},
      // Ties go to the class first in the order dies, fixed, full, periodic,
      // travelling, undecided, whatever the seeds' order.
      {{C::kUndecided, C::kFixed, C::kFixed, C::kUndecided}, C::kFixed, 0.5, 1},
      {{C::kTravelling, C::kPeriodic}, C::kPeriodic, 0.5, 1},
      {{C::kUndecided, C::kFull, C::kDies}, C::kDies, 0.333333, 2},
      {{C::kFixed, C::kUndecided, C::kUndecided, C::kFixed, C::kUndecided}, C::kUndecided, 0.6, 1},
  };
  for (const Case& c : cases) {
    SeedTally tally;
    uint32_t counts[kClassCount] = {};
    for (size_t i = 0; i < c.seeds.size(); ++i) {
      RuleResult r;
      r.rule = 77;
      r.cls = c.seeds[i];
      r.transient = static_cast<uint32_t>(i);  // tells the seeds apart
      tally.Add(r);
      ++counts[static_cast<int>(c.seeds[i])];
    }
    EXPECT_EQ(MajorityClass(counts), c.majority);
    const RuleResult out = tally.Combined();
    EXPECT_EQ(out.cls, c.majority);
    EXPECT_DOUBLE_EQ(out.agreement, c.agreement);
    EXPECT_EQ(out.transient, c.first);
    EXPECT_TRUE(std::equal(std::begin(counts), std::end(counts), std::begin(out.class_counts)));
  }
}

// The universe moved by a rotation or reflection: cell (v, h) goes where
// MapCell puts it.
core::Universe Transformed(Symmetry s, const core::Universe& u) {
  const bool swap = SwapsSides(s);
  core::Universe out(swap ? u.cols() : u.rows(), swap ? u.rows() : u.cols(), u.topology());
  for (int v = 0; v < u.rows(); ++v)
    for (int h = 0; h < u.cols(); ++h) {
      int v2 = 0, h2 = 0;
      MapCell(s, u.rows(), u.cols(), v, h, &v2, &h2);
      out.Set(v2, h2, u.Get(v, h));
    }
  return out;
}

TEST(AtlasRun, ByClassesEveryMemberGetsItsOwnRunFromTheTransformedStart) {
  // Random rules, and the four that copy a neighbour (they travel on a
  // torus, each its own way); bounded and torus, two densities.
  std::vector<uint16_t> rules = {21845, 3855, 13107, 255};
  std::mt19937 rng(5);
  for (int i = 0; i < 60; ++i) rules.push_back(static_cast<uint16_t>(rng()));
  int members = 0, moved = 0;
  for (core::Topology t : {core::Topology::kBounded, core::Topology::kTorus}) {
    for (int percent : {15, 50}) {
      core::Universe start(9, 9, t);
      for (int v = 0; v < 9; ++v)
        for (int h = 0; h < 9; ++h) start.Set(v, h, static_cast<int>(rng() % 100) < percent);
      RunSetup setup(start);
      setup.generations = 300;
      Runner runner(setup);
      const std::vector<uint16_t> reps = ClassRepresentatives(rules);
      std::vector<RuleResult> rep_rows;
      for (uint16_t r : reps) rep_rows.push_back(runner.Run(r));
      // Every member of each class, not only those listed.
      std::vector<uint16_t> all;
      for (unsigned r = 0; r < 65536; ++r)
        if (std::binary_search(reps.begin(), reps.end(), SymmetryClass(static_cast<uint16_t>(r))))
          all.push_back(static_cast<uint16_t>(r));
      const std::vector<RuleResult> rows = MemberRows(all, reps, rep_rows);
      for (size_t i = 0; i < all.size(); ++i) {
        const uint16_t rep = SymmetryClass(all[i]);
        Symmetry s{};
        ASSERT_TRUE(SymmetryBetween(rep, all[i], &s));
        RunSetup own(Transformed(s, start));
        own.generations = 300;
        Runner own_runner(own);
        const RuleResult want = own_runner.Run(all[i]);
        const RuleResult& got = rows[i];
        EXPECT_EQ(got.rule, want.rule);
        EXPECT_EQ(got.cls, want.cls) << all[i];
        EXPECT_EQ(got.transient, want.transient) << all[i];
        EXPECT_EQ(got.period, want.period) << all[i];
        EXPECT_EQ(got.generations, want.generations) << all[i];
        EXPECT_EQ(got.final_live, want.final_live) << all[i];
        EXPECT_EQ(got.mean_live, want.mean_live) << all[i];
        EXPECT_EQ(got.sd_live, want.sd_live) << all[i];
        EXPECT_EQ(got.dx, want.dx) << all[i];
        EXPECT_EQ(got.dy, want.dy) << all[i];
        EXPECT_EQ(got.symmetry_class, want.symmetry_class) << all[i];
        EXPECT_EQ(got.own_mirror, want.own_mirror) << all[i];
        ++members;
        moved += want.dx != 0 || want.dy != 0 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(members, 400);
  EXPECT_GT(moved, 8);  // shifts among them, each moved by its symmetry
}

TEST(AtlasRun, LiveShareStatistics) {
  // 65535 on 6 x 7 from one live cell: shares 1/42, then 20/42 for ever.
  Universe u;
  u.rows = 6;
  u.cols = 7;
  u.start.cell[0] = 1;
  const RunSetup setup = SetupFor(u, 100);
  Runner runner(setup);
  const RuleResult r = runner.Run(65535);
  EXPECT_EQ(Fixed6(r.final_live), Fixed6(20.0 / 42));
  EXPECT_EQ(Fixed6(r.mean_live), Fixed6((1.0 + 20 + 20) / 3 / 42));
  // The last half of generations 0..2 is 1..2: both 20/42.
  EXPECT_EQ(r.sd_live, 0.0);
  EXPECT_EQ(r.symmetry_class, 65535);
  EXPECT_TRUE(r.own_mirror);
}

}  // namespace
}  // namespace zelca::atlas
