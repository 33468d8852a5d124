// The explorer module's pattern reader on any bytes. The first byte chooses
// the topology of the universe before the read (bit 0: a torus) and the next
// two its size (1 to 64 rows and columns); the rest is the file. Besides not
// crashing: a file refused changes nothing and says where or why; a file
// read is a universe within the limits, whose RLE is read back to the same
// text, size and topology. Headers of more than 2^18 cells are left alone
// (their reading is the same, only slower; the limits are unit-tested).
#include <cstdint>
#include <cstring>
#include <string>

#include "common/pattern.h"
#include "explorer/explorer.h"
#include "fuzz_check.h"

namespace {

bool Read(const std::string& text) {
  char* buf = zx_input(static_cast<int>(text.size()));
  FUZZ_CHECK(buf != nullptr);
  std::memcpy(buf, text.data(), text.size());
  return zx_read_rle() == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > (1 << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  int x = 0, y = 0;
  if (zelca::common::RleHeaderSize(text, &x, &y) && int64_t{x} * y > (1 << 18)) return 0;
  FUZZ_CHECK(zx_set_size(1 + data[1] % 64, 1 + data[2] % 64) == 1);
  FUZZ_CHECK(zx_set_topology(data[0] & 1) == 1);
  FUZZ_CHECK(zx_set_start("random", data[0]) == 1);
  const std::string before = zx_write_rle();
  const int rows = zx_rows(), cols = zx_cols(), topology = zx_topology();
  if (!Read(text)) {
    const std::string error = zx_error();
    FUZZ_CHECK(error.rfind("line ", 0) == 0 || error.rfind("pattern of ", 0) == 0);
    FUZZ_CHECK(zx_rows() == rows && zx_cols() == cols && zx_topology() == topology);
    FUZZ_CHECK(zx_write_rle() == before);
    return 0;
  }
  FUZZ_CHECK(zx_rows() >= 1 && zx_cols() >= 1 && int64_t{zx_rows()} * zx_cols() <= zx_max_cells());
  FUZZ_CHECK(zx_generation() == 0);
  const std::string written = zx_write_rle();
  const int read_rows = zx_rows(), read_cols = zx_cols(), read_topology = zx_topology();
  FUZZ_CHECK(zx_set_topology(1 - read_topology) == 1);
  FUZZ_CHECK(Read(written));
  FUZZ_CHECK(zx_rows() == read_rows && zx_cols() == read_cols && zx_topology() == read_topology);
  FUZZ_CHECK(zx_write_rle() == written);
  return 0;
}
