// The demo runs headless from a script and shows the toolkit's elements.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "program_run.h"
#include "temp_dir.h"
#include "toolkit_support.h"

namespace zelca::test {
namespace {

int run_demo(const std::string& script_text, const std::string& script_file) {
  std::ofstream(script_file) << script_text;
  const std::string command = ShellQuote(GRAFDSP_DEMO_PATH) + " --headless --script " + ShellQuote(script_file);
  return std::system(command.c_str());
}

// 6-bit colour components as the screenshot holds them.
bool is_colour(const Image& image, int x, int y, int r, int g, int b) {
  const uint8_t* p = image.at(x, y);
  return p[0] == platform::expand6(static_cast<uint8_t>(r)) && p[1] == platform::expand6(static_cast<uint8_t>(g)) &&
         p[2] == platform::expand6(static_cast<uint8_t>(b));
}

TEST(Demo, ShowsTheToolkitInBothSchemes) {
  const ScopedTempDir dir;
  const std::string green = dir.file("green.png");
  const std::string gray = dir.file("gray.png");
  const std::string script = dir.file("demo.txt");
  // Screenshot, click "Scheme", screenshot again, then a key ends the demo.
  const int status = run_demo("wait idle\nscreenshot " + green +
                                  "\nmove 140 275\nwait 5 ms\ndown left\nwait 20 ms\nup left\nwait idle\nscreenshot " +
                                  gray + "\nkey Escape\nwait 20 ms\n",
                              script);
  EXPECT_EQ(status, 0);
  const Image a = read_png(green);
  const Image b = read_png(gray);
  ASSERT_EQ(a.width, 640);
  ASSERT_EQ(a.height, 480);
  ASSERT_EQ(b.width, 640);
  EXPECT_TRUE(is_colour(a, 320, 170, 31, 41, 31));       // the body in the green middle shade
  EXPECT_TRUE(is_colour(a, 20, 10, 55, 63, 55));         // the title bar, light shade
  EXPECT_TRUE(is_colour(a, 100, 471, 31, 41, 31));       // the help bar
  EXPECT_TRUE(is_colour(a, 510 + 15, 254, 42, 42, 42));  // the question icon's ring, colour 7
  EXPECT_TRUE(is_colour(b, 320, 170, 43, 43, 43));       // gray after the switch
  EXPECT_TRUE(is_colour(b, 20, 10, 63, 63, 63));
}

// "Menu" opens its menu around the pointer: the pointer starts inside it,
// so the first motion walks its items instead of cancelling it.
TEST(Demo, TheMenuOpensWhereThePointerIs) {
  const ScopedTempDir dir;
  const std::string before = dir.file("before.png");
  const std::string open = dir.file("open.png");
  const std::string script = dir.file("menu.txt");
  const int status = run_demo("wait idle\nmove 40 270\nwait idle\nscreenshot " + before +
                                  "\ndown left\nwait 20 ms\nup left\nwait idle\nmove 40 256\nwait idle\n"
                                  "move 40 244\nwait idle\nscreenshot " +
                                  open + "\nkey Escape\nwait 20 ms\n",
                              script);
  EXPECT_EQ(status, 0);
  const Image a = read_png(before);
  const Image b = read_png(open);
  ASSERT_EQ(a.width, 640);
  ASSERT_EQ(b.width, 640);
  // The menu's body, left of the pointer and above it: drawn, not restored.
  int changed = 0;
  for (int y = 190; y < 240; ++y)
    for (int x = 8; x < 30; ++x) changed += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
  EXPECT_GT(changed, 100) << "the menu is not open after two motions inside it";
}

}  // namespace
}  // namespace zelca::test
