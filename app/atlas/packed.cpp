// Packing, the masks, the rule halves, the hash, and the choice of kernel.
#include "atlas/packed.h"

#include <bit>
#include <cstring>

namespace zelca::atlas {

// Packs generations into bits and back, and steps the packed form with a kernel chosen for the
// processor. Column h is bit h / kLanes of lane h % kLanes, so neighbouring columns lie in
// neighbouring lanes; Pack, Unpack and InteriorMask must agree on this. StepPacked takes the mask
// and the RuleHalves and returns the new generation's Fold, which HashOf condenses to 64 bits.
void Pack(const Gen& g, int rows, int cols, PackedGen* p) {
  *p = PackedGen{};
  for (int v = 0; v < rows; ++v) {
    for (int h = 0; h < cols; ++h) {
      if (g.cell[v * kGenSide + h] != 0) p->row[v].w[h % kLanes] |= uint64_t{1} << (h / kLanes);
    }
  }
}

void Unpack(const PackedGen& p, int rows, int cols, Gen* g) {
  for (int v = 0; v < rows; ++v) {
    for (int h = 0; h < cols; ++h) {
      g->cell[v * kGenSide + h] = static_cast<int8_t>((p.row[v].w[h % kLanes] >> (h / kLanes)) & 1u);
    }
  }
}

Row InteriorMask(int cols) {
  Row m;
  // The first and last columns stay out of the mask; with 2 columns or fewer it is empty.
  for (int h = 1; h <= cols - 2; ++h) m.w[h % kLanes] |= uint64_t{1} << (h / kLanes);
  return m;
}

RuleHalves HalvesOf(uint16_t rule) {
  // The engine's rule table: entry n is the next state for the code n, whose
  // bit 3 is the cell of the next row and whose low three bits are (previous
  // column, next column, previous row), the order of the table's bits.
  int16_t table[16];
  Gen_wbit(rule, table);
  RuleHalves h{0, 0};
  for (int k = 0; k < 8; ++k) {
    // Bit k of each half answers for the low three code bits k. Code 13 = 8 + 5 has the next row's
    // cell live, so its result is bit 5 of live_below.
    h.dead_below |= (table[k] & 1) << k;
    h.live_below |= (table[8 + k] & 1) << k;
  }
  return h;
}

namespace {
uint64_t Mix(uint64_t z) {
  z ^= z >> 33;
  z *= 0xff51afd7ed558ccdULL;
  z ^= z >> 33;
  z *= 0xc4ceb9fe1a85ec53ULL;
  z ^= z >> 33;
  return z;
}
}  // namespace

uint64_t HashOf(const Fold& f) {
  uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (int k = 0; k < kLanes; ++k) {
    // Chaining each lane through the hash so far makes the order of the lanes count. f.live is not
    // hashed.
    h = Mix(h ^ f.x.w[k]) + k;
    h = Mix(h ^ f.s.w[k]);
  }
  return h;
}

Fold FoldOf(const PackedGen& p, int rows) {
  Fold f;
  for (int v = 0; v < rows; ++v) {
    for (int k = 0; k < kLanes; ++k) {
      f.live += static_cast<uint32_t>(__builtin_popcountll(p.row[v].w[k]));
      f.x.w[k] ^= p.row[v].w[k];
      // The exclusive or alone cannot tell two swapped rows apart; turning each row by its number
      // lets this sum differ. Rows 64 apart turn alike.
      f.s.w[k] += std::rotl(p.row[v].w[k], v & 63);
    }
  }
  return f;
}

const char* PackedKernelName(PackedKernel k) {
  switch (k) {
    case PackedKernel::kPortable: return "portable";
    case PackedKernel::kAvx2: return "avx2";
    case PackedKernel::kAvx512: return "avx512";
    case PackedKernel::kAvx512Popcnt: return "avx512-popcnt";
  }
  return "?";
}

bool PackedKernelAvailable(PackedKernel k) {
  if (k == PackedKernel::kPortable) return true;
#if defined(ZELCA_ATLAS_SIMD)
  __builtin_cpu_init();
  if (k == PackedKernel::kAvx2) return __builtin_cpu_supports("avx2");
  const bool avx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  if (k == PackedKernel::kAvx512) return avx512;
  if (k == PackedKernel::kAvx512Popcnt) return avx512 && __builtin_cpu_supports("avx512vpopcntdq");
#endif
  return false;
}

PackedKernel PackedKernelInUse() {
  // The static is set once, at the first call, trying the widest kernel first.
  static const PackedKernel k = PackedKernelAvailable(PackedKernel::kAvx512Popcnt) ? PackedKernel::kAvx512Popcnt
                                : PackedKernelAvailable(PackedKernel::kAvx512)     ? PackedKernel::kAvx512
                                : PackedKernelAvailable(PackedKernel::kAvx2)       ? PackedKernel::kAvx2
                                                                                   : PackedKernel::kPortable;
  return k;
}

Fold StepPacked(PackedKernel k, const PackedGen& old, PackedGen* out, int rows, const Row& mask,
                const RuleHalves& rule) {
  if (rows <= 2) {
    // No interior: every cell dead.
    for (int v = 0; v < rows; ++v) out->row[v] = Row{};
    return FoldOf(*out, rows);
  }
#if defined(ZELCA_ATLAS_SIMD)
  // k is not checked against the processor here, so the caller must pass a kernel that
  // PackedKernelAvailable accepts.
  if (k == PackedKernel::kAvx512Popcnt) return detail::StepAvx512Popcnt(old, out, rows, mask, rule);
  if (k == PackedKernel::kAvx512) return detail::StepAvx512(old, out, rows, mask, rule);
  if (k == PackedKernel::kAvx2) return detail::StepAvx2(old, out, rows, mask, rule);
#else
  (void)k;
#endif
  return detail::StepPortable(old, out, rows, mask, rule);
}

}  // namespace zelca::atlas
