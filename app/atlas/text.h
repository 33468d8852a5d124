#pragma once
// Splitting the atlas's text files into fields.
#include <string>
#include <vector>

namespace zelca::atlas {

// The pieces of s between the separators (n separators give n + 1 pieces).
std::vector<std::string> Split(const std::string& s, char sep);

}  // namespace zelca::atlas
