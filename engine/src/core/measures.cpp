// Measures over the computed cells of packed universes: differing cells by
// XOR and popcount a word at a time, the farthest differing cell from the
// first and last differing bits of each row, and the 2 by 2 block
// histogram from the rows and their one-column shifts.
#include "engine/measures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#endif

namespace zelca::core {

namespace {

// The computed cells as rows v0..v1-1 and columns h0..h1 (h1 inclusive);
// empty when v0 >= v1.
struct Region {
  int32_t v0 = 0, v1 = 0, h0 = 0, h1 = -1;
};

Region ComputedRegion(const Universe& u) {
  if (u.topology() == Topology::kTorus) return {0, u.rows(), 0, u.cols() - 1};
  if (u.rows() < 3 || u.cols() < 3) return {};
  return {1, u.rows() - 1, 1, u.cols() - 2};
}

// The bits of word k that are columns lo..hi.
uint64_t ColumnMask(int32_t k, int32_t lo, int32_t hi) {
  const int32_t first = k * 64, last = first + 63;
  if (hi < first || lo > last) return 0;
  uint64_t m = ~uint64_t{0};
  if (lo > first) m &= ~uint64_t{0} << (lo - first);
  if (hi < last) m &= ~uint64_t{0} >> (last - hi);
  return m;
}

void CheckAlike(const Universe& a, const Universe& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols() || a.topology() != b.topology()) {
    throw std::invalid_argument("measures: universes of different sizes or topologies");
  }
}

// The set bits of a (masked) row of words XOR'ed together, word k0..k1,
// with the first and last words masked by m0 and m1. On x86 it is made for
// the processor's instruction sets too (GCC's clones, chosen once at load
// time); every clone counts the same.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
__attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#endif
uint64_t
CountXor(const uint64_t* a, const uint64_t* b, int32_t stride, int32_t rows, int32_t k0, int32_t k1, uint64_t m0,
         uint64_t m1) {
  uint64_t n = 0;
  for (int32_t v = 0; v < rows; ++v, a += stride, b += stride) {
    if (k0 == k1) {
      n += static_cast<uint64_t>(std::popcount((a[k0] ^ b[k0]) & m0 & m1));
      continue;
    }
    n += static_cast<uint64_t>(std::popcount((a[k0] ^ b[k0]) & m0));
    for (int32_t k = k0 + 1; k < k1; ++k) n += static_cast<uint64_t>(std::popcount(a[k] ^ b[k]));
    n += static_cast<uint64_t>(std::popcount((a[k1] ^ b[k1]) & m1));
  }
  return n;
}

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
// The same count with AVX-512's vpopcntq, for the processors the kernel
// kAvx512Popcnt runs on: masks holds each word's column mask of a row
// (stride words; a stride of 4 takes two rows a vector, and its 4 masks
// twice).
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vpopcntdq"))) uint64_t CountXorVpopcnt(
    const uint64_t* a, const uint64_t* b, int32_t stride, int32_t rows, const uint64_t* masks) {
  __m512i acc = _mm512_setzero_si512();
  if (stride == 4) {
    const __m512i m = _mm512_loadu_si512(masks);
    int32_t v = 0;
    for (; v + 2 <= rows; v += 2) {
      const __m512i x = _mm512_xor_si512(_mm512_loadu_si512(a + 4 * v), _mm512_loadu_si512(b + 4 * v));
      acc = _mm512_add_epi64(acc, _mm512_popcnt_epi64(_mm512_and_si512(x, m)));
    }
    if (v < rows) {
      const __m512i x =
          _mm512_xor_si512(_mm512_maskz_loadu_epi64(0x0F, a + 4 * v), _mm512_maskz_loadu_epi64(0x0F, b + 4 * v));
      acc = _mm512_add_epi64(acc, _mm512_popcnt_epi64(_mm512_and_si512(x, m)));
    }
  } else {
    for (int32_t v = 0; v < rows; ++v, a += stride, b += stride) {
      for (int32_t k = 0; k < stride; k += 8) {
        const __m512i x = _mm512_xor_si512(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k));
        acc = _mm512_add_epi64(acc, _mm512_popcnt_epi64(_mm512_and_si512(x, _mm512_loadu_si512(masks + k))));
      }
    }
  }
  alignas(64) uint64_t lanes[8];
  _mm512_store_si512(lanes, acc);
  uint64_t n = 0;
  for (uint64_t x : lanes) n += x;
  return n;
}
#endif

// The lowest and the highest set column among lo..hi of a row of words; -1
// when none.
int32_t Lowest(const std::vector<uint64_t>& w, int32_t lo, int32_t hi) {
  if (lo > hi) return -1;
  for (int32_t k = lo / 64; k <= hi / 64; ++k) {
    const uint64_t x = w[static_cast<size_t>(k)] & ColumnMask(k, lo, hi);
    if (x != 0) return k * 64 + std::countr_zero(x);
  }
  return -1;
}

