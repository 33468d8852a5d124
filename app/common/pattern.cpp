// Reading and writing run-length encoded patterns and plain bitmaps.
#include "common/pattern.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "common/golly_rule.h"

namespace zelca::common {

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

// Reads an optionally negative decimal number at line[*pos...].
bool ReadSigned(const std::string& line, size_t* pos, long long* value) {
  size_t p = *pos;
  const bool negative = p < line.size() && line[p] == '-';
  if (negative) ++p;
  if (p >= line.size() || !IsDigit(line[p])) return false;
  long long v = 0;
  while (p < line.size() && IsDigit(line[p])) {
    if (v < 1000000000LL) v = v * 10 + (line[p] - '0');
    ++p;
  }
  *value = negative ? -v : v;
  *pos = p;
  return true;
}

// What a "#CXRLE" line says of the place of the pattern's top-left cell.
enum class Position { kNone, kGiven, kMalformed };

// Reads "Pos=<x>,<y>" (each an optionally negative number, ended by a blank
// or the line's end) from a "#CXRLE" line. kMalformed gives where "Pos="
// begins (*at) and the text up to the next blank (*as_written).
Position ReadPosition(const std::string& line, size_t first, long long* x, long long* y, size_t* at,
                      std::string* as_written) {
  if (line.compare(first, 6, "#CXRLE") != 0) return Position::kNone;
  const size_t found = line.find("Pos=", first + 6);
  if (found == std::string::npos) return Position::kNone;
  size_t p = found + 4;
  long long vx = 0, vy = 0;
  if (ReadSigned(line, &p, &vx) && p < line.size() && line[p] == ',' && (++p, ReadSigned(line, &p, &vy)) &&
      (p == line.size() || IsBlank(line[p]))) {
    *x = vx;
    *y = vy;
    return Position::kGiven;
  }
  size_t end = found;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  *at = found;
  *as_written = line.substr(found, end - found);
  return Position::kMalformed;
}

// Whether a line begins a Macrocell file: "[M2]" (any version number).
bool IsMacrocellHeader(const std::string& line, size_t first) {
  if (line.compare(first, 2, "[M") != 0) return false;
  size_t p = first + 2;
  if (p >= line.size() || !IsDigit(line[p])) return false;
  while (p < line.size() && IsDigit(line[p])) ++p;
  return p < line.size() && line[p] == ']';
}

// The rule tag of a header line after the comma that ends "y = <rows>":
// "rule = <tag>", the tag up to the end of the line; *at is where it begins.
std::string ReadRuleTag(const std::string& line, size_t pos, size_t* at = nullptr) {
  size_t p = pos;
  while (p < line.size() && IsBlank(line[p])) ++p;
  if (line.compare(p, 4, "rule") != 0) return std::string();
  p += 4;
  while (p < line.size() && IsBlank(line[p])) ++p;
  if (p >= line.size() || line[p] != '=') return std::string();
  ++p;
  while (p < line.size() && IsBlank(line[p])) ++p;
  size_t end = line.size();
  while (end > p && IsBlank(line[end - 1])) --end;
  if (at != nullptr) *at = p;
  return line.substr(p, end - p);
}

// Whether a cell letter is live: under one of our Golly rules the states
// '.' (or 'b'), 'A' (or 'o'), 'B' and 'C' of the rule file, states 2 and 3
// live; under any other rule 'b' dead and 'o' live. -1: not a cell letter.
int CellLetter(char c, bool golly_states) {
  if (golly_states) {
    if (c == '.' || c == 'b' || c == 'A' || c == 'o') return 0;
    if (c == 'B' || c == 'C') return 1;
    return -1;
  }
  if (c == 'b') return 0;
  if (c == 'o') return 1;
  return -1;
}

// Sets bits [from, from + n) of a row of words.
void SetBits(uint64_t* words, long long from, long long n) {
  const long long end = from + n;
  while (from < end) {
    const int bit = static_cast<int>(from & 63);
    const long long take = std::min<long long>(64 - bit, end - from);
    const uint64_t mask = take == 64 ? ~uint64_t{0} : ((uint64_t{1} << take) - 1) << bit;
    words[from >> 6] |= mask;
    from += take;
  }
}

// Where the reader puts the live runs: the cells of a generation grid.
class GenCells {
 public:
  explicit GenCells(Gen* g) : g_(g) {}
  void SetLive(long long v, long long h, long long n) {
    for (long long k = 0; k < n; ++k) g_->cell[v * kGenSide + h + k] = 1;
  }
  void Finish() {}

