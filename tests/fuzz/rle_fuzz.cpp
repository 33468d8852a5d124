// The RLE pattern reader on any bytes. The first two bytes choose the
// universe (1 to 158 rows and columns); the rest is the file. Besides not
// crashing: no cell outside the universe is set, every error and warning
// names a line and a column, a pattern read is written and read back to the
// same cells without a warning (our own files are never sloppy), and the
// header size is read without fault.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "common/pattern.h"

namespace {

zelca::Gen first, second;

bool SameCells(int rows, int cols) {
  for (int v = 0; v < rows; ++v)
    for (int h = 0; h < cols; ++h)
      if (first.cell[v * zelca::kGenSide + h] != second.cell[v * zelca::kGenSide + h]) return false;
  return true;
}

bool Located(const std::vector<zelca::common::PatternError>& messages) {
  for (const zelca::common::PatternError& m : messages)
    if (m.line < 1 || m.column < 1 || m.message.empty()) return false;
  return true;
}

bool NothingOutside(const zelca::Gen& g, int rows, int cols) {
  for (int v = 0; v < zelca::kGenSide; ++v)
    for (int h = 0; h < zelca::kGenSide; ++h)
      if ((v >= rows || h >= cols) && g.cell[v * zelca::kGenSide + h] != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rows = 1 + data[0] % zelca::MAXV;
  const int cols = 1 + data[1] % zelca::MAXH;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  int x = -1, y = -1;
  if (zelca::common::RleHeaderSize(text, &x, &y)) FUZZ_CHECK(x >= 0 && y >= 0);

  std::memset(first.cell, 0, sizeof first.cell);
  zelca::common::PatternError error;
  std::vector<zelca::common::PatternError> warnings;
  const bool ok = zelca::common::ReadRle(text, rows, cols, &first, &error, &warnings);
  FUZZ_CHECK(NothingOutside(first, rows, cols));
  FUZZ_CHECK(Located(warnings));
  if (!ok) {
    FUZZ_CHECK(error.line >= 1 && error.column >= 1 && !error.message.empty());
    return 0;
  }
  const std::string written = zelca::common::WriteRle(first, rows, cols, 31718);
  std::memset(second.cell, 0, sizeof second.cell);
  warnings.clear();
  FUZZ_CHECK(zelca::common::ReadRle(written, rows, cols, &second, &error, &warnings));
  FUZZ_CHECK(warnings.empty());
  FUZZ_CHECK(SameCells(rows, cols));
  return 0;
}
