#pragma once
// The Golly rule file of a rule (golly_rule.h) written into a folder.
#include <cstdint>
#include <string>

namespace zelca::common {

// Writes GollyRuleFile(rule) as GollyRuleFileName(rule) into the folder dir,
// complete or not at all (a temporary file beside it, renamed when whole);
// an existing file of that name is replaced. Throws platform::FatalError
// (exit code 1) naming the file when the folder cannot take it.
void WriteGollyRuleFile(const std::string& dir, int32_t rule);

}  // namespace zelca::common
