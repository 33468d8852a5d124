// The desktop: its fixed background, the captioned value field, the group
// box and the rule strip.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app.h"
#include "grafdsp/grafdsp.h"
#include "platform/graphics.h"

namespace zelca {

void Desk() {
  NewColorMenu(GreenMenu);
  Win(0, 0, 640, 480, 2, 3, 1, "Binary 2D CA, 4-cell neighborhood", 0);
  // The start-configuration panel; its raised outline leaves colour 3
  // current, in which the ruler is drawn.
  Cornice(8, 358, 392, 398, 1);
  for (int i = 49; i <= 320; i += 4) line(432, i, 438, i);
}

void Field(int16_t x1, int16_t y1, int16_t len, const char* titolo, const char* text) {
  GText(x1, y1, 3, titolo);
  const int right = x1 + 8 * (len + 1);
  setfillstyle(1, 1);
  bar(x1, y1 + 11, right, y1 + 23);
  setcolor(3);
  rectangle(x1 - 1, y1 + 10, right + 1, y1 + 24);
  GText(static_cast<int16_t>(x1 + 3), static_cast<int16_t>(y1 + 14), 0, text);
}

void Group(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text) {
  Cornice(x1, y1, x2, y2, 1);
  setcolor(1);
  line(x2 + 1, y1 + 1, x2 + 1, y2 + 1);
  line(x2 - 1, y2 + 1, x1 - 1, y2 + 1);
  setcolor(3);
  line(x1 - 1, y2, x1 - 1, y1 - 1);
  line(x1, y1 - 1, x2, y1 - 1);
  const int n = static_cast<int>(std::strlen(text));
  setfillstyle(1, 2);
  bar(x1 + 8, y1 - 3, x1 + 8 + 8 * (n + 2), y1 + 3);
  GText(static_cast<int16_t>(x1 + 17), static_cast<int16_t>(y1 - 3), 3, text);
}

void FormatText(char* out, std::size_t size, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(out, size, format, args);
  va_end(args);
}

void RuleStrip(int32_t wnum, const int16_t* w_bit) {
  char text[80];
  FormatText(text, sizeof text, " Wolfram's rule %ld: %d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", static_cast<long>(wnum),
             w_bit[0], w_bit[1], w_bit[2], w_bit[3], w_bit[4], w_bit[5], w_bit[6], w_bit[7], w_bit[8], w_bit[9],
             w_bit[10], w_bit[11], w_bit[12], w_bit[13], w_bit[14], w_bit[15]);
  Cornice(8, 440, 392, 460, 2);
  GText(10, 446, 1, text);
}

void ShowActual(const char* label) { Field(155, 366, 15, "Actual:", label); }

void AttachDisplays() {
  rule_display_hook = RuleStrip;
  start_display_hook = ShowActual;
}

}  // namespace zelca
