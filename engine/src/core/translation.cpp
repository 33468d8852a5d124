// Translations of a torus universe: a row turned by whole columns, the shifts
// that make one universe another (proposed by the rows' live counts and
// the columns' marks, proven cell for cell), and the key that moves with
// nothing.
#include "engine/translation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "mix.h"

namespace zelca::core {

using detail::Mix;

namespace {

uint64_t LastWordMask(int32_t cols) {
  const int bits = cols % 64;
  return bits == 0 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

// The row turned so that its content moves right by `by` columns (0 <= by
// < cols): out(h) = row(h - by), that is (row << by) | (row >> (cols - by))
// as numbers of `cols` bits, in n words.
inline void TurnRow(const uint64_t* row, int32_t cols, int32_t n, int32_t by, uint64_t* out) {
  if (by == 0) {
    for (int32_t k = 0; k < n; ++k) out[k] = row[k];
    return;
  }
  const int32_t lq = by >> 6, lr = by & 63;
  const int32_t back = cols - by;
  const int32_t rq = back >> 6, rr = back & 63;
  for (int32_t k = 0; k < n; ++k) {
    uint64_t w = 0;
    if (k - lq >= 0) w |= row[k - lq] << lr;
    if (lr != 0 && k - lq - 1 >= 0) w |= row[k - lq - 1] >> (64 - lr);
    if (k + rq < n) w |= row[k + rq] >> rr;
    if (rr != 0 && k + rq + 1 < n) w |= row[k + rq + 1] << (64 - rr);
    out[k] = w;
  }
  out[n - 1] &= LastWordMask(cols);
}

// The failure function of Knuth, Morris and Pratt: fail[i] is the length of
// the longest proper border of s[0..i).
void Borders(const uint32_t* s, int32_t n, std::vector<int32_t>* fail) {
  fail->assign(static_cast<size_t>(n) + 1, 0);
  int32_t* f = fail->data();
  f[0] = -1;
  int32_t k = -1;
  for (int32_t i = 0; i < n; ++i) {
    while (k >= 0 && s[k] != s[i]) k = f[k];
    f[i + 1] = ++k;
  }
}

// The places of a cyclic sequence whose window (the entry and the 7 after
// it, wrapping) hashes highest: a set that moves with the sequence, one
// place unless windows repeat. Returns a hash of all windows, in no order
// (the same for every turn of the sequence). `twice` holds the sequence and
// its first entries again.
uint64_t Anchors(const uint32_t* s, int32_t n, std::vector<uint64_t>* twice, std::vector<int32_t>* anchors) {
  constexpr int kWindow = 8;
  twice->resize(static_cast<size_t>(n) + kWindow);
  uint64_t* t = twice->data();
  for (int32_t i = 0; i < n; ++i) t[i] = s[i];
  for (int32_t i = 0; i < kWindow; ++i) t[n + i] = s[i % n];
  // The windows' polynomial hashes rolled along: w(i + 1) = w(i) B - t(i)
  // B^8 + t(i + 8), modulo 2^64.
  constexpr uint64_t kBase = 0x9E3779B97F4A7C15ULL;
  uint64_t top = 1;  // B^8
  for (int j = 0; j < kWindow; ++j) top *= kBase;
  uint64_t w = 0;
  for (int j = 0; j < kWindow; ++j) w = w * kBase + t[j];
  uint64_t best = 0, all = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint64_t next = w * kBase - t[i] * top + t[i + kWindow];
    const uint64_t mixed = w ^ (w >> 29);
    t[i] = mixed;
    best = std::max(best, mixed);
    all += mixed * 0xD6E8FEB86659FD93ULL;
    w = next;
  }
  anchors->clear();
  for (int32_t i = 0; i < n; ++i) {
    if (t[i] == best) anchors->push_back(i);
  }
  return Mix(all);
}

// A hash of a run of words (at least 1), in four independent lanes (no
// chain of multiplications to wait for), position by position.
uint64_t HashWords(const uint64_t* w, size_t count) {
  uint64_t h0 = 0x243F6A8885A308D3ULL, h1 = 0x13198A2E03707344ULL, h2 = 0xA4093822299F31D0ULL,
           h3 = 0x082EFA98EC4E6C89ULL;
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    h0 = (std::rotl(h0, 23) ^ w[i]) * 0x9E3779B97F4A7C15ULL;
    h1 = (std::rotl(h1, 23) ^ w[i + 1]) * 0x9E3779B97F4A7C15ULL;
    h2 = (std::rotl(h2, 23) ^ w[i + 2]) * 0x9E3779B97F4A7C15ULL;
    h3 = (std::rotl(h3, 23) ^ w[i + 3]) * 0x9E3779B97F4A7C15ULL;
  }
  for (; i < count; ++i) h0 = (std::rotl(h0, 29) ^ w[i]) * 0xC2B2AE3D27D4EB4FULL;
  return Mix(h0 ^ Mix(h1 + Mix(h2 ^ Mix(h3 + count))));
}

// Every s in 0..n-1 for which b(v) == a(v - s) for all v (b is a turned by
// s), into `found` as flags.
void CyclicMatches(const uint32_t* a, const uint32_t* b, int32_t n, std::vector<int32_t>* fail,
                   std::vector<uint8_t>* found) {
  found->assign(static_cast<size_t>(n), 0);
  Borders(b, n, fail);
  const int32_t* f = fail->data();
  int32_t k = 0;
  // b found at place p of a a (a(p + v) == b(v)) means s = -p mod n.
  for (int32_t i = 0; i < 2 * n - 1; ++i) {
    const uint32_t c = a[i % n];
    while (k >= 0 && b[k] != c) k = f[k];
    ++k;
    if (k == n) {
      const int32_t p = i - n + 1;
      (*found)[static_cast<size_t>((n - p) % n)] = 1;
      k = f[n];
    }
  }
}

// The key's first pass: every row's live cells into counts[v], and the
// columns' counts modulo 4 and whether any of their cells is live into
// three bit planes of n words each (the planes zeroed by the caller). On
// x86 it is made for the processor's instruction sets too (GCC's clones,
// internal to this file, chosen once at load time); every clone computes
// the same numbers.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
__attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#endif
void CountAndMark(const uint64_t* row, int32_t rows, int32_t stride, int32_t n, uint32_t* counts, uint64_t* planes) {
  uint64_t* c0 = planes;
  uint64_t* c1 = planes + n;
  uint64_t* any = planes + 2 * n;
  for (int32_t v = 0; v < rows; ++v, row += stride) {
    uint32_t total = 0;
    for (int32_t k = 0; k < n; ++k) {
      const uint64_t x = row[k];
      total += static_cast<uint32_t>(__builtin_popcountll(x));
      const uint64_t carry = c0[k] & x;
      c0[k] ^= x;
      c1[k] ^= carry;
      any[k] |= x;
    }
    counts[v] = total;
  }
}

// The finer marks of the rows and columns (see Key): counts[v] (the row's
// live cells) becomes a mix of them and the row's pairs of live cells along
// it and down to the next row; four bit planes of n words (zeroed by the
// caller) take the columns' parity and any of those two kinds of pairs.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
__attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#endif
void FinerMarks(const uint64_t* data, int32_t rows, int32_t stride, int32_t n, int32_t cols, uint32_t* counts,
                uint64_t* planes) {
  uint64_t* along_odd = planes;
  uint64_t* along_any = planes + n;
  uint64_t* down_odd = planes + 2 * n;
  uint64_t* down_any = planes + 3 * n;
  const int last = (cols - 1) & 63;
  for (int32_t v = 0; v < rows; ++v) {
    const uint64_t* x = data + static_cast<size_t>(v) * stride;
    const uint64_t* below = data + static_cast<size_t>(v + 1 < rows ? v + 1 : 0) * stride;
    uint32_t along = 0, down = 0;
    // The row turned right by one column, word by word: bit h from h - 1,
    // column 0 from the last column.
    uint64_t carry = (x[n - 1] >> last) & 1;
    for (int32_t k = 0; k < n; ++k) {
      const uint64_t turned = (x[k] << 1) | carry;
      carry = x[k] >> 63;
      const uint64_t a = x[k] & turned & (k == n - 1 ? LastWordMask(cols) : ~uint64_t{0});
      const uint64_t d = x[k] & below[k];
      along += static_cast<uint32_t>(__builtin_popcountll(a));
      down += static_cast<uint32_t>(__builtin_popcountll(d));
      along_odd[k] ^= a;
      along_any[k] |= a;
      down_odd[k] ^= d;
      down_any[k] |= d;
    }
    counts[v] = static_cast<uint32_t>(Mix((uint64_t{counts[v]} << 42) ^ (uint64_t{along} << 21) ^ down));
  }
}

// The columns' marks from the three planes: count modulo 4 and any live.
void ColumnsOfPlanes(const uint64_t* planes, int32_t n, int32_t cols, uint32_t* out) {
  const uint64_t* c0 = planes;
  const uint64_t* c1 = planes + n;
  const uint64_t* any = planes + 2 * n;
  for (int32_t k = 0; k < n; ++k) {
    const uint64_t a = c0[k], b = c1[k], c = any[k];
    const int32_t end = cols - 64 * k < 64 ? cols - 64 * k : 64;
    for (int32_t i = 0; i < end; ++i) {
      out[64 * k + i] = static_cast<uint32_t>(((a >> i) & 1) | (((b >> i) & 1) << 1) | (((c >> i) & 1) << 2));
    }
  }
}

// Pairs of anchors from which at most this many readings of the cells are
// hashed; more (a universe whose rows' or columns' marks repeat along it)
// and finer marks are made; still more (a universe much like its own
// translates) and the key is the marks' windows alone.
constexpr int64_t kMostReadings = 8;

}  // namespace

