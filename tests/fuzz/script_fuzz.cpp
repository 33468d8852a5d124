// The headless script parser on any text: it parses or names the line of
// its error, and whatever it accepts stays inside the screen and the clock.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<zelca::platform::ScriptCommand> commands;
  std::string error;
  if (!zelca::platform::parse_script(text, &commands, &error)) {
    FUZZ_CHECK(error.rfind("script:", 0) == 0);
    return 0;
  }
  for (const zelca::platform::ScriptCommand& c : commands) {
    FUZZ_CHECK(c.x >= 0 && c.x < 640 && c.y >= 0 && c.y < 480);
    FUZZ_CHECK(c.button <= 2);
    if (c.op == zelca::platform::ScriptCommand::Op::WaitMs) FUZZ_CHECK(c.amount <= UINT64_MAX / 2 / 1000);
    if (c.op == zelca::platform::ScriptCommand::Op::Key) {
      FUZZ_CHECK(!c.keys.empty());
      for (uint16_t k : c.keys) FUZZ_CHECK(k != 0);
    }
    if (c.op == zelca::platform::ScriptCommand::Op::Screenshot) FUZZ_CHECK(!c.file.empty());
  }
  return 0;
}
