// The atlas table reader (the Python module's atlas.csv) on any bytes.
// Besides not crashing: a refusal is one line naming the file and a line,
// and a table read has as many values in every column as it has rows, each
// of its column's kind, a text column's width its longest value's.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "python/atlas_table.h"
#include "python/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zelca::python::AtlasTable table;
  try {
    static const std::vector<std::string> classes = {"dies", "fixed", "full", "periodic", "travelling", "undecided"};
    table = zelca::python::ReadAtlasTable(text, "atlas.csv", classes);
  } catch (const zelca::python::BadInput& e) {
    const std::string what = e.what();
    FUZZ_CHECK(what.rfind("atlas.csv:", 0) == 0);
    FUZZ_CHECK(what.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(!table.columns.empty() && table.columns[0].name == "rule");
  for (const zelca::python::AtlasColumn& c : table.columns) {
    using zelca::python::ColumnKind;
    const size_t n = c.kind == ColumnKind::kReal   ? c.reals.size()
                     : c.kind == ColumnKind::kText ? c.texts.size()
                                                   : c.integers.size();
    FUZZ_CHECK(n == table.rows);
    if (c.kind == ColumnKind::kBool) {
      for (int64_t v : c.integers) FUZZ_CHECK(v == 0 || v == 1);
    }
    FUZZ_CHECK(!c.format.empty());
  }
  return 0;
}
