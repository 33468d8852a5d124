// The text screen's presenter: shows the screen in the terminal the program
// runs in (its alternate screen, escapes for positions and colours, UTF-8
// characters), drawing only the cells whose look changed, and puts the
// terminal back on leaving, at exit and on the signals that end a program.
#include "platform/textscreen.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "runtime_internal.h"
#include "signals.h"
#include "terminal.h"
#include "textscreen_internal.h"

namespace zelca::platform {

namespace {

// What a cell looks like on the terminal: its character and both colours.
struct Look {
  uint16_t cell = 0;
  uint32_t fg = 0, bg = 0;
  bool operator==(const Look&) const = default;
};

struct Terminal {
  TextOutput mode = TextOutput::Auto;
  TerminalColours colours = TerminalColours::Auto;
  bool hooks_installed = false;
  bool drawn_valid = false;
  int cols = 0, rows = 0;
  Look drawn[kTextCells];
  // The cursor as last shown: -1 unknown.
  int cursor_visible = -1, cursor_column = -1, cursor_row = -1, cursor_style = -1;
};

Terminal& tstate() {
  static Terminal t;
  return t;
}

// Set while the terminal shows the alternate screen; cleared by a signal
// handler that restores it, so it stays a plain flag.
volatile sig_atomic_t g_entered = 0;

const char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";
const char kLeave[] = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

void write_all(const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// While the screen is shown, keys typed between two key reads must not be
// echoed over it: echo is off from entering until leaving.
struct termios g_tty_saved;
volatile sig_atomic_t g_tty_changed = 0;

void echo_off() {
  if (g_tty_changed || !::isatty(STDIN_FILENO)) return;
  struct termios t {};
  if (::tcgetattr(STDIN_FILENO, &t) != 0) return;
  g_tty_saved = t;
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) g_tty_changed = 1;
}

// Async-signal-safe: one write, tcsetattr and flags.
void leave_now() {
  if (!g_entered) return;
  g_entered = 0;
  write_all(kLeave, sizeof kLeave - 1);
  if (g_tty_changed) {
    g_tty_changed = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_tty_saved);
  }
}

// The terminal goes back to its main screen at exit and on every signal that
// ends the program; the interrupt hook is in place before the first key read.
void install_hooks() {
  Terminal& t = tstate();
  if (t.hooks_installed) return;
  t.hooks_installed = true;
  signals::set_restore_action(signals::Restore::TextScreen, leave_now);
  rt::ensure_signal_handlers();
}

bool runtime_headless() {
  Backend* b = rt::backend();
  return b != nullptr && b->virtual_clock();
}

bool wants_terminal() {
  const Terminal& t = tstate();
  if (t.mode == TextOutput::Off) return false;
  if (rt::screen_open()) return false;  // the graphics screen is up: the text screen is not shown
  if (!::isatty(STDOUT_FILENO)) return false;
  return t.mode == TextOutput::Terminal || !runtime_headless();
}

bool true_colour() {
  const Terminal& t = tstate();
  if (t.colours != TerminalColours::Auto) return t.colours == TerminalColours::TrueColour;
  const char* ct = std::getenv("COLORTERM");
  return ct != nullptr && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
}

// The 256-colour palette's nearest entry (its colour cube and grey ramp;
// the first sixteen are the terminal's own and are left alone).
int nearest_256(uint32_t rgb) {
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);
  auto nearest_level = [](int c) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - c) < std::abs(kLevels[best] - c)) best = i;
    return best;
  };
  const int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
  auto dist = [&](int rr, int gg, int bb) { return (rr - r) * (rr - r) + (gg - g) * (gg - g) + (bb - b) * (bb - b); };
  int best = 16 + 36 * ri + 6 * gi + bi;
  int best_d = dist(kLevels[ri], kLevels[gi], kLevels[bi]);
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    const int d = dist(v, v, v);
    if (d < best_d) {
      best_d = d;
      best = 232 + i;
    }
  }
  return best;
}

void append_number(std::string& out, unsigned v) {
  char buf[12];
  const int n = std::snprintf(buf, sizeof buf, "%u", v);
  out.append(buf, static_cast<size_t>(n));
}

