#pragma once
// An atlas's CSV text (atlas.csv, or a part file) read by its header into
// typed columns: the module's structured arrays are made from these, so a
// column the atlas adds arrives with its values without a change here.
// Nothing here knows Python.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelca::python {

// What a column's values are, and numpy's type for them.
enum class ColumnKind : uint8_t { kInteger, kBool, kReal, kText };

struct AtlasColumn {
  std::string name;
  ColumnKind kind = ColumnKind::kReal;
  // numpy's type string: "<u2", "<i8", "?", "<f8"; for a text column "<U"
  // and the longest value's length (at least 1).
  std::string format;
  std::vector<int64_t> integers;   // kInteger, kBool
  std::vector<double> reals;       // kReal
  std::vector<std::string> texts;  // kText
};

struct AtlasTable {
  size_t rows = 0;
  std::vector<AtlasColumn> columns;  // in the header's order
};

// The columns of a CSV whose first line that does not begin with '#' is its
// header (its first name "rule"), then one line a row with as many fields;
// blank lines at the end are taken. Known columns have their own types (the
// rule, counts and shifts whole numbers of their width, own_mirror a bool,
// the shares reals, the class, digits and the other names texts); a column
// of another name is real when every value is a number, else text.
// The class column is as wide as the longest of class_names (the atlas's
// classes), so that its type does not change from one atlas to another.
// BadInput "name:line: reason" for a line that does not fit.
AtlasTable ReadAtlasTable(std::string_view text, const std::string& name, const std::vector<std::string>& class_names);

}  // namespace zelca::python
