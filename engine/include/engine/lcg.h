#pragma once
// The program's random generators as values: the 32-bit linear congruential
// generator behind rand()/srand() (engine.h), and the SplitMix64 generator of
// the exact densities. A caller that owns one draws the same sequence as the
// global functions without touching their state.
#include <cstdint>

namespace zelca::core {

// state = state * 1103515245 + 12345 (mod 2^32); a draw is (state >> 16) &
// 0x7FFF, 0 .. 32767. Seeded with 1 it draws 16838, 5758, 10113, 17515, ...,
// exactly as zelca::rand() after zelca::srand(1).
class Lcg {
 public:
  static constexpr int kMax = 32767;
  explicit Lcg(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
};

// SplitMix64: the state advanced by a constant, the output mixed.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

}  // namespace zelca::core
