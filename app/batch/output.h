#pragma once
// The batch runner's output files. A file is written under a temporary name
// beside it and renamed into place only when it is complete, so a file of
// that name is either the one that was there before or the whole new one:
// never a truncated or empty result of a failed write or an interrupted run.
#include <cstdio>
#include <string>

namespace zelca::batch {

// An output that could not be opened, written or closed: exit code 1.
struct OutputError {
  std::string message;
};

// Whether two output names ("-": standard output) lead to the same file:
// the same file under two names, a link to it, or "-" and /dev/stdout. The
// null device may be named any number of times.
bool SameOutput(const std::string& a, const std::string& b);

// Writing to a closed pipe fails as any other write (no SIGPIPE), and so does
// a file grown past the size limit (no SIGXFSZ); SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the temporary files before they end the process.
void PrepareOutputSignals();

// One output: standard output for "-"; a device, a pipe or standard output
// itself under another name is written in place.
class Output {
 public:
  explicit Output(const std::string& path);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Without Commit the temporary file is removed and any old file stays.
  ~Output();

  void Write(const std::string& s);
  // Flushes and closes the output; a temporary file goes into place.
  void Commit();

 private:
  [[noreturn]] void Fail(int error);
  void Discard();

  std::string name_;    // for messages
  std::string target_;  // the file that gets the result
  std::string temp_;    // non-empty: written here, renamed to target_
  int slot_ = -1;       // the temporary's entry for the signal handler
  std::FILE* file_ = nullptr;
};

}  // namespace zelca::batch
