// The cycle finder against an exhaustive search (every pair of generations,
// every shift on a torus) on random rules, sizes and topologies, under the
// default bounds, a small table and the smallest ones (each by a fresh
// finder and by one kept from search to search); rules whose runs follow from their
// definition; a search driven a generation at a time; a stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core_fixture.h"
#include "engine/cycle.h"
#include "engine/cycle_class.h"

namespace zelca::core {
namespace {

using test::Cells;
using test::CellsOf;
using test::ReferenceStep;

// Whether b(v, h) == a(v - dy, h - dx) for every cell.
bool IsMoved(const Cells& a, const Cells& b, int32_t rows, int32_t cols, int32_t dx, int32_t dy) {
  for (int32_t v = 0; v < rows; ++v)
    for (int32_t h = 0; h < cols; ++h) {
      const int32_t sv = ((v - dy) % rows + rows) % rows;
      const int32_t sh = ((h - dx) % cols + cols) % cols;
      if (b[static_cast<size_t>(v * cols + h)] != a[static_cast<size_t>(sv * cols + sh)]) return false;
    }
  return true;
}

// The run kept whole, every pair of generations compared (on a torus under
// every shift), the first t that repeats an earlier i.
struct Exhaustive {
  std::vector<Cells> gens;  // 0 .. generations
  std::vector<uint64_t> live;
  bool repeats = false;
  uint64_t transient = 0, period = 0, generations = 0;
  Shift shift;
};

// `keep`: generations kept after the repeat too, up to `keep`.
Exhaustive ExhaustiveRun(const Universe& start, uint16_t rule, uint64_t n, bool motion, uint64_t keep = 0) {
  const int32_t rows = start.rows(), cols = start.cols();
  const Topology t = start.topology();
  const bool shifts = motion && t == Topology::kTorus;
  Exhaustive r;
  r.gens.push_back(CellsOf(start));
  r.live.push_back(test::LiveOf(r.gens[0]));
  for (uint64_t g = 1; g <= n; ++g) {
    r.gens.push_back(ReferenceStep(rule, r.gens.back(), rows, cols, t));
    r.live.push_back(test::LiveOf(r.gens.back()));
    const Cells& now = r.gens.back();
    for (uint64_t i = 0; i < g; ++i) {
      if (r.live[i] != r.live[g]) continue;
      std::vector<Shift> fit;
      for (int32_t dy = shifts ? rows / 2 + 1 - rows : 0; dy <= (shifts ? rows / 2 : 0); ++dy)
        for (int32_t dx = shifts ? cols / 2 + 1 - cols : 0; dx <= (shifts ? cols / 2 : 0); ++dx)
          if (IsMoved(r.gens[i], now, rows, cols, dx, dy)) fit.push_back({dx, dy});
      if (fit.empty()) continue;
      std::sort(fit.begin(), fit.end(), PreferredShift);
      r.repeats = true;
      r.transient = i;
      r.period = g - i;
      r.generations = g;
      r.shift = fit[0];
      break;
    }
    if (r.repeats) break;
  }
  if (!r.repeats) r.generations = n;
  while (r.gens.size() <= keep) r.gens.push_back(ReferenceStep(rule, r.gens.back(), rows, cols, t));
  return r;
}

// The live share's mean and deviation over the last half, from the kept run.
void Shares(const Exhaustive& r, double cells, double* mean, double* sd) {
  const uint64_t t = r.generations;
  double sum = 0;
  for (uint64_t k = 0; k <= t; ++k) sum += static_cast<double>(r.live[k]);
  *mean = sum / static_cast<double>(t + 1) / cells;
  const uint64_t from = t - t / 2;
  double m = 0;
  for (uint64_t k = from; k <= t; ++k) m += static_cast<double>(r.live[k]) / cells;
  m /= static_cast<double>(t - from + 1);
  double var = 0;
  for (uint64_t k = from; k <= t; ++k) {
    const double d = static_cast<double>(r.live[k]) / cells - m;
    var += d * d;
  }
  *sd = std::sqrt(var / static_cast<double>(t - from + 1));
}

// The smallest bounds: a table of 8 slots (its stride doubles every few
// generations), 4 checkpoints, no live counts kept, one recent generation;
// every way of the bounded search is taken within a few hundred generations.
CycleBounds TinyBounds() { return CycleBounds{8, 0, 0, 0}; }
// A table of 64 slots: its first entries (up to 32) filed apart from it, then
// the table made from them and thinned at once.
CycleBounds SmallTableBounds() {
  CycleBounds b;
  b.table_slots = 64;
  return b;
}

std::string Describe(uint16_t rule, const Universe& u, uint64_t n, bool motion, const std::string& how) {
  return "rule " + std::to_string(rule) + " " + std::to_string(u.rows()) + "x" + std::to_string(u.cols()) + " " +
         TopologyName(u.topology()) + " n=" + std::to_string(n) + (motion ? "" : " exact") + " " + how;
}

void ExpectSame(const CycleResult& got, const Exhaustive& want, const Universe& u, const std::string& what) {
  ASSERT_EQ(got.repeats, want.repeats) << what;
  ASSERT_EQ(got.generations, want.generations) << what;
  ASSERT_EQ(got.transient, want.transient) << what;
  ASSERT_EQ(got.period, want.period) << what;
  ASSERT_EQ(got.shift, want.shift) << what << " got " << got.shift.dx << "," << got.shift.dy;
  const double cells = static_cast<double>(u.cells());
  double mean = 0, sd = 0;
  Shares(want, cells, &mean, &sd);
  ASSERT_EQ(got.final_live, want.live[want.generations]) << what;
  ASSERT_NEAR(got.mean_live, mean, 1e-12) << what;
  ASSERT_NEAR(got.sd_live, sd, 1e-7) << what;
}

TEST(CoreCycle, FinderMatchesAnExhaustiveSearch) {
  std::mt19937_64 gen(2024);
  Stepper stepper(1);
  int repeats = 0, travelling = 0, moving_structures = 0;
  struct Bounds {
    const char* name;
    CycleBounds bounds;
  };
  const Bounds cases[] = {{"default", CycleBounds{}}, {"small table", SmallTableBounds()}, {"tiny", TinyBounds()}};
  // Besides a fresh finder a search, one kept from search to search (as the
  // atlas keeps one a thread) for each bounds and motion: nothing of a
  // search may stay for the next.
  std::vector<std::unique_ptr<CycleFinder>> kept;
  for (const Bounds& c : cases)
    for (bool motion : {false, true}) {
      CycleOptions options;
      options.motion = motion;
      options.bounds = c.bounds;
      kept.push_back(std::make_unique<CycleFinder>(&stepper, options));
    }
  for (int trial = 0; trial < 1500; ++trial) {
    const int32_t rows = 1 + static_cast<int32_t>(gen() % 11);
    const int32_t cols = 1 + static_cast<int32_t>(gen() % 11);
    const Topology topology = trial % 3 == 0 ? Topology::kBounded : Topology::kTorus;
    const bool motion = trial % 5 != 4;
    const uint64_t n = 1 + gen() % (trial % 9 == 0 ? 1500 : 300);
    // Sparse starts too, so that small structures move over an empty torus.
    const double density = trial % 4 == 0 ? 0.08 : 0.2 + 0.6 * static_cast<double>(gen() % 100) / 100;
    const Universe start = test::RandomUniverse(rows, cols, topology, density, &gen);
    const uint16_t rule = static_cast<uint16_t>(gen());
    const Exhaustive want = ExhaustiveRun(start, rule, n, motion);
    repeats += want.repeats;
    const bool moved = want.shift != Shift{};
    travelling += moved;
    moving_structures +=
        moved && want.period >= 2 && want.live[want.transient] * 3 < static_cast<uint64_t>(start.cells());
    for (size_t c = 0; c < std::size(cases); ++c) {
      CycleOptions options;
      options.motion = motion;
      options.bounds = cases[c].bounds;
      CycleFinder fresh(&stepper, options);
      for (CycleFinder* finder : {&fresh, kept[2 * c + (motion ? 1 : 0)].get()}) {
        finder->Start(start, rule, n);
        finder->Run();
        ASSERT_TRUE(finder->done());
        ASSERT_FALSE(finder->stopped());
        ExpectSame(finder->result(), want, start,
                   Describe(rule, start, n, motion, std::string(cases[c].name) + (finder == &fresh ? "" : ", kept")));
      }
    }
  }
  // The trials hold every kind of run: no repeat, repeats, and on the torus
  // repeats up to a shift, some of them a small structure that moves.
  EXPECT_GT(repeats, 750);
  EXPECT_LT(repeats, 1450);
  EXPECT_GT(travelling, 120);
  EXPECT_GT(moving_structures, 12);
}

// Rules that copy one neighbour (code 8 below + 4 left + 2 right + 1 above;
// the next state of code n is bit 15 - n): every cell takes its neighbour's
// state, so the universe moves rigidly by one cell a generation.
uint16_t CopyRule(int weight) {
  uint16_t r = 0;
  for (int n = 0; n < 16; ++n)
    if ((n & weight) != 0) r |= static_cast<uint16_t>(1u << (15 - n));
  return r;
}

TEST(CoreCycle, TheFourShiftRulesMoveByOneCell) {
  struct Case {
    int weight;
    uint16_t rule;
    Shift shift;  // the cell above copied: the content moves down, dy = 1
  };
  const Case cases[] = {{1, 21845, {0, 1}}, {4, 3855, {1, 0}}, {2, 13107, {-1, 0}}, {8, 255, {0, -1}}};
  std::mt19937_64 gen(9);
  Stepper stepper(1);
  for (const Case& c : cases) {
    ASSERT_EQ(CopyRule(c.weight), c.rule);
    for (auto [rows, cols] : std::vector<std::pair<int32_t, int32_t>>{{20, 31}, {158, 158}, {3, 300}}) {
      const Universe torus = test::RandomUniverse(rows, cols, Topology::kTorus, 0.5, &gen);
      const CycleResult r = FindCycle(torus, c.rule, 1000);
      EXPECT_TRUE(r.repeats) << c.rule;
      EXPECT_EQ(r.transient, 0u) << c.rule;
      EXPECT_EQ(r.period, 1u) << c.rule;
      EXPECT_EQ(r.generations, 1u) << c.rule;
      EXPECT_EQ(r.shift, c.shift) << c.rule << " " << rows << "x" << cols;
      // Exact repeats only: the universe comes back after a whole turn.
      CycleOptions exact;
      exact.motion = false;
      const CycleResult e = FindCycle(torus, c.rule, 1000, exact);
      EXPECT_EQ(e.period, static_cast<uint64_t>(c.shift.dx != 0 ? cols : rows)) << c.rule;
      EXPECT_EQ(e.shift, Shift{}) << c.rule;
      // Bounded, the content leaves through the dead border.
      Universe box(rows, cols, Topology::kBounded);
      box.ImportBytes(CellsOf(torus).data());
      const CycleResult b = FindCycle(box, c.rule, 1000);
      EXPECT_TRUE(b.repeats);
      EXPECT_EQ(b.period, 1u);
      EXPECT_EQ(b.final_live, 0u) << c.rule;
      EXPECT_EQ(b.shift, Shift{});
    }
  }
}

TEST(CoreCycle, AStructureMovingOverAnEmptyTorus) {
  // Rules run from a few cells on a 16 by 16 torus until the exhaustive
  // search finds one whose small structure travels with a period above 1.
  std::mt19937_64 gen(77);
  Stepper stepper(1);
  Universe start(16, 16, Topology::kTorus);
  start.Set(7, 7);
  start.Set(7, 8);
  start.Set(8, 8);
  int found = 0;
  for (int trial = 0; trial < 3000 && found < 3; ++trial) {
    const uint16_t rule = static_cast<uint16_t>(gen() & 0x7FFF);  // code 0 dead: the empty cells stay empty
    const Exhaustive want = ExhaustiveRun(start, rule, 200, true);
    if (!want.repeats || want.shift == Shift{} || want.period < 2 || want.live[want.transient] > 40) continue;
    ++found;
    CycleFinder finder(&stepper);
    finder.Start(start, rule, 200);
    finder.Run();
    ExpectSame(finder.result(), want, start, "rule " + std::to_string(rule));
  }
  EXPECT_EQ(found, 3);
}

TEST(CoreCycle, UndecidedAtTheLimitResolvedAboveIt) {
  std::mt19937_64 gen(31);
  Stepper stepper(1);
  int checked = 0;
  for (int trial = 0; trial < 400 && checked < 30; ++trial) {
    const Topology topology = trial % 2 == 0 ? Topology::kTorus : Topology::kBounded;
    const Universe start = test::RandomUniverse(6 + static_cast<int32_t>(gen() % 5),
                                                6 + static_cast<int32_t>(gen() % 5), topology, 0.5, &gen);
    const uint16_t rule = static_cast<uint16_t>(gen());
    const Exhaustive full = ExhaustiveRun(start, rule, 600, true);
    if (!full.repeats || full.generations < 40) continue;
    ++checked;
    for (const CycleBounds& bounds : {CycleBounds{}, TinyBounds()}) {
      CycleOptions options;
      options.bounds = bounds;
      for (uint64_t n : {full.generations - 1, full.generations, full.generations + 100}) {
        const CycleResult r = FindCycle(start, rule, n, options);
        const bool within = n >= full.generations;
        EXPECT_EQ(r.repeats, within) << rule << " n=" << n;
        EXPECT_EQ(r.generations, within ? full.generations : n) << rule;
        EXPECT_EQ(r.period, within ? full.period : 0u) << rule;
        EXPECT_EQ(r.shift, within ? full.shift : Shift{}) << rule;
      }
    }
  }
  EXPECT_EQ(checked, 30);
}

TEST(CoreCycle, DrivenAGenerationAtATimeWithAnyGenerationAtHand) {
  std::mt19937_64 gen(4);
  Stepper stepper(1);
  for (int trial = 0; trial < 40; ++trial) {
    const Topology topology = trial % 2 == 0 ? Topology::kTorus : Topology::kBounded;
    const Universe start = test::RandomUniverse(9, 11, topology, 0.5, &gen);
    const uint16_t rule = static_cast<uint16_t>(gen());
    const uint64_t n = 300;
    const Exhaustive want = ExhaustiveRun(start, rule, n, true, 4 * n);
    CycleOptions options;
    options.bounds = TinyBounds();
    CycleFinder finder(&stepper, options);
    finder.Start(start, rule, n);
    uint64_t steps = 0;
    while (!finder.Advance(1)) {
      ++steps;
      ASSERT_EQ(finder.generation(), steps);
      ASSERT_FALSE(finder.found());
      ASSERT_EQ(CellsOf(finder.universe()), want.gens[static_cast<size_t>(finder.generation())]);
    }
    const CycleResult whole = FindCycle(start, rule, n, options);
    EXPECT_EQ(finder.result().generations, whole.generations);
    EXPECT_EQ(finder.result().period, whole.period);
    EXPECT_EQ(finder.found(), whole.repeats);
    // Every generation computed, rebuilt from the checkpoints or kept.
    Universe out(1, 1);
    for (uint64_t g = 0; g <= finder.generation() && g < want.gens.size(); ++g) {
      ASSERT_TRUE(finder.UniverseAt(g, &out));
      ASSERT_EQ(CellsOf(out), want.gens[static_cast<size_t>(g)]) << "generation " << g;
    }
    EXPECT_THROW(finder.UniverseAt(finder.generation() + 1, &out), std::out_of_range);
  }
}

TEST(CoreCycle, AStopEndsALongSearchAndTheNextStartsAfresh) {
  std::mt19937_64 gen(5);
  const Universe big = test::RandomUniverse(158, 158, Topology::kTorus, 0.5, &gen);
  std::atomic<bool> stop{false};
  Stepper stepper(1);
  CycleOptions options;
  options.stop = &stop;
  CycleFinder finder(&stepper, options);
  finder.Start(big, 31718, ~uint64_t{0});
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
  });
  finder.Run();
  setter.join();
  EXPECT_TRUE(finder.stopped());
  EXPECT_TRUE(finder.done());
  EXPECT_FALSE(finder.found());
  stop.store(false);
  Universe dot(6, 6, Topology::kTorus);
  dot.Set(2, 2);
  finder.Start(dot, 0, 100);
  finder.Run();
  EXPECT_FALSE(finder.stopped());
  EXPECT_TRUE(finder.found());
  EXPECT_EQ(finder.result().final_live, 0u);
  EXPECT_EQ(finder.result().generations, 2u);
}

