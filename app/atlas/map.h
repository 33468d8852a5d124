#pragma once
// The atlas's map: a pixel a rule, coloured by class.
#include <cstdint>
#include <string>
#include <vector>

#include "atlas/run.h"

namespace zelca::atlas {

// The map: 256 by 256 pixels, rule 256 * row + column, coloured by class and
// shaded by the mean live share; rules outside the atlas are dark grey. RGB.
constexpr int kMapSide = 256;
std::vector<uint8_t> MapPixels(const std::vector<RuleResult>& results);
// The map with the legend strip below it (the picture written to atlas.png).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
Picture MapPicture(const std::vector<RuleResult>& results);
// The colour of a class at a live share (0..1), and of a rule not in the atlas.
void ClassColour(RuleClass c, double share, uint8_t rgb[3]);
extern const uint8_t kNoRuleColour[3];

// A picture as the bytes of a PNG file (RGB, 8 bits a channel), and back.
std::string EncodePng(const Picture& p);      // throws platform::FatalError (exit code 1)
Picture DecodePng(const std::string& bytes);  // throws platform::FatalError (exit code 2)

}  // namespace zelca::atlas
