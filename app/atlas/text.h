#pragma once
// Splitting the atlas's text files into fields, and quoting them in messages.
#include <string>
#include <vector>

namespace zelca::atlas {

// The pieces of s between the separators (n separators give n + 1 pieces).
std::vector<std::string> Split(const std::string& s, char sep);

// s for a message: whole up to 40 characters, else its first 40 and "...".
std::string Shown(const std::string& s);

}  // namespace zelca::atlas
