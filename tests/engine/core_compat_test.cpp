// The core beside the desktop program's byte engine: bounded steps equal to
// Itera_Rule at every size up to 158 by 158, the generator equal to
// rand()/srand(), and the start configurations equal to what zelca-batch lays
// today for the same seed.
#include <random>

#include "common/start_type.h"
#include "core_fixture.h"
#include "engine/core_start.h"
#include "engine/lcg.h"
#include "engine_fixture.h"

namespace zelca::test {
namespace {

using core::Topology;
using core::Universe;

core::test::Cells GenCells(const Gen& g, int rows, int cols) {
  core::test::Cells c(static_cast<size_t>(rows * cols));
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) c[static_cast<size_t>(v * cols + h)] = static_cast<uint8_t>(At(g, v, h));
  return c;
}

TEST_F(EngineTest, CoreBoundedStepEqualsIteraRuleAtEverySize) {
  std::mt19937_64 gen(21);
  std::uniform_int_distribution<int> rule(0, 65535);
  for (core::Kernel k : core::test::AvailableKernels()) {
    core::Stepper stepper(1, k);
    for (int rows = 1; rows <= 158; ++rows) {
      for (int cols = 1; cols <= 158; cols += (k == core::Kernel::kPortable ? 1 : 1)) {
        // Every size for the default kernel; a spread of them for the others.
        if (k != core::SelectedKernel() && (rows * 158 + cols) % 13 != 0) continue;
        DV = static_cast<int16_t>(rows);
        DH = static_cast<int16_t>(cols);
        const auto r = static_cast<uint16_t>(rule(gen));
        Gen_wbit(r, wolf);
        Gen old{}, next{};
        Universe u = core::test::RandomUniverse(rows, cols, Topology::kBounded, 0.5, &gen);
        const core::test::Cells start = core::test::CellsOf(u);
        for (int v = 0; v < rows; ++v)
          for (int h = 0; h < cols; ++h) At(old, v, h) = static_cast<int8_t>(start[static_cast<size_t>(v * cols + h)]);
        Universe out(rows, cols);
        for (int g = 0; g < 2; ++g) {
          Itera_Rule(&old, &next);
          stepper.Step(r, u, &out);
          ASSERT_EQ(core::test::CellsOf(out), GenCells(next, rows, cols))
              << core::KernelName(k) << " " << rows << " by " << cols << ", rule " << r;
          old = next;
          std::swap(u, out);
        }
      }
    }
  }
}

TEST_F(EngineTest, TheGeneratorIsRandsSequence) {
  for (uint32_t seed : {1u, 0u, 42u, 0xFFFFFFFFu}) {
    srand(seed);
    core::Lcg lcg(seed);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(lcg.Next(), rand()) << seed;
  }
  core::Lcg first;
  EXPECT_EQ(first.Next(), 16838);
  EXPECT_EQ(first.Next(), 5758);
}

TEST_F(EngineTest, CoreStartsEqualTheBatchStarts) {
  std::vector<common::StartType> types;
  for (int16_t t : {1, 2, 3, 4, 6}) {
    common::StartType st;
    st.type = t;
    types.push_back(st);
  }
  for (int16_t p = 0; p <= 11; ++p) {
    common::StartType st;
    st.type = 5;
    st.prob = p;
    types.push_back(st);
  }
  for (double d : {0.0, 0.01, 0.3, 0.5, 1.0}) {
    common::StartType st;
    st.exact = true;
    st.density = d;
    types.push_back(st);
  }
  const std::pair<int, int> sizes[] = {{1, 1},   {1, 158}, {158, 1},  {2, 2},    {3, 3},
                                       {32, 32}, {33, 33}, {57, 101}, {158, 158}};
  for (const common::StartType& st : types) {
    for (auto [rows, cols] : sizes) {
      for (uint32_t seed : {1u, 7u, 123456u}) {
        DV = static_cast<int16_t>(rows);
        DH = static_cast<int16_t>(cols);
        Gen g{};
        common::LayStart(st, seed, &g);
        const core::StartSpec spec = common::CoreStartSpec(st, seed);
        for (Topology t : {Topology::kBounded, Topology::kTorus}) {
          Universe u(rows, cols, t);
          u.Fill(true);  // every cell is written
          core::LayStart(spec, &u);
          ASSERT_EQ(core::test::CellsOf(u), GenCells(g, rows, cols))
              << common::StartName(st) << " " << rows << " by " << cols << ", seed " << seed;
        }
      }
    }
  }
}

TEST(CoreStart, LargeStartsAreWellDefined) {
  core::StartSpec spec;
  Universe u(3001, 5003, Topology::kTorus);
  spec.type = 1;
  core::LayStart(spec, &u);
  EXPECT_EQ(u.Population(), 1u);
  EXPECT_TRUE(u.Get(1500, 2501));
  spec.type = 6;
  core::LayStart(spec, &u);
  EXPECT_EQ(u.Population(), 3001u * 2501u);
  EXPECT_FALSE(u.Get(7, 0));
  EXPECT_TRUE(u.Get(7, 5001));
  spec.type = 2;
  spec.seed = 9;
  core::LayStart(spec, &u);
  EXPECT_EQ(u.Population(), 1u);
  // The draws are 0..32767: the cell lies within their reach and the box.
  core::Lcg lcg(9);
  const int rv = lcg.Next(), rh = lcg.Next();
  EXPECT_TRUE(u.Get(rv % 3000, rh % 5002));
  spec.type = 5;
  spec.prob = 6;  // p=0.20
  core::LayStart(spec, &u);
  const double share = static_cast<double>(u.Population()) / static_cast<double>(u.cells());
  // The menu's draw is rand() % 10000 with rand() in 0..32767, so the draws
  // 0..2767 come four times in 32768 and the others three: p=0.20 (draws
  // 0..2000) lays 4 * 2001 / 32768 of the cells.
  EXPECT_NEAR(share, 4.0 * 2001 / 32768, 0.002);
  Universe again(3001, 5003, Topology::kTorus);
  core::LayStart(spec, &again);
  EXPECT_EQ(again, u);
  spec.exact = true;
  spec.density = 0.7;
  core::LayStart(spec, &u);
  EXPECT_NEAR(static_cast<double>(u.Population()) / static_cast<double>(u.cells()), 0.7, 0.002);
  spec.exact = false;
  spec.type = 7;
  EXPECT_THROW(core::LayStart(spec, &u), std::invalid_argument);
}

}  // namespace
}  // namespace zelca::test
