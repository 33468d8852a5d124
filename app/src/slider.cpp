// The rule slider: the knob for the rule in force, and the drag dialog that
// picks a rule with the pointer.
#include "app.h"
#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"

namespace zelca {

namespace {

constexpr int bl = 66;   // x of the knob's left edge for rule 0
constexpr int ls = 253;  // the knob's travel in pixels
constexpr int sl = 15;   // the knob spans x to x + 15
constexpr int br = 272;  // the track's width, from x 64

void Track() { Cornice(64, 405, 64 + br, 430, 4); }

void Knob(int x) { Cornice(static_cast<int16_t>(x), 408, static_cast<int16_t>(x + sl), 428, 1); }

// The rule under the pointer: max * (px - 66) / 253, unsigned and truncating.
int32_t RuleAt(int px) {
  const uint32_t offset = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(px - bl)));
  return static_cast<int32_t>((max * offset) / static_cast<uint32_t>(ls));
}

}  // namespace

void PSlide(int32_t wn) {
  Track();
  const uint32_t offset = static_cast<uint32_t>(ls * wn) / max;
  Knob(bl + static_cast<int>(offset));
}

int32_t GetSlide(int32_t wn) {
  const uint32_t oldwn = static_cast<uint32_t>(wn);
  int8_t ext = -1;
  int16_t fwb[16];
  BarraHelp("Left Click <- Confirm, Right Click -> Abort");
  Track();
  MOUSE_LIMITS(bl, 405, bl + br - sl - 4, 430);
  int px = MOUSEPOS().x;
  Knob(px);
  int32_t rule = RuleAt(px);
  Gen_wbit(rule, fwb);
  WAIT_MOUSE();
  while (ext == -1) {
    Track();
    px = MOUSEPOS().x;
    rule = RuleAt(px);
    MOUSECURSOR(0);
    Knob(px);
    Gen_wbit(rule, fwb);
    MOUSECURSOR(1);
    WAIT_MOUSE();
    ext = static_cast<int8_t>(IN_MOUSE(0, 0, 640, 480, 1));
  }
  const int32_t result = ext == 1 ? static_cast<int32_t>(oldwn) : rule;
  WaitButtonsUp();
  return result;
}

void WaitButtonsUp() {
  while (IN_MOUSE(0, 0, 1024, 800, 1) != -1) {}
}

}  // namespace zelca
