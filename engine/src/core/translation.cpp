// Translations of a torus universe: a row turned by whole columns, the shifts
// that make one universe another (proposed by the rows' and the columns'
// live counts, proven cell for cell), and the key that moves with nothing.
#include "engine/translation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace zelca::core {

namespace {

// The live cells of a word, in plain operations: the engine is built for
// processors without a population count instruction.
inline uint64_t ByteCounts(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
}
inline uint32_t SumOfBytes(uint64_t x) { return static_cast<uint32_t>((x * 0x0101010101010101ULL) >> 56); }

uint64_t Mix(uint64_t z) {
  z ^= z >> 33;
  z *= 0xff51afd7ed558ccdULL;
  z ^= z >> 33;
  z *= 0xc4ceb9fe1a85ec53ULL;
  z ^= z >> 33;
  return z;
}

uint64_t LastWordMask(int32_t cols) {
  const int bits = cols % 64;
  return bits == 0 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

// The n words of `bits` from bit `at` on (the words beyond are read as 0).
inline void ExtractBits(const uint64_t* bits, int64_t at, int32_t n, uint64_t* out) {
  const int64_t word = at >> 6;
  const int shift = static_cast<int>(at & 63);
  if (shift == 0) {
    std::memcpy(out, bits + word, static_cast<size_t>(n) * sizeof(uint64_t));
    return;
  }
  for (int32_t k = 0; k < n; ++k) { out[k] = (bits[word + k] >> shift) | (bits[word + k + 1] << (64 - shift)); }
}

// A row of `cols` columns (n words) written twice, one copy after the other,
// into `twice` (2n + 2 words): bit h and bit h + cols are column h.
inline void Twice(const uint64_t* row, int32_t cols, int32_t n, uint64_t* twice) {
  std::memcpy(twice, row, static_cast<size_t>(n) * sizeof(uint64_t));
  std::memset(twice + n, 0, static_cast<size_t>(n + 2) * sizeof(uint64_t));
  const int64_t word = cols >> 6;
  const int shift = cols & 63;
  for (int32_t k = 0; k < n; ++k) {
    twice[word + k] |= row[k] << shift;
    if (shift != 0) twice[word + k + 1] |= row[k] >> (64 - shift);
  }
}

// The row turned so that its content moves right by `by` columns (0 <= by
// < cols): out(h) = row(h - by).
inline void TurnRow(const uint64_t* row, int32_t cols, int32_t n, int32_t by, uint64_t* twice, uint64_t* out) {
  if (by == 0) {
    std::memcpy(out, row, static_cast<size_t>(n) * sizeof(uint64_t));
    return;
  }
  Twice(row, cols, n, twice);
  ExtractBits(twice, cols - by, n, out);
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

// The smallest p dividing n for which the cyclic sequence turned by p is itself.
int32_t CyclicPeriod(const uint32_t* s, int32_t n, std::vector<int32_t>* fail) {
  Borders(s, n, fail);
  const int32_t p = n - (*fail)[static_cast<size_t>(n)];
  return n % p == 0 ? p : n;
}

// Where the least rotation of a cyclic sequence starts (Booth's algorithm;
// the first such place in 0..n-1).
int32_t LeastRotation(const uint32_t* s, int32_t n, std::vector<int32_t>* fail) {
  fail->assign(2 * static_cast<size_t>(n), -1);
  int32_t* f = fail->data();
  int32_t k = 0;
  auto at = [&](int32_t i) { return s[i % n]; };
  for (int32_t j = 1; j < 2 * n; ++j) {
    const uint32_t sj = at(j);
    int32_t i = f[j - k - 1];
    while (i != -1 && sj != at(k + i + 1)) {
      if (sj < at(k + i + 1)) k = j - i - 1;
      i = f[i];
    }
    if (sj != at(k + i + 1)) {
      if (sj < at(k)) k = j;
      f[j - k] = -1;
    } else {
      f[j - k] = i + 1;
    }
  }
  return k % n;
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

void RowCounts(const Universe& u, std::vector<uint32_t>* out) {
  const int32_t rows = u.rows();
  const int32_t n = u.words_per_row();
  out->resize(static_cast<size_t>(rows));
  const uint64_t* row = u.data();
  for (int32_t v = 0; v < rows; ++v, row += u.stride()) {
    uint32_t total = 0;
    int32_t k = 0;
    // Up to 31 words' byte counts fit in a byte.
    while (k < n) {
      uint64_t bytes = 0;
      for (const int32_t end = std::min(n, k + 31); k < end; ++k) bytes += ByteCounts(row[k]);
      total += static_cast<uint32_t>(
          ((bytes & 0x00FF00FF00FF00FFULL) + ((bytes >> 8) & 0x00FF00FF00FF00FFULL)) * 0x0001000100010001ULL >> 48);
    }
    (*out)[static_cast<size_t>(v)] = total;
  }
}

void ColumnCounts(const Universe& u, std::vector<uint32_t>* out) {
  out->assign(static_cast<size_t>(u.cols()), 0);
  const int32_t n = u.words_per_row();
  const uint64_t* row = u.data();
  for (int32_t v = 0; v < u.rows(); ++v, row += u.stride()) {
    for (int32_t k = 0; k < n; ++k) {
      for (uint64_t w = row[k]; w != 0; w &= w - 1) ++(*out)[static_cast<size_t>(64 * k + std::countr_zero(w))];
    }
  }
}

// The columns' live counts modulo 8 and whether any cell of the column is
// live: three bit planes of a counter and one of the rows or-ed, added row
// by row in plain operations.
void ColumnMarks(const Universe& u, std::vector<uint64_t>* planes, std::vector<uint32_t>* out) {
  const int32_t n = u.words_per_row();
  planes->assign(4 * static_cast<size_t>(n), 0);
  uint64_t* c0 = planes->data();
  uint64_t* c1 = c0 + n;
  uint64_t* c2 = c1 + n;
  uint64_t* any = c2 + n;
  const uint64_t* row = u.data();
  for (int32_t v = 0; v < u.rows(); ++v, row += u.stride()) {
    for (int32_t k = 0; k < n; ++k) {
      const uint64_t x = row[k];
      const uint64_t t1 = c0[k] & x;
      c0[k] ^= x;
      const uint64_t t2 = c1[k] & t1;
      c1[k] ^= t1;
      c2[k] ^= t2;
      any[k] |= x;
    }
  }
  out->resize(static_cast<size_t>(u.cols()));
  for (int32_t h = 0; h < u.cols(); ++h) {
    const int32_t k = h >> 6;
    const int b = h & 63;
    (*out)[static_cast<size_t>(h)] = static_cast<uint32_t>(((c0[k] >> b) & 1) | (((c1[k] >> b) & 1) << 1) |
                                                           (((c2[k] >> b) & 1) << 2) | (((any[k] >> b) & 1) << 3));
  }
}

uint64_t SequenceHash(const uint32_t* s, int32_t n, int32_t from) {
  uint64_t h = 0x243F6A8885A308D3ULL ^ static_cast<uint64_t>(n);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = from + i < n ? from + i : from + i - n;
    h = (std::rotl(h, 23) ^ s[j]) * 0x9E3779B97F4A7C15ULL;
  }
  return Mix(h);
}

// Places at which at most this many readings of the cells are hashed; more
// (a universe that repeats itself along a row or a column) and the key is
// the two sequences alone.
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
  std::vector<uint64_t> twice(2 * static_cast<size_t>(n) + 2), out(static_cast<size_t>(n));
  for (int32_t v = 0; v < rows; ++v) {
    int64_t src = (int64_t{v} - s.dy) % rows;
    if (src < 0) src += rows;
    TurnRow(from.Row(static_cast<int32_t>(src)), cols, n, by, twice.data(), out.data());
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
  // The rows' live counts propose the rows moved, the columns' the columns.
  RowCounts(from, &rows_a_);
  RowCounts(to, &rows_b_);
  std::vector<uint8_t>& dy_ok = dy_ok_;
  std::vector<uint8_t>& dx_ok = dx_ok_;
  CyclicMatches(rows_a_.data(), rows_b_.data(), rows, &fail_, &dy_ok);
  if (std::find(dy_ok.begin(), dy_ok.end(), 1) == dy_ok.end()) return false;
  ColumnCounts(from, &cols_a_);
  ColumnCounts(to, &cols_b_);
  CyclicMatches(cols_a_.data(), cols_b_.data(), cols, &fail_, &dx_ok);
  if (std::find(dx_ok.begin(), dx_ok.end(), 1) == dx_ok.end()) return false;

  twice_.resize(2 * static_cast<size_t>(n) + 2);
  row_.resize(static_cast<size_t>(n));
  auto fits = [&](int32_t dx, int32_t dy) {
    const int32_t by = dx < 0 ? dx + cols : dx;
    for (int32_t v = 0; v < rows; ++v) {
      int32_t src = v - dy;
      if (src < 0) src += rows;
      if (src >= rows) src -= rows;
      TurnRow(from.Row(src), cols, n, by, twice_.data(), row_.data());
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
  RowCounts(u, &rows_a_);
  ColumnMarks(u, &planes_, &cols_a_);
  const int32_t first_row = LeastRotation(rows_a_.data(), rows, &fail_);
  const int32_t row_period = CyclicPeriod(rows_a_.data(), rows, &fail_);
  const int32_t first_col = LeastRotation(cols_a_.data(), cols, &fail_);
  const int32_t col_period = CyclicPeriod(cols_a_.data(), cols, &fail_);
  uint64_t key = Mix((static_cast<uint64_t>(rows) << 32) ^ static_cast<uint64_t>(cols) ^ 0x7A3C000000000000ULL);
  key = Mix(key ^ SequenceHash(rows_a_.data(), rows, first_row));
  key = Mix(key + SequenceHash(cols_a_.data(), cols, first_col));
  const int64_t readings = int64_t{rows / row_period} * (cols / col_period);
  if (readings > kMostReadings) return key;
  // The cells read from each place the two rotations leave (rows from a,
  // every row turned so that column b comes first); the least hash.
  twice_.resize(2 * static_cast<size_t>(n) + 2);
  row_.resize(static_cast<size_t>(n));
  uint64_t* turned = row_.data();
  uint64_t least = ~uint64_t{0};
  for (int32_t a = first_row % row_period; a < rows; a += row_period) {
    for (int32_t b = first_col % col_period; b < cols; b += col_period) {
      uint64_t h = 0x13198A2E03707344ULL;
      for (int32_t i = 0; i < rows; ++i) {
        const int32_t v = a + i < rows ? a + i : a + i - rows;
        TurnRow(u.Row(v), cols, n, b == 0 ? 0 : cols - b, twice_.data(), turned);
        for (int32_t k = 0; k < n; ++k) h = (std::rotl(h, 23) ^ turned[k]) * 0x9E3779B97F4A7C15ULL;
      }
      least = std::min(least, Mix(h));
    }
  }
  return Mix(key ^ least);
}

}  // namespace zelca::core
