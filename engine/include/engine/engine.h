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

// Clears the universe area (rows 0..DV-1, columns 0..DH-1) of a grid; the
// cells outside it are left as they are.
void GenNulla(Gen* gp);

// Fills the 16-entry rule table: entry n = bit 15 - n of the rule number.
// A number of 0 or below gives an all-zero table. The table never receives
// more than its 16 entries: of a number above 65535 only the low 16 bits are
// used (exactly the entries the digit-by-digit decomposition would write
// inside the table). Calls rule_display_hook with the number as given.
void Gen_wbit(int32_t wnum, int16_t* w_bit);

// Computes the next generation of vgp into ngp: the universe area of ngp is
// cleared, then every interior cell (rows 1..DV-2, columns 1..DH-2) receives
// wolf[8*UP1 + 4*LF2 + 2*RG3 + DW4] (low 8 bits), where UP1 is the cell in the
// next row, LF2 the previous column, RG3 the next column and DW4 the previous
// row. The code is masked to 4 bits, so a cell holding a value other than 0/1
// can never index outside wolf. Cells outside the universe of ngp are not
// touched. Uses the fastest step this processor supports (see StepKernel).
void Itera_Rule(const Gen* vgp, Gen* ngp);

// Copies the edges of the universe held in rows 1..DV, columns 1..DH into the
// ring around it (rows 0 and DV+1, columns 0 and DH+1), for a wrap-around
// neighbourhood. Not used by the program's runs. Does nothing for a size
// below 0 or above 158, whose ring would not fit the grid.
void CollegaBordi(Gen* gp);

// Lays start configuration gen_type (1..7, see MenuStart) into the grid and
// shows its label through start_display_hook. A type outside 1..7 does
// nothing. "A random \"1\"" on a universe of one row (or one column) uses
// row 0 (column 0); both draws are still made.
void Start_Gen(int16_t gen_type, Gen* gp);

// One random draw r = rand() % 10000; 1 if r < p * 10000 (double precision).
uint8_t SWProb(float p);
// The comparison of SWProb for a given draw r (0..9999).
uint8_t SWProbOf(int32_t r, float p);

// An exact density p (0 to 1) over the universe area, for callers that need
// one (the menu's densities, above, keep their draw): one 64-bit draw a cell,
// row by row, from a SplitMix64 generator whose state starts at seed; a cell
// is live when the draw's top 53 bits u satisfy u < p * 2^53, so the chance
// of a live cell is p to within 2^-53. Uses neither rand() nor its state,
// and shows no label.
void LayDensity(double p, uint64_t seed, Gen* gp);
// The comparison of LayDensity for one 64-bit draw.
uint8_t DensityDrawOf(uint64_t draw, double p);

// The program's own random generator, the same sequence for a seed on every
// platform and compiler. A 32-bit linear congruential generator:
//   state = state * 1103515245 + 12345   (mod 2^32, unsigned 32-bit)
//   rand() = (state >> 16) & 0x7FFF      (0 .. 32767)
// srand(seed) sets state = seed; before any srand the state is 1.
// For seed 1 the first draws are 16838, 5758, 10113, 17515, 31051.
constexpr int kRandMax = 32767;
int rand();
void srand(uint32_t seed);

// The ways of computing a generation step. All give identical results.
enum class StepKernel {
  kReference,  // the literal double loop over the interior, cell by cell
  kPortable,   // row-pointer scalar loop, for any processor
  kSsse3,      // 16 cells at a time with SSSE3 byte shuffles (x86 only)
  kAvx2,       // 32 cells at a time with AVX2 byte shuffles (x86 only)
  kWasmSimd,   // 16 cells at a time with WebAssembly SIMD swizzles (browser builds only)
};
// Whether a kernel can run on this processor (kReference and kPortable: always).
bool StepKernelAvailable(StepKernel k);
// The kernel Itera_Rule uses (the fastest available).
StepKernel StepKernelInUse();
// One step with a chosen kernel (it must be available); same contract as Itera_Rule.
void Itera_Rule_with(StepKernel k, const Gen* vgp, Gen* ngp);

// Display hooks, set by the desktop. Null: nothing is shown.
// Called at the end of every Gen_wbit with the number as given and the table just built.
extern void (*rule_display_hook)(int32_t wnum, const int16_t* w_bit);
// Called by Start_Gen with the label of the start type being laid.
extern void (*start_display_hook)(const char* label);

}  // namespace zelca
