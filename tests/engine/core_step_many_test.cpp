// Several generations in one call (Stepper::StepMany): the same universe,
// live count and hash as that many one-thread Steps, whatever the number of
// threads, on both topologies, at sizes around the edges of its tiles (a
// tile thinner than the rows it steps on its own, tiles that meet a bounded
// border, a universe stepped generation by generation), and whatever `to`
// held before.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core_fixture.h"

namespace zelca::core::test {
namespace {

Universe RandomWords(int32_t rows, int32_t cols, Topology t, std::mt19937_64* gen) {
  Universe u(rows, cols, t);
  std::vector<uint64_t> row(static_cast<size_t>(u.words_per_row()));
  for (int32_t v = 0; v < rows; ++v) {
    for (uint64_t& w : row) w = (*gen)() & (*gen)();  // a quarter live
    u.SetRow(v, row.data());
  }
  return u;
}

// `gens` one-thread Steps from u; the last result.
StepResult StepByStep(uint16_t rule, Universe u, uint64_t gens, Universe* out) {
  Stepper one(1, SelectedKernel());
  Universe next(u.rows(), u.cols(), u.topology());
  StepResult r;
  for (uint64_t g = 0; g < gens; ++g) {
    r = one.Step(rule, u, &next);
    std::swap(u, next);
  }
  *out = u;
  return r;
}

std::string Describe(int32_t rows, int32_t cols, Topology t, int threads, uint64_t gens, uint16_t rule) {
  return std::to_string(rows) + " by " + std::to_string(cols) + " " + TopologyName(t) + ", " + std::to_string(threads) +
         " threads, " + std::to_string(gens) + " generations, rule " + std::to_string(rule);
}

TEST(CoreStepMany, GivesWhatAsManyStepsGive) {
  struct Case {
    int32_t rows, cols;
    Topology t;
  } cases[] = {
      {2048, 300, Topology::kBounded},   // shared: one tile a thread
      {2048, 300, Topology::kTorus},     //
      {64, 16384, Topology::kBounded},   // tiles of a few rows, thinner than their halo
      {64, 16384, Topology::kTorus},     //
      {65, 16385, Topology::kTorus},     // a partial last word and vector
      {1030, 2048, Topology::kBounded},  // several tiles a thread
      {1031, 2049, Topology::kTorus},    //
      {300, 600, Topology::kBounded},    // small: generation by generation
      {63, 20000, Topology::kTorus},     // too few rows to be cut in time
      {200, 200, Topology::kBounded},    // two rows a vector
  };
  std::mt19937_64 gen(21);
  for (const Case& c : cases) {
    const Universe start = RandomWords(c.rows, c.cols, c.t, &gen);
    for (const uint64_t gens : {uint64_t{1}, uint64_t{2}, uint64_t{16}, uint64_t{17}, uint64_t{35}}) {
      // A rule that gives births in empty space, then one that does not.
      for (const uint16_t rule : {static_cast<uint16_t>(0x8000 | gen()), static_cast<uint16_t>(gen() & 0x7FFF)}) {
        Universe want(c.rows, c.cols, c.t);
        const StepResult w = StepByStep(rule, start, gens, &want);
        for (const int threads : {1, 3, 16}) {
          Stepper many(threads, SelectedKernel());
          Universe got = RandomWords(c.rows, c.cols, c.t, &gen);  // what it held is not read
          const StepResult r = many.StepMany(rule, start, &got, gens);
          const std::string what = Describe(c.rows, c.cols, c.t, threads, gens, rule);
          ASSERT_TRUE(got == want) << what;
          ASSERT_EQ(r.live, w.live) << what;
          ASSERT_EQ(r.hash, w.hash) << what;
          ASSERT_EQ(r.hash, got.Hash()) << what;
          ASSERT_EQ(r.kernel, many.kernel()) << what;
        }
      }
    }
  }
}

TEST(CoreStepMany, EveryKernelOnATiledUniverse) {
  std::mt19937_64 gen(5);
  for (const Kernel k : AvailableKernels()) {
    for (const Topology t : {Topology::kBounded, Topology::kTorus}) {
      const Universe start = RandomWords(1100, 1000, t, &gen);
      Stepper one(1, k);
      Universe a = start, b(start.rows(), start.cols(), t);
      StepResult w;
      for (int g = 0; g < 20; ++g) {
        w = one.Step(54321, a, &b);
        std::swap(a, b);
      }
      Stepper many(4, k);
      Universe got(start.rows(), start.cols(), t);
      const StepResult r = many.StepMany(54321, start, &got, 20);
      ASSERT_TRUE(got == a) << KernelName(k) << " " << TopologyName(t);
      ASSERT_EQ(r.live, w.live) << KernelName(k);
      ASSERT_EQ(r.hash, w.hash) << KernelName(k);
      ASSERT_EQ(r.compiled, w.compiled) << KernelName(k);
    }
  }
}

TEST(CoreStepMany, OneStepperTakesUniversesOfAnyShapeInTurn) {
  std::mt19937_64 gen(9);
  Stepper many(5, SelectedKernel());
  struct Case {
    int32_t rows, cols;
    Topology t;
  } cases[] = {{2100, 1024, Topology::kTorus}, {600, 4096, Topology::kBounded}, {2100, 1024, Topology::kBounded}};
  for (const Case& c : cases) {
    const Universe start = RandomWords(c.rows, c.cols, c.t, &gen);
    Universe want(c.rows, c.cols, c.t), got(c.rows, c.cols, c.t);
    const StepResult w = StepByStep(30000, start, 40, &want);
    const StepResult r = many.StepMany(30000, start, &got, 40);
    ASSERT_TRUE(got == want) << c.rows << " by " << c.cols;
    ASSERT_EQ(r.hash, w.hash);
    // Step and StepMany on the same stepper in turn.
    Universe one(c.rows, c.cols, c.t);
    many.Step(30000, got, &one);
    StepByStep(30000, start, 41, &want);
    ASSERT_TRUE(one == want) << c.rows << " by " << c.cols;
  }
}

TEST(CoreStepMany, NoGenerationsCopiesAndBadUniversesAreRefused) {
  std::mt19937_64 gen(3);
  Stepper s(2, SelectedKernel());
  const Universe u = RandomWords(50, 70, Topology::kTorus, &gen);
  Universe to(50, 70, Topology::kTorus);
  const StepResult r = s.StepMany(1, u, &to, 0);
  EXPECT_TRUE(to == u);
  EXPECT_EQ(r.live, u.Population());
  EXPECT_EQ(r.hash, u.Hash());
  Universe other(50, 70, Topology::kBounded);
  EXPECT_THROW(s.StepMany(1, u, &other, 3), std::invalid_argument);
  Universe same = u;
  EXPECT_THROW(s.StepMany(1, same, &same, 3), std::invalid_argument);
  EXPECT_THROW(s.StepMany(1, u, nullptr, 3), std::invalid_argument);
}

}  // namespace
}  // namespace zelca::core::test
