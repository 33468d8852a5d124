#include "script.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace zelca::platform {

namespace {

struct KeyName {
  const char* name;
  uint16_t code;
};

constexpr uint16_t ext(int scan) { return static_cast<uint16_t>(0x100 + scan); }

const KeyName kKeyNames[] = {
    {"Space", 32},     {"Enter", 13},     {"Escape", 27},     {"Backspace", 8},  {"Tab", 9},        {"F1", ext(59)},
    {"F2", ext(60)},   {"F3", ext(61)},   {"F4", ext(62)},    {"F5", ext(63)},   {"F6", ext(64)},   {"F7", ext(65)},
    {"F8", ext(66)},   {"F9", ext(67)},   {"F10", ext(68)},   {"F11", ext(133)}, {"F12", ext(134)}, {"Up", ext(72)},
    {"Down", ext(80)}, {"Left", ext(75)}, {"Right", ext(77)}, {"Home", ext(71)}, {"End", ext(79)},  {"PgUp", ext(73)},
    {"PgDn", ext(81)}, {"Ins", ext(82)},  {"Del", ext(83)},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !is_blank(s[j])) ++j;
    if (j > i) t.push_back(s.substr(i, j - i));
    i = j;
  }
  return t;
}

// A non-negative decimal number of at most 18 digits.
bool parse_count(const std::string& s, uint64_t* v) {
  if (s.empty() || s.size() > 18) return false;
  uint64_t r = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    r = r * 10 + static_cast<uint64_t>(c - '0');
  }
  *v = r;
  return true;
}

// The longest wait in milliseconds: its microseconds, added to the clock,
// stay far inside 64 bits.
constexpr uint64_t kMaxWaitMs = (UINT64_MAX / 2) / 1000;

bool parse_coord(const std::string& s, int limit, int* v) {
  uint64_t n = 0;
  if (!parse_count(s, &n) || n >= static_cast<uint64_t>(limit)) return false;
  *v = static_cast<int>(n);
  return true;
}

bool parse_button(const std::string& s, uint8_t* b) {
  if (s == "left") *b = 0;
  else if (s == "right") *b = 1;
  else if (s == "middle") *b = 2;
  else return false;
  return true;
}

}  // namespace

uint16_t script_key_code(const std::string& name) {
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(name[0]);
    return (c > 32 && c < 127) ? c : 0;
  }
  for (const KeyName& k : kKeyNames)
    if (name == k.name) return k.code;
  return 0;
}

bool read_script_file(const std::string& path, std::string* text, std::string* error) {
  auto fail = [&](const std::string& why) {
    *error = "cannot read the script " + path + ": " + why;
    return false;
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return fail(std::strerror(errno));
  std::string all;
  char buf[1 << 16];
  size_t n = 0;
  errno = 0;
  while (all.size() <= kScriptFileLimit && (n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  const int e = errno;
  std::fclose(f);
  if (failed) return fail(e != 0 ? std::strerror(e) : "read error");
  if (all.size() > kScriptFileLimit) return fail("larger than " + std::to_string(kScriptFileLimit >> 20) + " MB");
  *text = std::move(all);
  return true;
}

bool parse_script(const std::string& text, std::vector<ScriptCommand>* out, std::string* error) {
  out->clear();
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  auto fail = [&](const std::string& msg) {
    *error = "script:" + std::to_string(line_no) + ": " + msg;
    return false;
  };
  while (std::getline(in, raw)) {
    ++line_no;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::vector<std::string> t = split(raw);
    if (t.empty() || t[0][0] == '#') continue;
    ScriptCommand c;
    c.line = line_no;
    const std::string& cmd = t[0];
    const size_t n = t.size();
    if (cmd == "move") {
      c.op = ScriptCommand::Op::Move;
      if (n != 3) return fail("move takes X Y");
      if (!parse_coord(t[1], 640, &c.x) || !parse_coord(t[2], 480, &c.y))
        return fail("move: X must be 0..639 and Y 0..479");
    } else if (cmd == "down" || cmd == "up" || cmd == "click") {
      c.op = cmd == "down" ? ScriptCommand::Op::Down : cmd == "up" ? ScriptCommand::Op::Up : ScriptCommand::Op::Click;
      const bool click = c.op == ScriptCommand::Op::Click;
      if (!(n == 2 || (click && n == 4))) return fail(click ? "click takes BUTTON [X Y]" : cmd + " takes BUTTON");
      if (!parse_button(t[1], &c.button)) return fail("unknown button '" + t[1] + "' (left, right or middle)");
      if (n == 4) {
        c.has_position = true;
        if (!parse_coord(t[2], 640, &c.x) || !parse_coord(t[3], 480, &c.y))
          return fail("click: X must be 0..639 and Y 0..479");
      }
    } else if (cmd == "key") {
      c.op = ScriptCommand::Op::Key;
      if (n != 2) return fail("key takes one key");
      const uint16_t k = script_key_code(t[1]);
      if (k == 0) return fail("unknown key '" + t[1] + "'");
      c.keys.push_back(k);
    } else if (cmd == "type") {
      c.op = ScriptCommand::Op::Key;
      // The text is the rest of the line after "type" and one blank.
      const size_t at = raw.find("type") + 4;
      if (at >= raw.size() || !is_blank(raw[at])) return fail("type takes a text");
      const std::string rest = raw.substr(at + 1);
      if (rest.empty()) return fail("type takes a text");
      for (char ch : rest) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u < 32 || u > 126) return fail("type: only printable ASCII characters");
        c.keys.push_back(u);
      }
    } else if (cmd == "wait") {
      if (n == 2 && t[1] == "idle") {
        c.op = ScriptCommand::Op::WaitIdle;
      } else {
        if (n != 3) return fail("wait takes N ms, N polls or idle");
        if (!parse_count(t[1], &c.amount)) return fail("wait: '" + t[1] + "' is not a count");
        if (t[2] == "ms") c.op = ScriptCommand::Op::WaitMs;
        else if (t[2] == "polls") c.op = ScriptCommand::Op::WaitPolls;
        else return fail("wait: unit must be ms or polls");
        if (c.op == ScriptCommand::Op::WaitMs && c.amount > kMaxWaitMs)
          return fail("wait: " + t[1] + " ms is too long (at most " + std::to_string(kMaxWaitMs) + " ms)");
      }
    } else if (cmd == "screenshot") {
      c.op = ScriptCommand::Op::Screenshot;
      if (n != 2) return fail("screenshot takes FILE");
      c.file = t[1];
    } else if (cmd == "close") {
      c.op = ScriptCommand::Op::Close;
      if (n != 1) return fail("close takes nothing");
    } else {
      return fail("unknown command '" + cmd + "'");
    }
    out->push_back(std::move(c));
  }
  return true;
}

}  // namespace zelca::platform
