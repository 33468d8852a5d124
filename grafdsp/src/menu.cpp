// The pop-up option menu and the screen saves it stands on: the menu saves
// the rectangle it will cover, draws itself, lets a sunken frame follow the
// pointer from item to item, and puts the covered rectangle back.
#include <cstdlib>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"

namespace zelca {

namespace {

void* heap_block(std::size_t size) { return std::malloc(size); }

BlockAllocator g_allocate = &heap_block;

// Saves one part of the screen into a fresh block. A part that the graphics
// library cannot size in one block, or a block the heap cannot supply,
// leaves the slot empty: nothing is copied, and the restore skips it.
void save_part(int x1, int y1, int x2, int y2, void** slot) {
  const unsigned size = imagesize(x1, y1, x2, y2);
  *slot = size != 0 ? g_allocate(size) : nullptr;
  if (*slot != nullptr) getimage(x1, y1, x2, y2, *slot);
}

void restore_part(int x, int y, void** slot) {
  if (*slot != nullptr) putimage(x, y, *slot, 0);
}

void release_part(void** slot) {
  std::free(*slot);
  *slot = nullptr;
}

void order_corners(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  if (!(x2 > x1)) Swap(&x1, &x2);
  if (!(y2 > y1)) Swap(&y1, &y2);
}

// WAIT_MOUSE's test, in its order: the pointer has left (x0, y0), or the
// left or the right button alone is held.
bool moved_or_one_button(pointtype p0) {
  if (MOUSEPOS().x != p0.x) return true;
  if (MOUSEPOS().y != p0.y) return true;
  if (IN_MOUSE(0, 0, 1024, 800, 1) == 0) return true;
  return IN_MOUSE(0, 0, 1024, 800, 1) == 1;
}

// The menu's wait while the pointer rests on the current item: like
// WAIT_MOUSE it ends when the mouse moves or one button alone is held, and it
// also ends when a button has been let go. A click made without moving the
// mouse ends with its release in this wait; without the last two tests the
// menu would notice that click only once the mouse moved again. The release
// is handed back, since asking for it cleared the driver's count.
void wait_on_item(bool* left_released, bool* right_released) {
  const pointtype p0 = MOUSEPOS();
  for (;;) {
    if (moved_or_one_button(p0)) return;
    if (MOUSE_RELEASED(0)) {
      *left_released = true;
      return;
    }
    if (MOUSE_RELEASED(1)) {
      *right_released = true;
      return;
    }
  }
}

}  // namespace

BlockAllocator SetBlockAllocator(BlockAllocator allocator) {
  const BlockAllocator previous = g_allocate;
  g_allocate = allocator != nullptr ? allocator : &heap_block;
  return previous;
}

void Swap(int16_t* val1, int16_t* val2) {
  const int16_t t = *val1;
  *val1 = *val2;
  *val2 = t;
}

void SalvaBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t tipo, void** buf) {
  order_corners(x1, y1, x2, y2);
  MOUSECURSOR(0);
  if (tipo == 1) {
    // Sizes and blocks first, then the copies, each in the order top,
    // right, bottom, left.
    const unsigned sizes[4] = {imagesize(x1, y1, x2, y1), imagesize(x2, y1, x2, y2), imagesize(x1, y2, x2, y2),
                               imagesize(x1, y1, x1, y2)};
    for (int k = 0; k < 4; ++k) buf[k] = sizes[k] != 0 ? g_allocate(sizes[k]) : nullptr;
    if (buf[0] != nullptr) getimage(x1, y1, x2, y1, buf[0]);
    if (buf[1] != nullptr) getimage(x2, y1, x2, y2, buf[1]);
    if (buf[2] != nullptr) getimage(x1, y2, x2, y2, buf[2]);
    if (buf[3] != nullptr) getimage(x1, y1, x1, y2, buf[3]);
  } else {
    save_part(x1, y1, x2, y2, &buf[0]);
  }
  MOUSECURSOR(1);
}

void TornaBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t tipo, void** buf) {
  order_corners(x1, y1, x2, y2);
  MOUSECURSOR(0);
  if (tipo == 1) {
    restore_part(x1, y1, &buf[0]);
    restore_part(x2, y1, &buf[1]);
    restore_part(x1, y2, &buf[2]);
    restore_part(x1, y1, &buf[3]);
    for (int k = 0; k < 4; ++k) release_part(&buf[k]);
  } else {
    restore_part(x1, y1, &buf[0]);
    release_part(&buf[0]);
  }
  MOUSECURSOR(1);
}

void MenuMask(int16_t xini, int16_t yini, int16_t large, const char* const* MenuOpts, int8_t dim) {
  MOUSECURSOR(0);
  const int16_t bottom = static_cast<int16_t>(yini + 14 * dim + 23);
  Cornice(xini, yini, static_cast<int16_t>(xini + large), bottom, 2);
  Cornice(static_cast<int16_t>(xini + 1), static_cast<int16_t>(yini + 1), static_cast<int16_t>(xini + large - 1),
          static_cast<int16_t>(bottom - 1), 1);
  for (int i = 1; i <= dim; ++i) {
    GText(static_cast<int16_t>(xini + 10), static_cast<int16_t>(yini + 14 * i), 0, MenuOpts[i - 1]);
  }
  MOUSECURSOR(1);
}

void WAIT_MOUSE() {
  const pointtype p0 = MOUSEPOS();
  while (!moved_or_one_button(p0)) {}
}

int8_t GetItemOpts(int16_t x1, int16_t y1, int16_t amp, const char* const* MenuOpts, int8_t size_vett, void** buf) {
  const int16_t y2 = static_cast<int16_t>(y1 + 14 * size_vett + 23);
  const int16_t xr = static_cast<int16_t>(x1 + amp);
  int16_t item = 1;
  bool chosen = false;
  bool left_released = false;
  bool right_released = false;

  // Only releases made while the menu is open count: a click that stopped a
  // run or ended a dialog before it must not choose or cancel here.
  MOUSE_RELEASED(0);
  MOUSE_RELEASED(1);
  SalvaBox(x1, y1, xr, y2, 2, buf);
  MenuMask(x1, y1, amp, MenuOpts, size_vett);
  WAIT_MOUSE();
  for (;;) {
    const int16_t ys = static_cast<int16_t>(y1 + 14 * item - 4);
    const int16_t yf = static_cast<int16_t>(y1 + 14 * item + 10);
    if (MOUSE_IN_BOX(x1, ys, xr, yf, 1)) {
      Cornice(static_cast<int16_t>(x1 + 6), ys, static_cast<int16_t>(xr - 6), yf, 3);
      wait_on_item(&left_released, &right_released);
    } else {
      // Erase the frame and move one item towards the pointer.
      setcolor(2);
      MOUSECURSOR(0);
      rectangle(x1 + 6, ys, xr - 6, yf);
      MOUSECURSOR(1);
      if (MOUSEPOS().y >= yf) ++item;
      if (MOUSEPOS().y <= ys) --item;
    }
    if (item < 1) item = 1;
    if (item > size_vett) item = size_vett;
    if (left_released || MOUSE_RELEASED(0)) {
      chosen = true;
      break;
    }
    if (right_released || MOUSE_RELEASED(1)) break;
    if (!MOUSE_IN_BOX(x1, y1 - 17, xr, y2, 1)) break;
  }
  const int8_t result = chosen ? static_cast<int8_t>(item) : 0;
  TornaBox(x1, y1, 999, 999, 2, buf);
  BarraHelp("");
  return result;
}

}  // namespace zelca
