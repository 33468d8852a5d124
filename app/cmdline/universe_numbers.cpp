// The three numbers of a tool on the engine core.
#include "cmdline/universe_numbers.h"

#include "cmdline/cmdline.h"
#include "engine/universe.h"

namespace zelca {

namespace {

constexpr int32_t kDefaultSide = 32;

}  // namespace

UniverseNumbers ReadUniverseNumbers(const std::vector<std::string>& positional, int32_t rule_option) {
  UniverseNumbers n;
  auto side = [&positional, &n](size_t i, const char* what) -> int64_t {
    const int64_t value = i < positional.size() ? ParseLong(positional[i].c_str()) : 0;
    if (value == 0) return kDefaultSide;
    if (value < 0) {
      n.messages.push_back(std::string(what) + " out of range: " + NumberText(positional[i].c_str()) + ", using " +
                           std::to_string(kDefaultSide) + "!\n");
      return kDefaultSide;
    }
    return value;
  };
  const int64_t rows = side(0, "Vertical # of cells");
  const int64_t cols = side(1, "Horizontal # of cells");
  core::CheckSize(rows, cols);
  n.rows = static_cast<int32_t>(rows);
  n.cols = static_cast<int32_t>(cols);
  // The rule as the desktop program reads it; its size messages are not ours
  // (the sizes it reads are cut to 158), so only the rule's line is kept.
  std::vector<std::string> rule_only;
  if (positional.size() > 2) rule_only = {"1", "1", positional[2]};
  const CmdLine desktop = ReadCmdLine(rule_only, rule_option);
  n.rule = desktop.rule;
  for (const std::string& m : desktop.messages) n.messages.push_back(m);
  return n;
}

}  // namespace zelca
