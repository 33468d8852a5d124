// The Golly rule file written into a folder.
#include "golly_rule_file.h"

#include "golly_rule.h"

namespace zelca::batch {

void WriteGollyRuleFile(const std::string& dir, int32_t rule) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';  // empty: the current folder
  path += GollyRuleFileName(rule);
  Output out(path);
  out.Write(GollyRuleFile(rule));
  out.Commit();
}

}  // namespace zelca::batch
