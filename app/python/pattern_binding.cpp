// zelca.start, zelca.read_rle, zelca.write_rle and zelca.golly_rule: the
// start configurations and pattern files of zelca-batch.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/bridge.h"
#include "python/held_universe.h"

namespace zelca::python {

namespace {

const char* const kStartDoc = R"doc(start(kind, rows, columns, seed=1, topology="bounded") -> Universe

The start configuration zelca-batch lays for --start KIND, --seed SEED:
"mid", "random1", "all", "random", "p=0.01" ... "p=0.99" (the desktop's eleven
densities), "alt", "density=X" (each cell live with the chance X exactly, 0 to
1), or the path of an RLE pattern file (placed as zelca-batch places it). The
same seed gives the same cells as zelca-batch. ValueError with zelca-batch's
message for a name it refuses ("kind: unknown start type 'x' (...)").)doc";

const char* const kReadRleDoc = R"doc(read_rle(path_or_text, rows=None, columns=None, topology=None) -> Universe

A universe holding an RLE pattern, read as zelca-batch -s reads a pattern
file. path_or_text: a path (str or os.PathLike) or the pattern itself (a str
with a line break, or one ending in '!'). rows and columns: the universe's
size; without them the size the header line gives (or, under a Zelca rule
tag, its plane's or its torus's). topology: "bounded" or "torus"; without it,
a torus under a torus tag (Zelca-<rule>:T<columns>,<rows>), else bounded.
ValueError "line:column: reason" (after the path, for a file) for a pattern
that cannot be read onto the universe; OSError for a file that cannot be
read. A pattern read as it stands although it may not be what the file meant
gives a zelca.PatternWarning.)doc";

const char* const kWriteRleDoc = R"doc(write_rle(universe, rule) -> str

The universe as zelca-batch writes it (-o FILE.rle): an RLE pattern that
Golly opens with the rule's rule file (golly_rule) under the tag
Zelca-<rule>:P<columns>,<rows> (a torus: Zelca-<rule>:T<columns>,<rows>).)doc";

const char* const kGollyRuleDoc = R"doc(golly_rule(rule) -> str

The Golly rule file of `rule`, as zelca-batch --golly-rule writes it; Golly
finds it as Zelca-<rule>.rule in its rules folder.)doc";

// A str with a line break, or ending in '!', is the pattern; anything else a path.
bool IsPatternText(const std::string& s) {
  if (s.find('\n') != std::string::npos) return true;
  const size_t last = s.find_last_not_of(" \t\r");
  return last != std::string::npos && s[last] == '!';
}

}  // namespace

std::string PathText(py::handle value) {
  py::object path = py::module_::import("os").attr("fspath")(value);
  return path.cast<std::string>();
}

void WarnPatterns(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return;
  const py::object category = py::module_::import("zelca").attr("PatternWarning");
  for (const std::string& w : warnings)
    if (PyErr_WarnEx(category.ptr(), w.c_str(), 1) != 0) throw py::error_already_set();
}

void BindPatterns(py::module_& m) {
  // A category of its own, so that pattern warnings can be filtered alone.
  PyObject* warning = PyErr_NewExceptionWithDoc(
      "zelca.PatternWarning", "A pattern read as it stands although it may not be what its file meant.",
      PyExc_UserWarning, nullptr);
  if (warning == nullptr) throw py::error_already_set();
  m.attr("PatternWarning") = py::reinterpret_steal<py::object>(warning);

  m.def(
      "start",
      [](py::handle kind, py::handle rows, py::handle columns, py::handle seed, const std::string& topology) {
        int32_t r = 0, c = 0;
        SizeArgs(rows, columns, &r, &c);
        const uint32_t s = SeedArg(seed);
        const core::Topology t = TopologyArg(topology);
        std::vector<std::string> warnings;
        core::Universe u = MakeStart("kind", PathText(kind), r, c, s, t, &warnings);
        WarnPatterns(warnings);
        return NewUniverseObject(std::move(u));
      },
      py::arg("kind"), py::arg("rows"), py::arg("columns"), py::arg("seed") = 1, py::arg("topology") = "bounded",
      kStartDoc);

  m.def(
      "read_rle",
      [](py::handle path_or_text, py::handle rows, py::handle columns, py::handle topology) {
        if (rows.is_none() != columns.is_none()) throw BadInput("rows and columns: give both or neither");
        const bool is_text = py::isinstance<py::str>(path_or_text) && IsPatternText(path_or_text.cast<std::string>());
        const std::string where = is_text ? "" : PathText(path_or_text);
        // The header (of the text, or of the file's beginning) says the size
        // and the topology unless they are given.
        std::string text = is_text ? path_or_text.cast<std::string>() : "";
        PatternHeader header;
        const bool has_header = ReadPatternHeader(is_text ? text : ReadPatternHead(where), &header);
        int32_t r = 0, c = 0;
        if (!rows.is_none()) {
          SizeArgs(rows, columns, &r, &c);
        } else if (has_header) {
          SizeArgs(py::int_(header.rows), py::int_(header.cols), &r, &c);
        } else {
          throw BadInput((where.empty() ? "" : where + ": ") +
                         "the pattern has no header line (x = <columns>, y = <rows>): give rows and columns");
        }
        const core::Topology t = !topology.is_none() ? TopologyArg(topology.cast<std::string>())
                                 : header.torus      ? core::Topology::kTorus
                                                     : core::Topology::kBounded;
        if (!is_text) text = ReadPatternFile(where, r, c);
        std::vector<std::string> warnings;
        core::Universe u = ReadPattern(text, where, r, c, t, &warnings);
        WarnPatterns(warnings);
        return NewUniverseObject(std::move(u));
      },
      py::arg("path_or_text"), py::arg("rows") = py::none(), py::arg("columns") = py::none(),
      py::arg("topology") = py::none(), kReadRleDoc);

  m.def(
      "write_rle",
      [](const HeldUniverse& universe, py::handle rule) { return WritePattern(universe.universe, RuleArg(rule)); },
      py::arg("universe"), py::arg("rule"), kWriteRleDoc);

  m.def(
      "golly_rule", [](py::handle rule) { return GollyRuleText(RuleArg(rule)); }, py::arg("rule"), kGollyRuleDoc);
}

}  // namespace zelca::python
