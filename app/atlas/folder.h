#pragma once
// An atlas's folder: its files written together, and the explorer's files it
// carries so that its page works wherever the folder is put.
#include <string>
#include <utility>
#include <vector>

#include "atlas/options.h"
#include "atlas/page.h"
#include "atlas/run.h"

namespace zelca::atlas {

// Makes the folder when missing and checks that files can be made in it.
// Throws platform::FatalError (exit code 1).
void MakeFolder(const std::string& dir);

// The explorer page and its engine module, as the web build makes them: an
// atlas folder that carries a copy of them previews and opens its rules in
// any place, served or from file://.
constexpr const char* kExplorerFileNames[] = {"explorer.html", "explorer-page.js", "zelca-explorer.js"};
// The explorer address of a page whose folder carries the explorer's files.
constexpr const char* kCarriedExplorer = "explorer.html";
// The variable that names the folder of the explorer's files.
constexpr const char* kExplorerFilesVariable = "ZELCA_EXPLORER_FILES";

struct ExplorerFiles {
  std::string dir;                                         // where they were read; empty: not found
  std::vector<std::pair<std::string, std::string>> files;  // name and content, as kExplorerFileNames
};

// Reads the explorer's files from the first of: `given` (the --explorer-files
// folder) when not empty, the folder $ZELCA_EXPLORER_FILES when set and not
// empty, the web build's site folder of the tree the program was built in
// (the program's folder /../../../build-web/site, so build/app/atlas/zelca-atlas
// finds build-web/site). A folder named by the option or the variable must
// hold every file (else platform::FatalError, exit code 2, naming the file);
// the web build's folder is taken only when it holds them all. Not found: an
// empty dir.
ExplorerFiles FindExplorerFiles(const std::string& given);

// Writes atlas.csv, atlas.png, the page's files, the explorer's files when
// `carried` has them, and index.html into dir (made when missing), all or
// none: each is written whole beside its target, then all are renamed into
// place, index.html last, so the folder holds the new atlas or the one it
// held before. Throws platform::FatalError (exit code 1).
void WriteAtlas(const std::string& dir, const AtlasOptions& o, const std::vector<RuleResult>& results,
                const PageStart& start, const std::string& explorer = kDefaultExplorer,
                const ExplorerFiles& carried = {});

}  // namespace zelca::atlas
