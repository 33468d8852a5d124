// The universe value: its storage with the padding rows, the cell and row
// access, the population and the hash.
#include "engine/universe.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hash.h"
#include "mix.h"

namespace zelca::core {

const char* TopologyName(Topology t) { return t == Topology::kTorus ? "torus" : "bounded"; }

void CheckSize(int64_t rows, int64_t cols) {
  const std::string size = "universe of " + std::to_string(rows) + " by " + std::to_string(cols) + " cells: ";
  if (rows < 1 || cols < 1) throw SizeError(size + "rows and columns must be at least 1");
  if (rows > kMaxSide || cols > kMaxSide) throw SizeError(size + "a side is at most " + std::to_string(kMaxSide));
  if (rows * cols > kMaxCells) throw SizeError(size + "at most " + std::to_string(kMaxCells) + " cells");
}

int32_t StrideFor(int32_t cols) {
  if (cols <= 256) return 4;
  const int32_t words = (cols + 63) / 64;
  return (words + 7) / 8 * 8;
}

namespace {
// Padding before row 0: a whole vector and at least a row (the row above row
// 0 is read); after the last row: the pair overrun of an odd row count, the
// row below, and a vector more.
size_t LeadWords(int32_t stride) { return static_cast<size_t>(stride < 8 ? 8 : stride); }
size_t TailWords(int32_t stride) { return static_cast<size_t>(3 * stride + 16); }
}  // namespace

Universe::Universe(int32_t rows, int32_t cols, Topology topology) : rows_(rows), cols_(cols), topology_(topology) {
  CheckSize(rows, cols);
  stride_ = StrideFor(cols);
  Allocate();
}

void Universe::Allocate() {
  lead_ = LeadWords(stride_);
  total_ = lead_ + static_cast<size_t>(rows_) * static_cast<size_t>(stride_) + TailWords(stride_);
  const size_t bytes = (total_ * sizeof(uint64_t) + 63) / 64 * 64;
  words_ = static_cast<uint64_t*>(std::aligned_alloc(64, bytes));
  if (words_ == nullptr) throw std::bad_alloc();
  std::memset(words_, 0, bytes);
}

Universe::Universe(const Universe& other)
    : rows_(other.rows_), cols_(other.cols_), topology_(other.topology_), stride_(other.stride_) {
  Allocate();
  std::memcpy(words_, other.words_, total_ * sizeof(uint64_t));
}

Universe::Universe(Universe&& other) noexcept
    : rows_(other.rows_),
      cols_(other.cols_),
      topology_(other.topology_),
      stride_(other.stride_),
      lead_(other.lead_),
      total_(other.total_),
      words_(other.words_) {
  other.words_ = nullptr;
  other.rows_ = other.cols_ = 0;
  other.total_ = 0;
}

Universe& Universe::operator=(const Universe& other) {
  if (this != &other) {
    Universe copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Universe& Universe::operator=(Universe&& other) noexcept {
  if (this != &other) {
    std::free(words_);
    rows_ = other.rows_;
    cols_ = other.cols_;
    topology_ = other.topology_;
    stride_ = other.stride_;
    lead_ = other.lead_;
    total_ = other.total_;
    words_ = other.words_;
    other.words_ = nullptr;
    other.rows_ = other.cols_ = 0;
    other.total_ = 0;
  }
  return *this;
}

Universe::~Universe() { std::free(words_); }

uint64_t Universe::LastWordMask() const {
  const int bits = cols_ % 64;
  return bits == 0 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

bool Universe::Get(int32_t v, int32_t h) const {
  if (v < 0 || v >= rows_ || h < 0 || h >= cols_) throw std::out_of_range("Universe::Get: cell outside the universe");
  return ((Row(v)[h / 64] >> (h % 64)) & 1u) != 0;
}

void Universe::Set(int32_t v, int32_t h, bool live) {
  if (v < 0 || v >= rows_ || h < 0 || h >= cols_) throw std::out_of_range("Universe::Set: cell outside the universe");
  uint64_t& w = mutable_data()[static_cast<size_t>(v) * stride_ + h / 64];
  const uint64_t bit = uint64_t{1} << (h % 64);
  w = live ? (w | bit) : (w & ~bit);
  if (topology_ == Topology::kTorus) WrapWord(v, h / 64);
}

void Universe::WrapWord(int32_t v, int32_t k) {
  // The copies of row v's word k around the universe (see UpdateWrap).
  uint64_t* row0 = mutable_data();
  const int64_t s = stride_;
  const uint64_t w = row0[v * s + k];
  if (v == rows_ - 1) row0[-s + k] = w;
  if (v == 0) row0[rows_ * s + k] = w;
  if (v == (rows_ > 1 ? 1 : 0)) row0[(rows_ + 1) * s + k] = w;
}

void Universe::UpdateWrap() {
  if (topology_ != Topology::kTorus) return;
  uint64_t* row0 = mutable_data();
  const size_t s = static_cast<size_t>(stride_);
  uint64_t* above = row0 - s;
  uint64_t* below = row0 + rows_ * s;
  const uint64_t* last = row0 + (rows_ - 1) * s;
  const uint64_t* second = row0 + (rows_ > 1 ? s : 0);
  // Plain loops: a step's wrap copies are a few words, less than a call.
  for (size_t k = 0; k < s; ++k) {
    above[k] = last[k];
    below[k] = row0[k];
    below[s + k] = second[k];
  }
}

void Universe::Clear() { std::memset(mutable_data(), 0, static_cast<size_t>(rows_) * stride_ * sizeof(uint64_t)); }

void Universe::Fill(bool live) {
  Clear();
  if (!live) return;
  const int32_t n = words_per_row();
  for (int32_t v = 0; v < rows_; ++v) {
    uint64_t* row = mutable_data() + static_cast<size_t>(v) * stride_;
    for (int32_t k = 0; k < n; ++k) row[k] = ~uint64_t{0};
    row[n - 1] &= LastWordMask();
  }
  UpdateWrap();
}

const uint64_t* Universe::Row(int32_t v) const {
  if (v < 0 || v >= rows_) throw std::out_of_range("Universe::Row: row outside the universe");
  return data() + static_cast<size_t>(v) * stride_;
}

void Universe::SetRow(int32_t v, const uint64_t* words) {
  if (v < 0 || v >= rows_) throw std::out_of_range("Universe::SetRow: row outside the universe");
  uint64_t* row = mutable_data() + static_cast<size_t>(v) * stride_;
  const int32_t n = words_per_row();
  std::memcpy(row, words, static_cast<size_t>(n) * sizeof(uint64_t));
  row[n - 1] &= LastWordMask();
  if (topology_ == Topology::kTorus && (v <= 1 || v == rows_ - 1)) {
    for (int32_t k = 0; k < n; ++k) WrapWord(v, k);
  }
}

void Universe::ExportBytes(uint8_t* out) const {
  for (int32_t v = 0; v < rows_; ++v) {
    const uint64_t* row = data() + static_cast<size_t>(v) * stride_;
    uint8_t* o = out + static_cast<size_t>(v) * cols_;
    for (int32_t h = 0; h < cols_; ++h) o[h] = static_cast<uint8_t>((row[h >> 6] >> (h & 63)) & 1u);
  }
}

void Universe::ImportBytes(const uint8_t* in) {
  for (int32_t v = 0; v < rows_; ++v) {
    uint64_t* row = mutable_data() + static_cast<size_t>(v) * stride_;
    const uint8_t* b = in + static_cast<size_t>(v) * cols_;
    for (int32_t k = 0; k < words_per_row(); ++k) {
      uint64_t w = 0;
      const int32_t end = std::min<int32_t>(64, cols_ - 64 * k);
      for (int32_t j = 0; j < end; ++j) w |= uint64_t{b[64 * k + j] != 0} << j;
      row[k] = w;
    }
  }
  UpdateWrap();
}

uint64_t Universe::Population() const {
  uint64_t n = 0;
  for (int32_t v = 0; v < rows_; ++v) {
    const uint64_t* row = data() + static_cast<size_t>(v) * stride_;
    for (int32_t k = 0; k < words_per_row(); ++k) n += static_cast<uint64_t>(std::popcount(row[k]));
  }
  return n;
}

uint64_t Universe::Hash() const {
  uint64_t fold[detail::kFoldLanes] = {};
  uint64_t live = 0;
  for (int32_t v = 0; v < rows_; ++v) {
    const uint64_t* row = data() + static_cast<size_t>(v) * stride_;
    for (int32_t k = 0; k < words_per_row(); ++k) {
      if (row[k] == 0) continue;
      const int64_t f = int64_t{v} * stride_ + k;
      fold[f % detail::kFoldLanes] ^= std::rotl(row[k], detail::Turn(f / detail::kFoldLanes));
      live += static_cast<uint64_t>(std::popcount(row[k]));
    }
  }
  return detail::FinishHash(fold, live, detail::HashSeed(rows_, cols_, topology_));
}

bool Universe::operator==(const Universe& other) const {
  if (rows_ != other.rows_ || cols_ != other.cols_ || topology_ != other.topology_) return false;
  return std::memcmp(data(), other.data(), static_cast<size_t>(rows_) * stride_ * sizeof(uint64_t)) == 0;
}

namespace detail {

uint64_t HashSeed(int32_t rows, int32_t cols, Topology t) {
  return Mix((static_cast<uint64_t>(rows) << 32) ^ static_cast<uint64_t>(cols) ^
             (t == Topology::kTorus ? 0x5555000000000000ULL : 0));
}

uint64_t FinishHash(const uint64_t fold[kFoldLanes], uint64_t live, uint64_t seed) {
  // Each lane times its own odd constant, summed: a change in one lane
  // always changes the sum (an odd factor is invertible mod 2^64); one mix
  // spreads it over all bits.
  constexpr uint64_t kOdd[kFoldLanes] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL,
                                         0xD6E8FEB86659FD93ULL, 0xFF51AFD7ED558CCDULL, 0xC4CEB9FE1A85EC53ULL,
                                         0x94D049BB133111EBULL, 0xBF58476D1CE4E5B9ULL};
  // Two sums of four, so that the products do not wait on one another.
  const uint64_t a = fold[0] * kOdd[0] + fold[1] * kOdd[1] + fold[2] * kOdd[2] + fold[3] * kOdd[3];
  const uint64_t b = fold[4] * kOdd[4] + fold[5] * kOdd[5] + fold[6] * kOdd[6] + fold[7] * kOdd[7];
  return Mix(seed + live * 0x2545F4914F6CDD1DULL + (a + b));
}

}  // namespace detail

}  // namespace zelca::core
