// The one-line text field read from the keyboard, and the question and
// exclamation icons.
#include <cstdio>
#include <cstring>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/console.h"
#include "platform/graphics.h"

namespace zelca {

namespace {

constexpr int kTextBuffer = 80;  // 79 characters and the terminator
char g_text[kTextBuffer];

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;

// Reads one key. An extended key (0, then its scan code) is dropped whole,
// so a function or cursor key types nothing; the result is never 0.
int read_key() {
  for (;;) {
    const int key = getch();
    if (key != 0) return key;
    getch();
  }
}

void draw_char(int x, int y, int key) {
  char cell[2];
  std::snprintf(cell, sizeof cell, "%c", key);
  outtextxy(x, y, cell);
}

}  // namespace

const char* XInput(int16_t x, int16_t y, int8_t colsf, int8_t colch, const char* start_msg, int8_t maxch) {
  // The buffer holds 79 characters: a longer start text is cut and the
  // field takes no more than 79.
  const int most = maxch > kTextBuffer - 1 ? kTextBuffer - 1 : maxch;
  // The start text may be the previous answer, which lives in g_text.
  char start[kTextBuffer];
  std::snprintf(start, sizeof start, "%s", start_msg);
  std::memcpy(g_text, start, sizeof g_text);
  int n = static_cast<int>(std::strlen(g_text));

  setfillstyle(1, colsf);
  bar(x - 3, y - 2, x + 8 * most, y + 11);
  setcolor(colch);
  outtextxy(x, y, g_text);

  int key = read_key();
  if (n > 0) {
    if (key == kEscape) {
      // Escape before anything was typed cancels the offered text.
      g_text[0] = '\0';
      return g_text;
    }
    if (key != kBackspace && key != kEnter) {
      // The first typed character replaces the offered text.
      setfillstyle(1, colsf);
      bar(x - 3, y - 2, x + 8 * most, y + 11);
      std::snprintf(g_text, sizeof g_text, "%c", key);
      n = 1;
      setcolor(colch);
      outtextxy(x, y, g_text);
      key = read_key();
    }
  }
  for (;; key = read_key()) {
    if (key == kEnter) break;
    if (key == kEscape) {
      g_text[0] = '\0';
      break;
    }
    if (key == kBackspace) {
      if (n > 0) {
        setfillstyle(1, colsf);
        bar(x + 8 * (n - 1), y, x + 8 * n, y + 8);
        g_text[--n] = '\0';
      }
    } else if (n < most) {
      setcolor(colch);
      draw_char(x + 8 * n, y, key);
      g_text[n++] = static_cast<char>(key);
      g_text[n] = '\0';
    }
  }
  return g_text;
}

void Interroga(int16_t x, int16_t y) {
  MOUSECURSOR(0);
  setcolor(7);
  setfillstyle(1, 7);
  circle(x, y, 18);
  circle(x, y, 13);
  floodfill(x, y - 14, 7);
  setcolor(0);
  MOUSECURSOR(1);
  graphresult();  // forget any earlier error, so the one below is the font's
  settextstyle(1, 0, 4);
  if (graphresult() == 0 && textwidth("?") > 0) {
    GText(static_cast<int16_t>(x - 6), static_cast<int16_t>(y - 21), 0, "?");
  } else {
    // Without the stroked font the mark is the 8x8 glyph at three times its
    // size, centred in the disc.
    settextstyle(0, 0, 3);
    GText(static_cast<int16_t>(x - 12), static_cast<int16_t>(y - 12), 0, "?");
  }
  settextstyle(0, 0, 1);
}

void Esclama(int16_t x, int16_t y) {
  MOUSECURSOR(0);
  setcolor(7);
  line(x, y - 20, x - 20, y + 16);
  line(x - 20, y + 16, x + 20, y + 16);
  line(x + 20, y + 16, x, y - 20);
  line(x, y - 12, x - 14, y + 12);
  line(x - 14, y + 12, x + 14, y + 12);
  line(x + 14, y + 12, x, y - 12);
  setfillstyle(1, 0);
  bar(x - 1, y - 7, x + 1, y + 5);
  bar(x - 1, y + 8, x + 1, y + 10);
  setfillstyle(1, 7);
  floodfill(x, y + 14, 7);
  MOUSECURSOR(1);
}

}  // namespace zelca
