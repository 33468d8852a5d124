#pragma once
// The parts of a sharded atlas: each a file with a line of the options and
// the CSV rows of its rules; merging checks that they make one atlas.
#include <string>
#include <vector>

#include "atlas/options.h"
#include "atlas/run.h"

namespace zelca::atlas {

// A part file of a sharded atlas:
//   # zelca-atlas part K/N <options line> digest=<StartHash of the starts>
//   # pattern <absolute path of the pattern file>     (a pattern start only)
// then the CSV's header and rows. Parts of the previous zelca-atlas (one
// size, one seed, 13 columns) are read too.
struct Part {
  AtlasOptions options;
  int k = 0;
  int n = 0;
  std::string digest;        // the start's
  std::string pattern_path;  // the pattern file's absolute path; empty for other starts
  std::vector<RuleResult> results;
};
// Throws platform::FatalError when the pattern path cannot be recorded (a
// line break in it).
std::string PartText(const Part& p);
// Its lines before the rows (up to the CSV's header).
std::string PartHead(const Part& p);
// Reads a part and checks every row against its options (the generations
// within -g, the transient and period with the generations, the class with
// them and with the live share); throws platform::FatalError naming the
// file and the line. A part without a start digest (an older zelca-atlas's)
// is refused.
Part ReadPart(const std::string& text, const std::string& name);
// Checks that parts make up one atlas (same options and start, each rule of
// the list exactly once) and returns its results in rule order; throws
// platform::FatalError.
std::vector<RuleResult> MergeParts(const std::vector<Part>& parts, const std::string* names);

// The text of a part file, read up to a size limit (64 MB); throws
// platform::FatalError naming the file.
std::string ReadPartFile(const std::string& path);

}  // namespace zelca::atlas
