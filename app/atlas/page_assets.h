#pragma once
// The atlas page's files, built into the program (page_assets.cpp is made by
// the build from web/atlas/).
#include <cstddef>

namespace zelca::atlas {
extern const char kAtlasPageHtml[];
extern const size_t kAtlasPageHtmlSize;
extern const char kAtlasPageJs[];
extern const size_t kAtlasPageJsSize;
extern const char kAtlasPlotsJs[];
extern const size_t kAtlasPlotsJsSize;
}  // namespace zelca::atlas
