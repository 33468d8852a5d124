#include "mouse_driver.h"

#include <algorithm>
#include <utility>

#include "input_queue.h"
#include "runtime_internal.h"

namespace zelca::platform {

MouseState g_mouse;

namespace {

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void clamp_pointer() {
  g_mouse.x = clampi(g_mouse.x, g_mouse.min_x, g_mouse.max_x);
  g_mouse.y = clampi(g_mouse.y, g_mouse.min_y, g_mouse.max_y);
}

// The driver's registers are 16-bit; coordinates are read as signed.
int sreg(uint16_t r) { return static_cast<int16_t>(r); }
uint16_t ureg(int v) { return static_cast<uint16_t>(v); }

}  // namespace

void mouse_power_on() { g_mouse = MouseState{}; }

void mouse_reset() {
  MouseState reset;
  reset.buttons = g_mouse.buttons;
  g_mouse = reset;
}

void mouse_move_to(int x, int y) {
  g_mouse.x = x;
  g_mouse.y = y;
  clamp_pointer();
  // Held back by the range: the host's pointer would go on beyond it, and
  // moving back would do nothing until it had travelled all the way back.
  // A driver counts motion, not places, so the host pointer comes to the
  // clamped place. A motion the range admits (always, with the whole
  // screen's range) leaves the host pointer free to leave the window.
  if ((g_mouse.x != x || g_mouse.y != y) && rt::screen_open()) rt::backend()->confine_pointer(g_mouse.x, g_mouse.y);
}

void mouse_button(uint8_t button, bool down) {
  if (button > 2) return;
  const unsigned bit = 1u << button;
  const bool is_down = (g_mouse.buttons & bit) != 0;
  if (is_down == down) return;  // no change: nothing to count
  if (down) {
    g_mouse.buttons |= bit;
    ++g_mouse.presses[button];
    g_mouse.press_x[button] = g_mouse.x;
    g_mouse.press_y[button] = g_mouse.y;
  } else {
    g_mouse.buttons &= ~bit;
    ++g_mouse.releases[button];
    g_mouse.release_x[button] = g_mouse.x;
    g_mouse.release_y[button] = g_mouse.y;
  }
}

PointerView mouse_pointer_view() {
  PointerView v;
  v.visible = g_mouse.cursor == 0;
  v.x = g_mouse.x;
  v.y = g_mouse.y;
  return v;
}

PointerView pointer_view() { return mouse_pointer_view(); }

PointerRange pointer_range() {
  PointerRange r;
  r.min_x = clampi(g_mouse.min_x, 0, Screen::kWidth - 1);
  r.max_x = clampi(g_mouse.max_x, 0, Screen::kWidth - 1);
  r.min_y = clampi(g_mouse.min_y, 0, Screen::kHeight - 1);
  r.max_y = clampi(g_mouse.max_y, 0, Screen::kHeight - 1);
  return r;
}

void mouse_driver(const REGS& in, REGS& out) {
  const REGS r = in;  // in and out may alias
  out = r;
  switch (r.x.ax) {
    case 0:  // reset and status
      mouse_reset();
      out.x.ax = 0xFFFF;
      out.x.bx = rt::no_mouse() ? 0 : 3;
      break;
    case 1:  // show the cursor
      if (g_mouse.cursor < 0) ++g_mouse.cursor;
      break;
    case 2:  // hide the cursor
      --g_mouse.cursor;
      break;
    case 3:  // position and button status
      out.x.bx = static_cast<uint16_t>(g_mouse.buttons);
      out.x.cx = ureg(g_mouse.x);
      out.x.dx = ureg(g_mouse.y);
      input::note_state_report();
      break;
    case 4:  // set the cursor position
      g_mouse.x = sreg(r.x.cx);
      g_mouse.y = sreg(r.x.dx);
      clamp_pointer();
      rt::drop_queued_motion();
      if (rt::screen_open()) rt::backend()->warp_pointer(g_mouse.x, g_mouse.y);
      break;
    case 5:    // button press information
    case 6: {  // button release information
      const uint16_t b = r.x.bx;
      if (b > 2) {
        out.x.bx = 0;
        break;
      }
      const bool press = r.x.ax == 5;
      uint16_t& count = press ? g_mouse.presses[b] : g_mouse.releases[b];
      out.x.bx = count;
      count = 0;
      out.x.cx = ureg(press ? g_mouse.press_x[b] : g_mouse.release_x[b]);
      out.x.dx = ureg(press ? g_mouse.press_y[b] : g_mouse.release_y[b]);
      break;
    }
    case 7:    // set the horizontal range
    case 8: {  // set the vertical range
      int lo = sreg(r.x.cx), hi = sreg(r.x.dx);
      if (lo > hi) std::swap(lo, hi);
      if (r.x.ax == 7) {
        g_mouse.min_x = lo;
        g_mouse.max_x = hi;
      } else {
        g_mouse.min_y = lo;
        g_mouse.max_y = hi;
      }
      clamp_pointer();
      break;
    }
    case 15:  // set the mickey to pixel ratio
      g_mouse.ratio_x = sreg(r.x.cx);
      g_mouse.ratio_y = sreg(r.x.dx);
      break;
    default: break;
  }
}

}  // namespace zelca::platform
