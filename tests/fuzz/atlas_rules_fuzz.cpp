// The reader of --rules-from's files on any bytes. Besides not crashing: it
// gives rules ascending and each once, or refuses in one line naming the
// file (with the line for a bad item), and the list it gives reads back the
// same from its own text.
#include <cstdint>
#include <string>
#include <vector>

#include "atlas/options.h"
#include "fuzz_check.h"
#include "platform/fatal_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint16_t> rules;
  try {
    rules = zelca::atlas::ParseRulesFile(text, "rules");
  } catch (const zelca::platform::FatalError& e) {
    FUZZ_CHECK(e.message.rfind("rules:", 0) == 0);
    FUZZ_CHECK(e.message.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(!rules.empty());
  for (size_t i = 1; i < rules.size(); ++i) FUZZ_CHECK(rules[i - 1] < rules[i]);
  FUZZ_CHECK(zelca::atlas::ParseRulesFile(zelca::atlas::RulesText(rules), "again") == rules);
  return 0;
}
