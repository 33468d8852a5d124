// The Golly rule file written into a folder.
#include "common/golly_rule_file.h"

#include "common/golly_rule.h"
#include "platform/output_file.h"

namespace zelca::common {

void WriteGollyRuleFile(const std::string& dir, int32_t rule) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';  // empty: the current folder
  path += GollyRuleFileName(rule);
  platform::write_file_atomic(path, GollyRuleFile(rule));
}

}  // namespace zelca::common