Shift NormalShift(int64_t dx, int64_t dy, int32_t rows, int32_t cols) {
  auto normal = [](int64_t d, int32_t size) {
    int64_t m = d % size;
    if (m < 0) m += size;
    return static_cast<int32_t>(m > size / 2 ? m - size : m);
  };
  return Shift{normal(dx, cols), normal(dy, rows)};
}

bool PreferredShift(const Shift& a, const Shift& b) {
  const bool a0 = a.dx == 0 && a.dy == 0;
  const bool b0 = b.dx == 0 && b.dy == 0;
  if (a0 != b0) return a0;
  const int64_t la = std::abs(int64_t{a.dx}) + std::abs(int64_t{a.dy});
  const int64_t lb = std::abs(int64_t{b.dx}) + std::abs(int64_t{b.dy});
  if (la != lb) return la < lb;
  if (a.dy != b.dy) return a.dy < b.dy;
  return a.dx < b.dx;
}

void Translate(const Universe& from, const Shift& shift, Universe* to) {
  if (to == nullptr || to == &from) throw std::invalid_argument("Translate: the moved universe needs one of its own");
  if (to->rows() != from.rows() || to->cols() != from.cols() || to->topology() != from.topology()) {
    throw std::invalid_argument("Translate: the two universes differ in size or topology");
  }
  const int32_t rows = from.rows();
  const int32_t cols = from.cols();
  const int32_t n = from.words_per_row();
  const Shift s = NormalShift(shift.dx, shift.dy, rows, cols);
  const int32_t by = s.dx < 0 ? s.dx + cols : s.dx;
  std::vector<uint64_t> out(static_cast<size_t>(n));
  for (int32_t v = 0; v < rows; ++v) {
    int64_t src = (int64_t{v} - s.dy) % rows;
    if (src < 0) src += rows;
    TurnRow(from.Row(static_cast<int32_t>(src)), cols, n, by, out.data());
    to->SetRow(v, out.data());
  }
}

