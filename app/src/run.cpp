// The evolution run and the universe display with its population trace.
#include <cinttypes>
#include <cstdio>

#include "app.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace zelca {

int16_t deltaLW = 275;
int64_t run_generation = 0;

namespace {

constexpr int kViewX = 460;  // the viewport's origin: cell (v, h) is pixel (460 + h, 60 + v)
constexpr int kViewY = 60;
constexpr int kTraceX = 10;  // trace column of generation t: 10 + t mod 418
constexpr int kTraceColumns = 418;

// The counter box in the help bar: it is sized for five digits and grows to
// the right when the count has more.
void ShowCounter(int64_t time) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, time);
  int digits = 0;
  while (text[digits] != '\0') ++digits;
  const int right = 210 + 8 * digits;
  Cornice(205, 465, static_cast<int16_t>(right > 250 ? right : 250), 478, 4);
  GText(210, 468, 0, text);
}

}  // namespace

void Out_gen(int64_t time, const Gen* gp) {
  int32_t life = 0;
  for (int v = 0; v < DV; ++v) {
    life += putcells(kViewX, kViewY + v, &gp->cell[v * kGenSide], DH, 15, 0);
    if (IN_MOUSE(0, 0, 999, 999, 1) == 0) break;
    if (IN_MOUSE(0, 0, 999, 999, 1) == 1) break;
  }
  // The cell count is a 16-bit product; the caller keeps it at 1 or more, and
  // an empty universe draws a bar of height 0 instead of dividing by zero.
  const int32_t cells = static_cast<int16_t>(DV * DH);
  const int16_t hg = cells > 0 ? static_cast<int16_t>((life * deltaLW) / cells) : 0;
  const int x = kTraceX + static_cast<int>(time % kTraceColumns);
  line(x, 320 - hg, x, 319);
}

void Itera(int16_t gen_t, int32_t w_num, int16_t* w_bit, Gen* gp) {
  int64_t time = 0;
  int gcorr = 0;
  run_generation = 0;
  Cornice(455, 55, static_cast<int16_t>(DH + 465), static_cast<int16_t>(DV + 65), 2);
  Cornice(8, 45, 428, 320, 2);
  char label[10];
  FormatText(label, sizeof label, "%dx%d", DV, DH);
  GText(455, static_cast<int16_t>(DV + 70), 3, label);
  Start_Gen(gen_t, &gp[0]);
  Out_gen(0, &gp[0]);
  Gen_wbit(w_num, w_bit);
  setcolor(0);
  MOUSE_LIMITS(0, 320, 639, 479);
  BarraHelp("Computing iteration no.");
  for (;;) {
    ++time;
    run_generation = time;
    ShowCounter(time);
    const int gnew = 1 - gcorr;
    Itera_Rule(&gp[gcorr], &gp[gnew]);
    Out_gen(time, &gp[gnew]);
    gcorr = gnew;
    // The one place where a run is paced: after the generation is on the
    // screen, before the buttons are looked at.
    platform::pace_generation();
    if (IN_MOUSE(0, 0, 999, 999, 1) == 0) break;
    if (IN_MOUSE(0, 0, 999, 999, 1) == 1) break;
    if (time % kTraceColumns == 0) Cornice(8, 45, 428, 320, 2);
    if (kbhit()) break;
  }
  MOUSE_LIMITS(0, 0, 639, 479);
}

}  // namespace zelca
