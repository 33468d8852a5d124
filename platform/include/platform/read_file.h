#pragma once
// Reading a whole input file with a limit on its size, so that an endless or
// huge input (a device, a wrong file) is refused once it has passed the
// limit instead of filling memory.
#include <cstddef>
#include <string>

namespace zelca::platform {

enum class ReadStatus {
  kRead,      // *text holds the whole file
  kFailed,    // it could not be opened or read: *error holds the reason
  kTooLarge,  // it holds more than limit bytes
};

ReadStatus read_file_limited(const std::string& path, size_t limit, std::string* text, std::string* error);

}  // namespace zelca::platform
