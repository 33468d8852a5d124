// The text-mode screen routines: they write the screen memory directly,
// neither using nor moving the text cursor.
#include <cstdint>

#include "int1_3/mouse.h"
#include "int1_3/textmode.h"
#include "platform/console.h"
#include "platform/textscreen.h"

namespace zelca {

using platform::kTextCells;
using platform::kTextColumns;
using platform::kTextRows;
using platform::TextScreenUpdate;

int iciclo;
int jciclo;

const char* const angoli[2] = {"\xDB\xDB\xDB\xDB", "\xC9\xBB\xC8\xBC"};
const char* const bordi[2] = {"\xDB\xDF\xDC", "\xBA\xCD\xCD"};

namespace {

// The cell (x, y), or nullptr when it lies outside the screen.
uint16_t* cell(int x, int y) {
  if (x < 1 || x > kTextColumns || y < 1 || y > kTextRows) return nullptr;
  return platform::text_screen_memory() + (y - 1) * kTextColumns + (x - 1);
}

void put(int x, int y, uint16_t word) {
  if (uint16_t* c = cell(x, y)) *c = word;
}

uint16_t word_of(unsigned attribute, char ch) {
  return static_cast<uint16_t>(((attribute & 0xFFu) << 8) | static_cast<uint8_t>(ch));
}

}  // namespace

int Calcattr(int sfondo, int chcol) {
  // Unsigned, so any argument wraps as the 16-bit sum does.
  const unsigned word = (static_cast<unsigned>(sfondo) * 16u + static_cast<unsigned>(chcol)) * 256u;
  return static_cast<int16_t>(static_cast<uint16_t>(word));
}

void Dirscreen(int x1, int y1, int x2, int y2, int attrib) {
  TextScreenUpdate update;
  const auto word = static_cast<uint16_t>(attrib);
  for (jciclo = y1; jciclo <= y2; jciclo++)
    for (iciclo = x1; iciclo <= x2; iciclo++) put(iciclo, jciclo, word);
}

void Ombscreen(int x1, int y1, int x2, int y2, char attrib) {
  TextScreenUpdate update;
  const auto high = static_cast<uint16_t>(static_cast<uint8_t>(attrib) << 8);
  for (jciclo = y1; jciclo <= y2; jciclo++)
    for (iciclo = x1; iciclo <= x2; iciclo++)
      if (uint16_t* c = cell(iciclo, jciclo)) *c = static_cast<uint16_t>((*c & 0x00FF) | high);
}

void Wrtd(int xpos, int ypos, int colsf, int colch, const char* msg) {
  TextScreenUpdate update;
  const auto attr = static_cast<uint16_t>(Calcattr(colsf, colch));
  uint16_t* screen = platform::text_screen_memory();
  // The screen memory is one run of cells: the string goes on at the start
  // of the next row and ends at the last cell of the screen.
  long index = (static_cast<long>(ypos) - 1) * kTextColumns + (static_cast<long>(xpos) - 1);
  for (const char* p = msg; *p != '\0' && index < kTextCells; ++p, ++index)
    if (index >= 0) screen[index] = static_cast<uint16_t>(attr + static_cast<uint8_t>(*p));
}

void Xwin(int xu, int yu, int xd, int yd, int colsf, int colbr, char colomb, int tipbor) {
  if (tipbor != 1 && tipbor != 2) return;
  TextScreenUpdate update;
  const char* corners = angoli[tipbor - 1];
  const char* edges = bordi[tipbor - 1];
  const unsigned frame = static_cast<unsigned>(colsf) * 16u + static_cast<unsigned>(colbr);

  Ombscreen(xu + 2, yu + 1, xd + 2, yd + 1, colomb);
  Dirscreen(xu + 1, yu + 1, xd - 1, yd - 1, word_of(frame + 1u, ' '));
  for (iciclo = xu + 1; iciclo <= xd - 1; iciclo++) {
    put(iciclo, yu, word_of(frame, edges[1]));
    put(iciclo, yd, word_of(frame, edges[2]));
  }
  for (jciclo = yu + 1; jciclo <= yd - 1; jciclo++) {
    put(xu, jciclo, word_of(frame, edges[0]));
    put(xd, jciclo, word_of(frame, edges[0]));
  }
  put(xu, yu, word_of(frame, corners[0]));
  put(xd, yu, word_of(frame, corners[1]));
  put(xu, yd, word_of(frame, corners[2]));
  put(xd, yd, word_of(frame, corners[3]));
}

void Tex(int a, int b) {
  textcolor(b);
  textbackground(a);
}

void SCROLL(int AH) {
  TextScreenUpdate update;
  MOUSECURSOR(0);
  regs.h.ah = static_cast<uint8_t>(AH);
  regs.h.al = 1;
  regs.h.bh = 0x1F;
  regs.h.ch = 0;
  regs.h.cl = 0;
  regs.h.dh = 22;
  regs.h.dl = 80;
  int86(0x10, &regs, &regs2);
  MOUSECURSOR(1);
}

}  // namespace zelca
