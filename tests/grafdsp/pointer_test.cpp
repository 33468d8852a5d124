// The drawing operations hide the pointer and show it again in pairs, so a
// pointer that the caller has hidden stays hidden through them.
#include <functional>
#include <string>

#include "grafdsp/grafdsp.h"
#include "int1_3/mouse.h"
#include "toolkit_support.h"

namespace zelca::test {
namespace {

using Pointer = Toolkit;

const char* const kItems[] = {"One", "Two", "Three"};

TEST_F(Pointer, DrawingKeepsACallersHideCounted) {
  struct Case {
    const char* what;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"Cornice raised panel", [] { Cornice(10, 10, 60, 40, 2); }},
      {"Cornice sunken outline", [] { Cornice(10, 10, 60, 40, 3); }},
      {"GText shadowed", [] { GText(10, 10, 1, "Text"); }},
      {"GText plain", [] { GText(10, 10, 0, "Text"); }},
      {"BarraHelp default", [] { BarraHelp(""); }},
      {"BarraHelp text", [] { BarraHelp("Help"); }},
      {"Win with title bar", [] { Win(10, 10, 300, 200, 1, 1, 3, "Title", 2); }},
      {"Win without title bar", [] { Win(10, 10, 300, 30, 2, 0, 1, "Title", 0); }},
      {"NewColorMenu", [] { NewColorMenu(GrayMenu); }},
      {"GENbutton normal", [] { GENbutton(100, 100, "Button", 101); }},
      {"GENbutton dimmed", [] { GENbutton(100, 100, "Button", 102); }},
      {"GENbutton tracking away from the pointer", [] { GENbutton(400, 400, "Button", 103); }},
      {"MenuMask", [] { MenuMask(100, 100, 80, kItems, 3); }},
      {"whole save and restore",
       [] {
         void* slot = nullptr;
         SalvaBox(10, 10, 60, 40, 2, &slot);
         TornaBox(10, 10, 60, 40, 2, &slot);
       }},
      {"outline save and restore",
       [] {
         void* slots[4] = {nullptr, nullptr, nullptr, nullptr};
         SalvaBox(10, 10, 60, 40, 1, slots);
         TornaBox(10, 10, 60, 40, 1, slots);
       }},
      {"Interroga", [] { Interroga(100, 100); }},
      {"Esclama", [] { Esclama(100, 100); }},
  };
  Open("move 10 10\nwait 100 ms\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MOUSECURSOR(0);
    c.draw();
    EXPECT_EQ(cursor(), -1) << "still hidden once";
    MOUSECURSOR(1);
    c.draw();
    EXPECT_EQ(cursor(), 0) << "shown again";
  }
}

}  // namespace
}  // namespace zelca::test
