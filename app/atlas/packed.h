#pragma once
// The atlas's own universe layout: one bit a cell, a row in four 64-bit
// lanes, and the generation step on it. Column h of a row is bit h / 4 of
// lane h % 4, so the left and right neighbours of a whole row are a rotation
// of the lanes and a one-bit shift of one lane. The step gives exactly the
// engine's Itera_Rule; it also counts the live cells of the new generation and
// folds its rows into a hash, for the cycle search.
#include <cstdint>

#include "engine/engine.h"

namespace zelca::atlas {

constexpr int kLanes = 4;
struct Row {
  uint64_t w[kLanes] = {0, 0, 0, 0};
  bool operator==(const Row&) const = default;
};
struct PackedGen {
  Row row[kGenSide];
};

// Packs / unpacks the universe rows x cols (at most 158 each; the other
// rows and bits are zero in a packed generation).
void Pack(const Gen& g, int rows, int cols, PackedGen* p);
void Unpack(const PackedGen& p, int rows, int cols, Gen* g);

// Bits of the interior columns 1 .. cols-2.
Row InteriorMask(int cols);

// The two halves of a rule as three-input truth tables over (left, right,
// above) in the bit order of vpternlog (left weight 4): the rule's entries
// for the codes 0..7 (the cell below dead) and 8..15 (below live).
struct RuleHalves {
  int dead_below;
  int live_below;
};
RuleHalves HalvesOf(uint16_t rule);

// What the step reports of the generation it made: its number of live cells
// and the two folds of its rows, lane by lane (x: the rows xor-ed; s: the sum
// of each row v rotated left by v mod 64, so that where a row lies counts),
// which HashOf turns into one number. Any order of the rows gives the same
// folds, so a kernel may take rows in pairs.
struct Fold {
  uint32_t live = 0;
  Row x;
  Row s;
};
uint64_t HashOf(const Fold& f);
// The fold of a generation as the step makes it, for generation 0.
Fold FoldOf(const PackedGen& p, int rows);

enum class PackedKernel {
  kPortable,      // plain 64-bit words, for any processor
  kAvx2,          // one row in a 256-bit vector; three-input functions built from AVX2 logic
  kAvx512,        // two rows in a 512-bit vector, a half of the rule one vpternlog (AVX-512F, BW, VL)
  kAvx512Popcnt,  // the same, live cells counted with vpopcntq (and AVX-512 VPOPCNTDQ)
};
const char* PackedKernelName(PackedKernel k);
bool PackedKernelAvailable(PackedKernel k);
// The fastest kernel this processor has.
PackedKernel PackedKernelInUse();

// One generation of rule on rows x (the columns in mask) from old into out;
// rows 0 and rows-1 of out become 0, the rows below stay as they are (0 in a
// packed generation). rows is 1..158.
Fold StepPacked(PackedKernel k, const PackedGen& old, PackedGen* out, int rows, const Row& mask,
                const RuleHalves& rule);

namespace detail {
Fold StepPortable(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule);
Fold StepAvx2(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule);
Fold StepAvx512(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule);
Fold StepAvx512Popcnt(const PackedGen& old, PackedGen* out, int rows, const Row& mask, const RuleHalves& rule);
}  // namespace detail

}  // namespace zelca::atlas