int32_t Highest(const std::vector<uint64_t>& w, int32_t lo, int32_t hi) {
  if (lo > hi) return -1;
  for (int32_t k = hi / 64; k >= lo / 64; --k) {
    const uint64_t x = w[static_cast<size_t>(k)] & ColumnMask(k, lo, hi);
    if (x != 0) return k * 64 + 63 - std::countl_zero(x);
  }
  return -1;
}

// The largest wrapped distance min(k, n - k), k = (h - h0) mod n, of a set
// column h of a row of n columns; -1 when none is set. The farthest is the
// set column nearest the far side: the largest k up to n / 2 and the
// smallest k from n - n / 2 on.
int32_t FarthestWrapped(const std::vector<uint64_t>& w, int32_t n, int32_t h0) {
  const int32_t half = n / 2, rest = n - half;
  int32_t best = -1;
  // The largest k in 0..half: columns h0..h0+half, wrapping.
  if (h0 + half <= n - 1) {
    const int32_t h = Highest(w, h0, h0 + half);
    if (h >= 0) best = h - h0;
  } else {
    const int32_t h = Highest(w, 0, h0 + half - n);
    if (h >= 0) {
      best = h + n - h0;
    } else if (const int32_t g = Highest(w, h0, n - 1); g >= 0) {
      best = g - h0;
    }
  }
  // The smallest k in rest..n-1: columns h0+rest..h0+n-1, wrapping.
  if (rest <= n - 1) {
    int32_t k = -1;
    if (h0 + rest <= n - 1) {
      const int32_t h = Lowest(w, h0 + rest, n - 1);
      if (h >= 0) {
        k = h - h0;
      } else if (const int32_t g = Lowest(w, 0, h0 - 1); g >= 0) {
        k = g + n - h0;
      }
    } else if (const int32_t h = Lowest(w, h0 + rest - n, h0 - 1); h >= 0) {
      k = h + n - h0;
    }
    if (k >= 0) best = std::max(best, n - k);
  }
  return best;
}

// The counts of the blocks at columns lo..hi of one pair of rows: x the
// upper row, y the lower, xs and ys the same turned left by one column (bit
// h holds column h + 1). Every subset S of the block's four cells (bits 8,
// 4, 2, 1 as in the pattern) gets the blocks with all of S live; the
// patterns' counts are made from them once at the end.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
__attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#endif
void CountSubsets(const uint64_t* x, const uint64_t* xs, const uint64_t* y, const uint64_t* ys, int32_t words,
                  int32_t lo, int32_t hi, uint64_t* all) {
  for (int32_t k = lo / 64; k <= hi / 64 && k < words; ++k) {
    const uint64_t m = ColumnMask(k, lo, hi);
    const uint64_t a = x[k] & m, b = xs[k] & m, c = y[k] & m, d = ys[k] & m;
    const uint64_t ab = a & b, cd = c & d;
    all[0] += static_cast<uint64_t>(std::popcount(m));
    all[8] += static_cast<uint64_t>(std::popcount(a));
    all[4] += static_cast<uint64_t>(std::popcount(b));
    all[2] += static_cast<uint64_t>(std::popcount(c));
    all[1] += static_cast<uint64_t>(std::popcount(d));
    all[12] += static_cast<uint64_t>(std::popcount(ab));
    all[10] += static_cast<uint64_t>(std::popcount(a & c));
    all[9] += static_cast<uint64_t>(std::popcount(a & d));
    all[6] += static_cast<uint64_t>(std::popcount(b & c));
    all[5] += static_cast<uint64_t>(std::popcount(b & d));
    all[3] += static_cast<uint64_t>(std::popcount(cd));
    all[14] += static_cast<uint64_t>(std::popcount(ab & c));
    all[13] += static_cast<uint64_t>(std::popcount(ab & d));
    all[11] += static_cast<uint64_t>(std::popcount(a & cd));
    all[7] += static_cast<uint64_t>(std::popcount(b & cd));
    all[15] += static_cast<uint64_t>(std::popcount(ab & cd));
  }
}

// A row turned left by one column into out (bit h from column h + 1); on a
// torus the last column takes column 0.
void TurnLeft(const uint64_t* x, int32_t words, int32_t cols, bool wrap, uint64_t* out) {
  for (int32_t k = 0; k < words; ++k) out[k] = (x[k] >> 1) | (k + 1 < words ? x[k + 1] << 63 : 0);
  if (wrap) {
    const int32_t last = cols - 1;
    out[last / 64] |= (x[0] & 1) << (last % 64);
  }
}

}  // namespace

int64_t ComputedCells(const Universe& u) {
  const Region r = ComputedRegion(u);
  return r.v0 >= r.v1 ? 0 : int64_t{r.v1 - r.v0} * (r.h1 - r.h0 + 1);
}

uint64_t DifferingCells(const Universe& a, const Universe& b) { return DifferingCells(a, b, SelectedKernel()); }

