// Start configurations: the seven types of the start menu and the random draw
// with a density.
#include <cstring>

#include "engine/core_start.h"
#include "engine/engine.h"

namespace zelca {

const char* MenuStart[7] = {
    "A mid \"1\"",
    "A random \"1\"",
    "All \"1\"",
    "Random p=0.5",
    "Random p=0.xx",
    "1\xED"
    "1\xED"
    "1\xED"
    "1\xED...",
    "Draw",
};

const char* MenuProb[11] = {
    "p=0.01", "p=0.02", "p=0.03", "p=0.05", "p=0.10", "p=0.20", "p=0.40", "p=0.80", "p=0.85", "p=0.95", "p=0.99",
};

const float kDensity[12] = {0.5f, 0.01f, 0.02f, 0.03f, 0.05f, 0.10f, 0.20f, 0.40f, 0.80f, 0.85f, 0.95f, 0.99f};

uint8_t SWProbOf(int32_t r, float p) { return core::DensityDrawLive(r, p) ? 1 : 0; }

uint8_t SWProb(float p) { return SWProbOf(rand() % 10000, p); }

void Start_Gen(int16_t gen_type, Gen* gp) {
  if (gen_type < 1 || gen_type > 7) return;
  float dens[12];
  std::memcpy(dens, kDensity, sizeof dens);

  char buf[50];
  std::strncpy(buf, MenuStart[gen_type - 1], sizeof buf - 1);
  buf[sizeof buf - 1] = '\0';
  if (start_display_hook != nullptr) start_display_hook(buf);
  if (gen_type == 7) return;

  const int dv = DV > kGenSide ? kGenSide : DV;
  const int dh = DH > kGenSide ? kGenSide : DH;
  // A density index outside the table falls back to the start density.
  const float p = (prob >= 0 && prob < 12) ? dens[prob] : dens[0];
  for (int v = 0; v < dv; ++v) {
    int8_t* row = &gp->cell[v * kGenSide];
    for (int h = 0; h < dh; ++h) {
      int8_t c = 0;
      switch (gen_type) {
        case 3: c = 1; break;
        case 4: c = static_cast<int8_t>(SWProb(0.5f)); break;
        case 5: c = static_cast<int8_t>(SWProb(p)); break;
        case 6: c = static_cast<int8_t>(h % 2); break;
        default: c = 0; break;
      }
      row[h] = c;
    }
  }

  if (gen_type == 1) {
    if (dv >= 1 && dh >= 1) gp->cell[(dv / 2) * kGenSide + dh / 2] = 1;
  } else if (gen_type == 2) {
    // Both draws are always made, so the sequence does not depend on the
    // size; a single row or column has no choice (and no zero remainder).
    const int rv = rand();
    const int rh = rand();
    const int v = dv > 1 ? rv % (dv - 1) : 0;
    const int h = dh > 1 ? rh % (dh - 1) : 0;
    if (dv >= 1 && dh >= 1) gp->cell[v * kGenSide + h] = 1;
  }
}

}  // namespace zelca
