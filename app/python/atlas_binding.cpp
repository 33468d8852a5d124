// zelca.atlas and zelca.read_atlas: the rule atlas as a numpy structured
// array with atlas.csv's columns.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/atlas_table.h"
#include "python/bridge.h"
#include "python/interrupt.h"

namespace zelca::python {

namespace {

const char* const kAtlasDoc =
    R"doc(atlas(rules=range(65536), rows=158, columns=158, topology="bounded", start="random", seed=1, seeds=None, generations=1000, threads=None, measures=False)

The rule atlas zelca-atlas makes for the same options, as a numpy structured
array with atlas.csv's columns, in its order and with its values (the same
array zelca.read_atlas gives for that file): rule, digits, class, transient,
period, generations, final_live, mean_live, sd_live_last_half,
symmetry_class, own_mirror, dx, dy, and any the atlas writes beyond them.
One row a rule, ascending, each rule once.

rules: an iterable of rule numbers (0 to 65535) or zelca-atlas's --rules text
("0-255,31718"). rows, columns: the universe's size (any, within the engine
core's limits, a pattern start too). topology: "bounded" or
"torus" (repeats up to a translation count: class travelling with dx, dy).
start: a start type as zelca.start takes it, or an RLE pattern file. seed:
the seed of a random start. generations: at most that many a rule (0 to
4294967295). threads: the threads that share the rules (default: every core
this process may use). measures: also the activity, the damage (one cell
flipped at the centre, after 100 generations), its radius and the 2 by 2
block entropy, as zelca-atlas --measures (NaN without). seeds: a list of
seeds, every rule run from each one's start as zelca-atlas --seeds (the
majority class, its agreement and the classes' counts).

Runs without the GIL; Ctrl+C stops it with KeyboardInterrupt.)doc";

const char* const kReadAtlasDoc = R"doc(read_atlas(path) -> numpy structured array

The rows of an atlas.csv written by zelca-atlas (or of a part file of a
sharded atlas; lines beginning with '#' before the header are skipped), as
zelca.atlas returns them: one field a column of the header, in its order.
Known columns have their own types (rule and symmetry_class uint16;
transient, period and generations uint32; dx, dy int32; own_mirror bool;
shares float64; class, digits and other names str); a column of another
name is float64 when every value is a number (an empty one NaN), else str.
ValueError "path:line: reason" for a line that does not fit the header;
OSError for a file that cannot be read.)doc";

// One column of the structured array, written through its strides (the
// fields of a record are not aligned).
class Column {
 public:
  Column(py::array& table, const std::string& name) : view_(table[py::str(name)].cast<py::array>()) {
    base_ = static_cast<char*>(view_.mutable_data());
    stride_ = view_.strides(0);
  }
  template <typename T>
  void Put(size_t i, T value) {
    std::memcpy(base_ + static_cast<py::ssize_t>(i) * stride_, &value, sizeof value);
  }
  void PutBytes(size_t i, const void* bytes, size_t n) {
    std::memcpy(base_ + static_cast<py::ssize_t>(i) * stride_, bytes, n);
  }

 private:
  py::array view_;
  char* base_ = nullptr;
  py::ssize_t stride_ = 0;
};

template <typename T>
void PutAll(py::array& table, const AtlasColumn& c) {
  Column column(table, c.name);
  for (size_t i = 0; i < c.integers.size(); ++i) column.Put(i, static_cast<T>(c.integers[i]));
}

// The table as a structured array, one field a column.
py::array AtlasArray(const AtlasTable& t) {
  py::list fields;
  for (const AtlasColumn& c : t.columns) fields.append(py::make_tuple(c.name, c.format));
  py::array table(py::dtype::from_args(fields), py::array::ShapeContainer{static_cast<py::ssize_t>(t.rows)});
  for (const AtlasColumn& c : t.columns) {
    switch (c.kind) {
      case ColumnKind::kBool: PutAll<bool>(table, c); break;
      case ColumnKind::kInteger:
        if (c.format == "<u2") PutAll<uint16_t>(table, c);
        else if (c.format == "<u4") PutAll<uint32_t>(table, c);
        else if (c.format == "<i4") PutAll<int32_t>(table, c);
        else PutAll<int64_t>(table, c);
        break;
      case ColumnKind::kReal: {
        Column column(table, c.name);
        for (size_t i = 0; i < c.reals.size(); ++i) column.Put(i, c.reals[i]);
        break;
      }
      case ColumnKind::kText: {
        // ASCII written as numpy's UCS-4 characters (zeros after the
        // text); any other text decoded by Python (UTF-8, a byte that is
        // not replaced) and stored by numpy.
        Column column(table, c.name);
        const size_t width = static_cast<size_t>(table.dtype()[py::str(c.name)].cast<py::dtype>().itemsize()) / 4;
        std::vector<uint32_t> chars(width);
        for (size_t i = 0; i < c.texts.size(); ++i) {
          const std::string& text = c.texts[i];
          if (std::all_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
            std::fill(chars.begin(), chars.end(), 0);
            std::copy(text.begin(), text.end(), chars.begin());
            column.PutBytes(i, chars.data(), chars.size() * 4);
            continue;
          }
          PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "replace");
          if (s == nullptr) throw py::error_already_set();
          table[py::int_(i)][py::str(c.name)] = py::reinterpret_steal<py::str>(s);
        }
        break;
      }
    }
  }
  return table;
}

