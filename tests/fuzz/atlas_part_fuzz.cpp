// The reader of an atlas's part files on any bytes. Besides not crashing: a
// part read holds only rows its options allow, written again it reads back
// the same, and merging it alone either refuses it or gives its rows in rule
// order.
#include <cstdint>
#include <string>
#include <vector>

#include "atlas/csv.h"
#include "atlas/part.h"
#include "fuzz_check.h"
#include "platform/fatal_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zelca::atlas::Part part;
  try {
    part = zelca::atlas::ReadPart(text, "part");
  } catch (const zelca::platform::FatalError& e) {
    FUZZ_CHECK(e.message.rfind("part:", 0) == 0);
    FUZZ_CHECK(e.message.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(part.k >= 1 && part.k <= part.n);
  FUZZ_CHECK(part.digest.size() == 16);
  FUZZ_CHECK(part.pattern_path.empty() || part.pattern_path[0] == '/');
  for (const zelca::atlas::RuleResult& r : part.results) {
    FUZZ_CHECK(r.generations <= part.options.generations);
    FUZZ_CHECK(r.cls == zelca::atlas::RuleClass::kUndecided ? r.period == 0 : r.transient + r.period == r.generations);
    // A shift only for a travelling rule, and only on a torus.
    FUZZ_CHECK((r.dx != 0 || r.dy != 0) == (r.cls == zelca::atlas::RuleClass::kTravelling));
    FUZZ_CHECK(r.cls != zelca::atlas::RuleClass::kTravelling || part.options.topology == zelca::core::Topology::kTorus);
  }
  const zelca::atlas::Part again = zelca::atlas::ReadPart(zelca::atlas::PartText(part), "again");
  FUZZ_CHECK(zelca::atlas::CsvText(again.results, again.options) == zelca::atlas::CsvText(part.results, part.options));
  FUZZ_CHECK(zelca::atlas::OptionsLine(again.options) == zelca::atlas::OptionsLine(part.options));
  const std::string names[] = {"part"};
  try {
    const std::vector<zelca::atlas::RuleResult> merged = zelca::atlas::MergeParts({part}, names);
    const size_t rules = part.options.rules.size();
    FUZZ_CHECK(merged.size() == rules * part.options.sizes.size());
    for (size_t i = 0; i < merged.size(); ++i) {
      FUZZ_CHECK(merged[i].rule == part.options.rules[i % rules]);
      FUZZ_CHECK(merged[i].rows == part.options.sizes[i / rules].rows);
    }
  } catch (const zelca::platform::FatalError& e) { FUZZ_CHECK(!e.message.empty()); }
  return 0;
}
