// The window program when its display or its window goes away underneath
// it: the X server stops, another client kills the connection, or another
// client destroys the window. It must end promptly, never hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "x11_harness.h"
#include "zelca_run.h"

namespace zelca::test {
namespace {

using x11test::Child;

// The environment of the program: the display, and in a sanitizer build no
// list of the leak suppressions used at its end (it is not an error).
std::vector<std::string> Environment(const x11test::Xvfb& server) {
  const char* lsan = std::getenv("LSAN_OPTIONS");
  return {server.env(), std::string("LSAN_OPTIONS=") + (lsan != nullptr ? lsan : "") + ":print_suppressions=0"};
}

enum class Loss { ServerStops, ConnectionKilled, WindowDestroyed };

struct Case {
  const char* name;
  Loss loss;
  int exit_code;
  const char* out_ends;  // the end of standard output
  const char* err;       // standard error
};

TEST(WindowLoss, EndsTheProgramWithinSeconds) {
  const std::string lost = "zelca: the display connection was lost\n";
  const Case cases[] = {
      {"the X server stops", Loss::ServerStops, 1, kUsageLine, lost.c_str()},
      {"another client kills the connection", Loss::ConnectionKilled, 1, kUsageLine, lost.c_str()},
      // Treated as the window closed: the farewell.
      {"another client destroys the window", Loss::WindowDestroyed, 1, kFarewell, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x11test::Xvfb server;
    std::string error;
    if (!server.start(1280, 1024, 24, &error)) GTEST_SKIP() << "no X server: " << error;
    Child zelca;
    ASSERT_TRUE(zelca.spawn({ZELCA_EXE, "--scale", "1", "--seed", "1"}, Environment(server), &error)) << error;
    ASSERT_TRUE(zelca.wait_out(kUsageLine, 10000)) << zelca.out() << zelca.err();
    ASSERT_TRUE(zelca.write_stdin("\n"));
    // The window's id, found by another client (this test keeps no
    // connection of its own: the server is stopped under it).
    std::string id;
    ASSERT_EQ(x11test::run({"xdotool", "search", "--sync", "--name", "ZELCA"}, {server.env()}, 10000, &id), 0);
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty());
    switch (c.loss) {
      case Loss::ServerStops: server.stop(); break;
      case Loss::ConnectionKilled: ASSERT_EQ(x11test::xdotool(server.display(), {"windowkill", id}), 0); break;
      case Loss::WindowDestroyed:
        // xdotool's own complaint about the window it has just destroyed
        // does not matter here.
        x11test::xdotool(server.display(), {"windowclose", id});
        break;
    }
    const int code = zelca.wait_exit(5000);
    ASSERT_NE(code, -1) << "still running 5 s after the loss\n" << zelca.err();
    EXPECT_EQ(code, c.exit_code) << zelca.err();
    const std::string& out = zelca.out();
    const std::string end = c.out_ends;
    EXPECT_TRUE(out.size() >= end.size() && out.compare(out.size() - end.size(), end.size(), end) == 0) << out;
    EXPECT_EQ(zelca.err(), c.err);
  }
}

}  // namespace
}  // namespace zelca::test
