#pragma once
// The mouse driver behind interrupt 0x33. The runtime applies host input to
// it (position, button changes); the program queries it with int86.
#include <cstdint>

#include "platform/backend.h"
#include "platform/regs.h"

namespace zelca::platform {

struct MouseState {
  int x = 320, y = 240;
  int min_x = 0, max_x = 639, min_y = 0, max_y = 479;
  unsigned buttons = 0;  // bit 0 left, 1 right, 2 middle
  int cursor = -1;       // visible at 0; show counts up to 0, hide down
  uint16_t presses[3] = {0, 0, 0};
  uint16_t releases[3] = {0, 0, 0};
  int press_x[3] = {0, 0, 0}, press_y[3] = {0, 0, 0};
  int release_x[3] = {0, 0, 0}, release_y[3] = {0, 0, 0};
  int ratio_x = 8, ratio_y = 16;  // mickeys per 8 pixels; stored only
};

extern MouseState g_mouse;

// Driver entry: in and out may be the same block.
void mouse_driver(const REGS& in, REGS& out);

// Back to the state at power-on (stop/start between sessions).
void mouse_power_on();
// Reset (function 0) without the register interface: everything but the
// buttons, which are held or not as the hand holds them.
void mouse_reset();

// Applying host input.
void mouse_move_to(int x, int y);  // clamped into the range
void mouse_button(uint8_t button, bool down);

PointerView mouse_pointer_view();

}  // namespace zelca::platform
