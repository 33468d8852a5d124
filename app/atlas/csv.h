#pragma once
// The atlas's CSV: a header line, then one line a rule.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/options.h"
#include "atlas/run.h"

namespace zelca::atlas {

// The 16 digits of a rule, most significant first (the next states of the codes 0..15).
std::string RuleDigits(uint16_t rule);

// CSV: a comment line of the options ("# zelca-atlas " and OptionsLine), a
// header line, then one line a rule and size, which names the size, the
// topology and the start, so that the rows of different atlases can be put
// together.
extern const char* const kCsvHeader;
// The header of the previous zelca-atlas's parts (no seeds, no sizes).
extern const char* const kPreviousCsvHeader;
extern const char* const kCsvCommentStart;  // "# zelca-atlas "
std::string CsvLine(const RuleResult& r, const AtlasOptions& o);
// The comment and header lines.
std::string CsvHead(const AtlasOptions& o);
// The rows alone, and the head with the rows.
std::string CsvRows(const std::vector<RuleResult>& results, const AtlasOptions& o);
std::string CsvText(const std::vector<RuleResult>& results, const AtlasOptions& o);

// The counts of the classes over the seeds as the column `classes` gives
// them: "periodic:4;dies:1", the largest count first, equal counts in the
// order of the classes, classes not seen left out.
std::string ClassesText(const uint32_t counts[kClassCount]);

// The form of the rows read: those written by CsvLine, or the previous
// zelca-atlas's (13 columns up to dx, dy: one seed, the size of the options).
enum class CsvForm { kCurrent, kPrevious };
// Reads the lines of a CSV (after its header; blank lines at the end are
// taken, a CR LF line end is named as such), of an atlas of the options o:
// the topology and start of every row must be o's; throws
// platform::FatalError with "name:line: reason".
std::vector<RuleResult> ReadCsvRows(std::string_view text, size_t first_line, const std::string& name,
                                    const AtlasOptions& o, CsvForm form = CsvForm::kCurrent);

}  // namespace zelca::atlas
