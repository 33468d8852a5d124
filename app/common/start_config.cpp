// The start configuration of a batch run.
#include "common/start_config.h"

#include "common/pattern.h"
#include "platform/read_file.h"

namespace zelca::common {

namespace {
// A pattern has at most 158 by 158 cells: even written one cell a run, with
// comments, it is far below this. An endless or huge input (a device, a
// wrong file) is refused once it has passed it, instead of filling memory.
constexpr size_t kPatternFileLimit = size_t{4} << 20;
}  // namespace

// ParseStartType reports failure by returning false with a one-line reason that does not name the
// option. The prefix added here makes the message complete, and callers never see a half-read
// StartType.
StartType ResolveStart(const std::string& s) {
  StartType st;
  std::string error;
  if (!ParseStartType(s, &st, &error)) throw platform::FatalError{"--start: " + error};
  return st;
}

// The casts come before the multiplications, so the products are formed in 64 bits. Both sizes
// must not be negative, since a negative one would turn into a huge limit. For 158 by 158 the sum
// is 4194304 + 49928 + 316 = 4244548 bytes.
uint64_t PatternFileLimit(int64_t rows, int64_t cols) {
  return (uint64_t{4} << 20) + 2 * static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) +
         2 * static_cast<uint64_t>(rows);
}

std::string ReadPatternFile(const std::string& path, int64_t rows, int64_t cols) {
  const uint64_t limit = PatternFileLimit(rows, cols);
  std::string text, error;
  // Only kRead leaves the switch, as the other two cases throw, so the text returned below comes
  // from a read that succeeded within the limit.
  switch (platform::read_file_limited(path, static_cast<size_t>(limit), &text, &error)) {
    case platform::ReadStatus::kRead: break;
    case platform::ReadStatus::kFailed: throw platform::FatalError{"cannot read pattern '" + path + "': " + error};
    case platform::ReadStatus::kTooLarge:
      throw platform::FatalError{"pattern '" + path + "' is larger than " + std::to_string(limit) +
                                 " bytes, the most a pattern of " + std::to_string(rows) + " by " +
                                 std::to_string(cols) + " cells may take"};
  }
  return text;
}

std::string ReadPatternFile(const std::string& path) {
  std::string text, error;
  switch (platform::read_file_limited(path, kPatternFileLimit, &text, &error)) {
    case platform::ReadStatus::kRead: break;
    case platform::ReadStatus::kFailed: throw platform::FatalError{"cannot read pattern '" + path + "': " + error};
    case platform::ReadStatus::kTooLarge:
      throw platform::FatalError{"pattern '" + path +
                                 "' is larger than 4 MB: not a pattern of at most 158 by 158 cells"};
  }
  return text;
}

namespace {

// The message of a pattern that cannot be read, and its warnings.
std::string Located(const std::string& path, const PatternError& e) {
  return path + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message;
}

}  // namespace

// A non-empty path selects the pattern branch, which ignores the seed; otherwise the pattern text
// is ignored. The file itself is not opened here, and the path serves only to locate messages.
void MakeStart(const StartType& st, const std::string& pattern, uint32_t seed, core::Universe* u,
               std::vector<std::string>* warnings) {
  if (st.path.empty()) {
    LayStart(st, seed, u);
    return;
  }
  // ReadRle only sets live cells, so cells left from an earlier start would mix with the pattern
  // without this.
  u->Clear();
  PatternError err;
  // Warnings are gathered locally and handed on only after the read succeeds. When ReadRle fails
  // they are dropped with the exception, and the universe may hold part of the pattern.
  std::vector<PatternError> sloppy;
  if (!ReadRle(pattern, u, &err, &sloppy)) throw platform::FatalError{Located(st.path, err)};
  if (warnings != nullptr) {
    for (const PatternError& w : sloppy) {
      // The copy lets the word go between the position and the text, as in "a.rle:3:7: warning:
      // ...".
      PatternError marked = w;
      marked.message = "warning: " + w.message;
      warnings->push_back(Located(st.path, marked));
    }
  }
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
  // The grid is cleared first for the same reason as the universe above. ReadRle gets the size
  // separately, rows (DV) before columns (DH), so both must already describe the universe wanted.
  if (!ReadRle(pattern, DV, DH, g, &err, &sloppy)) {
    throw platform::FatalError{st.path + ":" + std::to_string(err.line) + ":" + std::to_string(err.column) + ": " +
                               err.message};
  }
  if (warnings != nullptr) {
    for (const PatternError& w : sloppy)
      warnings->push_back(st.path + ":" + std::to_string(w.line) + ":" + std::to_string(w.column) +
                          ": warning: " + w.message);
  }
}

}  // namespace zelca::common
