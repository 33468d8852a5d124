// Reading and writing run-length encoded patterns and plain bitmaps.
#include "pattern.h"

#include <cstdio>

namespace zelca::batch {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Printable(char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + c + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned char>(c));
  return buf;
}

// A header number: its value (held at 10^9 and above, far beyond any
// universe) and its digits as the file writes them, for messages.
struct HeaderNumber {
  long long value = 0;
  std::string digits;
};

// Reads "name = number" at text[pos...], skipping blanks; returns false if absent.
bool ReadAssignment(const std::string& line, size_t* pos, char name, HeaderNumber* number) {
  size_t p = *pos;
  while (p < line.size() && IsBlank(line[p])) ++p;
  if (p >= line.size() || line[p] != name) return false;
  ++p;
  while (p < line.size() && IsBlank(line[p])) ++p;
  if (p >= line.size() || line[p] != '=') return false;
  ++p;
  while (p < line.size() && IsBlank(line[p])) ++p;
  if (p >= line.size() || !IsDigit(line[p])) return false;
  const size_t first = p;
  long long v = 0;
  while (p < line.size() && IsDigit(line[p])) {
    if (v < 1000000000LL) v = v * 10 + (line[p] - '0');
    ++p;
  }
  number->value = v;
  number->digits = line.substr(first, p - first);
  *pos = p;
  return true;
}

}  // namespace

bool ReadRle(const std::string& text, int rows, int cols, Gen* g, PatternError* error) {
  auto fail = [error](int line, int column, std::string message) {
    error->line = line;
    error->column = column;
    error->message = std::move(message);
    return false;
  };
  bool header_seen = false;
  bool body_seen = false;
  long long row = 0;
  long long col = 0;
  long long count = 0;  // pending run count, 0: none given
  int count_line = 0, count_column = 0;
  int line_no = 0;
  int last_line = 1, last_column = 1;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ++line_no;
    const bool at_eof = end >= text.size();
    start = end + 1;

    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (!body_seen && count == 0 && first < line.size() && line[first] == '#') {
      last_line = line_no;
      last_column = static_cast<int>(line.size()) + 1;
      continue;
    }
    if (!header_seen && !body_seen && first < line.size() && line[first] == 'x') {
      header_seen = true;
      last_line = line_no;
      last_column = static_cast<int>(line.size()) + 1;
      size_t p = first;
      HeaderNumber x, y;
      if (!ReadAssignment(line, &p, 'x', &x)) {
        return fail(line_no, static_cast<int>(first) + 1, "malformed header line (expected \"x = <columns>, y = <rows>\")");
      }
      while (p < line.size() && IsBlank(line[p])) ++p;
      if (p >= line.size() || line[p] != ',' || (++p, !ReadAssignment(line, &p, 'y', &y))) {
        return fail(line_no, static_cast<int>(p) + 1, "malformed header line (expected \"x = <columns>, y = <rows>\")");
      }
      while (p < line.size() && IsBlank(line[p])) ++p;
      if (p < line.size() && line[p] != ',') {
        return fail(line_no, static_cast<int>(p) + 1, "unexpected character " + Printable(line[p]) + " in the header line");
      }
      // Anything after the comma (the rule) is ignored.
      if (x.value > cols || y.value > rows) {
        return fail(line_no, static_cast<int>(first) + 1,
                    "pattern of " + x.digits + " columns by " + y.digits +
                        " rows is larger than the universe of " + std::to_string(cols) + " columns by " +
                        std::to_string(rows) + " rows");
      }
      continue;
    }
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      const int column = static_cast<int>(i) + 1;
      last_line = line_no;
      last_column = column + 1;
      if (IsBlank(c)) continue;
      body_seen = true;
      if (IsDigit(c)) {
        if (count == 0) {
          count_line = line_no;
          count_column = column;
          if (c == '0') return fail(line_no, column, "run count of 0");
        }
        if (count < 1000000000LL) count = count * 10 + (c - '0');
        continue;
      }
      const long long n = count == 0 ? 1 : count;
      if (c == 'b' || c == 'o') {
        if (row >= rows || col + n > cols) {
          return fail(count != 0 ? count_line : line_no, count != 0 ? count_column : column,
                      "pattern larger than the universe");
        }
        if (c == 'o') {
          for (long long k = 0; k < n; ++k) g->cell[row * kGenSide + col + k] = 1;
        }
        col += n;
        count = 0;
      } else if (c == '$') {
        row += n;
        col = 0;
        count = 0;
      } else if (c == '!') {
        if (count != 0) return fail(line_no, column, "run count without a cell before '!'");
        return true;
      } else {
        return fail(line_no, column, "unexpected character " + Printable(c));
      }
    }
    if (at_eof) break;
  }
  return fail(last_line, last_column, "missing '!' at the end of the pattern");
}

bool RleHeaderSize(const std::string& text, int* cols, int* rows) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t p = 0;
    while (p < line.size() && IsBlank(line[p])) ++p;
    if (p >= line.size() || line[p] == '#') continue;
    if (line[p] != 'x') return false;
    HeaderNumber x, y;
    if (!ReadAssignment(line, &p, 'x', &x)) return false;
    while (p < line.size() && IsBlank(line[p])) ++p;
    if (p >= line.size() || line[p] != ',' || (++p, !ReadAssignment(line, &p, 'y', &y))) return false;
    constexpr long long kCap = 1LL << 30;
    *cols = static_cast<int>(x.value < kCap ? x.value : kCap);
    *rows = static_cast<int>(y.value < kCap ? y.value : kCap);
    return true;
  }
  return false;
}

std::string WriteRle(const Gen& g, int rows, int cols, int32_t rule) {
  std::string out;
  char header[96];
  std::snprintf(header, sizeof header, "x = %d, y = %d, rule = W4N%d\n", cols, rows, static_cast<int>(rule));
  out += header;
  std::string line;
  auto emit = [&out, &line](long long n, char tag) {
    std::string token = n > 1 ? std::to_string(n) : std::string();
    token += tag;
    if (line.size() + token.size() > 70) {
      out += line;
      out += '\n';
      line.clear();
    }
    line += token;
  };
  long long pending_rows = 0;
  for (int v = 0; v < rows; ++v) {
    const int8_t* r = &g.cell[v * kGenSide];
    int last = cols - 1;
    while (last >= 0 && r[last] == 0) --last;
    if (last >= 0) {
      if (pending_rows > 0) emit(pending_rows, '$');
      pending_rows = 0;
      int h = 0;
      while (h <= last) {
        const bool live = r[h] != 0;
        int k = h;
        while (k <= last && (r[k] != 0) == live) ++k;
        emit(k - h, live ? 'o' : 'b');
        h = k;
      }
    }
    ++pending_rows;
  }
  emit(1, '!');
  out += line;
  out += '\n';
  return out;
}

std::string WritePbm(const Gen& g, int rows, int cols) {
  std::string out = "P1\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n";
  out.reserve(out.size() + static_cast<size_t>(rows) * (static_cast<size_t>(cols) + 1));
  for (int v = 0; v < rows; ++v) {
    for (int h = 0; h < cols; ++h) out += g.cell[v * kGenSide + h] != 0 ? '1' : '0';
    out += '\n';
  }
  return out;
}

}  // namespace zelca::batch
