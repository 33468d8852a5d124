#pragma once
// The atlas page's data.
#include <string>
#include <vector>

#include "atlas/options.h"
#include "atlas/run.h"

namespace zelca::atlas {

// The explorer page's address the atlas page links to (relative to the atlas
// folder, or absolute); its engine module is taken from the same folder.
constexpr const char* kDefaultExplorer = "../explorer.html";

// Whether an explorer address is one the page can link to and load the
// engine module beside: a relative path, or an http, https or file URL, of
// visible ASCII characters without quotes, backslashes or angle brackets.
bool UsableExplorerAddress(const std::string& address);

// The atlas's start configuration as the page replays it: the universe as
// RLE, and whether it came from a pattern file (the explorer is then given
// the pattern itself, not its name).
struct PageStart {
  std::string rle;
  bool is_pattern = false;
};

// The atlas page's data: a script that sets window.ZELCA_ATLAS (the
// options, the start configuration, the explorer's address and every rule's
// results).
std::string PageData(const AtlasOptions& o, const std::vector<RuleResult>& results, const PageStart& start,
                     const std::string& explorer);

}  // namespace zelca::atlas
