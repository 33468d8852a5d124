#pragma once
// Output files of the programs and tools. A file is written under a
// temporary name beside it and renamed into place only when it is complete,
// so a file of that name is either the one that was there before or the
// whole new one: never a truncated or empty result of a failed write or an
// interrupted run. An output that cannot be opened, written or closed throws
// FatalError "cannot write NAME: reason" with exit code 1.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fatal_error.h"

namespace zelca::platform {

// Whether two output names ("-": standard output) lead to the same file:
// the same file under two names, a link to it, or "-" and /dev/stdout. The
// null device may be named any number of times.
bool same_output(const std::string& a, const std::string& b);

// Writing to a closed pipe fails as any other write (no SIGPIPE), and so does
// a file grown past the size limit (no SIGXFSZ); SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the temporary files before they end the process.
void prepare_output_signals();

// One output: standard output for "-"; a device, a pipe or standard output
// itself under another name is written in place.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Without commit the temporary file is removed and any old file stays.
  ~OutputFile();

  void write(const std::string& s);
  void write(const void* data, size_t n);
  // Flushes and closes the output; a temporary file goes into place.
  void commit();

  // Closes the temporary file, complete, without putting it into place:
  // for several files that go into place together (commit_all).
  void finish();
  // Puts a finished file into place.
  void place();

 private:
  [[noreturn]] void fail(int error);
  void discard();

  std::string name_;    // for messages
  std::string target_;  // the file that gets the result
  std::string temp_;    // non-empty: written here, renamed to target_
  int slot_ = -1;       // the temporary's entry for the signal handler
  std::FILE* file_ = nullptr;
};

// The whole of data into path as an OutputFile.
void write_file_atomic(const std::string& path, const std::string& data);

// Several files that go into place together: each is written whole beside
// its target first; only when all of them are complete are they renamed into
// place, in the order given (so the last one named, a page's index, say,
// appears last). A failure before the renames leaves every target as it was.
struct NamedContent {
  std::string path;
  std::string data;
};
void write_files_atomic(const std::vector<NamedContent>& files);

}  // namespace zelca::platform
