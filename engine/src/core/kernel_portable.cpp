// The packed step on plain 64-bit words, for any processor.
#include <bit>
#include <cstring>

#include "kernel_generic.h"

namespace zelca::core::detail {
namespace {

// Lets the two-pass step of kernel_generic.h run on single 64-bit words, so each vector of 8 words
// takes eight rounds of its inner loop.
struct Words {
  using V = uint64_t;
  static constexpr int kWords = 1;
  static constexpr uint32_t kCompiled = 0;
  static V Load(const uint64_t* p) { return *p; }
  static void Store(uint64_t* p, V v) { *p = v; }
  static V Zero() { return 0; }
  static V Ones() { return ~uint64_t{0}; }
  static V And(V a, V b) { return a & b; }
  static V Or(V a, V b) { return a | b; }
  static V Xor(V a, V b) { return a ^ b; }
  static V AndNot(V a, V b) { return ~a & b; }
  static V Add64(V a, V b) { return a + b; }
  // n must stay in 0..63: a shift by 64 or more is undefined.
  static V Shl(V a, int n) { return a << n; }
  static V Shr(V a, int n) { return a >> n; }
  static V Rotl(V a, int n) { return std::rotl(a, n); }
  // Where u is 1 the two xors with t0 cancel and leave t1: u=1100, t1=1010, t0=0110 gives 0110 ^
  // 1100 = 1010.
  static V Select(V u, V t1, V t0) { return t0 ^ (u & (t1 ^ t0)); }
  struct Counter {
    uint64_t n = 0;
  };
  static void Count(Counter* c, V v) { c->n += static_cast<uint64_t>(std::popcount(v)); }
  static uint64_t Total(const Counter& c) { return c.n; }
};

}  // namespace

// A band with count 0 runs no pass and returns a zero fold and live count.
BandResult StepBandPortable(const Band& band) { return Generic<Words>::Run(band); }

}  // namespace zelca::core::detail
