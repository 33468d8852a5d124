// The text field and the alert icons.
#include <cmath>
#include <string>

#include "grafdsp/grafdsp.h"
#include "platform/graphics.h"
#include "platform/runtime.h"
#include "toolkit_support.h"

namespace zelca::test {
namespace {

using Input = Toolkit;

struct InputCase {
  const char* what;
  std::string start;
  int maxch;
  std::string keys;  // script lines
  std::string result;
  std::string shown;     // what the field shows at the end
  bool box_only = true;  // nothing is drawn outside the field box
};

TEST_F(Input, XInputKeys) {
  const std::string long_start(100, 'L');
  const InputCase cases[] = {
      {"start text, Enter", "abc", 10, "key Enter", "abc", "abc"},
      {"start text, a letter replaces it", "abc", 10, "type x\nkey Enter", "x", "x"},
      {"start text, Backspace", "abc", 10, "key Backspace\nkey Enter", "ab", "ab"},
      {"empty, two letters", "", 10, "type xy\nkey Enter", "xy", "xy"},
      {"Escape after typing", "abc", 10, "type x\ntype yz\nkey Escape", "", "xyz"},
      {"Escape after Backspace", "abc", 10, "key Backspace\nkey Escape", "", "ab"},
      {"sixth character ignored", "", 5, "type abcdef\nkey Enter", "abcde", "abcde"},
      {"one more after Backspace", "", 5, "type abcdef\nkey Backspace\ntype gh\nkey Enter", "abcdg", "abcdg"},
      {"Backspace on empty", "", 10, "key Backspace\ntype a\nkey Enter", "a", "a"},
      {"start text longer than maxch", "abcdefgh", 5,
       "key Backspace\ntype z\nkey Backspace\nkey Backspace\nkey Backspace\ntype z\nkey Enter", "abcdz", "abcdz",
       false},
      // Escape as the very first key cancels the offered text.
      {"Escape first", "abc", 10, "key Escape", "", "abc"},
      // An extended key types nothing, and is no first key.
      {"F1 first, then a letter", "abc", 10, "key F1\ntype x\nkey Enter", "x", "x"},
      {"F1 between letters", "", 10, "type a\nkey F1\ntype b\nkey Enter", "ab", "ab"},
      {"start text over 79 characters", long_start, 100, "key Enter", long_start.substr(0, 79),
       long_start.substr(0, 79)},
      {"maxch over 79", "", 100, "type " + std::string(85, 'k') + "\nkey Enter", std::string(79, 'k'),
       std::string(79, 'k')},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open("wait 1 ms\n" + c.keys + "\nwait 10 ms\n");
    fill_screen(9);
    const std::string got = XInput(100, 100, 1, 0, c.start.c_str(), static_cast<int8_t>(c.maxch));
    EXPECT_EQ(got, c.result);
    const Snapshot shown = snap();
    // The field shows its box with the text, and nothing else changed.
    const int most = c.maxch > 79 ? 79 : c.maxch;
    fill_screen(9);
    setfillstyle(1, 1);
    bar(97, 98, 100 + 8 * most, 111);
    setcolor(0);
    outtextxy(100, 100, c.shown.c_str());
    if (c.box_only) {
      EXPECT_EQ(differences(shown, snap(), 0, 0, 639, 479), 0);
    } else {
      // The text reaches past the box; inside it the field is the same.
      EXPECT_EQ(differences(shown, snap(), 97, 98, 100 + 8 * most, 111), 0);
    }
    platform::stop();
  }
}

TEST_F(Input, XInputTakesItsPreviousAnswerAsStartText) {
  Open("type ab\nkey Enter\nkey Backspace\nkey Enter\nwait 10 ms\n");
  const char* first = XInput(100, 100, 1, 0, "", 10);
  EXPECT_STREQ(first, "ab");
  EXPECT_STREQ(XInput(100, 100, 1, 0, first, 10), "a");
}

TEST_F(Input, XInputKeepsWaitingWithoutEnterOrEscape) {
  Open("type abc\nwait 10 ms\n");
  EXPECT_THROW(XInput(100, 100, 1, 0, "", 10), platform::QuitRequest);
}

TEST_F(Input, InterrogaRingAndMark) {
  Open();
  fill_screen(5);
  Interroga(100, 100);
  int ring_misses = 0, outside = 0, marks = 0, disc_other = 0;
  for (int dy = -24; dy <= 24; ++dy)
    for (int dx = -24; dx <= 24; ++dx) {
      const double d = std::sqrt(dx * dx + dy * dy);
      const int c = px(100 + dx, 100 + dy);
      if (d >= 13.5 && d <= 17.5) ring_misses += c != 7;
      if (d >= 19.5) outside += c != 5;
      if (d < 12.5) {
        marks += c == 0;
        disc_other += c != 0 && c != 5;
      }
    }
  EXPECT_EQ(ring_misses, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(marks, 20) << "the question mark is drawn inside the disc";
  EXPECT_EQ(disc_other, 0) << "the disc keeps what was there besides the mark";
  EXPECT_EQ(getcolor(), 0);
  EXPECT_EQ(textwidth("AB"), 16) << "the 8x8 font is selected again";
  bar(300, 300, 301, 301);
  EXPECT_EQ(px(300, 300), 7) << "the fill is left at solid colour 7";
  EXPECT_EQ(cursor(), 0);
}

TEST_F(Input, EsclamaTriangleBandAndMark) {
  Open();
  fill_screen(5);
  Esclama(100, 100);
  EXPECT_EQ(px(100, 114), 7);  // the band between the triangles
  EXPECT_EQ(px(100, 95), 0);   // the stroke
  EXPECT_EQ(px(100, 109), 0);  // the dot
  EXPECT_EQ(px(100, 106), 5);  // between them
  EXPECT_EQ(px(110, 110), 5);  // inside the inner triangle
  EXPECT_EQ(px(100, 79), 5);   // above the apex
  EXPECT_EQ(px(100, 118), 5);  // below the base
  EXPECT_EQ(getcolor(), 7);
  bar(300, 300, 301, 301);
  EXPECT_EQ(px(300, 300), 7) << "the fill is left at solid colour 7";
  EXPECT_EQ(cursor(), 0);
}

}  // namespace
}  // namespace zelca::test
