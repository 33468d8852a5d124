// The Golly rule tag and rule file of a rule number.
#include "common/golly_rule.h"

#include <cstdio>

namespace zelca::common {

namespace {

// Turns a rule number into the texts Golly needs and reads the tag back. One name builder feeds
// the tag, the rule file's name and its @RULE line, so the three agree. The parser accepts only
// that spelling, then the topology and size. The rule file is made by running the next-state
// function over each combination of cell and neighbour states. Nothing is shared between calls but
// constants, so the functions can be called in any order.
constexpr const char* kNamePrefix = "Zelca-";
constexpr int kStates = 4;

bool IsLive(int state) { return state == kGollyLive || state == kGollyLiveBorder; }

// The next state of a cell: a border cell (0 or 3) becomes 0; an interior
// cell follows the rule from its four neighbours, whatever its own state.
int NextState(int32_t rule, int c, int n, int e, int s, int w) {
  if (c == kGollyDeadBorder || c == kGollyLiveBorder) return kGollyDeadBorder;
  // Each live neighbour adds its own weight, so direction matters. Under rule 31718, north alone
  // gives code 1 and bit 14 is 1: live; west and north give code 5 and bit 10 is 0: dead.
  const int code = 8 * IsLive(s) + 4 * IsLive(w) + 2 * IsLive(e) + IsLive(n);
  return ((rule >> (15 - code)) & 1) != 0 ? kGollyLive : kGollyDead;
}

// Reads decimal digits at text[*pos...] into *value (at most 18 digits);
// false when there are none or too many.
bool ReadNumber(const std::string& text, size_t* pos, long long* value) {
  size_t p = *pos;
  long long v = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
    // Tested before the multiplication: 18 digits stay below 10^18, which a long long holds.
    // Leading zeros count towards the 18, and on failure *pos and *value keep their old contents.
    if (p - *pos >= 18) return false;
    v = v * 10 + (text[p] - '0');
    ++p;
  }
  if (p == *pos) return false;
  *pos = p;
  *value = v;
  return true;
}

}  // namespace

int GollyCellState(bool live, int v, int h, int rows, int cols) {
  // With two or fewer rows or columns every cell is on the border.
  const bool border = v == 0 || h == 0 || v == rows - 1 || h == cols - 1;
  if (border) return live ? kGollyLiveBorder : kGollyDeadBorder;
  return live ? kGollyLive : kGollyDead;
}

std::string GollyRuleName(int32_t rule) { return kNamePrefix + std::to_string(rule); }

int GollyCellState(bool live, int v, int h, int rows, int cols, core::Topology topology) {
  if (topology == core::Topology::kTorus) return live ? kGollyLive : kGollyDead;
  return GollyCellState(live, v, h, rows, cols);
}

std::string GollyRuleTag(int32_t rule, int rows, int cols) {
  return GollyRuleTag(rule, rows, cols, core::Topology::kBounded);
}

std::string GollyRuleTag(int32_t rule, int rows, int cols, core::Topology topology) {
  const char* letter = topology == core::Topology::kTorus ? ":T" : ":P";
  // Columns come first in the tag although rows come first in the parameters: 20 rows by 30
  // columns give ":P30,20".
  return GollyRuleName(rule) + letter + std::to_string(cols) + "," + std::to_string(rows);
}

