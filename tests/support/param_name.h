#pragma once
// Names for the cases of a parameterised test, as ctest and the test's
// output show them: letters, digits and underscores only.
#include <cctype>
#include <string>
#include <string_view>

namespace zelca::test {

// text as a case name: letters and digits kept, '-' and '+' spelt out, any
// other run of characters one underscore; "none" for an empty result.
inline std::string ParamName(std::string_view text) {
  std::string name;
  bool gap = false;
  auto word = [&](const char* w) {
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += w;
  };
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      gap = false;
      name += c;
    } else if (c == '-') {
      word("minus");
    } else if (c == '+') {
      word("plus");
    } else {
      gap = true;
    }
  }
  return name.empty() ? "none" : name;
}

}  // namespace zelca::test
