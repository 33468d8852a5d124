#include "program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zelca::test {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

void TempDirTest::SetUp() {
  temp_ = std::make_unique<ScopedTempDir>();
  dir_ = temp_->path();
}

void TempDirTest::TearDown() { temp_.reset(); }

ProgramResult TempDirTest::RunProgram(const std::string& exe, const std::vector<std::string>& args) const {
  std::string cmd = ShellQuote(exe);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " >" + ShellQuote(Path("stdout")) + " 2>" + ShellQuote(Path("stderr")) + " </dev/null";
  ProgramResult r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(Path("stdout"));
  r.err = ReadFile(Path("stderr"));
  return r;
}

}  // namespace zelca::test
