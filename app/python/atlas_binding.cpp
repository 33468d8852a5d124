// zelca.atlas and zelca.read_atlas: the rule atlas as a numpy structured
// array with atlas.csv's columns.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/bridge.h"
#include "python/interrupt.h"

namespace zelca::python {

namespace {

const char* const kAtlasDoc =
    R"doc(atlas(rules=range(65536), rows=158, columns=158, topology="bounded", start="random", seeds=1, generations=1000, threads=None, measures=False)

The rule atlas zelca-atlas makes for the same options, as a numpy structured
array with atlas.csv's columns (zelca.read_atlas reads that file into the same
array; the values are equal): rule, digits, class, transient, period,
generations, final_live, mean_live, sd_live_last_half, symmetry_class,
own_mirror. One row a rule, ascending, each rule once.

rules: an iterable of rule numbers (0 to 65535) or zelca-atlas's --rules text
("0-255,31718"). start: a start type as zelca.start takes it. seeds: the seed
of a random start (one number, or a sequence of one). generations: at most
that many a rule (0 to 4294967295). threads: the threads that share the rules
(default: every core this process may use).

Runs without the GIL; Ctrl+C stops it with KeyboardInterrupt.)doc";

const char* const kReadAtlasDoc = R"doc(read_atlas(path) -> numpy structured array

The rows of an atlas.csv written by zelca-atlas (or of a part file of a
sharded atlas), as zelca.atlas returns them. ValueError "path:line: reason"
for a line zelca-atlas would not have written; OSError for a file that
cannot be read.)doc";

size_t ClassWidth() {
  size_t width = 1;
  for (const std::string& name : AtlasClassNames()) width = std::max(width, name.size());
  return width;
}

py::dtype AtlasDtype() {
  py::list fields;
  auto field = [&fields](const char* name, const std::string& format) { fields.append(py::make_tuple(name, format)); };
  field("rule", "<u2");
  field("digits", "<U16");
  field("class", "<U" + std::to_string(ClassWidth()));
  field("transient", "<u4");
  field("period", "<u4");
  field("generations", "<u4");
  field("final_live", "<f8");
  field("mean_live", "<f8");
  field("sd_live_last_half", "<f8");
  field("symmetry_class", "<u2");
  field("own_mirror", "?");
  return py::dtype::from_args(fields);
}

// One column of the structured array, written through its strides (the
// fields of a record are not aligned).
class Column {
 public:
  Column(py::array& table, const char* name) : view_(table[py::str(name)].cast<py::array>()) {
    base_ = static_cast<char*>(view_.mutable_data());
    stride_ = view_.strides(0);
    itemsize_ = view_.dtype().itemsize();
  }
  template <typename T>
  void Put(size_t i, T value) {
    std::memcpy(base_ + static_cast<py::ssize_t>(i) * stride_, &value, sizeof value);
  }
  // ASCII text as numpy's UCS-4 string, padded with zeros.
  void PutText(size_t i, const std::string& text) {
    char* at = base_ + static_cast<py::ssize_t>(i) * stride_;
    std::memset(at, 0, static_cast<size_t>(itemsize_));
    const size_t n = std::min(text.size(), static_cast<size_t>(itemsize_) / 4);
    for (size_t k = 0; k < n; ++k) {
      const uint32_t c = static_cast<unsigned char>(text[k]);
      std::memcpy(at + 4 * k, &c, 4);
    }
  }

 private:
  py::array view_;
  char* base_ = nullptr;
  py::ssize_t stride_ = 0;
  py::ssize_t itemsize_ = 0;
};

py::array AtlasArray(const std::vector<AtlasRow>& rows) {
  py::array table(AtlasDtype(), py::array::ShapeContainer{static_cast<py::ssize_t>(rows.size())});
  Column rule(table, "rule"), digits(table, "digits"), cls(table, "class"), transient(table, "transient"),
      period(table, "period"), generations(table, "generations"), final_live(table, "final_live"),
      mean_live(table, "mean_live"), sd_live(table, "sd_live_last_half"), symmetry(table, "symmetry_class"),
      mirror(table, "own_mirror");
  for (size_t i = 0; i < rows.size(); ++i) {
    const AtlasRow& r = rows[i];
    rule.Put(i, r.rule);
    digits.PutText(i, r.digits);
    cls.PutText(i, r.cls);
    transient.Put(i, r.transient);
    period.Put(i, r.period);
    generations.Put(i, r.generations);
    final_live.Put(i, r.final_live);
    mean_live.Put(i, r.mean_live);
    sd_live.Put(i, r.sd_live_last_half);
    symmetry.Put(i, r.symmetry_class);
    mirror.Put(i, static_cast<uint8_t>(r.own_mirror ? 1 : 0));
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

uint32_t SeedsArg(py::handle seeds) {
  if (py::isinstance<py::str>(seeds) || !py::isinstance<py::iterable>(seeds)) return SeedArg(seeds, "seeds");
  std::vector<uint32_t> list;
  for (py::handle s : seeds) list.push_back(SeedArg(s, "seeds"));
  if (list.size() != 1) {
    throw BadInput("seeds: the atlas runs from one seed's start (" + std::to_string(list.size()) +
                   " given); run one atlas a seed");
  }
  return list[0];
}

}  // namespace

void BindAtlas(py::module_& m) {
  py::tuple classes(AtlasClassNames().size());
  for (size_t i = 0; i < AtlasClassNames().size(); ++i) classes[i] = py::str(AtlasClassNames()[i]);
  m.attr("CLASSES") = classes;

  m.def(
      "atlas",
      [](py::handle rules, py::handle rows, py::handle columns, const std::string& topology, py::handle start,
         py::handle seeds, py::handle generations, py::handle threads, bool measures) -> py::object {
        AtlasRequest request;
        request.rules = RulesArg(rules);
        SizeArgs(rows, columns, &request.rows, &request.cols);
        request.topology = TopologyArg(topology);
        request.start = PathText(start);
        request.seed = SeedsArg(seeds);
        request.generations = static_cast<uint32_t>(GenerationsArg(generations, UINT32_MAX, "(0 to 4294967295)"));
        request.threads = threads.is_none() ? UsableCores() : ThreadsArg(threads, 4096, "(1 to 4096)");
        if (measures) throw BadInput("measures: the atlas computes none beyond atlas.csv's columns");
        if (request.rules.empty()) return AtlasArray({});

        std::atomic<bool> stop{false};
        InterruptPoll poll;
        std::vector<AtlasRow> table;
        std::vector<std::string> warnings;
        const bool complete = WhilePolling([&] { return RunAtlas(request, &stop, &table, &warnings); }, &stop, &poll);
        if (!complete || poll.raised()) InterruptPoll::Raise();
        WarnPatterns(warnings);
        return AtlasArray(table);
      },
      py::arg("rules") = py::module_::import("builtins").attr("range")(65536), py::arg("rows") = 158,
      py::arg("columns") = 158, py::arg("topology") = "bounded", py::arg("start") = "random", py::arg("seeds") = 1,
      py::arg("generations") = 1000, py::arg("threads") = py::none(), py::arg("measures") = false, kAtlasDoc);

  m.def(
      "read_atlas", [](py::handle path) { return AtlasArray(ReadAtlas(PathText(path))); }, py::arg("path"),
      kReadAtlasDoc);
}

}  // namespace zelca::python