 private:
  Gen* g_;
};

// The same into a universe value: the runs of one row gathered in a row of
// words, set into the universe when the reader moves on (rows only ever go
// down in an RLE file).
class UniverseCells {
 public:
  explicit UniverseCells(core::Universe* u) : u_(u), row_(static_cast<size_t>(u->words_per_row()), 0) {}
  void SetLive(long long v, long long h, long long n) {
    if (v != v_) {
      Finish();
      v_ = v;
    }
    SetBits(row_.data(), h, n);
    dirty_ = true;
  }
  // Sets the gathered row (with the cells the universe had there).
  void Finish() {
    if (!dirty_) return;
    const int32_t v = static_cast<int32_t>(v_);
    const uint64_t* had = u_->Row(v);
    for (size_t k = 0; k < row_.size(); ++k) row_[k] |= had[k];
    u_->SetRow(v, row_.data());
    std::fill(row_.begin(), row_.end(), 0);
    dirty_ = false;
  }

 private:
  core::Universe* u_;
  std::vector<uint64_t> row_;
  long long v_ = -1;
  bool dirty_ = false;
};

template <class Cells>
bool ReadRleInto(const std::string& text, int rows, int cols, bool torus_universe, Cells* cells, PatternError* error,
                 std::vector<PatternError>* warnings) {
  auto fail = [error](int line, int column, std::string message) {
    error->line = line;
    error->column = column;
    error->message = std::move(message);
    return false;
  };
  bool header_seen = false;
  bool body_seen = false;
  long long header_x = 0, header_y = 0;
  bool pos_given = false;
  long long pos_x = 0, pos_y = 0;
  // A "Pos=" that could not be read: where, and as written.
  bool pos_malformed = false;
  int pos_line = 0, pos_column = 0;
  std::string pos_text;
  GollyTag tag;
  std::string tag_text;
  bool golly = false;  // the header names one of our Golly rules
  // The universe cell of the pattern's top-left cell, and the bounds the
  // cells must keep to: the universe, or the plane placed on it.
  long long row0 = 0, col0 = 0;
  long long limit_rows = rows, limit_cols = cols;
  long long row = 0;
  long long col = 0;
  long long count = 0;  // pending run count, 0: none given
  int count_line = 0, count_column = 0;
  int line_no = 0;
  int last_line = 1, last_column = 1;
  bool warned_wide = false, warned_tall = false, warned_hole = false;
  // Under our rules, whether the cells are all 'b' and 'o' (Golly's letters
  // for the dead states 0 and 1), and where the first 'o' is.
  bool only_b_and_o = true;
  int first_o_line = 0, first_o_column = 0;
  auto warn = [warnings](bool* once, int line, int column, std::string message) {
    if (*once || warnings == nullptr) return;
    *once = true;
    warnings->push_back(PatternError{line, column, std::move(message)});
  };
  auto sizes = [](long long c, long long r) {
    return std::to_string(c) + " columns by " + std::to_string(r) + " rows";
  };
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
    if (!header_seen && !body_seen && count == 0 && IsMacrocellHeader(line, first)) {
      return fail(line_no, static_cast<int>(first) + 1,
                  "Macrocell file (" + line.substr(first, line.find(']', first) + 1 - first) +
                      "): a format not read (only RLE is)");
    }
    if (!body_seen && count == 0 && first < line.size() && line[first] == '#') {
      last_line = line_no;
      last_column = static_cast<int>(line.size()) + 1;
      if (!header_seen) {
        size_t at = 0;
        std::string as_written;
        switch (ReadPosition(line, first, &pos_x, &pos_y, &at, &as_written)) {
          case Position::kNone: break;
          case Position::kGiven:
            pos_given = true;
            pos_malformed = false;
            break;
          case Position::kMalformed:
            pos_given = false;
            pos_malformed = true;
            pos_line = line_no;
            pos_column = static_cast<int>(at) + 1;
            pos_text = as_written;
            break;
        }
      }
      continue;
    }
    if (!header_seen && !body_seen && first < line.size() && line[first] == 'x') {
      header_seen = true;
      last_line = line_no;
      last_column = static_cast<int>(line.size()) + 1;
      size_t p = first;
      HeaderNumber x, y;
      if (!ReadAssignment(line, &p, 'x', &x)) {
        return fail(line_no, static_cast<int>(first) + 1,
                    "malformed header line (expected \"x = <columns>, y = <rows>\")");
      }
      while (p < line.size() && IsBlank(line[p])) ++p;
      if (p >= line.size() || line[p] != ',' || (++p, !ReadAssignment(line, &p, 'y', &y))) {
        return fail(line_no, static_cast<int>(p) + 1, "malformed header line (expected \"x = <columns>, y = <rows>\")");
      }
      while (p < line.size() && IsBlank(line[p])) ++p;
      if (p < line.size() && line[p] != ',') {
        return fail(line_no, static_cast<int>(p) + 1,
                    "unexpected character " + Printable(line[p]) + " in the header line");
      }
      if (x.value > cols || y.value > rows) {
        return fail(line_no, static_cast<int>(first) + 1,
                    "pattern of " + x.digits + " columns by " + y.digits + " rows is larger than the universe of " +
                        sizes(cols, rows));
      }
      header_x = x.value;
      header_y = y.value;
      // Our own Golly rules give the cell states and the place; any other
      // rule is ignored. A tag of ours that cannot be read onto the
      // universe is named, not read as a foreign rule.
      if (p < line.size()) {
        size_t at = p + 1;
        tag_text = ReadRuleTag(line, p + 1, &at);
        golly = ParseGollyRuleTag(tag_text, &tag);
        const int tag_column = static_cast<int>(at) + 1;
        if (golly && !tag.problem.empty()) return fail(line_no, tag_column, tag.problem);
        if (golly && tag.torus && !torus_universe) {
          return fail(line_no, tag_column, "rule tag '" + tag_text + "': a torus is not read on a bounded universe");
        }
        if (golly && (tag.plane || tag.torus) && (tag.cols > cols || tag.rows > rows)) {
          return fail(line_no, tag_column,
                      std::string(tag.torus ? "torus" : "plane") + " of " + sizes(tag.cols, tag.rows) + " (rule tag '" +
                          tag_text + "') is larger than the universe of " + sizes(cols, rows));
        }
      }
      continue;
    }
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      const int column = static_cast<int>(i) + 1;
      last_line = line_no;
      last_column = column + 1;
      if (IsBlank(c)) continue;
      // A plane or a torus of ours places the pattern on itself.
      const bool placed = golly && (tag.plane || tag.torus);
      if (!body_seen) {
        const bool placed_by_position = placed;
        if (pos_malformed && placed_by_position) {
          return fail(pos_line, pos_column, "malformed position '" + pos_text + "' (expected Pos=<x>,<y>)");
        }
        if (pos_malformed) {
          bool once = false;
          warn(&once, pos_line, pos_column,
               "malformed position '" + pos_text + "' (expected Pos=<x>,<y>; not used without a plane of ours)");
        }
      }
      if (!body_seen && placed) {
        // Placed as Golly places it on the plane (or the torus), whose
        // top-left cell is the universe's cell (0, 0): at its position if
        // given, else centred on the plane if it fits, else at the plane's
        // top-left.
        long long x = -(tag.cols / 2), y = -(tag.rows / 2);
        if (pos_given) {
          x = pos_x;
          y = pos_y;
        } else if (header_x <= tag.cols && header_y <= tag.rows) {
          x = -(header_x / 2);
          y = -(header_y / 2);
        }
        col0 = x + tag.cols / 2;
        row0 = y + tag.rows / 2;
        limit_rows = tag.rows;
        limit_cols = tag.cols;
      }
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
      const int live = CellLetter(c, golly);
      if (live >= 0) {
        const int at_line = count != 0 ? count_line : line_no;
        const int at_column = count != 0 ? count_column : column;
        const long long v = row0 + row;
        const long long h = col0 + col;
        if (v < 0 || h < 0 || v >= limit_rows || h + n > limit_cols) {
          const std::string where =
              std::string(tag.torus ? "the torus of " : "the plane of ") + sizes(tag.cols, tag.rows);
          if (placed && pos_given) {
            return fail(
                at_line, at_column,
                "pattern at Pos=" + std::to_string(pos_x) + "," + std::to_string(pos_y) + " reaches beyond " + where);
          }
          if (placed) return fail(at_line, at_column, "pattern larger than " + where);
          return fail(at_line, at_column, "pattern larger than the universe");
        }
        if (header_seen && col + n > header_x) {
          warn(&warned_wide, at_line, at_column,
               "row " + std::to_string(row + 1) + " is longer than the header's width of " + std::to_string(header_x) +
                   " columns (read as it stands)");
        }
        if (header_seen && row >= header_y) {
          warn(&warned_tall, at_line, at_column,
               "row " + std::to_string(row + 1) + " is below the header's height of " + std::to_string(header_y) +
                   " rows (read as it stands)");
        }
        if (golly) {
          if (c == 'o' && first_o_line == 0) {
            first_o_line = at_line;
            first_o_column = at_column;
          }
          if (c != 'b' && c != 'o') only_b_and_o = false;
          // State 0 is the border's: inside, Golly keeps such a cell dead
          // for ever (its pencil makes one when it clicks a dead cell). On
          // a torus every cell is inside.
          const long long inside_first = tag.torus ? h : (h > 1 ? h : 1);
          const long long inside_last = tag.torus ? h + n - 1 : (h + n - 1 < cols - 2 ? h + n - 1 : cols - 2);
          const bool inside_row = tag.torus || (v >= 1 && v <= rows - 2);
          if (c == '.' && inside_row && inside_first <= inside_last) {
            warn(&warned_hole, at_line, at_column,
                 "cell (" + std::to_string(v) + ", " + std::to_string(inside_first) +
                     ") inside the universe is '.', the border's state 0: read as a dead cell (in Golly it stays "
                     "dead for ever; dead cells inside are 'A')");
          }
        }
        if (live != 0) cells->SetLive(v, h, n);
        col += n;
        count = 0;
      } else if (c == '$') {
        row += n;
        col = 0;
        count = 0;
      } else if (c == '!') {
        if (count != 0) return fail(line_no, column, "run count without a cell before '!'");
        if (golly && only_b_and_o && first_o_line != 0) {
          bool once = false;
          warn(&once, first_o_line, first_o_column,
               "the pattern has only 'b' and 'o', which under rule tag '" + tag_text +
                   "' are dead cells (states 0 and 1): its live cells are 'B'");
        }
        return true;
      } else {
        return fail(line_no, column, "unexpected character " + Printable(c));
      }
    }
    if (at_eof) break;
  }
  return fail(last_line, last_column, "missing '!' at the end of the pattern");
}

}  // namespace