bool ParseGollyRuleTag(const std::string& text, GollyTag* tag) {
  const std::string prefix = kNamePrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  size_t p = prefix.size();
  const size_t digits = p;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
  // Only the name we write: digits without leading zeros, so that it is the
  // file's name, and nothing but a topology after them.
  if (p == digits || (text[digits] == '0' && p - digits > 1)) return false;
  // "Zelca-90x" is taken as a foreign name. Past this line the result is true, and trouble is told
  // in tag->problem instead.
  if (p < text.size() && text[p] != ':') return false;
  *tag = GollyTag{};
  const std::string named = "rule tag '" + text + "': ";
  size_t q = digits;
  long long rule = 0;
  // At least one digit is known to be there, so the read fails only on more than 18 digits. The
  // message therefore quotes the text, not the value.
  if (!ReadNumber(text, &q, &rule) || rule > 65535) {
    tag->problem = named + "rule number " + text.substr(digits, p - digits) + " is not from 0 to 65535";
    return true;
  }
  tag->rule = static_cast<int32_t>(rule);
  if (p == text.size()) return true;
  ++p;
  const char topology = p < text.size() ? text[p] : '\0';
  const bool torus = topology == 'T' || topology == 't';
  if (!torus && topology != 'P' && topology != 'p') {
    tag->problem = named + "only a bounded plane (:P<columns>,<rows>) or a torus (:T<columns>,<rows>) is read";
    return true;
  }
  ++p;
  // Held in locals until the whole tag has passed, so a tag with a problem keeps size 0 and
  // neither topology flag.
  long long cols = 0, rows = 0;
  // A width or height of 0 is an unbounded side, not a universe; a torus
  // with a shift (":T30+2,20") is not one of ours either.
  if (!ReadNumber(text, &p, &cols) || p >= text.size() || text[p] != ',' || (++p, !ReadNumber(text, &p, &rows)) ||
      p != text.size() || cols == 0 || rows == 0) {
    tag->problem = named + (torus ? "a torus has a width and a height of 1 or more (:T<columns>,<rows>)"
                                  : "a bounded plane has a width and a height of 1 or more (:P<columns>,<rows>)");
    return true;
  }
  tag->plane = !torus;
  tag->torus = torus;
  // Sizes of up to 18 digits get this far; the caller must compare them with its universe before
  // narrowing them.
  tag->cols = cols;
  tag->rows = rows;
  return true;
}

std::string GollyRuleFileName(int32_t rule) { return GollyRuleName(rule) + ".rule"; }

std::string GollyRuleFile(int32_t rule) {
  std::string out = "@RULE " + GollyRuleName(rule) + "\n\n";
  out += "Rule " + std::to_string(rule) +
         " of the four-neighbour automata on a universe with a dead border.\n"
         "Open a pattern whose rule is " +
         GollyRuleName(rule) +
         ":P<columns>,<rows>, the bounded plane of the universe.\n"
         "The next state of an interior cell depends only on its four edge\n"
         "neighbours: code = 8*S + 4*W + 2*E + 1*N (1 for a live neighbour), next\n"
         "state live when bit 15 - code of the rule number is 1.\n"
         "States: 0 dead border cell (and everything outside the universe),\n"
         "1 dead cell, 2 live cell, 3 live border cell (start configurations\n"
         "only). Border cells are dead after the first generation.\n"
         "Draw inside the universe with state 2 (live) and state 1 (dead); a\n"
         "state-0 cell inside stays dead for ever. Golly's Population counts\n"
         "states 1 to 3, so every dead interior cell too.\n\n";
  out += "@TABLE\n";
  out += "n_states:4\n";
  out += "neighborhood:vonNeumann\n";
  // The four neighbours have different weights, so a line must not stand for its rotations or
  // reflections.
  out += "symmetries:none\n";
  out += "# C,N,E,S,W,C'\n";
  char line[32];
  // All 1024 lines are written because Golly leaves a cell unchanged when no line matches.
  for (int c = 0; c < kStates; ++c)
    for (int n = 0; n < kStates; ++n)
      for (int e = 0; e < kStates; ++e)
        for (int s = 0; s < kStates; ++s)
          for (int w = 0; w < kStates; ++w) {
            // The arguments follow the C,N,E,S,W order of the table, not the order of the weights
            // in the code.
            std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d,%d\n", c, n, e, s, w, NextState(rule, c, n, e, s, w));
            out += line;
          }
  out += "\n@COLORS\n";
  static constexpr const char* kWhat[kStates] = {"border and outside", "dead", "live", "live border"};
  for (int state = 0; state < kStates; ++state) {
    const GollyColour& c = kGollyColours[state];
    std::snprintf(line, sizeof line, "%d %d %d %d", state, c.red, c.green, c.blue);
    out += line;
    out += "  ";
    out += kWhat[state];
    out += '\n';
  }
  return out;
}

}  // namespace zelca::common
