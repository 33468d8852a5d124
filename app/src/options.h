#pragma once
// The desktop program's options and its usage text, from one option table.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace zelca {

// The options of the program and its positional numbers.
struct Options {
  bool headless = false;
  std::string script;
  int scale = 0;
  platform::Speed speed;
  bool have_seed = false;
  uint32_t seed = 0;
  bool have_rule = false;  // --rule: the rule to start with, 0..65535
  int32_t rule = 0;
  bool no_mouse = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> positional;  // the numbers, in order
};

// Splits argv into options and positional numbers. Returns false with *error
// set to one line (without the program name) for a bad option.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// The usage text that --help prints.
std::string UsageText();
extern const char* const kVersion;

}  // namespace zelca
