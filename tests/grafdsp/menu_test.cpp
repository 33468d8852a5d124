// The pop-up option menu, the screen saves and the mouse wait.
#include <string>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "platform/graphics.h"
#include "platform/runtime.h"
#include "temp_dir.h"
#include "toolkit_support.h"

namespace zelca::test {
namespace {

using Menu = Toolkit;

const char* const kItems[] = {"Item 1", "Item 2", "Item 3", "Item 4", "Item 5", "Item 6", "Item 7"};

// The screen a closed menu should leave: the pattern it covered, and the
// help bar with its default text.
Snapshot after_menu() {
  fill_pattern();
  BarraHelp("");
  const Snapshot s = snap();
  fill_pattern();
  return s;
}

// Colour-3 pixels down column x between rows y1 and y2, and the first of them.
int column_count(const Image& image, int x, int y1, int y2, int colour, int* first) {
  int n = 0;
  *first = -1;
  for (int y = y1; y <= y2; ++y) {
    if (index_at(image, x, y) == colour) {
      if (*first < 0) *first = y;
      ++n;
    }
  }
  return n;
}

TEST_F(Menu, MaskGeometryOfSevenItemsAt305) {
  Open();
  fill_screen(9);
  MenuMask(100, 305, 120, kItems, 7);
  const Snapshot shown = snap();
  EXPECT_EQ(px(100, 305), 1);  // raised panel spanning rows 305 to 426
  EXPECT_EQ(px(220, 426), 3);
  EXPECT_EQ(px(150, 304), 9);
  EXPECT_EQ(px(150, 427), 9);
  EXPECT_EQ(px(101, 306), 1);  // inner bevel
  EXPECT_EQ(px(219, 425), 3);
  // Item 5's text in colour 0 at (110, 375).
  fill_screen(2);
  setcolor(0);
  outtextxy(110, 375, "Item 5");
  const Snapshot ref = snap();
  int zeros = 0;
  for (int y = 368; y <= 385; ++y)
    for (int x = 102; x <= 218; ++x) {
      EXPECT_EQ(shown.at(x, y) == 0, ref.at(x, y) == 0) << x << "," << y;
      zeros += ref.at(x, y) == 0;
    }
  EXPECT_GT(zeros, 0);
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Menu, HighlightFrameOfItem5CoversItsBand) {
  const ScopedTempDir dir;
  const std::string shot = dir.file("band.png");
  Open("move 160 300\nwait 5 ms\nmove 160 378\nwait 30 ms\nscreenshot " + shot +
       "\ndown right\nwait 20 ms\nup right\nwait 20 ms\nmove 161 378\nwait 50 ms\n");
  fill_pattern();
  void* slot = nullptr;
  EXPECT_EQ(GetItemOpts(100, 305, 120, kItems, 7, &slot), 0);
  const Image image = read_png(shot);
  ASSERT_GT(image.width, 0);
  int first = 0;
  // The sunken frame's left edge runs from row 371 down to row 384; its
  // bottom row 385 is drawn in colour 1.
  EXPECT_EQ(column_count(image, 106, 307, 424, 3, &first), 14);
  EXPECT_EQ(first, 371);
  EXPECT_EQ(index_at(image, 150, 385), 1);
  EXPECT_EQ(index_at(image, 214, 371), 3);
  EXPECT_EQ(index_at(image, 214, 385), 1);
}

struct MenuCase {
  const char* what;
  int start_y;         // where the pointer moves once the menu waits
  const char* action;  // what the user then does
  int result;
  int frame_item;  // the item whose frame shows before the action, 0: none
};

// While the pointer rests in the current item's band the menu waits for the
// mouse; a click there ends the menu with its release, with or without a
// movement of the mouse after it.
//
// A menu of 7 items at (100, 100), 120 wide: item k's band is rows
// 96 + 14k to 110 + 14k, the pointer rows 95 + 14k to 109 + 14k.
TEST_F(Menu, GetItemOptsOutcomes) {
  const MenuCase cases[] = {
      {"left click on item 3", 145, "down left\nwait 20 ms\nup left\nwait 20 ms\nmove 161 145\n", 3, 3},
      // Row 138 ends item 2's band and starts item 3's: the pointer there
      // belongs to item 3.
      {"on the row items 2 and 3 share", 138, "down left\nwait 20 ms\nup left\nwait 20 ms\nmove 161 138\n", 3, 3},
      {"right release cancels", 145, "down right\nwait 20 ms\nup right\nwait 20 ms\nmove 161 145\n", 0, 3},
      {"left click on item 3, the mouse kept still", 145, "down left\nwait 20 ms\nup left\n", 3, 3},
      {"a click of no length, the mouse kept still", 145, "click left\n", 3, 3},
      {"right click, the mouse kept still", 145, "down right\nwait 20 ms\nup right\n", 0, 3},
      {"leaving the area cancels", 145, "move 400 400\n", 0, 3},
      {"resting above the first item", 90, "down left\nwait 20 ms\nup left\n", 1, 0},
      {"resting below the last item", 215, "down left\nwait 20 ms\nup left\n", 7, 0},
      {"left of the menu in the band", 117, "move 95 117\n", 0, 1},
      {"right of the menu in the band", 117, "move 240 117\n", 0, 1},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedTempDir dir;
    const std::string shot = dir.file("menu.png");
    Open("move 160 85\nwait 5 ms\nmove 160 " + std::to_string(c.start_y) + "\nwait 30 ms\nscreenshot " + shot + "\n" +
         c.action + "wait 50 ms\n");
    const Snapshot expected = after_menu();
    void* slot = &slot;
    EXPECT_EQ(GetItemOpts(100, 100, 120, kItems, 7, &slot), c.result);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(differences(snap(), expected, 0, 0, 639, 479), 0);
    EXPECT_EQ(cursor(), 0);
    const Image image = read_png(shot);
    ASSERT_GT(image.width, 0);
    int first = 0;
    const int n = column_count(image, 106, 102, 219, 3, &first);
    if (c.frame_item == 0) {
      EXPECT_EQ(n, 0);
    } else {
      EXPECT_EQ(n, 14);
      EXPECT_EQ(first, 96 + 14 * c.frame_item);
    }
    platform::stop();
  }
}

// A click on the current item with the mouse kept still ends the menu,
// wherever in the menu's pass the release reaches the driver.
TEST_F(Menu, StillClickOnTheCurrentItemEndsTheMenuAtAnyMoment) {
  for (int shift = 0; shift < 24; ++shift) {
    SCOPED_TRACE(shift);
    Open("move 160 85\nwait 5 ms\nmove 160 145\nwait 30 ms\nwait " + std::to_string(shift) +
         " polls\ndown left\nwait 20 ms\nup left\nwait 50 ms\n");
    void* slot = nullptr;
    int8_t result = -1;
    try {
      result = GetItemOpts(100, 100, 120, kItems, 7, &slot);
    } catch (const platform::QuitRequest&) {
      // The script ended while the menu still waited for the mouse to move.
    }
    EXPECT_EQ(result, 3);
    platform::stop();
  }
}

TEST_F(Menu, AReleaseBeforeTheMenuOpenedNeitherChoosesNorCancels) {
  // A click ends before the menu opens and its release is never asked for,
  // like the click that stopped a run or ended a dialog. The menu stays open
  // while the pointer moves to item 6, and the next click chooses it.
  for (const char* button : {"left", "right"}) {
    SCOPED_TRACE(button);
    const std::string b = button;
    Open("move 160 110\ndown " + b + "\nwait 20 ms\nup " + b +
         "\nwait 30 ms\nmove 160 180\nwait 50 ms\nclick left\nwait 50 ms\n");
    while (IN_MOUSE(0, 0, 1024, 800, 1) == -1) {}
    while (IN_MOUSE(0, 0, 1024, 800, 1) != -1) {}
    const Snapshot expected = after_menu();
    void* slot = nullptr;
    EXPECT_EQ(GetItemOpts(100, 100, 120, kItems, 7, &slot), 6);
    EXPECT_EQ(differences(snap(), expected, 0, 0, 639, 479), 0);
    platform::stop();
  }
}

TEST_F(Menu, MenuPastTheLeftEdgeRestoresTheScreenExactly) {
  const ScopedTempDir dir;
  const std::string shot = dir.file("left.png");
  Open("move 40 85\nwait 5 ms\nmove 40 130\nwait 30 ms\nscreenshot " + shot +
       "\ndown left\nwait 20 ms\nup left\nwait 20 ms\nmove 41 130\nwait 50 ms\n");
  const Snapshot expected = after_menu();
  void* slot = nullptr;
  EXPECT_EQ(GetItemOpts(-21, 100, 120, kItems, 7, &slot), 2);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(differences(snap(), expected, 0, 0, 639, 479), 0);
  const Image image = read_png(shot);
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(index_at(image, 0, 150), 2);   // the menu's face, clipped at x = 0
  EXPECT_EQ(index_at(image, 99, 150), 3);  // its right edge at x = 99
}

void* no_block(std::size_t) { return nullptr; }

// A heap with nothing left while it lives.
struct EmptyHeap {
  EmptyHeap() : previous(SetBlockAllocator(&no_block)) {}
  ~EmptyHeap() { SetBlockAllocator(previous); }
  EmptyHeap(const EmptyHeap&) = delete;
  EmptyHeap& operator=(const EmptyHeap&) = delete;
  BlockAllocator previous;
};

TEST_F(Menu, MenuStillAnswersWhenTheHeapHasNothingLeft) {
  Open(
      "move 160 85\nwait 5 ms\nmove 160 145\nwait 30 ms\ndown left\nwait 20 ms\nup left\nwait 20 ms\n"
      "move 161 145\nwait 50 ms\n");
  fill_pattern();
  void* slot = &slot;
  int8_t result = -1;
  {
    const EmptyHeap empty;
    result = GetItemOpts(100, 100, 120, kItems, 7, &slot);
  }
  EXPECT_EQ(result, 3);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Menu, SaveAndRestoreWithSwappedCorners) {
  Open();
  // Whole save: the rectangle (20, 10)-(100, 50) comes back at (20, 10).
  fill_pattern();
  const Snapshot pattern = snap();
  void* slots[4] = {nullptr, nullptr, nullptr, nullptr};
  SalvaBox(100, 50, 20, 10, 2, slots);
  ASSERT_NE(slots[0], nullptr);
  fill_screen(0);
  TornaBox(100, 50, 20, 10, 2, slots);
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_EQ(differences(snap(), pattern, 20, 10, 100, 50), 0);
  EXPECT_EQ(px(19, 30), 0);
  EXPECT_EQ(px(101, 30), 0);
  EXPECT_EQ(px(50, 9), 0);
  EXPECT_EQ(px(50, 51), 0);
  EXPECT_EQ(cursor(), 0);

  // Outline save: rows 10 and 50, columns 20 and 100; the inside is left alone.
  fill_pattern();
  SalvaBox(100, 50, 20, 10, 1, slots);
  for (void* s : slots) ASSERT_NE(s, nullptr);
  fill_screen(0);
  TornaBox(100, 50, 20, 10, 1, slots);
  for (void* s : slots) EXPECT_EQ(s, nullptr);
  const Snapshot back = snap();
  EXPECT_EQ(differences(back, pattern, 20, 10, 100, 10), 0);
  EXPECT_EQ(differences(back, pattern, 20, 50, 100, 50), 0);
  EXPECT_EQ(differences(back, pattern, 20, 10, 20, 50), 0);
  EXPECT_EQ(differences(back, pattern, 100, 10, 100, 50), 0);
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool edge = (x >= 20 && x <= 100 && (y == 10 || y == 50)) || (y >= 10 && y <= 50 && (x == 20 || x == 100));
      if (!edge) (x > 20 && x < 100 && y > 10 && y < 50 ? inside : outside) += back.at(x, y) != 0;
    }
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Menu, SavesThatCannotBeHadCopyNothing) {
  Open();
  void* slots[4] = {&slots, &slots, &slots, &slots};
  // The whole screen does not fit in one image.
  fill_pattern();
  SalvaBox(0, 0, 639, 479, 2, slots);
  EXPECT_EQ(slots[0], nullptr);
  fill_screen(9);
  TornaBox(0, 0, 639, 479, 2, slots);
  int changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) changed += px(x, y) != 9;
  EXPECT_EQ(changed, 0);

