// An atlas's folder: made when missing, and its files written together.
#include "atlas/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>

#include "atlas/csv.h"
#include "atlas/map.h"
#include "atlas/page_assets.h"
#include "platform/fatal_error.h"
#include "platform/output_file.h"

namespace zelca::atlas {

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
                const PageStart& start, const std::string& explorer) {
  MakeFolder(dir);
  const std::string base = dir + "/";
  // The three texts are made side by side (each reads the results only):
  // on many cores their making is most of what is left once the rules are run.
  auto csv = std::async(std::launch::async, [&] { return CsvText(results); });
  auto png = std::async(std::launch::async, [&] { return EncodePng(MapPicture(results)); });
  std::string data = PageData(o, results, start, explorer);
  // The page is presented by index.html, put into place last: until then an
  // earlier atlas's page (or none) is what the folder shows, and a failed
  // write leaves every file of the earlier atlas as it was.
  platform::write_files_atomic({
      {base + "atlas.csv", csv.get()},
      {base + "atlas.png", png.get()},
      {base + "atlas-data.js", std::move(data)},
      {base + "atlas-page.js", std::string(kAtlasPageJs, kAtlasPageJsSize)},
      {base + "index.html", std::string(kAtlasPageHtml, kAtlasPageHtmlSize)},
  });
}

}  // namespace zelca::atlas
