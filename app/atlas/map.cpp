// The atlas map: a pixel a rule, coloured by class and shaded by the mean
// live share, with a legend strip below it drawn in a small built-in font.
#include "atlas/map.h"

#include <cstring>

#include "platform/fatal_error.h"
#include "platform/png.h"

namespace zelca::atlas {

// A mid grey for rules without a result, distinct from the black of a rule that dies and from the
// darker background of the legend.
const uint8_t kNoRuleColour[3] = {90, 90, 90};

void ClassColour(RuleClass c, double share, uint8_t rgb[3]) {
  if (share < 0) share = 0;
  if (share > 1) share = 1;
  const double s = 0.3 + 0.7 * share;
  double r = 0, g = 0, b = 0;
  switch (c) {
    case RuleClass::kDies: r = g = b = 0; break;
    case RuleClass::kFull: r = g = b = 255; break;
    case RuleClass::kFixed:
      r = 40 * s;
      g = 100 * s;
      b = 255 * s;
      break;
    case RuleClass::kPeriodic:
      r = 50 * s;
      g = 230 * s;
      b = 60 * s;
      break;
    case RuleClass::kTravelling:
      r = 210 * s;
      g = 60 * s;
      b = 230 * s;
      break;
    case RuleClass::kUndecided:
      r = 255 * s;
      g = 120 * s;
      b = 30 * s;
      break;
  }
  // The cast cuts off the fraction, so adding 0.5 rounds to the nearest value: 165.75 becomes 166.
  rgb[0] = static_cast<uint8_t>(r + 0.5);
  rgb[1] = static_cast<uint8_t>(g + 0.5);
  rgb[2] = static_cast<uint8_t>(b + 0.5);
}

// The rule number is the pixel's index, row by row: rule r lies in column r % kMapSide of row r /
// kMapSide. All pixels start as not run; if a rule occurs twice, its later result stays.
std::vector<uint8_t> MapPixels(const std::vector<RuleResult>& results) {
  std::vector<uint8_t> px(kMapSide * kMapSide * 3);
  for (int i = 0; i < kMapSide * kMapSide; ++i) std::memcpy(&px[i * 3], kNoRuleColour, 3);
  for (const RuleResult& r : results) ClassColour(r.cls, r.mean_live, &px[r.rule * 3u]);
  return px;
}

namespace {

// Glyphs of 3 by 5 pixels, a row in the low three bits, top row first.
struct Glyph {
  char c;
  uint8_t rows[5];
};
constexpr Glyph kFont[] = {
    {'A', {2, 5, 7, 5, 5}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}},
    {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'I', {7, 2, 2, 2, 7}}, {'L', {4, 4, 4, 4, 7}},
    {'N', {5, 7, 7, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'X', {5, 5, 2, 5, 5}},
    {'M', {5, 7, 7, 5, 5}}, {'H', {5, 5, 7, 5, 5}}, {'V', {5, 5, 5, 5, 2}},
};
constexpr int kScale = 2;
constexpr int kLegendRow = 14;
// Seven legend entries in two columns need four rows; the 6 extra pixels leave a margin above and
// below them.
constexpr int kLegendHeight = 4 * kLegendRow + 6;

// Nothing is clipped, so the caller must keep the rectangle inside the picture.
void Fill(Picture* p, int x, int y, int w, int h, const uint8_t rgb[3]) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) std::memcpy(&p->rgb[(static_cast<size_t>(yy) * p->width + xx) * 3], rgb, 3);
}

// Each character advances 4 * kScale = 8 pixels, three columns and a gap. One without a glyph,
// such as the space in "NOT RUN", draws nothing but still advances.
void Text(Picture* p, int x, int y, const char* s, const uint8_t rgb[3]) {
  for (; *s != '\0'; ++s, x += 4 * kScale) {
    for (const Glyph& g : kFont) {
      if (g.c != *s) continue;
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if ((g.rows[row] >> (2 - col)) & 1) Fill(p, x + col * kScale, y + row * kScale, kScale, kScale, rgb);
    }
  }
}

}  // namespace

Picture MapPicture(const std::vector<RuleResult>& results) {
  Picture p;
  p.width = kMapSide;
  p.height = kMapSide + kLegendHeight;
  p.rgb.assign(static_cast<size_t>(p.width) * p.height * 3, 24);
  const std::vector<uint8_t> map = MapPixels(results);
  // One copy is enough because the picture is as wide as the map and the legend lies below it, so
  // the map's rows are contiguous at the front.
  std::memcpy(p.rgb.data(), map.data(), map.size());
  struct Item {
    const char* label;
    bool in_atlas;
    RuleClass c;
  };
  const Item items[] = {
      {"DIES", true, RuleClass::kDies},
      {"FIXED", true, RuleClass::kFixed},
      {"FULL", true, RuleClass::kFull},
      {"PERIODIC", true, RuleClass::kPeriodic},
      {"TRAVELLING", true, RuleClass::kTravelling},
      {"UNDECIDED", true, RuleClass::kUndecided},
      {"NOT RUN", false, RuleClass::kDies},
  };
  const uint8_t white[3] = {230, 230, 230};
  const uint8_t frame[3] = {150, 150, 150};
  for (int i = 0; i < 7; ++i) {
    // Even entries go left and odd ones right, so entry 5 starts at x = 134 in the third row. A
    // new entry needs this loop's count raised, and an eighth still fits the four rows.
    const int x = 6 + (i % 2) * 128;
    const int y = kMapSide + 4 + (i / 2) * kLegendRow;
    uint8_t c[3];
    // Drawn at full share, so the legend shows each class in its brightest shade.
    if (items[i].in_atlas) ClassColour(items[i].c, 1.0, c);
    else std::memcpy(c, kNoRuleColour, 3);
    Fill(&p, x, y, 12, 10, frame);
    Fill(&p, x + 1, y + 1, 10, 8, c);
    Text(&p, x + 18, y, items[i].label, white);
  }
  return p;
}

std::string EncodePng(const Picture& p) {
  std::string bytes, error;
  if (!platform::encode_rgb_png(p.width, p.height, p.rgb, &bytes, &error)) {
    throw platform::FatalError{"cannot encode the map: " + error, platform::kExitOutputFailed};
  }
  return bytes;
}

Picture DecodePng(const std::string& bytes) {
  Picture p;
  std::string error;
  // Unlike EncodePng this sets no output exit code, since unreadable bytes are a fault of the
  // input.
  if (!platform::decode_rgb_png(bytes, &p.width, &p.height, &p.rgb, &error)) throw platform::FatalError{error};
  return p;
}

}  // namespace zelca::atlas
