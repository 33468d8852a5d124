// The table-driven option parser and the usage text it writes.
#include "cmdline/options_table.h"

#include <algorithm>
#include <cstring>

namespace zelca::cli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLong(const std::string& a) { return a.size() > 2 && a[0] == '-' && a[1] == '-'; }

bool IsShort(const std::string& a) { return a.size() >= 2 && a[0] == '-' && a[1] != '-' && !IsDigit(a[1]); }

const OptionSpec* FindLong(std::span<const OptionSpec> table, const std::string& name) {
  for (const OptionSpec& o : table)
    if (name == o.long_name) return &o;
  return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> table, char name) {
  for (const OptionSpec& o : table)
    if (o.short_name != 0 && o.short_name == name) return &o;
  return nullptr;
}

// The number of single-character edits (insert, delete, replace, swap of two
// neighbours) between a and b.
size_t EditDistance(const std::string& a, const std::string& b) {
  const size_t w = b.size() + 1;
  std::vector<size_t> d((a.size() + 1) * w);
  for (size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t best = std::min(
          {d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1, d[(i - 1) * w + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        best = std::min(best, d[(i - 2) * w + j - 2] + 1);
      d[i * w + j] = best;
    }
  }
  return d[a.size() * w + b.size()];
}

std::string Unknown(std::span<const OptionSpec> table, const char* program, const std::string& name) {
  if (IsLong(name)) {
    if (const OptionSpec* near = NearestOption(table, name.substr(2)))
      return "unknown option " + name + "; did you mean --" + near->long_name + "?";
  }
  return "unknown option " + name + " (see " + program + " --help)";
}

// The names column of one table row: "  -r, --rule N" or "      --seed N".
std::string Names(const OptionSpec& o) {
  std::string s = "  ";
  if (o.short_name != 0) {
    s += '-';
    s += o.short_name;
    s += ", ";
  } else {
    s += "    ";
  }
  s += "--";
  s += o.long_name;
  if (o.value_name != nullptr) {
    s += ' ';
    s += o.value_name;
  }
  return s;
}

}  // namespace

const OptionSpec* NearestOption(std::span<const OptionSpec> table, const std::string& name) {
  const OptionSpec* best = nullptr;
  size_t best_distance = 0;
  for (const OptionSpec& o : table) {
    const std::string known = o.long_name;
    size_t d = EditDistance(name, known);
    // A shortened name ("--gen") means the option it begins.
    if (name.size() >= 3 && known.rfind(name, 0) == 0) d = std::min<size_t>(d, 1);
    if (best == nullptr || d < best_distance) {
      best = &o;
      best_distance = d;
    }
  }
  // Near: a slip of a key or two, more for a long name; never most of it.
  const size_t allowed = std::max<size_t>(2, name.size() / 4);
  if (best == nullptr || best_distance > allowed || best_distance * 2 >= std::max<size_t>(name.size(), 2))
    return nullptr;
  return best;
}

bool ParseArgs(std::span<const OptionSpec> table, const char* program, int argc, const char* const* argv,
               ParsedArgs* out, std::string* error, UnknownShort unknown_short) {
  auto is_short = [&](const std::string& a) {
    return IsShort(a) && (unknown_short == UnknownShort::Error || FindShort(table, a[1]) != nullptr);
  };
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] != nullptr ? argv[i] : "";
    if (options_ended || (!IsLong(a) && !is_short(a) && a != "--")) {
      out->positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_ended = true;
      continue;
    }
    ParsedOption p;
    bool has_value = false;
    if (IsLong(a)) {
      const size_t eq = a.find('=');
      p.name = a.substr(0, eq);
      if (eq != std::string::npos) {
        p.value = a.substr(eq + 1);
        has_value = true;
      }
      p.spec = FindLong(table, p.name.substr(2));
    } else {
      p.name = a.substr(0, 2);
      if (a.size() > 2) {
        p.value = a.substr(2);
        has_value = true;
      }
      p.spec = FindShort(table, a[1]);
    }
    if (p.spec == nullptr) {
      *error = Unknown(table, program, p.name);
      return false;
    }
    if (p.spec->value_name == nullptr && has_value) {
      *error = "option " + p.name + " takes no value";
      return false;
    }
    if (p.spec->value_name != nullptr && !has_value) {
      if (i + 1 >= argc) {
        *error = "option " + p.name + " needs a value";
        return false;
      }
      p.value = argv[++i] != nullptr ? argv[i] : "";
    }
    out->options.push_back(std::move(p));
  }
  return true;
}

std::string FormatOptions(std::span<const OptionSpec> table) {
  size_t column = 0;
  for (const OptionSpec& o : table) column = std::max(column, Names(o).size());
  column += 2;
  std::string text;
  for (const OptionSpec& o : table) {
    std::string names = Names(o);
    names.resize(column, ' ');
    const char* help = o.help;
    bool first = true;
    for (;;) {
      const char* end = std::strchr(help, '\n');
      const size_t n = end != nullptr ? static_cast<size_t>(end - help) : std::strlen(help);
      text += first ? names : std::string(column, ' ');
      text.append(help, n);
      text += '\n';
      first = false;
      if (end == nullptr) break;
      help = end + 1;
    }
  }
  return text;
}

bool ParseNumber(const std::string& text, uint64_t min, uint64_t max, uint64_t* value) {
  // Any number of leading zeros: the check against max below, not the
  // length, keeps the value in range.
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    const auto d = static_cast<uint64_t>(c - '0');
    if (d > max || v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  if (v < min) return false;
  *value = v;
  return true;
}

}  // namespace zelca::cli
