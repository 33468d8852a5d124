// The terminal's key decoder on any bytes, decoded key after key as they
// would be read: each step consumes what it reports and at least one byte
// once the sequence is decided, so a read never stalls on odd input.
#include <cstdint>
#include <initializer_list>

#include "fuzz_check.h"
#include "terminal.h"

namespace {

void CheckOne(const zelca::platform::term::Decoded& d, size_t n) {
  FUZZ_CHECK(d.used <= n);
  FUZZ_CHECK(d.count >= 0 && d.count <= 2);
  if (d.count == 2) FUZZ_CHECK(d.codes[0] == 0);
  for (int i = 0; i < d.count; ++i) FUZZ_CHECK(d.codes[i] >= 0 && d.codes[i] <= 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool more : {true, false}) {
    size_t at = 0;
    while (at < size) {
      const auto d = zelca::platform::term::decode_terminal_bytes(data + at, size - at, more);
      CheckOne(d, size - at);
      if (!d.complete) {
        FUZZ_CHECK(more);  // with nothing more to come every sequence is decided
        break;
      }
      FUZZ_CHECK(d.used >= 1);
      at += d.used;
    }
  }
  return 0;
}
