#pragma once
// Running a program of the project as a separate process from a test: a
// directory of the test's own, files read and written whole, and one run
// with its exit code and both output streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace zelca::test {

// The text of a file, whole; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes text as the whole of a file.
void WriteFile(const std::string& path, const std::string& text);
// s as one word for the shell.
std::string ShellQuote(const std::string& s);

struct ProgramResult {
  int code = -1;    // the exit code; -1 when the program did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// A test with a directory of its own, removed at its end: other build trees
// may run the same test on the same machine at once.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Runs exe with args, standard input from /dev/null; standard output and
  // standard error go through the files "stdout" and "stderr" of the
  // directory.
  ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args) const;

  std::string dir_;

 private:
  std::unique_ptr<ScopedTempDir> temp_;
};

}  // namespace zelca::test
