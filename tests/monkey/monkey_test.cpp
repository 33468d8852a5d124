// Monkey runs: the whole program, in this process, driven by a long random
// script. It must still be running when the script ends (exit code 1 and the
// farewell), with the pointer's hide count where the desk leaves it.
//
// ZELCA_MONKEY_SEED=N repeats a run; ZELCA_MONKEY_EVENTS=N sets its length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app.h"
#include "monkey_script.h"
#include "mouse_driver.h"
#include "temp_dir.h"

namespace zelca::test {
namespace {

uint32_t FromEnvironment(const char* name, uint32_t otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : otherwise;
}

struct Outcome {
  int code = -1;
  std::string out;
  int hide_count = 0;
};

// Runs the program headless on the script, standard input at its end.
Outcome RunInProcess(const std::string& script) {
  const ScopedTempDir dir;
  const std::string path = dir.file("script.txt");
  std::ofstream(path, std::ios::binary) << script;
  EXPECT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  std::vector<std::string> words = {"zelca", "--headless", "--seed", "1", "--script", path};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Outcome o;
  ::testing::internal::CaptureStdout();
  o.code = ZelcaMain(static_cast<int>(words.size()), argv.data());
  o.out = ::testing::internal::GetCapturedStdout();
  o.hide_count = platform::g_mouse.cursor;
  return o;
}

constexpr const char* kFarewell =
    "Thank you for using ZELCA, see you...\nComments and bug reports: the ZELCA project's issue tracker.\n";

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(Monkey, ARandomHundredThousandEventsEndWithTheScript) {
  const uint32_t seed = FromEnvironment(
      "ZELCA_MONKEY_SEED", static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  const int events = static_cast<int>(FromEnvironment("ZELCA_MONKEY_EVENTS", 100000));
  SCOPED_TRACE("monkey seed " + std::to_string(seed) + " (ZELCA_MONKEY_SEED=" + std::to_string(seed) +
               " repeats the run), " + std::to_string(events) + " events");

  // The hide count the desk leaves when a short, calm session ends.
  const Outcome calm = RunInProcess("wait 2 ms\nclick left 600 300\nwait 20 ms\n");
  ASSERT_EQ(calm.code, 1);

  const Outcome o = RunInProcess(MonkeyScript(seed, events));
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(EndsWith(o.out, kFarewell)) << o.out.substr(o.out.size() > 400 ? o.out.size() - 400 : 0);
  // Every hide was matched by a show: a lost one would leave the pointer
  // hidden (the count below zero) from that dialog on.
  EXPECT_EQ(o.hide_count, calm.hide_count);
}

}  // namespace
}  // namespace zelca::test
