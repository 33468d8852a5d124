// The RLE pattern reader on any bytes. The first two bytes choose the
// universe (1 to 128 rows, the high bit of the first a torus; 1 to 256
// columns, about the width of a word and of a vector); the rest is the file.
// Besides not crashing: no cell outside the universe is set (the bits beyond
// the last column stay 0), every error and warning names a line and a
// column, a pattern read is written and read back to the same universe
// without a warning (our own files are never sloppy), a bounded universe
// reads as the desktop grid's form reads it, and the header size is read
// without fault.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/pattern.h"
#include "engine/universe.h"
#include "fuzz_check.h"

namespace {

using zelca::core::Topology;
using zelca::core::Universe;

zelca::Gen grid;

bool Located(const std::vector<zelca::common::PatternError>& messages) {
  for (const zelca::common::PatternError& m : messages)
    if (m.line < 1 || m.column < 1 || m.message.empty()) return false;
  return true;
}

// Bits beyond the last column are 0 in every row.
bool NothingOutside(const Universe& u) {
  const int last = u.words_per_row() - 1;
  const int used = u.cols() - 64 * last;
  const uint64_t beyond = used == 64 ? 0 : ~uint64_t{0} << used;
  for (int v = 0; v < u.rows(); ++v)
    if ((u.Row(v)[last] & beyond) != 0) return false;
  return true;
}

bool SameAsGrid(const Universe& u) {
  for (int v = 0; v < zelca::kGenSide; ++v)
    for (int h = 0; h < zelca::kGenSide; ++h) {
      const bool in = v < u.rows() && h < u.cols();
      if ((grid.cell[v * zelca::kGenSide + h] != 0) != (in && u.Get(v, h))) return false;
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rows = 1 + (data[0] & 0x7F);
  const int cols = 1 + data[1];
  const Topology topology = (data[0] & 0x80) != 0 ? Topology::kTorus : Topology::kBounded;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  int x = -1, y = -1;
  if (zelca::common::RleHeaderSize(text, &x, &y)) FUZZ_CHECK(x >= 0 && y >= 0);

  Universe first(rows, cols, topology);
  zelca::common::PatternError error;
  std::vector<zelca::common::PatternError> warnings;
  const bool ok = zelca::common::ReadRle(text, &first, &error, &warnings);
  FUZZ_CHECK(NothingOutside(first));
  FUZZ_CHECK(Located(warnings));
  if (!ok) { FUZZ_CHECK(error.line >= 1 && error.column >= 1 && !error.message.empty()); }
  if (topology == Topology::kBounded && rows <= zelca::MAXV && cols <= zelca::MAXH) {
    std::memset(grid.cell, 0, sizeof grid.cell);
    zelca::common::PatternError grid_error;
    const bool grid_ok = zelca::common::ReadRle(text, rows, cols, &grid, &grid_error);
    FUZZ_CHECK(grid_ok == ok);
    if (ok) FUZZ_CHECK(SameAsGrid(first));
    if (!ok) FUZZ_CHECK(grid_error.message == error.message && grid_error.line == error.line);
  }
  if (!ok) return 0;
  const std::string written = zelca::common::WriteRle(first, 31718);
  Universe second(rows, cols, topology);
  warnings.clear();
  FUZZ_CHECK(zelca::common::ReadRle(written, &second, &error, &warnings));
  FUZZ_CHECK(warnings.empty());
  FUZZ_CHECK(second == first);
  return 0;
}
