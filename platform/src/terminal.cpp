#include "terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/textscreen.h"
#include "runtime_internal.h"
#include "signals.h"

namespace zelca::platform::term {

namespace {

constexpr int kEscWaitMs = 30;

struct termios g_saved;
std::atomic<bool> g_raw{false};
std::deque<int> g_pending;  // the second code of an extended key

int ext_code(int scan, Decoded* d) {
  d->count = 2;
  d->codes[0] = 0;
  d->codes[1] = scan;
  return 2;
}

// The scan code for ESC [ N ~.
int tilde_scan(int n) {
  switch (n) {
    case 1: return 71;   // Home
    case 2: return 82;   // Ins
    case 3: return 83;   // Del
    case 4: return 79;   // End
    case 5: return 73;   // PgUp
    case 6: return 81;   // PgDn
    case 7: return 71;   // Home (rxvt)
    case 8: return 79;   // End (rxvt)
    case 11: return 59;  // F1..F5
    case 12: return 60;
    case 13: return 61;
    case 14: return 62;
    case 15: return 63;
    case 17: return 64;  // F6..F10
    case 18: return 65;
    case 19: return 66;
    case 20: return 67;
    case 21: return 68;
    case 23: return 133;  // F11
    case 24: return 134;  // F12
    default: return 0;
  }
}

// The scan code for a final letter after ESC [ or ESC O.
int letter_scan(unsigned char c) {
  switch (c) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    case 'P': return 59;
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    default: return 0;
  }
}

bool stdin_is_tty() { return isatty(STDIN_FILENO) == 1; }

void enter_raw() {
  if (g_raw.load()) return;
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  g_saved = t;
  // Every ending signal and the exit put the modes back.
  signals::set_restore_action(signals::Restore::KeyRead, restore);
  rt::ensure_signal_handlers();
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl+C raises SIGINT
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  g_raw.store(true);
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

// One byte from standard input: 1 read, 0 end of input, -1 interrupted.
int read_byte(unsigned char* b) {
  for (;;) {
    const ssize_t r = read(STDIN_FILENO, b, 1);
    if (r == 1) return 1;
    if (r == 0) return 0;
    if (errno == EINTR) {
      if (rt::interrupt_pending()) return -1;
      continue;
    }
    return 0;
  }
}

bool readable_within(int ms) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, ms);
    if (r >= 0) return r > 0;
    if (errno != EINTR || rt::interrupt_pending()) return false;
  }
}

// Reads one key from a terminal in raw mode; false when interrupted.
bool read_tty_key() {
  unsigned char buf[16];
  for (;;) {
    size_t n = 0;
    const int r = read_byte(&buf[0]);
    if (r < 0) return false;
    if (r == 0) {
      g_pending.push_back(13);
      return true;
    }
    n = 1;
    Decoded d = decode_terminal_bytes(buf, n, true);
    while (!d.complete) {
      if (n < sizeof buf && readable_within(kEscWaitMs) && read_byte(&buf[n]) == 1) {
        ++n;
        d = decode_terminal_bytes(buf, n, true);
      } else {
        d = decode_terminal_bytes(buf, n, false);
      }
    }
    for (int i = 0; i < d.count; ++i) g_pending.push_back(d.codes[i]);
    // Bytes read past the key (an ESC followed by another key) start the next one.
    for (size_t i = d.used; i < n;) {
      const Decoded rest = decode_terminal_bytes(buf + i, n - i, false);
      for (int k = 0; k < rest.count; ++k) g_pending.push_back(rest.codes[k]);
      i += rest.used;
    }
    if (!g_pending.empty()) return true;
  }
}

}  // namespace

Decoded decode_terminal_bytes(const unsigned char* b, size_t n, bool more) {
  Decoded d;
  if (n == 0) return d;
  d.complete = true;
  d.used = 1;
  d.count = 1;
  if (b[0] != 27) {
    d.codes[0] = b[0] == 127 ? 8 : (b[0] == 10 ? 13 : b[0]);
    return d;
  }
  d.codes[0] = 27;
  if (n == 1) {
    d.complete = !more;
    return d;
  }
  if (b[1] != '[' && b[1] != 'O') return d;  // ESC then an ordinary key
  if (n == 2) {
    d.complete = !more;  // ESC [ with nothing after: a lone ESC, then '['
    return d;
  }
  if (b[1] == 'O') {
    const int scan = letter_scan(b[2]);
    d.used = 3;
    if (scan) ext_code(scan, &d);
    else d.count = 0;
    return d;
  }
  // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
  if (b[2] == '[') {
    if (n == 3) {
      if (more) {
        d.complete = false;
        return d;
      }
      d.used = 3;  // unfinished sequence at the end: dropped
      d.count = 0;
      return d;
    }
    d.used = 4;
    if (b[3] >= 'A' && b[3] <= 'E') ext_code(59 + (b[3] - 'A'), &d);
    else d.count = 0;
    return d;
  }
  // ESC [ parameters final: parameters are digits and ';', the final byte
  // is 0x40..0x7E.
  size_t i = 2;
  int first = -1, value = 0;
  bool digits = false;
  while (i < n && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
    if (b[i] == ';') {
      if (first < 0) first = digits ? value : 0;
    } else {
      value = value * 10 + (b[i] - '0');
      if (value > 1000) value = 1000;
      digits = true;
    }
    ++i;
  }
  if (i == n) {
    if (more) {
      d.complete = false;
      return d;
    }
    d.used = n;  // unfinished sequence at the end: dropped
    d.count = 0;
    return d;
  }
  if (first < 0) first = digits ? value : 0;
  d.used = i + 1;
  const unsigned char fin = b[i];
  int scan = 0;
  if (fin == '~') scan = tilde_scan(first);
  else if (fin >= 0x40 && fin <= 0x7E) scan = letter_scan(fin);
  else {
    d.used = i;  // not a sequence after all
    d.count = 0;
    return d;
  }
  if (scan) ext_code(scan, &d);
  else d.count = 0;
  return d;
}

void restore() {
  if (g_raw.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

void reset() { g_pending.clear(); }

int read_key() {
  if (!g_pending.empty()) {
    const int c = g_pending.front();
    g_pending.pop_front();
    return c;
  }
  // A text screen that is shown comes up to date before the wait (cells the
  // program wrote into its memory itself included).
  if (text_output_active()) text_screen_present();
  std::fflush(stdout);
  std::fflush(stderr);
  if (!stdin_is_tty()) {
    unsigned char b = 0;
    const int r = read_byte(&b);
    if (r < 0) rt::check_quit();
    if (r <= 0) return 13;
    return b == 127 ? 8 : (b == 10 ? 13 : b);
  }
  enter_raw();
  const bool ok = read_tty_key();
  restore();
  if (!ok) {
    rt::check_quit();
    return 13;  // interrupted outside a session: the handler ends the process
  }
  const int c = g_pending.front();
  g_pending.pop_front();
  return c;
}

bool key_waiting() {
  if (!g_pending.empty()) return true;
  if (text_output_active()) text_screen_present();  // a kbhit loop waits as getch does
  if (!stdin_is_tty()) return readable_within(0);
  enter_raw();
  const bool r = readable_within(0);
  restore();
  return r;
}

}  // namespace zelca::platform::term
