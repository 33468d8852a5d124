// Every signal that ends the program puts the terminal back: zelca runs on
// a pseudo-terminal of its own, gets SIGHUP, SIGINT, SIGQUIT, SIGTERM or
// SIGABRT at the console prompt, during a headless run or with its window
// open (on a private X server), and the terminal's modes afterwards are
// compared with those it had before the program started.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "x11_harness.h"

namespace zelca::test {
namespace {

using Clock = std::chrono::steady_clock;

const char kPrompt[] = "hit a key to begin...";

struct Modes {
  tcflag_t iflag = 0, oflag = 0, lflag = 0;
  bool operator==(const Modes&) const = default;
};

Modes ModesOf(int fd) {
  struct termios t {};
  EXPECT_EQ(tcgetattr(fd, &t), 0);
  return Modes{t.c_iflag, t.c_oflag, t.c_lflag};
}

std::string Describe(const Modes& m) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "iflag %o oflag %o lflag %o (ICANON %s, ECHO %s)", m.iflag, m.oflag, m.lflag,
                (m.lflag & ICANON) ? "on" : "off", (m.lflag & ECHO) ? "on" : "off");
  return buf;
}

// zelca on a terminal of its own.
class PtyZelca {
 public:
  ~PtyZelca() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // The modes the terminal had before the program ran are in before().
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return false;
    before_ = ModesOf(master_);
    std::vector<std::string> words = {ZELCA_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::fflush(stdout);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      if (::login_tty(slave) != 0) ::_exit(127);
      struct rlimit no_core {};
      ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and SIGABRT leave no core file
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(slave);
    return pid_ > 0;
  }

  // Reads what the program writes until done() or ms have passed.
  template <class F>
  bool Until(int ms, F done) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (Clock::now() >= end) return false;
      Drain(10);
    }
    return true;
  }

  bool Shows(const std::string& text, int ms = 10000) {
    return Until(ms, [&] { return out_.find(text) != std::string::npos; });
  }

  // Until a key read holds the terminal in its raw mode.
  bool KeyReadWaiting() {
    return Until(10000, [&] { return (ModesOf(master_).lflag & ICANON) == 0; });
  }

  bool Type(const char* text) {
    return ::write(master_, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
  }
  void Signal(int sig) { ::kill(pid_, sig); }

  // The wait status once the program has ended; -1 when it was still
  // running after ms (it is then killed).
  int Wait(int ms) {
    int status = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      Drain(10);
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
    }
    return -1;
  }

  Modes now() const { return ModesOf(master_); }
  const Modes& before() const { return before_; }
  const std::string& out() const { return out_; }

 private:
  void Drain(int ms) {
    struct pollfd p = {master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) out_.append(buf, static_cast<size_t>(n));
  }

  int master_ = -1;
  pid_t pid_ = -1;
  Modes before_;
  std::string out_;
};

struct Sig {
  int number;
  const char* name;
};
constexpr Sig kSignals[] = {
    {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"}, {SIGABRT, "SIGABRT"}};

// How the program ended after the signal: SIGINT and SIGTERM end a session
// as a Quit does (the farewell, exit code 1); the others as the signal does.
void ExpectEnding(const Sig& s, int status, const std::string& out) {
  ASSERT_NE(status, -1) << s.name << ": still running 5 s after the signal";
  if (s.number == SIGINT || s.number == SIGTERM) {
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 1) ||
                (WIFSIGNALED(status) && WTERMSIG(status) == s.number))
        << s.name << ": status " << status << "\n"
        << out;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == s.number) << s.name << ": status " << status;
  }
}

std::string ScriptFile() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zelca_signals_" + std::to_string(::getpid()) + ".txt")).string();
  std::ofstream(path) << "wait 100000000 ms\n";
  return path;
}

TEST(EndingSignals, AtThePromptRestoreTheTerminal) {
  const std::string script = ScriptFile();
  for (const Sig& s : kSignals) {
    SCOPED_TRACE(s.name);
    PtyZelca z;
    ASSERT_TRUE(z.Start({"--headless", "--script", script}, {}));
    ASSERT_TRUE(z.Shows(kPrompt)) << z.out();
    ASSERT_TRUE(z.KeyReadWaiting());
    z.Signal(s.number);
    ExpectEnding(s, z.Wait(5000), z.out());
    EXPECT_EQ(z.now(), z.before()) << "after: " << Describe(z.now()) << "\nbefore: " << Describe(z.before());
  }
  std::filesystem::remove(script);
}

TEST(EndingSignals, DuringAHeadlessRunRestoreTheTerminal) {
  const std::string script = ScriptFile();
  for (const Sig& s : kSignals) {
    SCOPED_TRACE(s.name);
    PtyZelca z;
    ASSERT_TRUE(z.Start({"--headless", "--script", script}, {}));
    ASSERT_TRUE(z.Shows(kPrompt)) << z.out();
    ASSERT_TRUE(z.KeyReadWaiting());
    ASSERT_TRUE(z.Type("\r"));
    // The run has begun once the key read has let the terminal go.
    ASSERT_TRUE(z.Until(5000, [&] { return (z.now().lflag & ICANON) != 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    z.Signal(s.number);
    ExpectEnding(s, z.Wait(5000), z.out());
    EXPECT_EQ(z.now(), z.before()) << "after: " << Describe(z.now()) << "\nbefore: " << Describe(z.before());
  }
  std::filesystem::remove(script);
}

TEST(EndingSignals, InTheWindowRestoreTheTerminal) {
  x11test::Xvfb server;
  std::string error;
  if (!server.start(1280, 1024, 24, &error)) GTEST_SKIP() << "no X server: " << error;
  x11test::Display x;
  ASSERT_TRUE(x.open(server.display()));
  const std::string display = server.env();
  for (const Sig& s : kSignals) {
    SCOPED_TRACE(s.name);
    PtyZelca z;
    ASSERT_TRUE(z.Start({"--scale", "1", "--seed", "1"}, {display}));
    ASSERT_TRUE(z.Shows(kPrompt)) << z.out();
    ASSERT_TRUE(z.KeyReadWaiting());
    ASSERT_TRUE(z.Type("\r"));
    ASSERT_NE(x.find_window("ZELCA", 10000), 0u) << z.out();
    z.Signal(s.number);
    ExpectEnding(s, z.Wait(5000), z.out());
    EXPECT_EQ(z.now(), z.before()) << "after: " << Describe(z.now()) << "\nbefore: " << Describe(z.before());
    // The window is gone before the next one is looked for.
    x.find_window("ZELCA", 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace
}  // namespace zelca::test