  // No heap block for any of the four edges.
  fill_pattern();
  {
    const EmptyHeap empty;
    SalvaBox(20, 10, 100, 50, 1, slots);
  }
  for (void* s : slots) EXPECT_EQ(s, nullptr);
  fill_screen(9);
  TornaBox(20, 10, 100, 50, 1, slots);
  changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) changed += px(x, y) != 9;
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Menu, PartlyOffScreenWholeSaveComesBackClipped) {
  Open();
  fill_pattern();
  const Snapshot pattern = snap();
  void* slot = nullptr;
  SalvaBox(-30, -20, 50, 40, 2, &slot);
  fill_screen(0);
  TornaBox(-30, -20, 999, 999, 2, &slot);
  EXPECT_EQ(differences(snap(), pattern, 0, 0, 50, 40), 0);
  EXPECT_EQ(px(51, 20), 0);
  EXPECT_EQ(px(20, 41), 0);
}

TEST(SwapValues, ExchangesTwoIntegers) {
  int16_t a = -7, b = 32767;
  Swap(&a, &b);
  EXPECT_EQ(a, 32767);
  EXPECT_EQ(b, -7);
}

struct WaitCase {
  const char* what;
  const char* script;
  int hold;  // the IN_MOUSE state to reach before the wait starts, or -2
  bool returns;
};

