// A run's measures against a brute force over plain cell arrays
// (measure_brute_force.h). Random rules and universes of both topologies, the
// damage taken before, at and after the end of the run (on the cycle, moved
// by its shift, or stepped on past an undecided run), with the default and
// the smallest memory bounds (generations rebuilt from checkpoints).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "atlas/run.h"
#include "measure_brute_force.h"

namespace zelca::atlas {
namespace {

using test::BruteForce;
using test::Cells;
using test::Expected;
using test::Grid;

std::string Six(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

void ExpectMeasures(const RuleResult& r, const Expected& e, const std::string& what) {
  ASSERT_TRUE(r.measured) << what;
  EXPECT_EQ(Six(r.activity), Six(e.activity)) << what;
  EXPECT_EQ(Six(r.damage), Six(e.damage)) << what;
  EXPECT_EQ(r.damage_radius, e.radius) << what;
  EXPECT_EQ(Six(r.entropy), Six(std::max(0.0, e.entropy))) << what;
}

TEST(AtlasMeasures, MatchABruteForceOnRandomRulesAndUniverses) {
  std::mt19937 rng(314159);
  RunBounds tiny;
  tiny.table_slots = 8;
  tiny.checkpoint_bytes = 1;
  tiny.live_kept = 4;
  tiny.recent_bytes = 1;
  // The four shift rules move a torus rigidly: their damage after the run
  // is the cycle moved by many shifts.
  std::vector<uint16_t> rules = {0, 65535, 21845, 3855, 13107, 255, 31718};
  for (int i = 0; i < 12; ++i) rules.push_back(static_cast<uint16_t>(rng()));
  for (bool torus : {false, true}) {
    for (auto [rows, cols] : std::vector<std::pair<int, int>>{{1, 1}, {2, 7}, {5, 5}, {9, 12}, {13, 70}}) {
      const Grid g{rows, cols, torus};
      Cells start(static_cast<size_t>(rows * cols));
      core::Universe u(rows, cols, torus ? core::Topology::kTorus : core::Topology::kBounded);
      for (int v = 0; v < rows; ++v)
        for (int h = 0; h < cols; ++h) {
          // The border too: a bounded run never measures it.
          start[static_cast<size_t>(v * cols + h)] = rng() % 3 == 0;
          u.Set(v, h, start[static_cast<size_t>(v * cols + h)] != 0);
        }
      for (uint32_t k : {0u, 1u, 7u, 100u}) {
        for (bool small : {false, true}) {
          RunSetup setup(u);
          setup.generations = 60;
          setup.measures = true;
          setup.damage_generations = k;
          Runner runner(setup, nullptr, small ? tiny : RunBounds{});
          for (uint16_t rule : rules) {
            const RuleResult r = runner.Run(rule);
            const std::string what = std::string(torus ? "torus " : "bounded ") + std::to_string(rows) + "x" +
                                     std::to_string(cols) + " rule " + std::to_string(rule) + " K " +
                                     std::to_string(k) + (small ? " small bounds" : "") + " (" + ClassName(r.cls) +
                                     " after " + std::to_string(r.generations) + ")";
            ExpectMeasures(r, BruteForce(g, start, rule, r.generations, k), what);
          }
        }
      }
    }
  }
}

TEST(AtlasMeasures, OffByDefaultAndUnchangedRunsWithThem) {
  std::mt19937 rng(8);
  core::Universe u(30, 40, core::Topology::kTorus);
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 40; ++h) u.Set(v, h, rng() % 2 == 0);
  RunSetup plain(u), measured(u);
  measured.measures = true;
  Runner a(plain), b(measured);
  for (uint16_t rule : {0, 21845, 31718, 12345}) {
    const RuleResult x = a.Run(rule), y = b.Run(rule);
    EXPECT_FALSE(x.measured);
    EXPECT_TRUE(y.measured);
    EXPECT_EQ(x.cls, y.cls);
    EXPECT_EQ(x.generations, y.generations);
    EXPECT_EQ(x.mean_live, y.mean_live);
  }
}

// A long damage run stops within a few thousand generations of the flag;
// with the flag cleared a shorter one runs whole.
TEST(AtlasMeasures, AStopInsideTheDamageRun) {
  core::Universe u(64, 64);
  u.Set(32, 32);
  RunSetup setup(u);
  setup.measures = true;
  setup.damage_generations = UINT32_MAX;
  std::atomic<bool> stop{false};
  Runner runner(setup, &stop);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
  });
  runner.Run(31718);
  setter.join();
  EXPECT_TRUE(runner.stopped());
  stop.store(false);
  RunSetup short_setup(u);
  short_setup.measures = true;
  Runner again(short_setup, &stop);
  const RuleResult r = again.Run(0);
  EXPECT_FALSE(again.stopped());
  EXPECT_TRUE(r.measured);
  EXPECT_EQ(r.damage, 0.0);
}

}  // namespace
}  // namespace zelca::atlas
