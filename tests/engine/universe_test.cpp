// The rule table, clearing the universe, the border linking and the random
// generator.
#include <array>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace zelca::test {
namespace {

using Table = std::array<int16_t, 16>;

Table TableOf(int32_t wnum) {
  Table t;
  t.fill(7);  // anything Gen_wbit leaves unwritten would show up
  Gen_wbit(wnum, t.data());
  return t;
}

struct RuleCase {
  int32_t wnum;
  Table expected;
};

class RuleTableTest : public EngineTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTableTest, EntryNIsBit15MinusN) {
  EXPECT_EQ(TableOf(GetParam().wnum), GetParam().expected) << "rule " << GetParam().wnum;
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleTableTest,
                         ::testing::Values(RuleCase{0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           RuleCase{1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
                                           RuleCase{32768, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           RuleCase{65535, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                           RuleCase{31718, {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0}},
                                           RuleCase{-1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           RuleCase{-31718, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           RuleCase{INT32_MIN, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           // Above 65535 only the low 16 bits reach the table.
                                           RuleCase{65536, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           RuleCase{65536 + 31718, {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0}},
                                           RuleCase{INT32_MAX, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}),
                         // Rule31718, RuleMinus1, ...
                         [](const ::testing::TestParamInfo<RuleCase>& p) {
                           const int64_t w = p.param.wnum;
                           return (w < 0 ? "RuleMinus" : "Rule") + std::to_string(w < 0 ? -w : w);
                         });

TEST_F(EngineTest, RuleTableNeverWritesOutsideItsSixteenEntries) {
  for (int32_t wnum : {65536, 131071, 1 << 20, INT32_MAX}) {
    std::array<int16_t, 20> guarded;
    guarded.fill(-9);
    Gen_wbit(wnum, guarded.data() + 2);
    EXPECT_EQ(guarded[0], -9);
    EXPECT_EQ(guarded[1], -9);
    EXPECT_EQ(guarded[18], -9);
    EXPECT_EQ(guarded[19], -9);
  }
}

struct HookCall {
  int32_t wnum;
  Table table;
};
std::vector<HookCall> hook_calls;

TEST_F(EngineTest, RuleHookSeesTheNumberAsGivenAndTheTableJustBuilt) {
  hook_calls.clear();
  rule_display_hook = [](int32_t wnum, const int16_t* w_bit) {
    HookCall c{wnum, {}};
    std::copy(w_bit, w_bit + 16, c.table.begin());
    hook_calls.push_back(c);
  };
  int16_t scratch[16];
  Gen_wbit(-5, scratch);
  Gen_wbit(1, wolf);
  ASSERT_EQ(hook_calls.size(), 2u);
  EXPECT_EQ(hook_calls[0].wnum, -5);
  EXPECT_EQ(hook_calls[0].table, Table{});
  EXPECT_EQ(hook_calls[1].wnum, 1);
  EXPECT_EQ(hook_calls[1].table[15], 1);
}

TEST_F(EngineTest, GenNullaClearsExactlyTheUniverse) {
  Gen g;
  Fill(g, 1);
  DV = 3;
  DH = 5;
  GenNulla(&g);
  for (int v = 0; v < kGenSide; ++v) {
    for (int h = 0; h < kGenSide; ++h) { EXPECT_EQ(At(g, v, h), (v < 3 && h < 5) ? 0 : 1) << v << "," << h; }
  }
}

TEST_F(EngineTest, GenNullaWithAnEmptyUniverseClearsNothing) {
  for (auto [dv, dh] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, -1}}) {
    Gen g;
    Fill(g, 1);
    DV = static_cast<int16_t>(dv);
    DH = static_cast<int16_t>(dh);
    GenNulla(&g);
    EXPECT_EQ(CountLive(g, kGenSide, kGenSide), kGenSide * kGenSide);
  }
}

TEST_F(EngineTest, CollegaBordiWrapsEdgesAndCorners) {
  Gen g;
  Fill(g, 0);
  DV = 3;
  DH = 4;
  // Universe rows 1..3, columns 1..4: cell value = 10 * v + h.
  for (int v = 1; v <= 3; ++v)
    for (int h = 1; h <= 4; ++h) At(g, v, h) = static_cast<int8_t>(10 * v + h);
  CollegaBordi(&g);
  for (int h = 1; h <= 4; ++h) {
    EXPECT_EQ(At(g, 0, h), 30 + h);
    EXPECT_EQ(At(g, 4, h), 10 + h);
  }
  for (int v = 1; v <= 3; ++v) {
    EXPECT_EQ(At(g, v, 0), 10 * v + 4);
    EXPECT_EQ(At(g, v, 5), 10 * v + 1);
  }
  EXPECT_EQ(At(g, 0, 0), 34);
  EXPECT_EQ(At(g, 4, 0), 14);
  EXPECT_EQ(At(g, 0, 5), 31);
  EXPECT_EQ(At(g, 4, 5), 11);
  EXPECT_EQ(At(g, 5, 0), 0);  // nothing beyond the ring
  EXPECT_EQ(At(g, 0, 6), 0);
}

TEST_F(EngineTest, CollegaBordiOnAnEmptyUniverseStillCopiesTheCorners) {
  // 0 rows by 3 columns: the edge copies are each a cell onto itself, then
  // (0,0) <- (0,3), (1,0) <- (1,3), (0,4) <- (0,1), (1,4) <- (1,1).
  Gen g;
  Fill(g, 0);
  DV = 0;
  DH = 3;
  At(g, 0, 3) = 1;
  At(g, 1, 3) = 2;
  At(g, 0, 1) = 3;
  At(g, 1, 1) = 4;
  Gen expected = g;
  At(expected, 0, 0) = 1;
  At(expected, 1, 0) = 2;
  At(expected, 0, 4) = 3;
  At(expected, 1, 4) = 4;
  CollegaBordi(&g);
  EXPECT_EQ(std::memcmp(g.cell, expected.cell, sizeof g.cell), 0);
}

TEST_F(EngineTest, CollegaBordiAtTheLargestSizeReachesTheLastRowAndColumn) {
  Gen g;
  Fill(g, 0);
  DV = MAXV;
  DH = MAXH;
  At(g, 1, 1) = 1;
  CollegaBordi(&g);
  EXPECT_EQ(At(g, 159, 1), 1);
  EXPECT_EQ(At(g, 1, 159), 1);
  EXPECT_EQ(At(g, 159, 159), 1);
}

TEST(RandomTest, SequenceIsFixedForASeed) {
  srand(1);
  const std::vector<int> expected{16838, 5758, 10113, 17515, 31051};
  std::vector<int> got;
  for (size_t i = 0; i < expected.size(); ++i) got.push_back(rand());
  EXPECT_EQ(got, expected);
  srand(1);
  EXPECT_EQ(rand(), 16838);
}

TEST(RandomTest, StaysWithinRange) {
  srand(12345);
  int lo = kRandMax, hi = 0;
  for (int i = 0; i < 100000; ++i) {
    const int r = rand();
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_GE(lo, 0);
  EXPECT_LE(hi, kRandMax);
  EXPECT_LT(lo, 10);
  EXPECT_GT(hi, kRandMax - 10);
}

}  // namespace
}  // namespace zelca::test
