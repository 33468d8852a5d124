// Push buttons: a raised panel sized from its label inside a black outline,
// drawn in the normal or the dimmed look, pressed while the left button is
// held over it, and chosen from a table by a completed click.
#include <cstring>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"

namespace zelca {

namespace {

// The label has 16 pixels of face on either side.
int16_t button_width(const char* label) { return static_cast<int16_t>((std::strlen(label) + 4) * 8); }

void draw_face(int16_t x, int16_t y, int16_t w, const char* label, bool pressed) {
  const int16_t xw = static_cast<int16_t>(x + w);
  if (pressed) {
    Cornice(x, y, xw, static_cast<int16_t>(y + 26), 4);
    Cornice(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), static_cast<int16_t>(xw - 1),
            static_cast<int16_t>(y + 25), 3);
    GText(static_cast<int16_t>(x + 17), static_cast<int16_t>(y + 11), 3, label);
  } else {
    Cornice(x, y, xw, static_cast<int16_t>(y + 26), 2);
    Cornice(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), static_cast<int16_t>(xw - 1),
            static_cast<int16_t>(y + 25), 1);
    GText(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 10), 1, label);
  }
}

// The face after a press: raised again with the shadowed label, the inner
// bevel not redrawn. The raised panel's fill covers the sunken bevel, so the
// button shows a flat ring of colour 2 inside its edge until it is drawn
// anew.
void draw_released_face(int16_t x, int16_t y, int16_t w, const char* label) {
  Cornice(x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + 26), 2);
  GText(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 10), 1, label);
}

}  // namespace

int16_t GENbutton(int16_t x, int16_t y, const char* MSG, int8_t Tipo) {
  const int16_t w = button_width(MSG);
  int16_t result = -1;
  if (Tipo == 101) {
    MOUSECURSOR(0);
    setcolor(0);
    rectangle(x - 1, y - 1, x + w + 1, y + 27);
    rectangle(x - 2, y - 2, x + w + 2, y + 28);
    MOUSECURSOR(1);
    draw_face(x, y, w, MSG, false);
  } else if (Tipo == 103) {
    if (!MOUSE_IN_BOX(x, y, x + w, y + 25, 1)) return -1;
    draw_face(x, y, w, MSG, true);
    while (!MOUSE_RELEASED(0)) {}
    if (MOUSE_IN_BOX(x, y, x + w, y + 25, 1)) result = 1;
    draw_released_face(x, y, w, MSG);
  } else {
    MOUSECURSOR(0);
    setcolor(0);
    rectangle(x - 1, y - 1, x + w + 1, y + 27);
    setcolor(2);
    rectangle(x - 2, y - 2, x + w + 2, y + 28);
    MOUSECURSOR(1);
    const int16_t xw = static_cast<int16_t>(x + w);
    Cornice(x, y, xw, static_cast<int16_t>(y + 26), 2);
    Cornice(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), static_cast<int16_t>(xw - 1),
            static_cast<int16_t>(y + 25), 1);
    GText(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 10), 3, MSG);
  }
  return result;
}

int8_t SELECTbutton(const Gitem* G, int8_t dim) {
  for (;;) {
    // Wait for the left button alone, anywhere on the screen.
    while (IN_MOUSE(0, 0, 1024, 800, 1) != 0) {}
    // Only the release of this press counts.
    MOUSE_RELEASED(0);
    const pointtype m = MOUSEPOS();
    for (int i = 0; i < dim; ++i) {
      const int w = button_width(G[i].Gi);
      if (G[i].y <= m.y && m.y <= G[i].y + 30 && G[i].x <= m.x && m.x <= G[i].x + w) {
        if (GENbutton(G[i].x, G[i].y, G[i].Gi, 103) == 1) return static_cast<int8_t>(i + 1);
        break;  // the first button whose rectangle holds the press takes it
      }
    }
  }
}

namespace {

void draw_ok_face(int16_t x, int16_t y, bool pressed) {
  if (pressed) {
    Cornice(x, y, static_cast<int16_t>(x + 70), static_cast<int16_t>(y + 30), 4);
    Cornice(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), static_cast<int16_t>(x + 69),
            static_cast<int16_t>(y + 29), 3);
    GText(static_cast<int16_t>(x + 29), static_cast<int16_t>(y + 12), 3, "Ok");
  } else {
    Cornice(x, y, static_cast<int16_t>(x + 70), static_cast<int16_t>(y + 30), 2);
    Cornice(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), static_cast<int16_t>(x + 69),
            static_cast<int16_t>(y + 29), 1);
    GText(static_cast<int16_t>(x + 28), static_cast<int16_t>(y + 11), 1, "Ok");
  }
}

}  // namespace

void OKbutton(int16_t x, int16_t y) {
  MOUSECURSOR(0);
  setcolor(0);
  rectangle(x - 1, y - 1, x + 71, y + 31);
  rectangle(x - 2, y - 2, x + 72, y + 32);
  MOUSECURSOR(1);
  draw_ok_face(x, y, false);
  // A right press made before the button was shown does not count.
  MOUSE_PRESSED(1);
  for (;;) {
    if (IN_MOUSE(x, y, x + 70, y + 30, 1) == 0) {
      MOUSE_RELEASED(0);
      draw_ok_face(x, y, true);
      while (!MOUSE_RELEASED(0)) {}
      draw_ok_face(x, y, false);
      if (MOUSE_IN_BOX(x, y, x + 70, y + 30, 1)) return;
    }
    if (MOUSE_PRESSED(1)) return;
  }
}

}  // namespace zelca
