#pragma once
// The Golly rule file of a rule (golly_rule.h) written into a folder.
#include <cstdint>
#include <string>

#include "output.h"

namespace zelca::batch {

// Writes GollyRuleFile(rule) as GollyRuleFileName(rule) into the folder dir,
// complete or not at all (an Output: a temporary file beside it, renamed
// when whole); an existing file of that name is replaced. Throws
// OutputError naming the file when the folder cannot take it.
void WriteGollyRuleFile(const std::string& dir, int32_t rule);

}  // namespace zelca::batch