bool ReadRle(const std::string& text, core::Universe* u, PatternError* error, std::vector<PatternError>* warnings) {
  UniverseCells cells(u);
  const bool ok =
      ReadRleInto(text, u->rows(), u->cols(), u->topology() == core::Topology::kTorus, &cells, error, warnings);
  cells.Finish();
  return ok;
}

bool ReadRle(const std::string& text, int rows, int cols, Gen* g, PatternError* error,
             std::vector<PatternError>* warnings) {
  GenCells cells(g);
  return ReadRleInto(text, rows, cols, false, &cells, error, warnings);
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
    // Under one of our Golly rules the plane is the universe; the box may be
    // only its live part (Golly writes the box of its non-zero cells).
    while (p < line.size() && IsBlank(line[p])) ++p;
    GollyTag tag;
    if (p < line.size() && line[p] == ',' && ParseGollyRuleTag(ReadRuleTag(line, p + 1), &tag) &&
        (tag.plane || tag.torus)) {
      x.value = tag.cols;
      y.value = tag.rows;
    }
    constexpr long long kCap = 1LL << 30;
    *cols = static_cast<int>(x.value < kCap ? x.value : kCap);
    *rows = static_cast<int>(y.value < kCap ? y.value : kCap);
    return true;
  }
  return false;
}

