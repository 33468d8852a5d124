// An atlas's CSV read by its header into typed columns.
#include "python/atlas_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>

#include "python/errors.h"

namespace zelca::python {

namespace {

struct KnownColumn {
  const char* name;
  ColumnKind kind;
  const char* format;
  int64_t min;
  int64_t max;
};

// The columns atlas.csv has or will have whose type is not their values'
// guess: whole numbers of their width, a bool, shares (reals even when a
// value is 0 or 1), and names (texts even when a value is digits alone).
constexpr int64_t kU32 = std::numeric_limits<uint32_t>::max();
constexpr int64_t kI32 = std::numeric_limits<int32_t>::max();
const KnownColumn kKnown[] = {
    {"rule", ColumnKind::kInteger, "<u2", 0, 65535},
    {"transient", ColumnKind::kInteger, "<u4", 0, kU32},
    {"period", ColumnKind::kInteger, "<u4", 0, kU32},
    {"generations", ColumnKind::kInteger, "<u4", 0, kU32},
    {"symmetry_class", ColumnKind::kInteger, "<u2", 0, 65535},
    {"own_mirror", ColumnKind::kBool, "?", 0, 1},
    {"dx", ColumnKind::kInteger, "<i4", -kI32 - 1, kI32},
    {"dy", ColumnKind::kInteger, "<i4", -kI32 - 1, kI32},
    {"rows", ColumnKind::kInteger, "<i4", 0, kI32},
    {"columns", ColumnKind::kInteger, "<i4", 0, kI32},
    {"final_live", ColumnKind::kReal, "<f8", 0, 0},
    {"mean_live", ColumnKind::kReal, "<f8", 0, 0},
    {"sd_live_last_half", ColumnKind::kReal, "<f8", 0, 0},
    {"agreement", ColumnKind::kReal, "<f8", 0, 0},
    {"activity", ColumnKind::kReal, "<f8", 0, 0},
    {"damage", ColumnKind::kReal, "<f8", 0, 0},
    {"entropy", ColumnKind::kReal, "<f8", 0, 0},
    // Texts: min is the least width, so that the atlases of different
    // options have the same type (0 for the class: its longest name).
    {"digits", ColumnKind::kText, "<U", 16, 0},
    {"class", ColumnKind::kText, "<U", 0, 0},
    {"classes", ColumnKind::kText, "<U", 32, 0},
    {"topology", ColumnKind::kText, "<U", 7, 0},
    {"start", ColumnKind::kText, "<U", 64, 0},
};

const KnownColumn* Known(const std::string& name) {
  for (const KnownColumn& k : kKnown)
    if (name == k.name) return &k;
  return nullptr;
}

// The fields of a line, split at commas; a field in double quotes may hold
// commas, and "" in it is a quote (such a field is kept in *arena, the
// others are views of the line). false for a quote left open or text after
// a closing quote.
bool SplitFields(std::string_view line, std::vector<std::string_view>* fields, std::deque<std::string>* arena) {
  fields->clear();
  size_t at = 0;
  for (;;) {
    if (at < line.size() && line[at] == '"') {
      std::string field;
      for (++at;; ++at) {
        if (at >= line.size()) return false;
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        field += line[at];
      }
      if (at < line.size() && line[at] != ',') return false;
      arena->push_back(std::move(field));
      fields->push_back(arena->back());
    } else {
      const size_t comma = std::min(line.find(',', at), line.size());
      fields->push_back(line.substr(at, comma - at));
      at = comma;
    }
    if (at >= line.size()) return true;
    ++at;  // the comma
  }
}

bool ParseWhole(std::string_view text, int64_t* out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseReal(std::string_view text, double* out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

AtlasTable ReadAtlasTable(std::string_view text, const std::string& name, const std::vector<std::string>& class_names) {
  size_t line_no = 0;
  size_t at = 0;
  // The next line and its number; false at the end of the text.
  std::string_view line;
  auto next_line = [&]() {
    if (at >= text.size()) return false;
    const size_t eol = std::min(text.find('\n', at), text.size());
    line = text.substr(at, eol - at);
    at = eol + 1;
    ++line_no;
    return true;
  };
  auto fail = [&](const std::string& why) { return BadInput(name + ":" + std::to_string(line_no) + ": " + why); };
  auto check_line_end = [&]() {
    if (!line.empty() && line.back() == '\r')
      throw fail("the line ends in CR LF (a Windows line end); the lines of an atlas end in LF alone");
  };

  bool have = next_line();
  while (have && !line.empty() && line[0] == '#') have = next_line();
  if (!have) {
    line_no = std::max<size_t>(line_no + (text.empty() || text.back() == '\n' ? 1 : 0), 1);
    throw fail("not the header of an atlas.csv (no line of column names)");
  }
  check_line_end();
  std::vector<std::string_view> fields;
  std::deque<std::string> arena;  // the quoted fields
  if (!SplitFields(line, &fields, &arena) || fields.empty() || fields[0] != "rule")
    throw fail("not the header of an atlas.csv (its first column is rule)");

  AtlasTable table;
  std::vector<const KnownColumn*> known;
  for (const std::string_view f : fields) {
    if (f.empty()) throw fail("a column without a name");
    for (const AtlasColumn& c : table.columns)
      if (c.name == f) throw fail("the column " + std::string(f) + " twice");
    AtlasColumn c;
    c.name = f;
    known.push_back(Known(c.name));
    table.columns.push_back(std::move(c));
  }
  const size_t width = fields.size();

  // Every value kept as text first (views of the text or of the arena): a
  // column's kind may depend on all of them.
  std::vector<std::vector<std::string_view>> values(width);
  std::vector<size_t> lines;
  size_t blank_line = 0;
  while (next_line()) {
    check_line_end();
    if (line.empty()) {
      if (blank_line == 0) blank_line = line_no;
      continue;
    }
    if (blank_line != 0) {
      line_no = blank_line;
      throw fail("a blank line between rows");
    }
    if (!SplitFields(line, &fields, &arena)) throw fail("a quoted field not closed");
    if (fields.size() != width) {
      throw fail(std::to_string(fields.size()) + " fields where the header has " + std::to_string(width));
    }
    for (size_t i = 0; i < width; ++i) values[i].push_back(fields[i]);
    lines.push_back(line_no);
  }
  table.rows = lines.size();

  for (size_t i = 0; i < width; ++i) {
    AtlasColumn& c = table.columns[i];
    const std::vector<std::string_view>& v = values[i];
    const KnownColumn* k = known[i];
    ColumnKind kind = ColumnKind::kReal;
    if (k != nullptr) {
      kind = k->kind;
    } else {
      double unused = 0;
      const bool numbers =
          std::all_of(v.begin(), v.end(), [&](std::string_view s) { return s.empty() || ParseReal(s, &unused); });
      kind = numbers ? ColumnKind::kReal : ColumnKind::kText;
    }
    c.kind = kind;
    switch (kind) {
      case ColumnKind::kInteger:
      case ColumnKind::kBool:
        c.format = k->format;
        c.integers.reserve(v.size());
        for (size_t r = 0; r < v.size(); ++r) {
          int64_t n = 0;
          if (!ParseWhole(v[r], &n) || n < k->min || n > k->max) {
            line_no = lines[r];
            throw fail(c.name + ": '" + std::string(v[r]) + "' is not a whole number from " + std::to_string(k->min) +
                       " to " + std::to_string(k->max));
          }
          c.integers.push_back(n);
        }
        break;
      case ColumnKind::kReal:
        c.format = "<f8";
        c.reals.reserve(v.size());
        for (size_t r = 0; r < v.size(); ++r) {
          double x = std::numeric_limits<double>::quiet_NaN();  // an empty value: none
          if (!v[r].empty() && !ParseReal(v[r], &x)) {
            line_no = lines[r];
            throw fail(c.name + ": '" + std::string(v[r]) + "' is not a number");
          }
          c.reals.push_back(x);
        }
        break;
      case ColumnKind::kText: {
        // numpy's length of a text is in characters: UTF-8's bytes that
        // do not continue a character.
        size_t longest = 1;
        if (k != nullptr && k->name == std::string_view("class")) {
          for (const std::string& n : class_names) longest = std::max(longest, n.size());
        } else if (k != nullptr) {
          longest = std::max<size_t>(longest, static_cast<size_t>(k->min));
        }
        for (const std::string_view s : v)
          longest = std::max<size_t>(longest, std::count_if(s.begin(), s.end(), [](char b) {
                                       return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
                                     }));
        c.format = "<U" + std::to_string(longest);
        c.texts.assign(v.begin(), v.end());
        break;
      }
    }
  }
  return table;
}

}  // namespace zelca::python