TEST_F(Menu, WaitMouseReturnsOnMotionOrOneButtonOnly) {
  const WaitCase cases[] = {
      {"still, no button", "move 50 50\nwait 50 ms\n", -2, false},
      {"moved", "move 50 50\nwait 10 ms\nmove 51 50\nwait 50 ms\n", -2, true},
      {"left button", "move 50 50\nwait 10 ms\ndown left\nwait 50 ms\n", -2, true},
      {"right button", "move 50 50\nwait 10 ms\ndown right\nwait 50 ms\n", -2, true},
      {"both held, still", "move 50 50\ndown left\nwait 20 ms\ndown right\nwait 100 ms\n", 2, false},
      {"both held, then right let go",
       "move 50 50\ndown left\nwait 20 ms\ndown right\nwait 30 ms\nup right\nwait 100 ms\n", 2, true},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.script);
    if (c.hold != -2) {
      while (IN_MOUSE(0, 0, 1024, 800, 1) != c.hold) {}
    } else {
      while (MOUSEPOS().x != 50) {}
    }
    if (c.returns) {
      EXPECT_NO_THROW(WAIT_MOUSE());
    } else {
      EXPECT_THROW(WAIT_MOUSE(), platform::QuitRequest);
    }
    platform::stop();
  }
}

}  // namespace
}  // namespace zelca::test
