// The headless script: parsing, waits, screenshots and the end of a script.
#include "script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "headless_session.h"
#include "int1_3/mouse.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "temp_dir.h"

namespace zelca {
namespace {

using platform::ScriptCommand;
using test::HeadlessSession;
using test::poll_until;
using test::ScopedTempDir;

TEST(ScriptParse, SyntaxErrorsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"jump 1 2\n", "script:1: unknown command 'jump'"},
      {"# c\n\nmove 1\n", "script:3: move takes X Y"},
      {"move 640 0\n", "script:1: move: X must be 0..639 and Y 0..479"},
      {"move -1 0\n", "script:1: move: X must be 0..639 and Y 0..479"},
      {"move 1 480\n", "script:1: move: X must be 0..639 and Y 0..479"},
      {"down\n", "script:1: down takes BUTTON"},
      {"up both\n", "script:1: unknown button 'both' (left, right or middle)"},
      {"click left 5\n", "script:1: click takes BUTTON [X Y]"},
      {"key\n", "script:1: key takes one key"},
      {"key F13\n", "script:1: unknown key 'F13'"},
      {"key ab\n", "script:1: unknown key 'ab'"},
      {"type\n", "script:1: type takes a text"},
      {"wait 5\n", "script:1: wait takes N ms, N polls or idle"},
      {"wait five ms\n", "script:1: wait: 'five' is not a count"},
      {"wait 5 s\n", "script:1: wait: unit must be ms or polls"},
      // Counts whose microseconds would not fit the clock; more than 18 digits is no count.
      {"wait 18446744073709552 ms\n", "script:1: wait: 18446744073709552 ms is too long (at most 9223372036854775 ms)"},
      {"wait 9223372036854776 ms\n", "script:1: wait: 9223372036854776 ms is too long (at most 9223372036854775 ms)"},
      {"wait 1234567890123456789 polls\n", "script:1: wait: '1234567890123456789' is not a count"},
      {"screenshot\n", "script:1: screenshot takes FILE"},
      {"close now\n", "script:1: close takes nothing"},
      {"move 1 1\r\nwait 1 ms\r\nbad\r\n", "script:3: unknown command 'bad'"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    EXPECT_FALSE(platform::parse_script(c.text, &cmds, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The longest waits the docs give are taken as they are written.
TEST(ScriptParse, TheLongestWaitsAreTaken) {
  std::vector<ScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(platform::parse_script("wait 9223372036854775 ms\nwait 999999999999999999 polls\n", &cmds, &error))
      << error;
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].amount, 9223372036854775u);
  EXPECT_EQ(cmds[1].amount, 999999999999999999u);
}

TEST(ScriptParse, StartReportsTheSyntaxErrorWithExitCode2) {
  platform::Config c;
  c.backend = platform::BackendKind::Headless;
  c.script_text = "move 1 1\nwait forever\n";
  std::string error;
  int code = 0;
  EXPECT_FALSE(platform::start(c, &error, &code));
  EXPECT_EQ(error, "script:2: wait takes N ms, N polls or idle");
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(platform::started());

  c.script_text.clear();
  struct Unreadable {
    const char* path;
    const char* error;
  } cases[] = {
      {"/nonexistent/zelca.script", "cannot read the script /nonexistent/zelca.script: No such file or directory"},
      {"/", "cannot read the script /: Is a directory"},
      {"/dev/zero", "cannot read the script /dev/zero: larger than 16 MB"},
  };
  for (const Unreadable& u : cases) {
    c.script_path = u.path;
    code = 0;
    EXPECT_FALSE(platform::start(c, &error, &code));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(error, u.error);
    EXPECT_FALSE(platform::started());
  }
}

TEST(ScriptParse, KeysAndTextBecomeHostKeyCodes) {
  std::vector<ScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(
      platform::parse_script("  key a\nkey ?\nkey Space\nkey Enter\nkey Escape\nkey Backspace\nkey Tab\n"
                             "key F1\nkey F10\nkey F11\nkey F12\nkey Up\nkey Down\nkey Left\nkey Right\n"
                             "key Home\nkey End\nkey PgUp\nkey PgDn\nkey Ins\nkey Del\ntype  a#b c\n",
                             &cmds, &error))
      << error;
  std::vector<uint16_t> codes;
  for (const ScriptCommand& c : cmds) codes.insert(codes.end(), c.keys.begin(), c.keys.end());
  const std::vector<uint16_t> expected = {'a', '?', 32, 13, 27, 8, 9, 0x100 + 59, 0x100 + 68, 0x100 + 133, 0x100 + 134,
                                          0x100 + 72, 0x100 + 80, 0x100 + 75, 0x100 + 77, 0x100 + 71, 0x100 + 79,
                                          0x100 + 73, 0x100 + 81, 0x100 + 82, 0x100 + 83,
                                          // type: everything after one blank, the second blank and the '#' included.
                                          ' ', 'a', '#', 'b', ' ', 'c'};
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(cmds.back().line, 22);
}

// A program that draws for a while after every left press, then polls.
void draw_on_each_press(uint64_t* idle_seen_at) {
  uint8_t colour = 1;
  for (;;) {
    if (MOUSE_PRESSED(0)) {
      for (int i = 0; i < 5000; ++i) {
        putpixel(i % 640, (i / 640) % 480, colour);
        IN_MOUSE(0, 0, 999, 999, 1);
      }
      colour = static_cast<uint8_t>(colour % 15 + 1);
    }
    if (kbhit()) {
      getch();
      *idle_seen_at = platform::query_count();
    }
  }
}

TEST(ScriptWaitIdle, ResumesOnceThePollingLoopIsQuiet) {
  HeadlessSession s("click left\nwait idle\nkey x\nwait 1000 ms\n");
  ASSERT_TRUE(s.ok) << s.error;
  uint64_t key_at = 0;
  try {
    draw_on_each_press(&key_at);
  } catch (const platform::QuitRequest& q) { EXPECT_STREQ(q.why, "the script ended"); }
  // The drawing took over 10000 queries; then 2000 quiet ones.
  EXPECT_GT(key_at, 12'000u);
  EXPECT_LT(key_at, 30'000u);
}

// Runs f, which queries the driver until the session fails; returns what
// it failed with (exit code -1 when it did not).
template <class F>
platform::FatalError failure_of(F f) {
  try {
    f();
  } catch (const platform::FatalError& e) { return e; }
  return platform::FatalError{"", -1};
}

// Polls the driver until the session fails (drawing meanwhile when asked
// to); checks the failure and that a later query fails the same way.
void expect_script_failure(const char* message, bool draw) {
  const platform::FatalError e = failure_of([&] {
    for (uint32_t i = 0;; ++i) {
      if (draw) putpixel(static_cast<int>(i % 640), 0, static_cast<int>(i / 640 % 2));
      MOUSEPOS();
    }
  });
  EXPECT_EQ(e.exit_code, 2);
  EXPECT_EQ(e.message.rfind(message, 0), 0u) << e.message;
  EXPECT_EQ(failure_of([] { MOUSEPOS(); }).message, e.message);
}

TEST(ScriptWaitIdle, GivesUpWithAScriptErrorWhenTheScreenNeverRests) {
  HeadlessSession s("wait 1 ms\nwait idle\n");
  ASSERT_TRUE(s.ok) << s.error;
  expect_script_failure("script:2: wait idle: the program did not become idle within 10 s", true);
}

TEST(ScriptScreenshot, AnUnwritableFileEndsTheRunWithExitCode2) {
  // One message, with the reason.
  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case& c : {Case{"\nscreenshot /nonexistent-dir/shot.png\n",
                             "script:2: cannot write /nonexistent-dir/shot.png: No such file or directory"},
                        Case{"screenshot /dev/full\n", "script:1: cannot write /dev/full: No space left on device"}}) {
    HeadlessSession s(c.script);
    ASSERT_TRUE(s.ok) << s.error;
    const platform::FatalError e = failure_of([] {
      for (;;) MOUSEPOS();
    });
    EXPECT_EQ(e.exit_code, 2);
    EXPECT_EQ(e.message, c.message);
  }
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Draws a dot wherever the left button is held, until the script ends.
void scribble() {
  MOUSE_LIMITS(0, 0, 639, 479);
  try {
    for (;;) {
      if (IN_MOUSE(0, 0, 640, 480, 1) == 0) {
        const pointtype p = MOUSEPOS();
        putpixel(p.x, p.y, 15);
        putpixel(p.x + static_cast<int>(platform::query_count() % 7), p.y, 4);
      }
    }
  } catch (const platform::QuitRequest&) {}
}

TEST(ScriptScreenshot, SameScriptGivesTheSamePixels) {
  const ScopedTempDir dir;
  std::string shots[2];
  for (int run = 0; run < 2; ++run) {
    const std::string file = dir.file("shot" + std::to_string(run) + ".png");
    {
      HeadlessSession s(
          "move 10 10\ndown left\nmove 50 20\nwait 3 ms\nmove 80 90\nup left\n"
          "click left 300 200\nwait 20 ms\nscreenshot " +
          file + "\n");
      ASSERT_TRUE(s.ok) << s.error;
      scribble();
    }
    shots[run] = read_file(file);
  }
  ASSERT_FALSE(shots[0].empty());
  EXPECT_EQ(shots[0], shots[1]);
}

TEST(ScriptEnd, QuitRequestIsThrownAndKeepsBeingThrown) {
  struct Case {
    const char* script;
    const char* why;
    uint64_t min_queries;
  } cases[] = {
      {"wait 5 ms\n", "the script ended", 5000},
      {"# nothing to do\n", "the script ended", 1},
      {"close\nwait 1000 ms\n", "the script ended", 1},
  };
  for (const Case& c : cases) {
    HeadlessSession s(c.script);
    ASSERT_TRUE(s.ok) << s.error;
    uint64_t thrown_at = 0;
    try {
      for (int i = 0; i < 1'000'000; ++i) MOUSEPOS();
    } catch (const platform::QuitRequest& q) {
      EXPECT_STREQ(q.why, c.why) << c.script;
      thrown_at = platform::query_count();
    }
    EXPECT_GE(thrown_at, c.min_queries) << c.script;
    EXPECT_LT(thrown_at, c.min_queries + 10) << c.script;
    EXPECT_THROW(MOUSEPOS(), platform::QuitRequest);
    EXPECT_THROW(kbhit(), platform::QuitRequest);
  }
  // A new session starts clean.
  HeadlessSession s("wait 5 ms\n");
  EXPECT_NO_THROW(MOUSEPOS());
}

TEST(ScriptEnd, ScriptRunsOnlyWhileTheScreenIsOpen) {
  HeadlessSession s("wait 1 ms\n", /*open_screen=*/false);
  ASSERT_TRUE(s.ok) << s.error;
  for (int i = 0; i < 10'000; ++i) MOUSEPOS();
  int gd = 9, gm = 2;
  initgraph(&gd, &gm, "");
  const uint64_t opened_at = platform::query_count();
  uint64_t thrown_at = 0;
  try {
    for (int i = 0; i < 100'000; ++i) MOUSEPOS();
  } catch (const platform::QuitRequest&) { thrown_at = platform::query_count(); }
  EXPECT_GE(thrown_at, opened_at + 1000);
  EXPECT_LE(thrown_at, opened_at + 1010);
}

TEST(ScriptEnd, WithoutAScriptThereIsNoQuit) {
  HeadlessSession s("");
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_NO_THROW(for (int i = 0; i < 100'000; ++i) MOUSEPOS());
}

}  // namespace
}  // namespace zelca