uint64_t DifferingCells(const Universe& a, const Universe& b, Kernel kernel) {
  CheckAlike(a, b);
  if (!KernelAvailable(kernel)) throw std::invalid_argument("measures: kernel not available here");
  const Region r = ComputedRegion(a);
  if (r.v0 >= r.v1) return 0;
  const int32_t k0 = r.h0 / 64, k1 = r.h1 / 64;
  const size_t at = static_cast<size_t>(r.v0) * static_cast<size_t>(a.stride());
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
  if (kernel == Kernel::kAvx512Popcnt) {
    uint64_t eight[8];
    std::vector<uint64_t> wide(a.stride() > 4 ? static_cast<size_t>(a.stride()) : 0);
    uint64_t* masks = a.stride() > 4 ? wide.data() : eight;
    for (int32_t k = 0; k < std::max(a.stride(), 8); ++k) masks[k] = ColumnMask(k % a.stride(), r.h0, r.h1);
    return CountXorVpopcnt(a.data() + at, b.data() + at, a.stride(), r.v1 - r.v0, masks);
  }
#endif
  return CountXor(a.data() + at, b.data() + at, a.stride(), r.v1 - r.v0, k0, k1, ColumnMask(k0, r.h0, r.h1),
                  ColumnMask(k1, r.h0, r.h1));
}

int32_t FarthestDifference(const Universe& a, const Universe& b, int32_t v0, int32_t h0) {
  CheckAlike(a, b);
  if (v0 < 0 || v0 >= a.rows() || h0 < 0 || h0 >= a.cols()) {
    throw std::out_of_range("measures: cell outside the universe");
  }
  const Region r = ComputedRegion(a);
  const bool torus = a.topology() == Topology::kTorus;
  const int32_t words = a.words_per_row();
  std::vector<uint64_t> diff(static_cast<size_t>(words));
  int32_t best = -1;
  for (int32_t v = r.v0; v < r.v1; ++v) {
    const uint64_t* x = a.Row(v);
    const uint64_t* y = b.Row(v);
    bool any = false;
    for (int32_t k = 0; k < words; ++k) {
      diff[static_cast<size_t>(k)] = (x[k] ^ y[k]) & ColumnMask(k, r.h0, r.h1);
      any = any || diff[static_cast<size_t>(k)] != 0;
    }
    if (!any) continue;
    const int32_t dv0 = std::abs(v - v0);
    const int32_t dv = torus ? std::min(dv0, a.rows() - dv0) : dv0;
    int32_t dh = 0;
    if (torus) {
      dh = FarthestWrapped(diff, a.cols(), h0);
    } else {
      dh = std::max(std::abs(Lowest(diff, r.h0, r.h1) - h0), std::abs(Highest(diff, r.h0, r.h1) - h0));
    }
    best = std::max(best, std::max(dv, dh));
  }
  return best;
}

BlockCounts BlockHistogram(const Universe& u) {
  const bool torus = u.topology() == Topology::kTorus;
  // The blocks' top left cells: rows v0..v1-1, columns lo..hi.
  const int32_t v0 = torus ? 0 : 1, v1 = torus ? u.rows() : u.rows() - 3 + 1;
  const int32_t lo = torus ? 0 : 1, hi = torus ? u.cols() - 1 : u.cols() - 3;
  uint64_t all[16] = {};
  const int32_t words = u.words_per_row();
  std::vector<uint64_t> turned(2 * static_cast<size_t>(words));
  uint64_t* xs = turned.data();
  uint64_t* ys = xs + words;
  if (v0 < v1 && lo <= hi) {
    for (int32_t v = v0; v < v1; ++v) {
      const uint64_t* x = u.Row(v);
      const uint64_t* y = u.Row(v + 1 < u.rows() ? v + 1 : 0);
      // The lower row's turn is the next upper row's: made once.
      if (v == v0) TurnLeft(x, words, u.cols(), torus, xs);
      TurnLeft(y, words, u.cols(), torus, ys);
      CountSubsets(x, xs, y, ys, words, lo, hi, all);
      std::swap(xs, ys);
    }
  }
  // The blocks whose live cells are exactly T: all[S] over the S that hold
  // T, with the sign of the cells S has beyond T (inclusion and exclusion).
  BlockCounts counts{};
  for (unsigned t = 0; t < 16; ++t) {
    int64_t n = 0;
    for (unsigned s = t; s < 16; s = (s + 1) | t) {
      n += (std::popcount(s & ~t) % 2 == 0 ? 1 : -1) * static_cast<int64_t>(all[s]);
    }
    counts[t] = static_cast<uint64_t>(n);
  }
  return counts;
}

double BlockEntropy(const BlockCounts& counts) {
  uint64_t total = 0;
  for (uint64_t c : counts) total += c;
  if (total == 0) return 0;
  double h = 0;
  for (uint64_t c : counts) {
    if (c == 0) continue;
    const double f = static_cast<double>(c) / static_cast<double>(total);
    h -= f * std::log2(f);
  }
  // A single pattern's -1 * log2(1) is -0.
  return h <= 0 ? 0 : h;
}

}  // namespace zelca::core