bool ShiftMatcher::Match(const Universe& from, const Universe& to, Shift* shift) {
  if (from.rows() != to.rows() || from.cols() != to.cols() || from.topology() != to.topology()) return false;
  if (from == to) {
    if (shift != nullptr) *shift = Shift{};
    return true;
  }
  if (from.topology() != Topology::kTorus) return false;
  const int32_t rows = from.rows();
  const int32_t cols = from.cols();
  const int32_t n = from.words_per_row();
  // The rows' live counts propose the rows moved, the columns' marks (as
  // the key makes them) the columns.
  rows_a_.resize(static_cast<size_t>(rows));
  rows_b_.resize(static_cast<size_t>(rows));
  cols_a_.resize(static_cast<size_t>(cols));
  cols_b_.resize(static_cast<size_t>(cols));
  planes_.assign(3 * static_cast<size_t>(n), 0);
  CountAndMark(from.data(), rows, from.stride(), n, rows_a_.data(), planes_.data());
  ColumnsOfPlanes(planes_.data(), n, cols, cols_a_.data());
  planes_.assign(3 * static_cast<size_t>(n), 0);
  CountAndMark(to.data(), rows, to.stride(), n, rows_b_.data(), planes_.data());
  ColumnsOfPlanes(planes_.data(), n, cols, cols_b_.data());
  std::vector<uint8_t>& dy_ok = dy_ok_;
  std::vector<uint8_t>& dx_ok = dx_ok_;
  CyclicMatches(rows_a_.data(), rows_b_.data(), rows, &fail_, &dy_ok);
  if (std::find(dy_ok.begin(), dy_ok.end(), 1) == dy_ok.end()) return false;
  CyclicMatches(cols_a_.data(), cols_b_.data(), cols, &fail_, &dx_ok);
  if (std::find(dx_ok.begin(), dx_ok.end(), 1) == dx_ok.end()) return false;

  row_.resize(static_cast<size_t>(n));
  auto fits = [&](int32_t dx, int32_t dy) {
    const int32_t by = dx < 0 ? dx + cols : dx;
    for (int32_t v = 0; v < rows; ++v) {
      int32_t src = v - dy;
      if (src < 0) src += rows;
      if (src >= rows) src -= rows;
      TurnRow(from.Row(src), cols, n, by, row_.data());
      if (std::memcmp(row_.data(), to.Row(v), static_cast<size_t>(n) * sizeof(uint64_t)) != 0) return false;
    }
    return true;
  };
  // The proposed shifts in the order of preference: by |dx| + |dy|, then
  // dy, then dx; the first that fits is the one. (The zero shift was tried.)
  std::vector<int32_t>& dys = dys_;
  dys.clear();
  for (int32_t d = 0; d < rows; ++d) {
    if (dy_ok[static_cast<size_t>(d)] != 0) dys.push_back(NormalShift(0, d, rows, cols).dy);
  }
  std::sort(dys.begin(), dys.end());
  const int64_t dx_lo = cols / 2 + 1 - cols;  // the range (-cols/2, cols/2]
  auto try_shift = [&](int64_t dx, int32_t dy) {
    if (dx < dx_lo || dx > cols / 2 || dx_ok[static_cast<size_t>(dx < 0 ? dx + cols : dx)] == 0) return false;
    if (!fits(static_cast<int32_t>(dx), dy)) return false;
    if (shift != nullptr) *shift = Shift{static_cast<int32_t>(dx), dy};
    return true;
  };
  const int64_t longest = rows / 2 + cols / 2;
  for (int64_t length = 1; length <= longest; ++length) {
    for (int32_t dy : dys) {
      const int64_t rest = length - std::abs(int64_t{dy});
      if (rest < 0) continue;
      if (rest == 0 ? try_shift(0, dy) : try_shift(-rest, dy) || try_shift(rest, dy)) return true;
    }
  }
  return false;
}

