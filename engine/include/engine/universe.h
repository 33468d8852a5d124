#pragma once
// A universe as a value: its size, its topology and its cells, one bit a
// cell. It holds no hidden state and reads no global: the step and the start
// configurations take it (and the rule) as arguments (engine/core_step.h,
// engine/core_start.h).
//
// Layout: row v is a run of `stride()` 64-bit words, column h is bit h % 64
// of word h / 64. A row of at most 256 columns takes 4 words (two rows make
// one 512-bit vector); a wider row is rounded up to a multiple of 8 words
// (whole 512-bit vectors). Bits beyond the last column are always 0. The
// rows around the universe are 0 when it is bounded; a torus keeps copies
// of its edge rows there (row rows-1 above row 0, rows 0 and 1 below row
// rows-1), so that a step reads the wrapped neighbours in place.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zelca::core {

// Bounded: the dead border of the desktop program; a step computes only the
// interior and the new generation's border is 0. Torus: every cell is
// computed and the neighbours wrap at the edges (a 1-row torus has the row
// itself above and below, a 1-column torus the column itself left and right).
enum class Topology { kBounded, kTorus };
const char* TopologyName(Topology t);  // "bounded", "torus"

// The limits set by memory: at most kMaxSide rows and kMaxSide columns, and
// at most kMaxCells cells (a universe of kMaxCells cells takes 256 MiB, and
// a step needs two).
constexpr int32_t kMaxSide = int32_t{1} << 20;
constexpr int64_t kMaxCells = int64_t{1} << 31;

// A size outside 1 .. the limits. what() is one line, such as
// "universe of 2000000 by 5 cells: a side is at most 1048576"; the tools
// print it and exit 2.
class SizeError : public std::invalid_argument {
 public:
  explicit SizeError(const std::string& what) : std::invalid_argument(what) {}
};

// Throws SizeError unless 1 <= rows, cols <= kMaxSide and rows * cols <= kMaxCells.
void CheckSize(int64_t rows, int64_t cols);

class Universe {
 public:
  // All cells dead. Throws SizeError for a size outside the limits.
  Universe(int32_t rows, int32_t cols, Topology topology = Topology::kBounded);
  Universe(const Universe& other);
  Universe(Universe&& other) noexcept;
  Universe& operator=(const Universe& other);
  Universe& operator=(Universe&& other) noexcept;
  ~Universe();

  int32_t rows() const { return rows_; }
  int32_t cols() const { return cols_; }
  Topology topology() const { return topology_; }
  int64_t cells() const { return int64_t{rows_} * cols_; }

  // One cell; v in 0..rows-1, h in 0..cols-1, else std::out_of_range.
  bool Get(int32_t v, int32_t h) const;
  void Set(int32_t v, int32_t h, bool live = true);
  void Clear(int32_t v, int32_t h) { Set(v, h, false); }
  // Every cell dead (Clear()) or live (Fill(true)).
  void Clear();
  void Fill(bool live);

  // Row access for fast laying and reading: `words_per_row()` words
  // (ceil(cols / 64)) of row v, column h at bit h % 64 of word h / 64.
  // SetRow takes that many words and drops the bits beyond the last column.
  int32_t words_per_row() const { return (cols_ + 63) / 64; }
  const uint64_t* Row(int32_t v) const;
  void SetRow(int32_t v, const uint64_t* words);

  // The cells as bytes, row by row, 1 live and 0 dead: rows * cols bytes.
  void ExportBytes(uint8_t* out) const;
  // The reverse: any non-zero byte is a live cell.
  void ImportBytes(const uint8_t* in);

  uint64_t Population() const;
  // A hash of the size, the topology and the cells: equal universes give
  // equal hashes; a step returns the hash of the generation it made
  // (core_step.h), the same number.
  uint64_t Hash() const;

  bool operator==(const Universe& other) const;

  // The storage, for the step's kernels: `stride()` words a row, row v at
  // `data() + v * stride()`; the rows before row 0 and after row rows-1 may
  // be read (see the layout above). A writer through mutable_data() calls
  // UpdateWrap() when done.
  int32_t stride() const { return stride_; }
  const uint64_t* data() const { return words_ + lead_; }
  uint64_t* mutable_data() { return words_ + lead_; }
  // A torus's copies of its edge rows made anew (nothing for a bounded universe).
  void UpdateWrap();

 private:
  void Allocate();
  void WrapWord(int32_t v, int32_t k);
  size_t total_words() const { return total_; }
  uint64_t LastWordMask() const;

  int32_t rows_ = 0;
  int32_t cols_ = 0;
  Topology topology_ = Topology::kBounded;
  int32_t stride_ = 0;
  size_t lead_ = 0;   // padding words before row 0
  size_t total_ = 0;  // all words, padding included
  uint64_t* words_ = nullptr;
};

// The stride a universe of `cols` columns uses: 4 words up to 256 columns,
// else ceil(cols / 64) rounded up to a multiple of 8.
int32_t StrideFor(int32_t cols);

}  // namespace zelca::core
