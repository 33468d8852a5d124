// Splitting text into fields.
#include "atlas/text.h"

namespace zelca::atlas {

// Cuts text at a separator, keeping empty pieces, and shortens long text for messages.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    // After a final separator this equals the size, giving one last empty piece.
    from = at + 1;
  }
}

std::string Shown(const std::string& s) { return s.size() <= 40 ? s : s.substr(0, 40) + "..."; }

}  // namespace zelca::atlas
