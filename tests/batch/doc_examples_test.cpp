// The example commands of the documentation, run as they are written: every
// line of an indented block in docs/*.md that calls zelca-batch or bgolly,
// in the order of its file, in a directory of the file's own, must end with
// exit code 0. Synopses ("[options]"), message lines ("zelca-batch: ...")
// and lines with placeholders in capitals (RULE) are not commands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace zelca::test {
namespace {

struct Example {
  int line = 0;
  std::vector<std::string> words;
};

bool IsPlaceholder(const std::string& w) {
  if (w.size() < 2) return false;
  for (char c : w)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// The commands of one Markdown file, in order.
std::vector<Example> Examples(const std::string& path) {
  std::vector<Example> out;
  std::ifstream in(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.rfind("    ", 0) != 0) continue;
    std::string text = line.substr(4);
    const size_t comment = text.find("  #");
    if (comment != std::string::npos) text.resize(comment);
    std::istringstream words(text);
    Example e;
    e.line = n;
    for (std::string w; words >> w;) e.words.push_back(w);
    if (e.words.empty() || (e.words[0] != "zelca-batch" && e.words[0] != "bgolly")) continue;
    bool command = true;
    for (const std::string& w : e.words)
      if (w.find('[') != std::string::npos || IsPlaceholder(w)) command = false;
    if (command) out.push_back(e);
  }
  return out;
}

class DocExamples : public TempDirTest {};

TEST_F(DocExamples, EveryCommandRunsAsWritten) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(ZELCA_DOCS_DIR))
    if (entry.path().extension() == ".md") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  // bgolly's lines need Golly (tools/setup.sh installs it); without it they
  // are passed over.
  const std::string bgolly = ZELCA_BGOLLY;
  int run = 0;
  for (const std::string& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    const std::string dir = Path(name + ".d");
    std::filesystem::create_directory(dir);
    for (const Example& e : Examples(file)) {
      if (e.words[0] == "bgolly" && bgolly.empty()) continue;
      std::string cmd = "cd " + ShellQuote(dir) + " && " +
                        ShellQuote(e.words[0] == "zelca-batch" ? std::string(ZELCA_BATCH_EXE) : bgolly);
      for (size_t i = 1; i < e.words.size(); ++i) cmd += " " + ShellQuote(e.words[i]);
      cmd += " >out.txt 2>err.txt </dev/null";
      const int status = std::system(cmd.c_str());
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      EXPECT_EQ(code, 0) << name << ":" << e.line << ": " << cmd << "\n" << ReadFile(dir + "/err.txt");
      ++run;
    }
  }
  EXPECT_GT(run, 0) << "no example commands found in " << ZELCA_DOCS_DIR;
}

}  // namespace
}  // namespace zelca::test
