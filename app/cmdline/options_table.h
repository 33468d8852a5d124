#pragma once
// The options of a program described once, in a table that drives both the
// parsing of the arguments and the options part of the usage text, so the
// two cannot drift apart. Used by zelca, zelca-batch and zelca-atlas.
//
// An argument is an option when it begins with "--" followed by a name, or
// with '-' followed by something other than a digit: "-5" is always a number.
// A program may instead take a single '-' as an option only before the letter
// of one of its short options, so that "-x7" or "- 5" is positional text.
// "--" alone ends the options; everything after it is positional. A long
// option takes its value after '=' or as the next argument; a short option
// takes it attached ("-g100") or as the next argument.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zelca::cli {

struct OptionSpec {
  int id;                  // the program's own number for the option
  char short_name;         // 0: no short name
  const char* long_name;   // without the leading "--"
  const char* value_name;  // nullptr: the option takes no value; else e.g. "N", "FILE"
  const char* help;        // its lines in the usage text, '\n' between them
};

struct ParsedOption {
  const OptionSpec* spec = nullptr;
  std::string name;   // as given: "-g" or "--generations"
  std::string value;  // empty for an option without a value
};

struct ParsedArgs {
  std::vector<ParsedOption> options;    // in the order given
  std::vector<std::string> positional;  // the numbers (or other words), in order
};

// What an argument of one '-' is whose next character is no digit and names
// none of the table's short options ("-x", "-x7", "-+5", "-.5", "- 5"): an
// unknown option, or positional text, for a program that reads every other
// argument as a number the way the standard conversion does (no digits: 0).
enum class UnknownShort { Error, Positional };

// Splits argv (argv[0] is the program's name and is skipped) by the table.
// Returns false with *error set to one line (without the program's name) for
// an unknown option, a missing value or a value given to an option that takes
// none. An unknown long option names its nearest known one, if any is near:
// "unknown option --generation; did you mean --generations?".
bool ParseArgs(std::span<const OptionSpec> table, const char* program, int argc, const char* const* argv,
               ParsedArgs* out, std::string* error, UnknownShort unknown_short = UnknownShort::Error);

// The options part of the usage text: one entry a table row, the names in a
// column of their own and the help beside them.
std::string FormatOptions(std::span<const OptionSpec> table);

// The known long option nearest to `name` (both without "--"), or nullptr when
// none is near enough to be what the user meant.
const OptionSpec* NearestOption(std::span<const OptionSpec> table, const std::string& name);

// A strict unsigned decimal number: digits only (leading zeros, however many,
// change nothing), no sign, no blanks, from min to max. The one parser of
// option values in every program and tool.
bool ParseNumber(const std::string& text, uint64_t min, uint64_t max, uint64_t* value);

}  // namespace zelca::cli
