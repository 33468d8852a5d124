// An atlas's folder: made when missing, its files written together, and the
// explorer's files it carries.
#include "atlas/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>

#include "atlas/csv.h"
#include "atlas/map.h"
#include "atlas/page_assets.h"
#include "platform/fatal_error.h"
#include "platform/output_file.h"
#include "platform/read_file.h"

namespace zelca::atlas {

namespace {

// The explorer module holds its WebAssembly inside; far below this.
constexpr size_t kExplorerFileLimit = size_t{64} << 20;

// The folder of the running program; empty when it cannot be told.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
  struct stat sb {};
  return ::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// Why path is not a file that can be read whole; empty when it is, with
// *text its content. Anything but a plain file (a pipe that would never end,
// a folder) is refused before it is opened.
std::string ReadWhole(const std::string& path, std::string* text) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return std::strerror(errno);
  if (!S_ISREG(sb.st_mode)) return "not a file";
  std::string error;
  switch (platform::read_file_limited(path, kExplorerFileLimit, text, &error)) {
    case platform::ReadStatus::kRead: return "";
    case platform::ReadStatus::kTooLarge: return "larger than 64 MB";
    case platform::ReadStatus::kFailed: break;
  }
  return error;
}

// Reads every explorer file from dir; `source` names where dir came from in
// the error of a file that cannot be read.
ExplorerFiles ReadExplorerFiles(const std::string& dir, const std::string& source) {
  ExplorerFiles out;
  out.dir = dir;
  for (const char* name : kExplorerFileNames) {
    const std::string path = dir + "/" + name;
    std::string text;
    const std::string error = ReadWhole(path, &text);
    if (!error.empty()) {
      throw platform::FatalError{source + ": cannot read '" + path + "': " + error +
                                 " (the folder of the explorer's files holds explorer.html, explorer-page.js and "
                                 "zelca-explorer.js, as tools/web-build.sh makes them in build-web/site)"};
    }
    // In the atlas's folder index.html is the atlas's page: the explorer's
    // link to it says so.
    if (std::string(name) == "explorer.html") {
      const std::string link = "<a href=\"index.html\">The program's page</a>";
      const size_t at = text.find(link);
      if (at != std::string::npos) text.replace(at, link.size(), "<a href=\"index.html\">The atlas</a>");
    }
    out.files.emplace_back(name, std::move(text));
  }
  return out;
}

}  // namespace

ExplorerFiles FindExplorerFiles(const std::string& given) {
  if (!given.empty()) return ReadExplorerFiles(given, "--explorer-files");
  const char* variable = std::getenv(kExplorerFilesVariable);
  if (variable != nullptr && *variable != '\0') return ReadExplorerFiles(variable, kExplorerFilesVariable);
  // The web build beside the build tree this program was built in.
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    const std::string site = program + "/../../../build-web/site";
    bool whole = true;
    for (const char* name : kExplorerFileNames) whole = whole && IsFile(site + "/" + name);
    if (whole) return ReadExplorerFiles(site, "the web build's folder");
  }
  return {};
}

void MakeFolder(const std::string& dir) {
  auto cannot = [&](const std::string& why) {
    return platform::FatalError{"cannot write into '" + dir + "': " + why, platform::kExitOutputFailed};
  };
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    const int e = errno;
    throw platform::FatalError{"cannot make the folder '" + dir + "': " + std::strerror(e),
                               platform::kExitOutputFailed};
  }
  struct stat sb {};
  if (::stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) throw cannot("not a folder");
  if (::access(dir.c_str(), W_OK | X_OK) != 0) throw cannot(std::strerror(errno));
}

void WriteAtlas(const std::string& dir, const AtlasOptions& o, const std::vector<RuleResult>& results,
                const PageStart& start, const std::string& explorer, const ExplorerFiles& carried) {
  MakeFolder(dir);
  const std::string base = dir + "/";
  // The three texts are made side by side (each reads the results only):
  // on many cores their making is most of what is left once the rules are run.
  auto csv = std::async(std::launch::async, [&] { return CsvText(results, o); });
  auto png = std::async(std::launch::async, [&] { return EncodePng(MapPicture(results)); });
  std::string data = PageData(o, results, start, explorer);
  // The page is presented by index.html, put into place last: until then an
  // earlier atlas's page (or none) is what the folder shows, and a failed
  // write leaves every file of the earlier atlas as it was.
  std::vector<platform::NamedContent> files = {
      {base + "atlas.csv", csv.get()},
      {base + "atlas.png", png.get()},
      {base + "atlas-data.js", std::move(data)},
      {base + "atlas-plots.js", std::string(kAtlasPlotsJs, kAtlasPlotsJsSize)},
      {base + "atlas-page.js", std::string(kAtlasPageJs, kAtlasPageJsSize)},
  };
  for (const auto& [name, content] : carried.files) files.push_back({base + name, content});
  files.push_back({base + "index.html", std::string(kAtlasPageHtml, kAtlasPageHtmlSize)});
  platform::write_files_atomic(files);
}

}  // namespace zelca::atlas