namespace {

// Pieces of text go to the sink once this many are waiting.
constexpr size_t kPieceBytes = size_t{1} << 16;

// Text gathered and handed on a piece at a time.
class Pieces {
 public:
  explicit Pieces(const TextSink& sink) : sink_(sink) {}
  std::string& text() { return text_; }
  void Pass(bool all) {
    if (text_.empty() || (!all && text_.size() < kPieceBytes)) return;
    sink_(text_);
    text_.clear();
  }

 private:
  const TextSink& sink_;
  std::string text_;
};

// The position after `from` where the row's bit stops being `bit`, at most
// `end`. Bits beyond the last column are 0, so a run of live cells ends there.
long long RunEnd(const uint64_t* words, int words_per_row, long long from, long long end, bool bit) {
  const uint64_t flip = bit ? ~uint64_t{0} : 0;
  long long k = from >> 6;
  uint64_t x = (words[k] ^ flip) & (~uint64_t{0} << (from & 63));
  while (x == 0) {
    ++k;
    if (k >= words_per_row || k * 64 >= end) return end;
    x = words[k] ^ flip;
  }
  return std::min(end, k * 64 + __builtin_ctzll(x));
}

// The RLE body: tokens ("12A", "$", "!") into lines of at most 70
// characters, a run held back until the next one shows whether it is the
// row's trailing run of '.' (left out), empty rows held back until a row
// with cells follows (trailing ones left out).
class RleBody {
 public:
  explicit RleBody(Pieces* out) : out_(out) {}
  void Run(long long n, char letter) {
    if (n <= 0) return;
    if (pending_n_ > 0) Emit(pending_n_, pending_);
    pending_ = letter;
    pending_n_ = n;
  }
  void EndRow() {
    if (pending_n_ > 0 && pending_ != '.') Emit(pending_n_, pending_);
    pending_n_ = 0;
    if (row_has_cells_) pending_rows_ = 0;
    row_has_cells_ = false;
    ++pending_rows_;
  }
  void End() {
    Token(1, '!');
    out_->text() += line_;
    out_->text() += '\n';
  }

