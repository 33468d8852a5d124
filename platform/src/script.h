#pragma once
// The headless input script: parsed completely at start, then run command by
// command at the runtime's ticks while the graphics screen is open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelca::platform {

struct ScriptCommand {
  enum class Op : uint8_t { Move, Down, Up, Click, Key, WaitMs, WaitPolls, WaitIdle, Screenshot, Close };
  Op op = Op::Move;
  int line = 0;
  int x = 0, y = 0;
  bool has_position = false;   // click with X Y
  uint8_t button = 0;          // 0 left, 1 right, 2 middle
  std::vector<uint16_t> keys;  // key, type: host key codes
  uint64_t amount = 0;         // wait: milliseconds or polls
  std::string file;            // screenshot
};

// Parses a whole script. On a syntax error returns false and sets *error to
// "script:LINE: message".
bool parse_script(const std::string& text, std::vector<ScriptCommand>* out, std::string* error);

// Reads a script file whole. False, with *error set to "cannot read the
// script PATH: why", when it cannot be opened or read (a directory, say) or
// is larger than kScriptFileLimit: an endless input is not read into memory.
constexpr size_t kScriptFileLimit = size_t{16} << 20;
bool read_script_file(const std::string& path, std::string* text, std::string* error);

// The host key code of a key name or single printable character (0: unknown).
uint16_t script_key_code(const std::string& name);

}  // namespace zelca::platform
