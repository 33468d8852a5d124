// The text screen in a real terminal: a child process runs on a terminal of
// its own (a pseudo-terminal) and the test reads what it writes there.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "headless_session.h"
#include "int1_3/int1_3.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/textscreen.h"

namespace zelca::test {
namespace {

const char kEnterAlternate[] = "\x1b[?1049h";
const char kLeaveAlternate[] = "\x1b[?1049l";

struct PtyChild {
  int master = -1;
  pid_t pid = -1;
  std::string out;  // everything the child wrote so far
};

// Runs body in a child whose standard input and output are an 80 by 25
// terminal; the child ends with _exit(0) after it, so no exit handler runs.
PtyChild start_in_pty(void (*body)()) {
  PtyChild c;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  std::fflush(stdout);
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    body();
    std::fflush(stdout);
    _exit(0);
  }
  return c;
}

// Takes what the child has written within ms; false at the end of its output.
bool drain(PtyChild& c, int ms) {
  struct pollfd p = {c.master, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  char buf[4096];
  const ssize_t n = read(c.master, buf, sizeof buf);
  if (n <= 0) return false;
  c.out.append(buf, static_cast<size_t>(n));
  return true;
}

template <class F>
bool within(PtyChild& c, int ms, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!drain(c, 10)) return done();
  }
  return true;
}

bool output_shows(PtyChild& c, const std::string& text, size_t from = 0, int ms = 3000) {
  return within(c, ms, [&] { return c.out.find(text, from) != std::string::npos; });
}

// Until the child's key read has put the terminal into its raw mode.
bool key_read_waiting(PtyChild& c) {
  return within(c, 3000, [&] {
    struct termios t {};
    return tcgetattr(c.master, &t) == 0 && (t.c_lflag & ICANON) == 0;
  });
}

// Reads the rest of the output and returns the child's wait status.
int finish(PtyChild& c) {
  within(c, 5000, [] { return false; });
  int status = 0;
  if (waitpid(c.pid, &status, WNOHANG) != c.pid) {  // still running after 5 s: a fault
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
  }
  close(c.master);
  return status;
}

// A cell written straight into the screen memory shows once the program
// waits for a key, with getch or with a kbhit loop.
void direct_write_then_getch() {
  Wrtd(1, 1, 1, 15, "A");
  platform::text_screen_memory()[1] = 0x1F00 | 'Z';
  getch();
}
void direct_write_then_kbhit() {
  Wrtd(1, 1, 1, 15, "A");
  platform::text_screen_memory()[1] = 0x1F00 | 'Z';
  while (!kbhit()) usleep(1000);
  getch();
}

TEST(TerminalScreen, KeyWaitsShowTheScreenAsItStands) {
  struct Case {
    const char* name;
    void (*body)();
  } cases[] = {{"getch", direct_write_then_getch}, {"kbhit", direct_write_then_kbhit}};
  for (const Case& k : cases) {
    PtyChild c = start_in_pty(k.body);
    ASSERT_GT(c.pid, 0);
    EXPECT_TRUE(output_shows(c, "Z")) << k.name << ": the cell did not show while the key was awaited";
    ASSERT_EQ(write(c.master, "x", 1), 1);
    const int status = finish(c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << k.name;
  }
}

void screen_then_stop() {
  HeadlessSession session("", false);
  platform::set_text_output(platform::TextOutput::Terminal);
  Wrtd(1, 1, 1, 15, "A");
  platform::stop();
  std::printf("after-stop\n");
}

TEST(TerminalScreen, StopLeavesTheTextScreen) {
  PtyChild c = start_in_pty(screen_then_stop);
  ASSERT_GT(c.pid, 0);
  finish(c);
  const size_t entered = c.out.find(kEnterAlternate);
  ASSERT_NE(entered, std::string::npos) << "the text screen was never shown";
  const size_t left = c.out.find(kLeaveAlternate, entered);
  const size_t after = c.out.find("after-stop");
  ASSERT_NE(after, std::string::npos);
  EXPECT_LT(left, after) << "the terminal still shows the text screen after stop";
}

void screen_then_key_wait() {
  Wrtd(1, 1, 1, 15, "A");
  getch();
}

// Ctrl+C while a key is awaited ends the program as the signal does, and
// the terminal is put back all the same: main screen, cursor, echo.
TEST(TerminalScreen, CtrlCInAKeyWaitRestoresTheTerminal) {
  PtyChild c = start_in_pty(screen_then_key_wait);
  ASSERT_GT(c.pid, 0);
  ASSERT_TRUE(output_shows(c, kEnterAlternate));
  ASSERT_TRUE(key_read_waiting(c));
  const size_t before = c.out.size();
  ASSERT_EQ(write(c.master, "\x03", 1), 1);
  const int status = finish(c);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_NE(c.out.find(kLeaveAlternate, before), std::string::npos) << "the terminal was left on the text screen";
  EXPECT_NE(c.out.find("\x1b[?25h", before), std::string::npos) << "the cursor was not shown again";
}

}  // namespace
}  // namespace zelca::test
