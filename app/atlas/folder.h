#pragma once
// An atlas's folder: its files written together.
#include <string>
#include <vector>

#include "atlas/options.h"
#include "atlas/page.h"
#include "atlas/run.h"

namespace zelca::atlas {

// Makes the folder when missing and checks that files can be made in it.
// Throws platform::FatalError (exit code 1).
void MakeFolder(const std::string& dir);

// Writes atlas.csv, atlas.png, the page's files and index.html into dir
// (made when missing), all or none: each is written whole beside its
// target, then all are renamed into place, index.html last, so the folder
// holds the new atlas or the one it held before. Throws
// platform::FatalError (exit code 1).
void WriteAtlas(const std::string& dir, const AtlasOptions& o, const std::vector<RuleResult>& results,
                const PageStart& start, const std::string& explorer = kDefaultExplorer);

}  // namespace zelca::atlas
