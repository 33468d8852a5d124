// The start configuration of a batch run.
#include "start_config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pattern.h"

namespace zelca::batch {

namespace {
// A pattern has at most 158 by 158 cells: even written one cell a run, with
// comments, it is far below this. An endless or huge input (a device, a
// wrong file) is refused once it has passed it, instead of filling memory.
constexpr size_t kPatternFileLimit = size_t{4} << 20;
}  // namespace

StartType ResolveStart(const std::string& s) {
  StartType st;
  std::string error;
  if (!ParseStartType(s, &st, &error)) throw StartError{"--start: " + error};
  return st;
}

std::string ReadPatternFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw StartError{"cannot read pattern '" + path + "': " + std::strerror(errno)};
  std::string text;
  char buf[4096];
  size_t n = 0;
  errno = 0;
  while (text.size() <= kPatternFileLimit && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  const int e = errno;
  std::fclose(f);
  if (failed) { throw StartError{"cannot read pattern '" + path + "': " + (e != 0 ? std::strerror(e) : "read error")}; }
  if (text.size() > kPatternFileLimit) {
    throw StartError{"pattern '" + path + "' is larger than 4 MB: not a pattern of at most 158 by 158 cells"};
  }
  return text;
}

void MakeStart(const StartType& st, const std::string& pattern, uint32_t seed, Gen* g,
               std::vector<std::string>* warnings) {
  if (st.path.empty()) {
    LayStart(st, seed, g);
    return;
  }
  GenNulla(g);
  PatternError err;
  std::vector<PatternError> sloppy;
  if (!ReadRle(pattern, DV, DH, g, &err, &sloppy)) {
    throw StartError{st.path + ":" + std::to_string(err.line) + ":" + std::to_string(err.column) + ": " + err.message};
  }
  if (warnings != nullptr) {
    for (const PatternError& w : sloppy)
      warnings->push_back(st.path + ":" + std::to_string(w.line) + ":" + std::to_string(w.column) +
                          ": warning: " + w.message);
  }
}

}  // namespace zelca::batch
