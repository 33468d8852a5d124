#pragma once
// The universe as Golly sees it: the rule tag of a pattern file and the rule
// file that makes Golly compute our automaton exactly.
//
// The rule file is a table with four cell states on a bounded plane of the
// universe's size (Golly keeps every cell outside the plane at state 0):
//   0  a dead border cell (and everything outside the universe)
//   1  a dead interior cell
//   2  a live interior cell
//   3  a live border cell (only in a start configuration)
// Every interior cell is 1 or 2, never 0, so Golly computes all of them, also
// the dead ones far from any live cell (a rule with entry 0 set gives births
// there). Border cells are 0 after the first step, as in our universe; a live
// border cell of the start configuration still counts as a live neighbour
// for that step.
//
// A torus universe uses the same file: every cell of a torus is computed, so
// every cell is state 1 or 2 and the border states never appear; Golly's
// torus (":T<cols>,<rows>") wraps the neighbours as our torus does. (A table
// with a state 0 for dead cells would not do: Golly leaves dead cells far
// from any live one uncomputed, so a rule with births in empty space would
// go wrong there.)
#include <cstdint>
#include <string>

#include "engine/universe.h"

namespace zelca::common {

enum GollyState : int {
  kGollyDeadBorder = 0,
  kGollyDead = 1,
  kGollyLive = 2,
  kGollyLiveBorder = 3,
};

// The state of cell (v, h), live or dead, of a bounded universe of rows by
// cols; on a torus every cell is kGollyDead or kGollyLive.
int GollyCellState(bool live, int v, int h, int rows, int cols);
int GollyCellState(bool live, int v, int h, int rows, int cols, core::Topology topology);

// The rule's name in Golly, also the rule file's name without ".rule":
// "Zelca-31718".
std::string GollyRuleName(int32_t rule);

// The rule tag of a pattern file: the name and the bounded plane of the
// universe, "Zelca-31718:P<cols>,<rows>", or its torus, "Zelca-31718:T<cols>,<rows>".
std::string GollyRuleTag(int32_t rule, int rows, int cols);
std::string GollyRuleTag(int32_t rule, int rows, int cols, core::Topology topology);

// What a rule tag says, when it names one of our rules.
struct GollyTag {
  int32_t rule = 0;
  bool plane = false;  // a bounded plane ":P<cols>,<rows>" follows the name
  bool torus = false;  // a torus ":T<cols>,<rows>" follows the name
  long long cols = 0;  // the plane's or the torus's size
  long long rows = 0;
  // Non-empty when the tag has our name's form ("Zelca-" and a number
  // without leading zeros) but cannot be read onto a universe: why, naming
  // the tag ("rule tag 'Zelca-70000': rule number 70000 is not from 0 to
  // 65535"; an unbounded or empty plane or torus, another topology).
  std::string problem;
};

// Reads a rule tag as GollyRuleTag writes it (the topology's letter may be
// lower case, as Golly allows). Whether a torus can be read onto a universe
// is the reader's to say (pattern.h). Returns false when the text names another
// rule. A name of ours without a topology gives plane = false and no
// problem; one whose number or topology cannot be read gives the problem.
bool ParseGollyRuleTag(const std::string& text, GollyTag* tag);

// The colours Golly shows each state in (the rule file's @COLORS), red,
// green and blue: the border dark grey, apart from the dead interior (Golly
// paints the outside of a bounded plane in a grey of its own); dead interior
// cells black, live ones white, a
// live border cell (only in a start configuration) amber. A picture of a
// universe (zelca-batch's GIF) uses the same.
struct GollyColour {
  uint8_t red, green, blue;
};
inline constexpr GollyColour kGollyColours[4] = {
    {96, 96, 96},     // kGollyDeadBorder
    {0, 0, 0},        // kGollyDead
    {255, 255, 255},  // kGollyLive
    {255, 176, 0},    // kGollyLiveBorder
};

// The rule file's name, "Zelca-31718.rule".
std::string GollyRuleFileName(int32_t rule);

// The whole rule file: @RULE, a description, @TABLE with every one of the
// 4^5 input combinations listed (von Neumann neighbourhood, no symmetries),
// and @COLORS (kGollyColours).
std::string GollyRuleFile(int32_t rule);

}  // namespace zelca::common
