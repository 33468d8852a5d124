#pragma once
// The 64-bit finalising mix the core's hashes and keys share: every input
// bit reaches every output bit. Internal to each file that includes it, so
// that no file compiled with other instruction sets lends it its copy.
#include <cstdint>

namespace zelca::core::detail {
namespace {

inline uint64_t Mix(uint64_t z) {
  z ^= z >> 33;
  z *= 0xff51afd7ed558ccdULL;
  z ^= z >> 33;
  z *= 0xc4ceb9fe1a85ec53ULL;
  z ^= z >> 33;
  return z;
}

}  // namespace
}  // namespace zelca::core::detail
