#pragma once
// The parts of a sharded atlas: each a file with a line of the options and
// the CSV rows of its rules; merging checks that they make one atlas.
#include <string>
#include <vector>

#include "atlas/options.h"
#include "atlas/run.h"

namespace zelca::atlas {

// A part file of a sharded atlas: "# zelca-atlas part K/N <options line>",
// then the CSV.
std::string PartText(const AtlasOptions& o, int k, int n, const std::vector<RuleResult>& results);
struct Part {
  AtlasOptions options;
  int k = 0;
  int n = 0;
  std::vector<RuleResult> results;
};
Part ReadPart(const std::string& text, const std::string& name);
// Checks that parts make up one atlas (same options, each rule of the list
// exactly once) and returns its results in rule order; throws platform::FatalError.
std::vector<RuleResult> MergeParts(const std::vector<Part>& parts, const std::string* names);

// The text of a part file, read up to a size limit (64 MB); throws
// platform::FatalError naming the file.
std::string ReadPartFile(const std::string& path);

}  // namespace zelca::atlas
