// Start type names of the batch runner's --start.
#include "start_type.h"

namespace zelca::batch {

namespace {

struct Named {
  const char* name;
  int16_t type;
};
constexpr Named kNames[] = {{"mid", 1}, {"random1", 2}, {"all", 3}, {"random", 4}, {"alt", 6}};

}  // namespace

bool ParseStartName(const std::string& s, StartType* out, std::string* error) {
  error->clear();
  for (const Named& n : kNames) {
    if (s == n.name) {
      *out = StartType{};
      out->type = n.type;
      return true;
    }
  }
  if (s.rfind("p=", 0) != 0) return false;
  for (int i = 0; i < 11; ++i) {
    if (s == MenuProb[i]) {
      *out = StartType{};
      out->type = 5;
      out->prob = static_cast<int16_t>(i + 1);
      return true;
    }
  }
  *error = "density '" + s +
           "' is not one of p=0.01 p=0.02 p=0.03 p=0.05 p=0.10 p=0.20 p=0.40 p=0.80 p=0.85 p=0.95 p=0.99";
  return false;
}

std::string StartName(const StartType& st) {
  if (!st.path.empty()) return {};
  if (st.type == 5) return st.prob >= 1 && st.prob <= 11 ? MenuProb[st.prob - 1] : "random";
  for (const Named& n : kNames) {
    if (n.type == st.type) return n.name;
  }
  return {};
}

void LayStart(const StartType& st, Gen* g) {
  prob = st.prob;
  Start_Gen(st.type, g);
}

}  // namespace zelca::batch
