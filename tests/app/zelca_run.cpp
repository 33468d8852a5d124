#include "zelca_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/graphics.h"
#include "platform/png.h"
#include "platform/screen.h"
#include "program_run.h"

namespace zelca::test {

const char* const kUsageLine = "Options: ZELCA [vert][horiz][rule], hit a key to begin...\n";
const char* const kFarewell =
    "Thank you for using ZELCA, see you...\n"
    "Comments and bug reports: the ZELCA project's issue tracker.\n";

namespace {

namespace fs = std::filesystem;

// Removes the runs' directories when the tests end.
struct Dirs {
  std::vector<std::string> made;
  ~Dirs() {
    std::error_code ec;
    for (const std::string& d : made) fs::remove_all(d, ec);
  }
};
Dirs g_dirs;

std::string MakeDir() {
  std::string pattern = (fs::temp_directory_path() / "zelca-app-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return {};
  g_dirs.made.emplace_back(buf.data());
  return buf.data();
}

RunResult Spawn(const std::string& dir, const std::vector<std::string>& args, const std::string& env) {
  RunResult r;
  r.dir = dir;
  const std::string out = dir + "/stdout.txt";
  const std::string err = dir + "/stderr.txt";
  std::vector<std::string> argv_s;
  argv_s.emplace_back(ZELCA_EXE);
  for (const std::string& a : args) argv_s.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (env == "no-display") {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

}  // namespace

Shot RunResult::shot(const std::string& name) const {
  Shot s;
  std::vector<std::array<uint8_t, 3>> palette;
  std::string error;
  s.ok = platform::read_png_indices(dir + "/" + name, &s.px, &s.w, &s.h, &palette, &error);
  if (s.ok && (s.w != 640 || s.h != 480)) s.ok = false;
  return s;
}

bool RunResult::has_file(const std::string& name) const { return fs::exists(dir + "/" + name); }

RunResult RunScript(const std::string& script, const std::vector<std::string>& args) {
  const std::string dir = MakeDir();
  std::string text = script;
  for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at)) {
    text.replace(at, 2, dir + "/");
    at += dir.size() + 1;
  }
  {
    std::ofstream f(dir + "/script.txt");
    f << text;
  }
  std::vector<std::string> all = {"--headless", "--seed", "1", "--script", dir + "/script.txt"};
  for (const std::string& a : args) all.push_back(a);
  return Spawn(dir, all, "");
}

RunResult RunArgs(const std::vector<std::string>& args, const std::string& env) { return Spawn(MakeDir(), args, env); }

namespace {

// The font's glyphs as 64-bit masks, rendered once through the graphics
// library on a cleared screen.
const std::map<uint64_t, char>& Glyphs() {
  static const std::map<uint64_t, char> glyphs = [] {
    std::map<uint64_t, char> m;
    platform::Screen& scr = platform::g_screen;
    settextjustify(0, 2);
    settextstyle(0, 0, 1);
    setcolor(15);
    for (int c = 33; c < 127; ++c) {
      std::memset(scr.px, 0, sizeof scr.px);
      const char text[2] = {static_cast<char>(c), '\0'};
      outtextxy(0, 0, text);
      uint64_t mask = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (scr.px[y][x] == 15) mask |= uint64_t{1} << (y * 8 + x);
      m.emplace(mask, static_cast<char>(c));
    }
    std::memset(scr.px, 0, sizeof scr.px);
    m[0] = ' ';
    return m;
  }();
  return glyphs;
}

}  // namespace

std::string ReadText(const Shot& s, int x, int y, int colour, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    uint64_t mask = 0;
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 8; ++dx) {
        const int px = x + 8 * i + dx;
        const int py = y + dy;
        if (px >= 0 && px < s.w && py >= 0 && py < s.h && s.at(px, py) == colour) mask |= uint64_t{1} << (dy * 8 + dx);
      }
    const auto it = Glyphs().find(mask);
    text.push_back(it != Glyphs().end() ? it->second : '?');
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace zelca::test