void append_colour(std::string& out, bool truecolour, int layer /* 38 or 48 */, uint32_t rgb) {
  append_number(out, static_cast<unsigned>(layer));
  if (truecolour) {
    out += ";2;";
    append_number(out, rgb >> 16);
    out += ';';
    append_number(out, (rgb >> 8) & 0xFF);
    out += ';';
    append_number(out, rgb & 0xFF);
  } else {
    out += ";5;";
    append_number(out, static_cast<unsigned>(nearest_256(rgb)));
  }
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_move(std::string& out, int column, int row) {  // 0-based
  out += "\x1b[";
  append_number(out, static_cast<unsigned>(row + 1));
  out += ';';
  append_number(out, static_cast<unsigned>(column + 1));
  out += 'H';
}

Look look_of(uint16_t cell, const uint32_t* rgb) {
  const uint8_t attr = static_cast<uint8_t>(cell >> 8);
  return Look{cell, rgb[attr & 0x0F], rgb[attr >> 4]};
}

// Appends what brings the terminal from `drawn` (when valid) to the screen's
// state, within cols by rows, and updates `drawn`. Returns whether anything
// other than the cursor was drawn.
bool draw_cells(std::string& out, Look* drawn, bool valid, int cols, int rows) {
  const uint16_t* cells = text_screen_memory();
  const uint8_t* palette = text_palette_registers();
  const bool tc = true_colour();
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = palette_value_rgb(palette[i] & 0x3F);
  bool have_sgr = false, any = false;
  uint32_t fg = 0, bg = 0;
  const int w = cols < kTextColumns ? cols : kTextColumns;
  const int h = rows < kTextRows ? rows : kTextRows;
  for (int y = 0; y < h; ++y) {
    int next_x = -1;  // where the terminal's cursor stands after the last cell written
    for (int x = 0; x < w; ++x) {
      const int i = y * kTextColumns + x;
      const Look l = look_of(cells[i], rgb);
      if (valid && drawn[i] == l) continue;
      drawn[i] = l;
      any = true;
      if (next_x != x) append_move(out, x, y);
      if (!have_sgr || l.fg != fg || l.bg != bg) {
        out += "\x1b[";
        if (!have_sgr || l.fg != fg) append_colour(out, tc, 38, l.fg);
        if (!have_sgr || l.bg != bg) {
          if (!have_sgr || l.fg != fg) out += ';';
          append_colour(out, tc, 48, l.bg);
        }
        out += 'm';
        have_sgr = true;
        fg = l.fg;
        bg = l.bg;
      }
      append_utf8(out, kCp437ToUnicode[l.cell & 0xFF]);
      next_x = x + 1;
    }
  }
  if (any) out += "\x1b[0m";
  return any;
}

// Appends the cursor's position, shape and visibility when they changed (or
// when `force`).
void draw_cursor(std::string& out, Terminal& t, bool force, int cols, int rows) {
  const TextCursor& c = text_cursor();
  const bool on =
      text_cursor_visible() && c.column < cols && c.row < rows && c.column < kTextColumns && c.row < kTextRows;
  // A cursor of half the cell or more is a block, a smaller one an underline.
  const int style = ((c.end & 0x1F) - (c.start & 0x1F) + 1) >= kGlyphRows / 2 ? 1 : 3;
  if (on) {
    if (force || t.cursor_column != c.column || t.cursor_row != c.row) append_move(out, c.column, c.row);
    if (force || t.cursor_style != style) {
      out += "\x1b[";
      append_number(out, static_cast<unsigned>(style));
      out += " q";
    }
    if (force || t.cursor_visible != 1) out += "\x1b[?25h";
    t.cursor_column = c.column;
    t.cursor_row = c.row;
    t.cursor_style = style;
  } else if (force || t.cursor_visible != 0) {
    out += "\x1b[?25l";
  }
  t.cursor_visible = on ? 1 : 0;
}

void terminal_size(int* cols, int* rows) {
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    *cols = ws.ws_col;
    *rows = ws.ws_row;
  } else {
    *cols = kTextColumns;
    *rows = kTextRows;
  }
}

}  // namespace

void invalidate_terminal() { tstate().drawn_valid = false; }

void text_screen_present() {
  if (!wants_terminal()) return;
  Terminal& t = tstate();
  std::string out;
  std::fflush(stdout);  // what the program printed comes first
  if (!g_entered) {
    install_hooks();
    out.append(kEnter, sizeof kEnter - 1);
    echo_off();
    g_entered = 1;
    t.drawn_valid = false;
  }
  int cols = 0, rows = 0;
  terminal_size(&cols, &rows);
  if (cols != t.cols || rows != t.rows) {
    if (t.drawn_valid) out += "\x1b[0m\x1b[2J";
    t.cols = cols;
    t.rows = rows;
    t.drawn_valid = false;
  }
  const bool full = !t.drawn_valid;
  const bool drew = draw_cells(out, t.drawn, t.drawn_valid, cols, rows);
  t.drawn_valid = true;
  // Drawing moves the terminal's cursor: put it back where the text cursor is.
  if (drew) t.cursor_column = t.cursor_row = -1;
  draw_cursor(out, t, full, cols, rows);
  if (!out.empty()) write_all(out.data(), out.size());
}

namespace {
int g_update_depth = 0;
}  // namespace

TextScreenUpdate::TextScreenUpdate() { ++g_update_depth; }
TextScreenUpdate::~TextScreenUpdate() {
  if (--g_update_depth == 0) text_screen_present();
}

void set_text_output(TextOutput mode) {
  tstate().mode = mode;
  if (mode == TextOutput::Off) text_screen_leave();
}

bool text_output_active() { return g_entered != 0; }

void text_screen_leave() {
  std::fflush(stdout);
  leave_now();
  Terminal& t = tstate();
  t.drawn_valid = false;
  t.cursor_visible = t.cursor_column = t.cursor_row = t.cursor_style = -1;
}

void set_terminal_colours(TerminalColours mode) {
  tstate().colours = mode;
  invalidate_terminal();
}

std::string render_text_frame() {
  static Look scratch[kTextCells];
  std::string out;
  draw_cells(out, scratch, false, kTextColumns, kTextRows);
  return out;
}

}  // namespace zelca::platform
