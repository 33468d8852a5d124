#pragma once
// Start configurations named as zelca-batch's --start names them, shared by
// the batch runner and the explorer page's module.
#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace zelca::batch {

// A start configuration: a type of the start menu (1 to 6, see MenuStart;
// type 5 with a density index 1 to 11 into kDensity), or a pattern file.
struct StartType {
  int16_t type = 1;
  int16_t prob = 0;
  std::string path;  // non-empty: a pattern file (the batch runner's)
  // Whether laying it draws from the random generator (a seed matters).
  bool random() const { return path.empty() && (type == 2 || type == 4 || type == 5); }
};

// Reads a start type's name: mid, random1, all, random, p=0.01 ... p=0.99
// (the density menu's labels), alt. Returns true and fills *out for a name.
// Returns false for anything else: with *error set when the text is a
// density that is not in the menu, with *error empty when it names no type
// at all (the batch runner then takes it for a pattern file).
bool ParseStartName(const std::string& s, StartType* out, std::string* error);

// The name ParseStartName reads for a menu type (type 5: its density label);
// empty for a pattern file.
std::string StartName(const StartType& st);

// Lays a menu type into g through the engine's Start_Gen (setting the
// density index prob first); the random types draw from the generator as it
// stands, so seed it first with zelca::srand.
void LayStart(const StartType& st, Gen* g);

}  // namespace zelca::batch
