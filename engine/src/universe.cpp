// The universe size, the rule range, the rule table and the two operations on
// them that are not the generation step: clearing a grid and building a table.
#include <cstring>

#include "engine/engine.h"

namespace zelca {

int16_t DV = 32;
int16_t DH = 32;
uint32_t max = 32767;
int16_t wolf[16] = {};
int16_t prob = 0;

void (*rule_display_hook)(int32_t wnum, const int16_t* w_bit) = nullptr;
void (*start_display_hook)(const char* label) = nullptr;

void GenNulla(Gen* gp) {
  const int rows = DV > kGenSide ? kGenSide : DV;
  const int cols = DH > kGenSide ? kGenSide : DH;
  if (rows <= 0 || cols <= 0) return;
  for (int v = 0; v < rows; ++v) { std::memset(&gp->cell[v * kGenSide], 0, static_cast<size_t>(cols)); }
}

void Gen_wbit(int32_t wnum, int16_t* w_bit) {
  const int32_t shown = wnum;  // the decomposition consumes the number
  for (int n = 0; n < 16; ++n) w_bit[n] = 0;
  // Only the low 16 bits can land inside the table: entry 15 - k holds bit k.
  int32_t number = wnum > 0 ? (wnum & 0xFFFF) : 0;
  for (int k = 0; number > 0; ++k) {
    w_bit[15 - k] = static_cast<int16_t>(number % 2);
    number /= 2;
  }
  if (rule_display_hook != nullptr) rule_display_hook(shown, w_bit);
}

void CollegaBordi(Gen* gp) {
  // The ring lies at rows 0 and DV+1, columns 0 and DH+1; it must fit the
  // grid. An empty universe (0 rows or columns) still has its corners copied.
  const int dv = DV;
  const int dh = DH;
  if (dv < 0 || dh < 0 || dv > kGenSide - 2 || dh > kGenSide - 2) return;
  auto at = [gp](int v, int h) -> int8_t& { return gp->cell[v * kGenSide + h]; };
  for (int h = 1; h <= dh; ++h) {
    at(0, h) = at(dv, h);
    at(dv + 1, h) = at(1, h);
  }
  for (int v = 1; v <= dv; ++v) {
    at(v, 0) = at(v, dh);
    at(v, dh + 1) = at(v, 1);
  }
  at(0, 0) = at(dv, dh);
  at(dv + 1, 0) = at(1, dh);
  at(0, dh + 1) = at(dv, 1);
  at(dv + 1, dh + 1) = at(1, 1);
}

}  // namespace zelca