 private:
  void Emit(long long n, char letter) {
    if (!row_has_cells_ && pending_rows_ > 0) Token(pending_rows_, '$');
    row_has_cells_ = true;
    Token(n, letter);
  }
  void Token(long long n, char letter) {
    char token[24];
    char* end = token;
    if (n > 1) end = std::to_chars(token, token + sizeof token - 1, n).ptr;
    *end++ = letter;
    const auto size = end - token;
    if (line_.size() + static_cast<size_t>(size) > 70) {
      out_->text() += line_;
      out_->text() += '\n';
      line_.clear();
      out_->Pass(false);
    }
    line_.append(token, static_cast<size_t>(size));
  }

  Pieces* out_;
  std::string line_;
  char pending_ = '.';
  long long pending_n_ = 0;
  long long pending_rows_ = 0;
  bool row_has_cells_ = false;
};

// The runs of columns [from, end) of a row, dead cells as `dead`, live ones
// as `live`.
void Runs(const uint64_t* words, int words_per_row, long long from, long long end, char dead, char live,
          RleBody* body) {
  while (from < end) {
    const bool bit = ((words[from >> 6] >> (from & 63)) & 1) != 0;
    const long long next = RunEnd(words, words_per_row, from, end, bit);
    body->Run(next - from, bit ? live : dead);
    from = next;
  }
}

// The letters of the rule file's states (golly_rule.h).
constexpr char kLetter[] = {'.', 'A', 'B', 'C'};

// A bounded universe of a generation grid as a universe value.
core::Universe FromGen(const Gen& g, int rows, int cols) {
  core::Universe u(rows, cols);
  std::vector<uint64_t> row(static_cast<size_t>(u.words_per_row()));
  for (int v = 0; v < rows; ++v) {
    std::fill(row.begin(), row.end(), 0);
    for (int h = 0; h < cols; ++h)
      if (g.cell[v * kGenSide + h] != 0) row[static_cast<size_t>(h >> 6)] |= uint64_t{1} << (h & 63);
    u.SetRow(v, row.data());
  }
  return u;
}

std::string Gathered(const std::function<void(const TextSink&)>& write) {
  std::string all;
  write([&all](const std::string& piece) { all += piece; });
  return all;
}

}  // namespace

