// The console and BIOS helpers: speaker, text font, palette registers, text
// cursor, date and time texts, and the key reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "int1_3/mouse.h"
#include "int1_3/textmode.h"
#include "platform/console.h"
#include "platform/speaker_clock.h"
#include "platform/textscreen.h"

namespace zelca {

using platform::TextScreenUpdate;

namespace {
void* heap_alloc(std::size_t size) { return std::malloc(size); }
}  // namespace

void* (*textmode_alloc)(std::size_t size) = heap_alloc;

void Beep(int Freq, int Delay) {
  // The speaker and the pause take 16-bit unsigned values.
  sound(static_cast<uint16_t>(Freq));
  delay(static_cast<uint16_t>(Delay));
  nosound();
}

void Newfont(int Nch, const unsigned char* Newtable) {
  TextScreenUpdate update;
  regs.h.ah = 0x11;
  regs.h.al = 0;
  regs.h.bl = 0;
  regs.h.bh = 16;
  regs.x.cx = 1;
  regs.x.dx = static_cast<uint16_t>(Nch);
  const uint32_t address = platform::far_address(Newtable);
  sregs.es = platform::far_seg(address);
  regs.x.bp = platform::far_off(address);
  int86x(0x10, &regs, &regs, &sregs);
}

void Asscolor(int pal, int valr) {
  TextScreenUpdate update;
  regs.h.ah = 0x10;
  regs.h.al = 0;
  regs.h.bl = static_cast<uint8_t>(pal);
  regs.h.bh = static_cast<uint8_t>(valr);
  int86(0x10, &regs, &regs2);
}

void Restcol() {
  TextScreenUpdate update;
  for (iciclo = 0; iciclo < 6; iciclo++) Asscolor(iciclo, iciclo);
  for (iciclo = 8; iciclo < 16; iciclo++) Asscolor(iciclo, iciclo + 48);
  Asscolor(7, 7);
  Asscolor(6, 20);
}

namespace {
void cursor_shape(uint8_t start, uint8_t end) {
  TextScreenUpdate update;
  regs.h.ah = 1;
  regs.h.ch = start;
  regs.h.cl = end;
  int86(0x10, &regs, &regs2);
}
}  // namespace

void CURSORE_OFF() { cursor_shape(0x10, 0); }
void CURSORE_ON() { cursor_shape(6, 7); }

char* GetSData() {
  auto* text = static_cast<char*>(textmode_alloc(11));
  if (text == nullptr) return nullptr;
  ClockDate d{};
  getdate(&d);
  // A year past 9999 does not fit: snprintf cuts the text at the block's end.
  std::snprintf(text, 11, "%02d/%02d/%d", d.day, d.month, d.year);
  return text;
}

char* GetSTime() {
  auto* text = static_cast<char*>(textmode_alloc(12));
  if (text == nullptr) return nullptr;
  ClockTime t{};
  gettime(&t);
  std::snprintf(text, 12, "%d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

char CodScan(int* fl) {
  platform::text_screen_present();  // the screen as it stands while the key is awaited
  *fl = 0;
  int code = getch();
  if (code == 0) {
    code = getch();
    *fl = 1;
  }
  return static_cast<char>(code);
}

}  // namespace zelca