std::vector<uint16_t> RulesArg(py::handle rules) {
  if (py::isinstance<py::str>(rules)) return ParseRuleList(rules.cast<std::string>());
  if (!py::isinstance<py::iterable>(rules)) {
    throw py::type_error("rules: an iterable of rule numbers or a text such as '0-255,31718' expected, not " +
                         py::str(py::type::handle_of(rules).attr("__name__")).cast<std::string>());
  }
  std::vector<bool> chosen(65536, false);
  for (py::handle r : rules) {
    try {
      chosen[RuleArg(r, "rules")] = true;
    } catch (const BadInput&) {
      throw BadInput("rules: '" + py::str(r).cast<std::string>() +
                     "' is not a rule or a range of rules from 0 to 65535");
    }
  }
  std::vector<uint16_t> list;
  for (uint32_t r = 0; r < 65536; ++r)
    if (chosen[r]) list.push_back(static_cast<uint16_t>(r));
  return list;
}

std::vector<uint32_t> SeedsArg(py::handle seeds) {
  if (py::isinstance<py::str>(seeds) || !py::isinstance<py::iterable>(seeds)) return {SeedArg(seeds, "seeds")};
  std::vector<uint32_t> list;
  for (py::handle s : seeds) list.push_back(SeedArg(s, "seeds"));
  return list;
}

}  // namespace

void BindAtlas(py::module_& m) {
  py::tuple classes(AtlasClassNames().size());
  for (size_t i = 0; i < AtlasClassNames().size(); ++i) classes[i] = py::str(AtlasClassNames()[i]);
  m.attr("CLASSES") = classes;

  m.def(
      "atlas",
      [](py::handle rules, py::handle rows, py::handle columns, const std::string& topology, py::handle start,
         py::handle seed, py::handle seeds, py::handle generations, py::handle threads, bool measures) -> py::object {
        AtlasRequest request;
        request.rules = RulesArg(rules);
        SizeArgs(rows, columns, &request.rows, &request.cols);
        request.topology = TopologyArg(topology);
        request.start = PathText(start);
        request.seed = SeedArg(seed);
        request.seeds_given = !seeds.is_none();
        if (request.seeds_given) request.seeds = SeedsArg(seeds);
        request.generations = static_cast<uint32_t>(GenerationsArg(generations, UINT32_MAX, "(0 to 4294967295)"));
        request.threads = threads.is_none() ? UsableCores() : ThreadsArg(threads, 4096, "(1 to 4096)");
        request.measures = measures;

        std::atomic<bool> stop{false};
        InterruptPoll poll;
        std::string csv;
        std::vector<std::string> warnings;
        const bool complete = WhilePolling([&] { return RunAtlas(request, &stop, &csv, &warnings); }, &stop, &poll);
        if (!complete || poll.raised()) InterruptPoll::Raise();
        WarnPatterns(warnings);
        return AtlasArray(ReadAtlasTable(csv, "atlas", AtlasClassNames()));
      },
      py::arg("rules") = py::module_::import("builtins").attr("range")(65536), py::arg("rows") = 158,
      py::arg("columns") = 158, py::arg("topology") = "bounded", py::arg("start") = "random", py::arg("seed") = 1,
      py::arg("seeds") = py::none(), py::arg("generations") = 1000, py::arg("threads") = py::none(),
      py::arg("measures") = false, kAtlasDoc);

  m.def(
      "read_atlas",
      [](py::handle path) {
        const std::string name = PathText(path);
        return AtlasArray(ReadAtlasTable(ReadAtlasText(name), name, AtlasClassNames()));
      },
      py::arg("path"), kReadAtlasDoc);
}

}  // namespace zelca::python
