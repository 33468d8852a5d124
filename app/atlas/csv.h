#pragma once
// The atlas's CSV: a header line, then one line a rule.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/run.h"

namespace zelca::atlas {

// The 16 digits of a rule, most significant first (the next states of the codes 0..15).
std::string RuleDigits(uint16_t rule);

// CSV: a header line, then one line a rule.
extern const char* const kCsvHeader;
std::string CsvLine(const RuleResult& r);
std::string CsvText(const std::vector<RuleResult>& results);
// Reads the lines of a CSV written by CsvText (after its header; blank
// lines at the end are taken, a CR LF line end is named as such); throws
// platform::FatalError with "name:line: reason".
std::vector<RuleResult> ReadCsvRows(std::string_view text, size_t first_line, const std::string& name);

}  // namespace zelca::atlas
