#pragma once
// The three numbers (rows, columns, rule) of a tool that computes on the
// engine core: the desktop program's reading (cmdline.h), but for a universe
// of any size up to the core's limits instead of the desktop's 158 by 158.
#include <cstdint>
#include <string>
#include <vector>

namespace zelca {

struct UniverseNumbers {
  int32_t rows = 32;
  int32_t cols = 32;
  int32_t rule = 31718;  // 1..32767 from the third number, 0..65535 by option
  // Range messages, in the order they are printed, each ending in '\n'.
  std::vector<std::string> messages;
};

// Reads the positional arguments (the first three are used, the rest
// ignored; missing ones count as 0). Rows and columns are converted like
// atol (ParseLong, with no 16-bit cut): 0 takes the default 32; a negative
// number takes it too, with the desktop program's line naming the number as
// typed ("Vertical # of cells out of range: -5, using 32!\n", "Horizontal #
// of cells out of range: -7, using 32!\n"); a size beyond the core's limits
// (core::CheckSize) throws core::SizeError, whose what() is one line. The
// rule is read exactly as the desktop program reads it (ReadCmdLine), and a
// rule given by an option (0..65535, rule_option >= 0) takes its place.
UniverseNumbers ReadUniverseNumbers(const std::vector<std::string>& positional, int32_t rule_option = -1);

}  // namespace zelca
