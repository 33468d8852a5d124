// Keys: from the script while the screen is open, from standard input
// otherwise, and the terminal's escape sequences as PC key codes.
#include "terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "headless_session.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace zelca {
namespace {

using test::HeadlessSession;
using test::poll_until;

// Decodes a whole byte string as a terminal would deliver it at once.
std::vector<int> decode_all(const std::string& s) {
  std::vector<int> codes;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  size_t i = 0;
  while (i < s.size()) {
    const platform::term::Decoded d = platform::term::decode_terminal_bytes(b + i, s.size() - i, false);
    EXPECT_TRUE(d.complete);
    EXPECT_GT(d.used, 0u);
    for (int k = 0; k < d.count; ++k) codes.push_back(d.codes[k]);
    i += d.used;
  }
  return codes;
}

TEST(TerminalDecoder, SequencesBecomeExtendedCodes) {
  struct Case {
    const char* bytes;
    std::vector<int> codes;
  } cases[] = {
      {"\x1b[A", {0, 72}},    {"\x1b[B", {0, 80}},    {"\x1b[C", {0, 77}},   {"\x1b[D", {0, 75}},
      {"\x1bOP", {0, 59}},    {"\x1bOS", {0, 62}},    {"\x1b[11~", {0, 59}}, {"\x1b[14~", {0, 62}},
      {"\x1b[15~", {0, 63}},  {"\x1b[17~", {0, 64}},  {"\x1b[21~", {0, 68}}, {"\x1b[23~", {0, 133}},
      {"\x1b[24~", {0, 134}}, {"\x1b[H", {0, 71}},    {"\x1b[1~", {0, 71}},  {"\x1b[F", {0, 79}},
      {"\x1b[4~", {0, 79}},   {"\x1b[5~", {0, 73}},   {"\x1b[6~", {0, 81}},  {"\x1b[2~", {0, 82}},
      {"\x1b[3~", {0, 83}},   {"\x1b[1;5A", {0, 72}},  // with a modifier
      {"\x1b[[A", {0, 59}},   {"\x1b[[E", {0, 63}},    // the Linux console's F1, F5
      {"\x1b", {27}},                                  // lone ESC
      {"\x1bx", {27, 'x'}},                            // ESC then a key
      {"\x1b[", {27, '['}},   {"\x1b[99~a", {'a'}},    // unknown sequence: dropped
      {"\x7f", {8}},          {"\n", {13}},           {"\r", {13}},          {"q\x1b[Az", {'q', 0, 72, 'z'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.codes) << c.bytes + 1;
}

TEST(TerminalDecoder, UnfinishedSequenceWaitsForMore) {
  for (const char* s : {"\x1b", "\x1b[", "\x1b[1", "\x1b[15", "\x1bO", "\x1b[["}) {
    const auto* b = reinterpret_cast<const unsigned char*>(s);
    EXPECT_FALSE(platform::term::decode_terminal_bytes(b, std::strlen(s), true).complete) << s + 1;
  }
}

// Replaces standard input with a pipe holding `bytes` (closed when written).
class PipedStdin {
 public:
  explicit PipedStdin(const std::string& bytes) {
    saved_ = dup(STDIN_FILENO);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
  }
  ~PipedStdin() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

TEST(TerminalKeys, GetchFromAPipeReadsBytesAndEndsWithEnter) {
  HeadlessSession s("", /*open_screen=*/false);
  ASSERT_TRUE(s.ok) << s.error;
  PipedStdin in(std::string("a\n\x7fZ"));
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 13);
  EXPECT_EQ(getch(), 8);
  EXPECT_EQ(getch(), 'Z');
  // End of input: returns at once with Enter, and kbhit says so.
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 13);
  EXPECT_EQ(getch(), 13);
}

TEST(TerminalKeys, EmptyOpenPipeHasNoKeyWaiting) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  EXPECT_EQ(kbhit(), 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 'k');
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(fds[0]);
  close(fds[1]);
}

TEST(ScreenKeys, ScriptKeysArriveAsPcCodes) {
  HeadlessSession s("key F1\ntype Hi!\nkey Escape\nkey Del\nwait 1000 ms\n");
  ASSERT_TRUE(s.ok) << s.error;
  std::vector<int> got;
  for (int i = 0; i < 8; ++i) got.push_back(getch());
  EXPECT_EQ(got, (std::vector<int>{0, 59, 'H', 'i', '!', 27, 0, 83}));
  EXPECT_EQ(kbhit(), 0);
}

TEST(ScreenKeys, KbhitLeavesTheKeyWaiting) {
  HeadlessSession s("wait 2 ms\nkey q\nwait 1000 ms\n");
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(kbhit(), 0);
  ASSERT_TRUE(poll_until([] { return kbhit() != 0; }, 10'000));
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 'q');
  EXPECT_EQ(kbhit(), 0);
}

TEST(ScreenKeys, GetchWaitingForAKeyGetsTheQuitWhenTheScriptEnds) {
  HeadlessSession s("wait 3 ms\n");
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_THROW(getch(), platform::QuitRequest);
}

TEST(Textmode, ClosesTheGraphicsScreenAndKeysComeFromStdinAgain) {
  HeadlessSession s("key a\nwait 1000 ms\n");
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(platform::g_screen.open);
  textmode(3);
  EXPECT_FALSE(platform::g_screen.open);
  PipedStdin in("t");
  EXPECT_EQ(getch(), 't');
}

}  // namespace
}  // namespace zelca
