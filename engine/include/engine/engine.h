#pragma once
// The automaton engine: the universe grids, the size limits, the rule number
// and its rule table, the generation step and the start configurations.
// The engine draws nothing; the desktop attaches its displays through the two
// hooks at the end of this header.
#include <cstdint>

namespace zelca {

// One generation: 160 by 160 cells of one signed byte each, row by row.
// Cell (row v, column h) is cell[v * kGenSide + h]. Only the top-left DV by DH
// cells, the universe, are in use.
constexpr int kGenSide = 160;
struct Gen {
  alignas(64) int8_t cell[kGenSide * kGenSide];
};
static_assert(sizeof(Gen) == 25600);

// Rows and columns of the universe in use (read by every operation at the
// moment it is called), and their limits.
extern int16_t DV;
extern int16_t DH;
constexpr int16_t MAXV = 158;
constexpr int16_t MAXH = 158;

// The largest rule number the rule buttons, slider and range switch allow:
// 32767, or 65535 while the 65536-rule range is on.
extern uint32_t max;

// The rule table: entry n is the next state of an interior cell whose
// neighbourhood code is n.
extern int16_t wolf[16];

// Index into the density table: 0 at start, then the density last chosen.
extern int16_t prob;

// Labels of the start menu (types 1 to 7) and of the density menu (1 to 11).
extern const char* MenuStart[7];
extern const char* MenuProb[11];

// The densities, single precision; index 0 is the density used before any
// has been chosen.
extern const float kDensity[12];

void GenNulla(Gen* gp);
void Gen_wbit(int32_t wnum, int16_t* w_bit);
void Itera_Rule(const Gen* vgp, Gen* ngp);
void CollegaBordi(Gen* gp);
void Start_Gen(int16_t gen_type, Gen* gp);
uint8_t SWProb(float p);

// The program's own random generator: 0 to 32767, one sequence on every
// platform and compiler for a given seed.
constexpr int kRandMax = 32767;
int rand();
void srand(uint32_t seed);

// Display hooks, set by the desktop. Null: nothing is shown.
// Called at the end of every Gen_wbit with the number as given and the table just built.
extern void (*rule_display_hook)(int32_t wnum, const int16_t* w_bit);
// Called by Start_Gen with the label of the start type being laid.
extern void (*start_display_hook)(const char* label);

}  // namespace zelca
