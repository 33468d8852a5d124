#pragma once
// Start configurations named as zelca-batch's --start names them, shared by
// the batch runner, the atlas, the explorer page's module and any other
// front end that names start types the same way.
#include <cstdint>
#include <string>

#include "engine/core_start.h"
#include "engine/engine.h"
#include "engine/universe.h"

namespace zelca::common {

// A start configuration: a type of the start menu (1 to 6, see MenuStart;
// type 5 with a density index 1 to 11 into kDensity), an exact density, or
// a pattern file.
struct StartType {
  int16_t type = 1;
  int16_t prob = 0;
  bool exact = false;    // "density=X": LayDensity with `density`
  double density = 0.0;  // 0 to 1
  std::string path;      // non-empty: a pattern file (the batch runner's)
  // Whether laying it draws random numbers (a seed matters).
  bool random() const { return exact || (path.empty() && (type == 2 || type == 4 || type == 5)); }
};

// Reads a start type's name:
//   mid | random1 | all | random | alt     the start menu's types 1, 2, 3, 4, 6
//   p=0.01 ... p=0.99                       type 5 with that density of the menu
//   density=X                               an exact density X, 0 <= X <= 1
//                                           (digits with at most one '.')
// Returns true and fills *out for a name. Returns false for anything else:
// with *error set to one line when the text is a density that cannot be read
// or is not in the menu, with *error empty when it names no type at all.
bool ParseStartName(const std::string& s, StartType* out, std::string* error);

// Reads a start type as --start takes it: a name (ParseStartName), else a
// pattern file (an existing file, or a name with '/' or '.' in it; the file
// is not read here). Returns false with *error set to one line (without the
// option's name) for anything else.
bool ParseStartType(const std::string& s, StartType* out, std::string* error);

// The name ParseStartName reads for a start type (type 5: its density label;
// an exact density: "density=" and the shortest decimal that reads back as
// it); empty for a pattern file.
std::string StartName(const StartType& st);

// The start types as a usage text lists them (two lines, '\n' between).
extern const char* const kStartTypeList;

// The value of a --seed option: a number from 0 to 4294967295 (see
// cli::ParseNumber); throws platform::FatalError "NAME: 'TEXT' is not a seed
// from 0 to 4294967295" (exit code 2) for anything else.
uint32_t ParseSeedOption(const std::string& name, const std::string& text);

// The engine core's description of a start type that is not a pattern file,
// drawn from seed.
core::StartSpec CoreStartSpec(const StartType& st, uint32_t seed);

// Lays a start type that is not a pattern file into a universe value of any
// size (core::LayStart); up to 158 by 158 the same cells as the Gen form.
void LayStart(const StartType& st, uint32_t seed, core::Universe* u);

// Lays a start type that is not a pattern file into g: the menu's types
// through the engine's Start_Gen (the random ones after srand(seed), type 5
// with its density index), an exact density through LayDensity from seed.
void LayStart(const StartType& st, uint32_t seed, Gen* g);

}  // namespace zelca::common
