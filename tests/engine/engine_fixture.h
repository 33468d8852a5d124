#pragma once
// Saves and restores the engine's globals around each test, and small helpers
// for reading and writing cells.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine.h"

namespace zelca::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_dv_ = DV;
    saved_dh_ = DH;
    saved_prob_ = prob;
    saved_max_ = max;
    std::memcpy(saved_wolf_, wolf, sizeof wolf);
  }
  void TearDown() override {
    DV = saved_dv_;
    DH = saved_dh_;
    prob = saved_prob_;
    max = saved_max_;
    std::memcpy(wolf, saved_wolf_, sizeof wolf);
    rule_display_hook = nullptr;
    start_display_hook = nullptr;
  }

 private:
  int16_t saved_dv_ = 0, saved_dh_ = 0, saved_prob_ = 0;
  uint32_t saved_max_ = 0;
  int16_t saved_wolf_[16] = {};
};

inline int8_t& At(Gen& g, int v, int h) { return g.cell[v * kGenSide + h]; }
inline int8_t At(const Gen& g, int v, int h) { return g.cell[v * kGenSide + h]; }

inline void Fill(Gen& g, int8_t value) { std::memset(g.cell, value, sizeof g.cell); }

inline int CountLive(const Gen& g, int rows, int cols) {
  int n = 0;
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h) n += At(g, v, h) == 1;
  return n;
}

}  // namespace zelca::test
