#pragma once
// Runs the desktop program as a subprocess with a headless script and reads
// back what it printed and the screenshots it took.
#include <cstdint>
#include <string>
#include <vector>

namespace zelca::test {

struct Shot {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // palette indices, row by row
  bool ok = false;
  int at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

struct RunResult {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  std::string dir;  // the run's directory (screenshots go there)
  Shot shot(const std::string& name) const;
  bool has_file(const std::string& name) const;
};

// Runs `zelca --headless --seed 1 --script S ARGS...` with standard input
// from /dev/null. In the script, "@/" stands for the run's directory, so
// "screenshot @/a.png" is read back with shot("a.png").
RunResult RunScript(const std::string& script, const std::vector<std::string>& args = {});
// Runs `zelca ARGS...` as given, standard input from /dev/null.
RunResult RunArgs(const std::vector<std::string>& args, const std::string& env = "");

// The text of n characters of the 8 by 8 font drawn in `colour` from (x, y):
// each cell is matched with the font's glyphs (by the pixels of that colour);
// a cell that matches none reads as '?'. Trailing blanks are dropped.
std::string ReadText(const Shot& s, int x, int y, int colour, int n);

// The console lines the program prints around a session.
extern const char* const kUsageLine;
extern const char* const kFarewell;

}  // namespace zelca::test
