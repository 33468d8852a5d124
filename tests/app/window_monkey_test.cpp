// A monkey run in a real window: the program on a private X server, driven
// by 2,000 random moves, presses, releases, clicks and drags sent as real X
// input. It must still be running at the end, and end as the window
// closed does (the farewell, exit code 1) with nothing on standard error (a
// sanitizer's report, in a sanitizer build).
//
// ZELCA_MONKEY_SEED=N repeats a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "monkey_script.h"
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

const char* XButton(const std::string& name) { return name == "left" ? "1" : name == "middle" ? "2" : "3"; }

// The script's events as xdotool commands on the window, in chains of about
// a hundred events; waits in polls are dropped, waits in ms kept.
std::vector<std::vector<std::string>> XdotoolChains(const std::string& script, const std::string& window) {
  std::vector<std::vector<std::string>> chains(1);
  std::istringstream in(script);
  std::string line;
  int events = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string cmd, a, b;
    words >> cmd >> a >> b;
    std::vector<std::string>& c = chains.back();
    if (cmd == "move") {
      c.insert(c.end(), {"mousemove", "--window", window, a, b});
    } else if (cmd == "down") {
      c.insert(c.end(), {"mousedown", XButton(a)});
    } else if (cmd == "up") {
      c.insert(c.end(), {"mouseup", XButton(a)});
    } else if (cmd == "click") {
      // A press and a release (xdotool's click waits 100 ms for nothing).
      c.insert(c.end(), {"mousedown", XButton(a), "mouseup", XButton(a)});
    } else if (cmd == "wait" && b == "ms") {
      c.insert(c.end(), {"sleep", "0.00" + a});
    } else {
      continue;
    }
    if (++events % 100 == 0) chains.emplace_back();
  }
  return chains;
}

TEST(WindowMonkey, TwoThousandRandomEventsInTheWindow) {
  const char* given = std::getenv("ZELCA_MONKEY_SEED");
  const uint32_t seed = given != nullptr && *given != '\0'
                            ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
                            : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
  SCOPED_TRACE("monkey seed " + std::to_string(seed) + " (ZELCA_MONKEY_SEED=" + std::to_string(seed) +
               " repeats the run)");
  x11test::Xvfb server;
  std::string error;
  if (!server.start(1280, 1024, 24, &error)) GTEST_SKIP() << "no X server: " << error;
  x11test::Display x;
  ASSERT_TRUE(x.open(server.display()));
  Child zelca;
  ASSERT_TRUE(zelca.spawn({ZELCA_EXE, "--scale", "1", "--seed", "1"}, Environment(server), &error)) << error;
  ASSERT_TRUE(zelca.wait_out(kUsageLine, 10000)) << zelca.out() << zelca.err();
  ASSERT_TRUE(zelca.write_stdin("\n"));
  const unsigned long w = x.find_window("ZELCA", 10000);
  ASSERT_NE(w, 0u) << zelca.err();

  for (const std::vector<std::string>& chain : XdotoolChains(MonkeyScript(seed, 2000), std::to_string(w))) {
    if (chain.empty()) continue;
    ASSERT_EQ(x11test::xdotool(server.display(), chain, 60000), 0);
    // The program takes queued input at its own pace: give it time to.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(zelca.running()) << "the program ended during the run\n" << zelca.out() << zelca.err();
  }
  x11test::xdotool(server.display(), {"mouseup", "1", "mouseup", "2", "mouseup", "3"});
  ASSERT_TRUE(zelca.running()) << zelca.out() << zelca.err();

  // Closing the window ends the program at once, whatever input is queued.
  ASSERT_TRUE(x.close_window(w));
  EXPECT_EQ(zelca.wait_exit(10000), 1) << zelca.err();
  const std::string& out = zelca.out();
  const std::string end = kFarewell;
  EXPECT_TRUE(out.size() >= end.size() && out.compare(out.size() - end.size(), end.size(), end) == 0) << out;
  EXPECT_EQ(zelca.err(), "");
}

}  // namespace
}  // namespace zelca::test
