#pragma once
// The program's command line: up to three numbers (rows, columns, rule) turned
// into the universe size and the initial rule number, with the console lines
// the program prints about them. Nothing here prints or reads the console.
#include <cstdint>
#include <string>
#include <vector>

namespace zelca {

struct CmdLine {
  int16_t dv = 32;       // rows, 1..MAXV
  int16_t dh = 32;       // columns, 1..MAXH
  int32_t rule = 31718;  // initial rule number: 1..32767 from the numbers, 0..65535 by option
  // Limit and range messages, in the order they are printed, each ending in '\n'.
  std::vector<std::string> messages;
  // The usage line printed after the messages (the desktop then waits for a key).
  std::string usage;
};

// Converts a number as the program does: leading white space, an optional
// sign, decimal digits, stopping at the first other character (no digits: 0).
// The accumulator saturates at the limits of a 64-bit integer, so an overlong
// digit string gives INT64_MAX or INT64_MIN.
int64_t ParseLong(const char* text);

// The low 16 bits of ParseLong, read as a signed 16-bit integer.
int16_t ParseShort(const char* text);

// Reads the positional arguments (the first three are used, the rest ignored;
// missing ones count as 0):
//   0 takes the default (32 rows, 32 columns, rule 31718);
//   rows above MAXV are cut to it: "Max vertical # of cells:  158!\n";
//   columns above MAXH are cut to it: "Max horizontal # of cells: 158!\n";
//   a negative number (after the 16-bit cut) takes the default, with a line
//   that names the number as it was typed (its sign and digits), such as
//   "Vertical # of cells out of range: -5, using 32!\n",
//   "Horizontal # of cells out of range: 40000, using 32!\n",
//   "Rule number out of range: 40000, using 31718!\n".
// A rule given by an option (0..65535, rule_option >= 0) takes the place of
// the third number, which is then not read.
CmdLine ReadCmdLine(const std::vector<std::string>& positional, int32_t rule_option = -1);

// The part of a number's text that the conversion reads: its sign and digits
// after any leading white space ("  +12xyz" gives "+12"; no digits: "0").
std::string NumberText(const char* text);

}  // namespace zelca
