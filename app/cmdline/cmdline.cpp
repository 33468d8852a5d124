// The command line of the program: conversion, defaults, limits and messages.
#include "cmdline/cmdline.h"

#include <cstdio>
#include <limits>

#include "engine/engine.h"

namespace zelca {

namespace {

constexpr int16_t kDefaultSide = 32;
constexpr int32_t kDefaultRule = 31718;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Format(const char* fmt, int a, int b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// "<what> out of range: <as typed>, using <default>!\n"
std::string OutOfRange(const char* what, const std::string& typed, int fallback) {
  return std::string(what) + " out of range: " + typed + ", using " + std::to_string(fallback) + "!\n";
}

}  // namespace

int64_t ParseLong(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  // Accumulate the magnitude as a negative number, which reaches INT64_MIN.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t acc = 0;
  bool saturated = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    if (saturated) continue;
    if (acc < (kMin + digit) / 10) {
      saturated = true;
      continue;
    }
    acc = acc * 10 - digit;
  }
  if (negative) return saturated ? kMin : acc;
  if (saturated || acc == kMin) return std::numeric_limits<int64_t>::max();
  return -acc;
}

int16_t ParseShort(const char* text) {
  const auto low = static_cast<uint16_t>(static_cast<uint64_t>(ParseLong(text)) & 0xFFFFu);
  return static_cast<int16_t>(low);
}

std::string NumberText(const char* text) {
  if (text == nullptr) return "0";
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const char* begin = p;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  if (p == digits) return "0";
  return std::string(begin, p);
}

CmdLine ReadCmdLine(const std::vector<std::string>& positional, int32_t rule_option) {
  CmdLine c;
  auto arg = [&positional](size_t i) -> int16_t {
    return i < positional.size() ? ParseShort(positional[i].c_str()) : int16_t{0};
  };
  auto typed = [&positional](size_t i) {
    return i < positional.size() ? NumberText(positional[i].c_str()) : std::string("0");
  };
  int16_t dv = arg(0);
  int16_t dh = arg(1);
  int32_t rule = rule_option >= 0 ? 1 : arg(2);

  if (dv == 0) dv = kDefaultSide;
  if (dh == 0) dh = kDefaultSide;
  if (rule == 0) rule = kDefaultRule;
  if (dv > MAXV) {
    dv = MAXV;
    c.messages.push_back(Format("Max vertical # of cells:  %d!\n", MAXV, 0));
  }
  if (dh > MAXH) {
    dh = MAXH;
    c.messages.push_back(Format("Max horizontal # of cells: %d!\n", MAXH, 0));
  }
  // Negative numbers (also 32768..65535 before the 16-bit cut) take the defaults.
  if (dv < 0) {
    c.messages.push_back(OutOfRange("Vertical # of cells", typed(0), kDefaultSide));
    dv = kDefaultSide;
  }
  if (dh < 0) {
    c.messages.push_back(OutOfRange("Horizontal # of cells", typed(1), kDefaultSide));
    dh = kDefaultSide;
  }
  if (rule < 0) {
    c.messages.push_back(OutOfRange("Rule number", typed(2), kDefaultRule));
    rule = kDefaultRule;
  }
  if (rule_option >= 0) rule = rule_option;
  c.dv = dv;
  c.dh = dh;
  c.rule = rule;
  c.usage = "Options: ZELCA [vert][horiz][rule], hit a key to begin...\n";
  return c;
}

}  // namespace zelca