uint64_t ShiftMatcher::Key(const Universe& u) {
  if (u.topology() != Topology::kTorus) return u.Hash();
  const int32_t rows = u.rows();
  const int32_t cols = u.cols();
  const int32_t n = u.words_per_row();
  rows_a_.resize(static_cast<size_t>(rows));
  cols_a_.resize(static_cast<size_t>(cols));
  planes_.assign(3 * static_cast<size_t>(n), 0);
  CountAndMark(u.data(), rows, u.stride(), n, rows_a_.data(), planes_.data());
  ColumnsOfPlanes(planes_.data(), n, cols, cols_a_.data());
  uint64_t row_marks = Anchors(rows_a_.data(), rows, &seq_, &row_anchors_);
  uint64_t col_marks = Anchors(cols_a_.data(), cols, &seq_, &col_anchors_);
  int64_t readings = static_cast<int64_t>(row_anchors_.size()) * static_cast<int64_t>(col_anchors_.size());
  if (readings > kMostReadings) {
    // Finer marks, which move with the universe too: of each row, its pairs
    // of live cells along the row and down to the next row; of each
    // column, the same pairs' count's parity and whether there is one.
    planes_.assign(4 * static_cast<size_t>(n), 0);
    FinerMarks(u.data(), rows, u.stride(), n, cols, rows_a_.data(), planes_.data());
    const uint64_t* p = planes_.data();
    for (int32_t h = 0; h < cols; ++h) {
      const int32_t k = h >> 6, i = h & 63;
      const uint32_t extra = static_cast<uint32_t>(((p[k] >> i) & 1) | (((p[n + k] >> i) & 1) << 1) |
                                                   (((p[2 * n + k] >> i) & 1) << 2) | (((p[3 * n + k] >> i) & 1) << 3));
      cols_a_[static_cast<size_t>(h)] |= extra << 3;
    }
    row_marks = Anchors(rows_a_.data(), rows, &seq_, &row_anchors_);
    col_marks = Anchors(cols_a_.data(), cols, &seq_, &col_anchors_);
    readings = static_cast<int64_t>(row_anchors_.size()) * static_cast<int64_t>(col_anchors_.size());
  }
  uint64_t key = Mix((static_cast<uint64_t>(rows) << 32) ^ static_cast<uint64_t>(cols) ^ 0x7A3C000000000000ULL);
  key = Mix(key ^ row_marks);
  key = Mix(key + col_marks);
  if (readings > kMostReadings) return key;
  // The cells read from each pair of anchors (rows from a, every row turned
  // so that column b comes first); the least hash.
  // Every row written twice over once (2n + 1 words: bit h and h + cols
  // are column h), so that a reading from column b takes n words from bit b.
  const size_t words = static_cast<size_t>(rows) * n;
  const size_t span = 2 * static_cast<size_t>(n) + 1;
  row_.assign(static_cast<size_t>(rows) * span, 0);
  const int32_t q = cols >> 6, r = cols & 63;
  for (int32_t v = 0; v < rows; ++v) {
    const uint64_t* x = u.Row(v);
    uint64_t* d = row_.data() + static_cast<size_t>(v) * span;
    for (int32_t k = 0; k < n; ++k) d[k] = x[k];
    for (int32_t k = 0; k < n; ++k) {
      d[q + k] |= x[k] << r;
      if (r != 0) d[q + k + 1] |= x[k] >> (64 - r);
    }
  }
  pairs_.resize(words);
  const uint64_t last_mask = LastWordMask(cols);
  uint64_t least = ~uint64_t{0};
  for (int32_t a : row_anchors_) {
    for (int32_t b : col_anchors_) {
      uint64_t* out = pairs_.data();
      const int32_t bw = b >> 6, bs = b & 63;
      for (int32_t i = 0; i < rows; ++i, out += n) {
        const uint64_t* d = row_.data() + static_cast<size_t>(a + i < rows ? a + i : a + i - rows) * span + bw;
        if (bs == 0) {
          for (int32_t k = 0; k < n; ++k) out[k] = d[k];
        } else {
          for (int32_t k = 0; k < n; ++k) out[k] = (d[k] >> bs) | (d[k + 1] << (64 - bs));
        }
        out[n - 1] &= last_mask;
      }
      least = std::min(least, HashWords(pairs_.data(), words));
    }
  }
  return Mix(key ^ least);
}

}  // namespace zelca::core
