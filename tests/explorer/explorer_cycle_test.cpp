// The explorer module's cycle readout and its going to any generation,
// against a brute force over every generation of small runs in both
// topologies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cell_reference.h"
#include "explorer/explorer.h"

namespace {

using Cells = std::vector<uint8_t>;

std::vector<uint8_t> Shown() {
  const size_t n = static_cast<size_t>(zx_rows()) * static_cast<size_t>(zx_cols());
  return Cells(zx_cells(), zx_cells() + n);
}

int Live(const Cells& c) { return static_cast<int>(std::count(c.begin(), c.end(), 1)); }

// u moved dx columns right and dy rows down, wrapping: m(v, h) = u(v - dy, h - dx).
Cells Moved(const Cells& u, int rows, int cols, int64_t dx, int64_t dy) {
  Cells m(u.size());
  const int64_t sx = ((dx % cols) + cols) % cols, sy = ((dy % rows) + rows) % rows;
  for (int v = 0; v < rows; ++v) {
    for (int h = 0; h < cols; ++h) {
      m[static_cast<size_t>(((v + sy) % rows) * cols + (h + sx) % cols)] = u[static_cast<size_t>(v * cols + h)];
    }
  }
  return m;
}

// A run computed generation by generation, and its earliest repeat found by
// comparing every generation with every earlier one (on a torus under every
// shift), the preferred shift of those that fit.
struct Brute {
  int rows = 0, cols = 0;
  bool torus = false;
  std::vector<Cells> gens;
  bool found = false;
  uint64_t i = 0, t = 0;
  int dx = 0, dy = 0;
  std::string cls;
};

// The shifts of a side n: each d with -n < 2d <= n.
std::vector<int> ShiftsOf(int n) {
  std::vector<int> d;
  for (int k = -n; k <= n; ++k) {
    if (-n < 2 * k && 2 * k <= n) d.push_back(k);
  }
  return d;
}

bool Preferred(std::pair<int, int> a, std::pair<int, int> b) {  // (dx, dy)
  auto key = [](std::pair<int, int> s) {
    const bool zero = s.first == 0 && s.second == 0;
    return std::make_tuple(!zero, std::abs(s.first) + std::abs(s.second), s.second, s.first);
  };
  return key(a) < key(b);
}

Brute RunBrute(const Cells& start, int rows, int cols, bool torus, int rule, size_t gens) {
  Brute b;
  b.rows = rows;
  b.cols = cols;
  b.torus = torus;
  b.gens.push_back(start);
  // Generation number by the least of a generation's translates (itself,
  // bounded), each as the text of its cells.
  std::map<std::string, uint64_t> seen;
  auto canonical = [&](const Cells& c) {
    std::string least(c.begin(), c.end());
    if (!torus) return least;
    for (int dy = 0; dy < rows; ++dy) {
      for (int dx = 0; dx < cols; ++dx) {
        const Cells moved = Moved(c, rows, cols, dx, dy);
        least = std::min(least, std::string(moved.begin(), moved.end()));
      }
    }
    return least;
  };
  seen.emplace(canonical(start), 0);
  while (b.gens.size() < gens) {
    b.gens.push_back(zelca::test::ReferenceStep(b.gens.back(), rows, cols, torus, rule));
    if (b.found) continue;
    const uint64_t t = b.gens.size() - 1;
    const auto [it, inserted] = seen.emplace(canonical(b.gens[t]), t);
    if (inserted) continue;
    b.found = true;
    b.i = it->second;
    b.t = t;
    std::vector<std::pair<int, int>> fit;
    for (int dy : torus ? ShiftsOf(rows) : std::vector<int>{0}) {
      for (int dx : torus ? ShiftsOf(cols) : std::vector<int>{0}) {
        if (Moved(b.gens[b.i], rows, cols, dx, dy) == b.gens[t]) fit.emplace_back(dx, dy);
      }
    }
    std::sort(fit.begin(), fit.end(), Preferred);
    b.dx = fit.at(0).first;
    b.dy = fit.at(0).second;
    const int live = Live(b.gens[b.i]);
    const int computed = torus ? rows * cols : std::max(0, rows - 2) * std::max(0, cols - 2);
    b.cls = b.dx != 0 || b.dy != 0 ? "travelling"
            : b.t - b.i >= 2       ? "periodic"
            : live == 0            ? "dies"
            : live == computed     ? "full"
                                   : "fixed";
  }
  return b;
}

// Generation g of a found run by its cycle, the shift applied cell by cell.
Cells BruteAt(const Brute& b, uint64_t g) {
  if (g < b.gens.size()) return b.gens[g];
  const uint64_t p = b.t - b.i, k = (g - b.i) / p;
  return Moved(b.gens[b.i + (g - b.i) % p], b.rows, b.cols, b.dx * static_cast<int64_t>(k % b.cols),
               b.dy * static_cast<int64_t>(k % b.rows));
}

// The module set to play a run.
void Play(int rows, int cols, bool torus, int rule, const char* start, uint32_t seed) {
  ASSERT_EQ(zx_set_start(start, seed), 1);
  ASSERT_EQ(zx_set_size(rows, cols), 1);
  ASSERT_EQ(zx_set_topology(torus ? 1 : 0), 1);
  ASSERT_EQ(zx_set_rule(rule), 1);
}

Cells StartCells() {
  const size_t n = static_cast<size_t>(zx_rows()) * static_cast<size_t>(zx_cols());
  return Cells(zx_start_cells(), zx_start_cells() + n);
}

// The search proposes a repeat a few generations after it happens.
constexpr uint64_t kSlack = 16;

TEST(ExplorerCycle, RandomSmallRunsGiveTheBruteForcesCycleAndEveryGeneration) {
  const uint32_t seed = std::random_device{}();
  std::mt19937 gen(seed);
  const char* starts[] = {"random", "mid", "p=0.20", "alt", "random1"};
  constexpr size_t kGens = 2500;
  for (int c = 0; c < 64; ++c) {
    const bool torus = c % 2 == 0;
    const int rows = std::uniform_int_distribution<int>(1, torus ? 8 : 12)(gen);
    const int cols = std::uniform_int_distribution<int>(1, torus ? 8 : 12)(gen);
    const int rule = std::uniform_int_distribution<int>(0, 65535)(gen);
    const char* start = starts[c % 5];
    const uint32_t s = gen();
    SCOPED_TRACE("test seed " + std::to_string(seed) + ": " + std::to_string(rows) + "x" + std::to_string(cols) +
                 (torus ? " torus" : " bounded") + " rule " + std::to_string(rule) + " -s " + start + " --seed " +
                 std::to_string(s));
    Play(rows, cols, torus, rule, start, s);
    const Brute b = RunBrute(StartCells(), rows, cols, torus, rule, kGens);
    // Played a generation at a time: never known before the repeat has
    // happened, and known a few generations after.
    uint64_t g = 0;
    while (zx_cycle_period() < 0 && g < kGens - 1) {
      EXPECT_STREQ(zx_cycle_class(), "");
      zx_step(1);
      ++g;
      if (zx_cycle_period() >= 0) {
        ASSERT_TRUE(b.found);
        EXPECT_GE(g, b.t);
      }
      if (b.found) { ASSERT_LE(g, b.t + kSlack) << "still not found"; }
    }
    if (!b.found) {
      EXPECT_EQ(zx_cycle_period(), -1);
      EXPECT_EQ(zx_cycle_transient(), -1);
      continue;
    }
    EXPECT_EQ(zx_cycle_transient(), static_cast<double>(b.i));
    EXPECT_EQ(zx_cycle_period(), static_cast<double>(b.t - b.i));
    EXPECT_EQ(zx_cycle_dx(), b.dx);
    EXPECT_EQ(zx_cycle_dy(), b.dy);
    EXPECT_STREQ(zx_cycle_class(), b.cls.c_str());
    // Any generation at once, the same as the one stepped to; a step on from
    // a jump is the next one.
    std::vector<uint64_t> goes = {0, 1, b.i, b.i + 1, b.t, b.t + 1, kGens - 2};
    if (b.i > 0) goes.push_back(b.i - 1);
    for (int k = 0; k < 24; ++k) goes.push_back(std::uniform_int_distribution<uint64_t>(0, kGens - 2)(gen));
    for (uint64_t to : goes) {
      SCOPED_TRACE("generation " + std::to_string(to));
      ASSERT_EQ(zx_set_generation(static_cast<double>(to)), 1) << zx_error();
      EXPECT_EQ(zx_generation(), static_cast<double>(to));
      EXPECT_EQ(Shown(), b.gens[to]);
      EXPECT_EQ(zx_population(), Live(b.gens[to]));
      zx_step(1);
      EXPECT_EQ(Shown(), b.gens[to + 1]);
    }
    // Far generations: exact counts beyond 2^32 and up to 10^15, the shift
    // once a period skipped; stepping on from one is jumping there.
    for (uint64_t far : {(uint64_t{1} << 32) + 7, uint64_t{1000000000000} + gen() % 1000, uint64_t{999999999999990}}) {
      SCOPED_TRACE("generation " + std::to_string(far));
      ASSERT_EQ(zx_set_generation(static_cast<double>(far)), 1) << zx_error();
      EXPECT_EQ(zx_generation(), static_cast<double>(far));
      EXPECT_EQ(Shown(), BruteAt(b, far));
      zx_step(10);
      EXPECT_EQ(zx_generation(), static_cast<double>(far + 10));
      EXPECT_EQ(Shown(), BruteAt(b, far + 10));
    }
    ASSERT_EQ(zx_set_generation(1e15), 1);
    EXPECT_EQ(Shown(), BruteAt(b, uint64_t{1000000000000000}));
  }
}

// Before the cycle is known: a generation the search has computed, back or
// forth, at once; a later one stepped to.
TEST(ExplorerCycle, BeforeTheCycleIsKnownGenerationsAreComputed) {
  const int rows = 30, cols = 40;
  Play(rows, cols, false, 31718, "random", 5);
  const Brute b = RunBrute(StartCells(), rows, cols, false, 31718, 700);
  zx_step(300);
  ASSERT_EQ(zx_cycle_period(), -1) << "a rule and start whose cycle is long are wanted here";
  EXPECT_GE(zx_cycle_searched(), 300);
  for (uint64_t to : {120, 299, 300, 0, 650, 400}) {
    ASSERT_EQ(zx_set_generation(static_cast<double>(to)), 1) << zx_error();
    EXPECT_EQ(zx_generation(), static_cast<double>(to));
    EXPECT_EQ(Shown(), b.gens[to]) << "generation " << to;
  }
  EXPECT_GE(zx_cycle_searched(), 650);
}

TEST(ExplorerCycle, GenerationsThatCannotBeHadAreRefusedChangingNothing) {
  Play(300, 300, true, 31718, "random", 2);
  zx_step(7);
  const Cells before = Shown();
  for (double g : {-1.0, 0.5, 1e15 + 2, std::nan(""), 1e300}) {
    EXPECT_EQ(zx_set_generation(g), 0) << g;
    EXPECT_NE(std::string(zx_error()), "");
  }
  // Far ahead while the cycle is not known: at most 2^29 cell updates.
  EXPECT_EQ(zx_set_generation(1e9), 0);
  EXPECT_NE(std::string(zx_error()).find("not known yet"), std::string::npos) << zx_error();
  EXPECT_EQ(zx_set_generation(7 + (1 << 29) / (300 * 300) + 1), 0);
  EXPECT_EQ(zx_generation(), 7);
  EXPECT_EQ(Shown(), before);
  // Before the start's own generation number.
  ASSERT_EQ(zx_keep_rule(31718), 1);
  EXPECT_EQ(zx_set_generation(6), 0);
  EXPECT_NE(std::string(zx_error()).find("the start is generation 7"), std::string::npos) << zx_error();
  EXPECT_EQ(zx_set_generation(7 + (1 << 29) / (300 * 300)), 1) << zx_error();
}

// The search follows the play: it begins again with another start or rule,
// and counts from the start's own generation number.
TEST(ExplorerCycle, TheSearchBeginsAgainWhenTheRunChanges) {
  auto known = [] {
    zx_step(200);
    return zx_cycle_period() > 0;
  };
  // Rule 0: every cell dead at generation 1, generation 2 repeats it.
  Play(20, 20, false, 0, "random", 3);
  ASSERT_TRUE(known());
  EXPECT_EQ(zx_cycle_transient(), 1);
  EXPECT_STREQ(zx_cycle_class(), "dies");
  // Shown again or numbered anew, the run is the same.
  zx_reset();
  EXPECT_EQ(zx_cycle_period(), 1);
  ASSERT_EQ(zx_set_start_generation(5), 1);
  EXPECT_EQ(zx_cycle_transient(), 6);
  ASSERT_EQ(zx_set_generation(1000), 1);
  EXPECT_EQ(zx_population(), 0);
  const std::vector<std::pair<const char*, void (*)()>> changes = {
      {"a cell drawn", [] { zx_set_cell(3, 3, 1); }},
      {"a line drawn", [] { zx_line(1, 1, 5, 9, 1); }},
      {"cleared", [] { zx_clear(); }},
      {"a new rule", [] { zx_set_rule(0); }},
      {"a new start", [] { zx_set_start("random", 4); }},
      {"a new size", [] { zx_set_size(21, 20); }},
      {"a new topology", [] { zx_set_topology(1); }},
      {"a kept rule", [] { zx_keep_rule(0); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(known());
    change();
    EXPECT_EQ(zx_cycle_period(), -1);
    EXPECT_STREQ(zx_cycle_class(), "");
    EXPECT_EQ(zx_cycle_searched(), 0);
  }
  // The run from a kept rule is counted from the start's own number: under
  // rule 65535 a bounded universe's interior is full from its generation 1 on.
  ASSERT_EQ(zx_set_topology(0), 1);
  ASSERT_EQ(zx_set_rule(0), 1);
  zx_step(40);
  ASSERT_EQ(zx_keep_rule(65535), 1);
  ASSERT_TRUE(known());
  EXPECT_EQ(zx_cycle_transient(), 41);
  EXPECT_EQ(zx_cycle_period(), 1);
  EXPECT_STREQ(zx_cycle_class(), "full");
}

}  // namespace