TEST(CoreCycle, RefusesWhatCannotBeSearched) {
  Stepper stepper(1);
  EXPECT_THROW(CycleFinder(nullptr), std::invalid_argument);
  CycleOptions odd;
  odd.bounds.table_slots = 12;
  EXPECT_THROW(CycleFinder(&stepper, odd), std::invalid_argument);
}

// The class of a result: the repeat, the shift, the period and the last live
// count, against the cells a shape computes (a bounded universe's interior).
TEST(CoreCycle, ClassOfAResult) {
  struct Case {
    const char* what;
    int32_t rows, cols;
    Topology topology;
    bool repeats;
    uint64_t period;
    Shift shift;
    uint64_t final_live;
    CycleClass want;
  };
  const Case cases[] = {
      {"no repeat", 6, 7, Topology::kBounded, false, 0, {}, 9, CycleClass::kUndecided},
      {"moving", 6, 7, Topology::kTorus, true, 3, {1, 0}, 4, CycleClass::kTravelling},
      {"moving, period 1", 6, 7, Topology::kTorus, true, 1, {0, -1}, 42, CycleClass::kTravelling},
      {"period 2", 6, 7, Topology::kBounded, true, 2, {}, 20, CycleClass::kPeriodic},
      {"empty", 6, 7, Topology::kBounded, true, 1, {}, 0, CycleClass::kDies},
      {"every interior cell", 6, 7, Topology::kBounded, true, 1, {}, 20, CycleClass::kFull},
      {"all but one interior cell", 6, 7, Topology::kBounded, true, 1, {}, 19, CycleClass::kFixed},
      {"as many as a torus of that size", 6, 7, Topology::kBounded, true, 1, {}, 42, CycleClass::kFixed},
      {"every cell of a torus", 6, 7, Topology::kTorus, true, 1, {}, 42, CycleClass::kFull},
      {"the interior's count on a torus", 6, 7, Topology::kTorus, true, 1, {}, 20, CycleClass::kFixed},
      {"no interior", 2, 7, Topology::kBounded, true, 1, {}, 3, CycleClass::kFixed},
  };
  for (const Case& c : cases) {
    CycleResult r;
    r.repeats = c.repeats;
    r.period = c.period;
    r.shift = c.shift;
    r.final_live = c.final_live;
    EXPECT_EQ(ClassOf(r, Universe(c.rows, c.cols, c.topology)), c.want) << c.what;
  }
  const std::string names[] = {"dies", "fixed", "full", "periodic", "travelling", "undecided"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(CycleClassName(static_cast<CycleClass>(k)), names[k]);
}

}  // namespace
}  // namespace zelca::core
