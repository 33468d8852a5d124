// Whole input files, read up to a limit.
#include "platform/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelca::platform {

ReadStatus read_file_limited(const std::string& path, size_t limit, std::string* text, std::string* error) {
  text->clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = std::strerror(errno);
    return ReadStatus::kFailed;
  }
  char buf[65536];
  size_t n = 0;
  errno = 0;
  while (text->size() <= limit && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  const bool failed = std::ferror(f) != 0;
  const int e = errno;
  std::fclose(f);
  if (failed) {
    // A folder opens but cannot be read: its reason, not an empty input.
    *error = e != 0 ? std::strerror(e) : "read error";
    return ReadStatus::kFailed;
  }
  if (text->size() > limit) {
    text->clear();
    return ReadStatus::kTooLarge;
  }
  return ReadStatus::kRead;
}

}  // namespace zelca::platform