void WriteRle(const core::Universe& u, int32_t rule, const TextSink& sink) {
  const long long rows = u.rows(), cols = u.cols();
  const bool torus = u.topology() == core::Topology::kTorus;
  Pieces out(sink);
  // The plane's top-left cell in Golly's coordinates, where the universe's
  // cell (0, 0) goes.
  out.text() = "#CXRLE Pos=" + std::to_string(-(cols / 2)) + "," + std::to_string(-(rows / 2)) + "\n";
  out.text() += "x = " + std::to_string(cols) + ", y = " + std::to_string(rows) +
                ", rule = " + GollyRuleTag(rule, u.rows(), u.cols(), u.topology()) + "\n";
  RleBody body(&out);
  const int wpr = u.words_per_row();
  for (long long v = 0; v < rows; ++v) {
    const uint64_t* words = u.Row(static_cast<int32_t>(v));
    if (torus) {
      Runs(words, wpr, 0, cols, kLetter[kGollyDead], kLetter[kGollyLive], &body);
    } else if (v == 0 || v == rows - 1 || cols <= 2) {
      Runs(words, wpr, 0, cols, kLetter[kGollyDeadBorder], kLetter[kGollyLiveBorder], &body);
    } else {
      const char border_dead = kLetter[kGollyDeadBorder], border_live = kLetter[kGollyLiveBorder];
      Runs(words, wpr, 0, 1, border_dead, border_live, &body);
      Runs(words, wpr, 1, cols - 1, kLetter[kGollyDead], kLetter[kGollyLive], &body);
      Runs(words, wpr, cols - 1, cols, border_dead, border_live, &body);
    }
    body.EndRow();
    out.Pass(false);
  }
  body.End();
  out.Pass(true);
}

std::string WriteRle(const core::Universe& u, int32_t rule) {
  return Gathered([&](const TextSink& sink) { WriteRle(u, rule, sink); });
}

std::string WriteRle(const Gen& g, int rows, int cols, int32_t rule) { return WriteRle(FromGen(g, rows, cols), rule); }

void WritePbm(const core::Universe& u, const TextSink& sink) {
  Pieces out(sink);
  out.text() = "P1\n" + std::to_string(u.cols()) + " " + std::to_string(u.rows()) + "\n";
  const int32_t cols = u.cols();
  for (int32_t v = 0; v < u.rows(); ++v) {
    const uint64_t* words = u.Row(v);
    std::string& text = out.text();
    const size_t at = text.size();
    text.resize(at + static_cast<size_t>(cols) + 1);
    char* p = text.data() + at;
    for (int32_t h = 0; h < cols; ++h) p[h] = static_cast<char>('0' + ((words[h >> 6] >> (h & 63)) & 1));
    p[cols] = '\n';
    out.Pass(false);
  }
  out.Pass(true);
}

std::string WritePbm(const core::Universe& u) {
  return Gathered([&](const TextSink& sink) { WritePbm(u, sink); });
}

std::string WritePbm(const Gen& g, int rows, int cols) { return WritePbm(FromGen(g, rows, cols)); }

}  // namespace zelca::common
