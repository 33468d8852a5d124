// Start type names of the batch runner's --start.
#include "common/start_type.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "cmdline/options_table.h"
#include "platform/fatal_error.h"

namespace zelca::common {

namespace {

// Pairs a name with its menu type. The table is searched by name in ParseStartName and by type in
// StartName, so both columns must stay free of duplicates. Type 5 has no entry because its name
// depends on the density index.
struct Named {
  const char* name;
  int16_t type;
};
constexpr Named kNames[] = {{"mid", 1}, {"random1", 2}, {"all", 3}, {"random", 4}, {"alt", 6}};

// A decimal number from 0 to 1: digits with at most one '.', nothing else
// ("0.25", ".5", "1", "1.0"); no sign, exponent or blanks.
bool ParseUnitDecimal(const std::string& s, double* out) {
  // The length bound still admits the longest text StartName writes: "0." and 38 decimals make 40
  // characters.
  if (s.empty() || s.size() > 40) return false;
  int digits = 0, points = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  // This refuses a lone "." and texts such as "0.2.5", of which strtod would read just the leading
  // part.
  if (digits == 0 || points > 1) return false;
  const double v = std::strtod(s.c_str(), nullptr);
  if (!(v >= 0.0 && v <= 1.0)) return false;
  *out = v;
  return true;
}

}  // namespace

const char* const kStartTypeList =
    "mid | random1 | all | random | p=0.01 ... p=0.99 | alt\n"
    "| density=X | PATH";

uint32_t ParseSeedOption(const std::string& name, const std::string& text) {
  uint64_t n = 0;
  if (!cli::ParseNumber(text, 0, UINT32_MAX, &n)) {
    throw platform::FatalError{name + ": '" + text + "' is not a seed from 0 to 4294967295"};
  }
  return static_cast<uint32_t>(n);
}

// Leaves *out untouched unless it returns true. The error is cleared first because ParseStartType
// takes an empty one to mean that the text may still be a file. Names win over files, so a pattern
// file called "mid" has to be given as "./mid".
bool ParseStartName(const std::string& s, StartType* out, std::string* error) {
  error->clear();
  for (const Named& n : kNames) {
    if (s == n.name) {
      *out = StartType{};
      out->type = n.type;
      return true;
    }
  }
  if (s.rfind("density=", 0) == 0) {
    double d = 0.0;
    if (!ParseUnitDecimal(s.substr(8), &d)) {
      *error = "density '" + s.substr(8) + "' is not a number from 0 to 1 (such as 0.1 or .25)";
      return false;
    }
    *out = StartType{};
    // The type keeps its default of 1 here, so code that handles a StartType must test exact
    // before it looks at type.
    out->exact = true;
    out->density = d;
    return true;
  }
  if (s.rfind("p=", 0) != 0) return false;
  for (int i = 0; i < 11; ++i) {
    if (s == MenuProb[i]) {
      *out = StartType{};
      out->type = 5;
      // The stored index counts from 1: a match at i = 3 stores 4, and StartName goes back to
      // MenuProb[3].
      out->prob = static_cast<int16_t>(i + 1);
      return true;
    }
  }
  *error = "density '" + s +
           "' is not one of p=0.01 p=0.02 p=0.03 p=0.05 p=0.10 p=0.20 p=0.40 p=0.80 p=0.85 p=0.95 p=0.99"
           " (density=X gives any other)";
  return false;
}

bool ParseStartType(const std::string& s, StartType* out, std::string* error) {
  if (ParseStartName(s, out, error)) return true;
  // A misspelt density stops here. Otherwise "density=1.5" would pass as a file name below because
  // of its dot.
  if (!error->empty()) return false;
  struct stat sb {};
  const bool exists = ::stat(s.c_str(), &sb) == 0;
  // A path that looks like one is accepted even if nothing exists there, so the failure surfaces
  // when the file is read.
  if (exists || s.find('/') != std::string::npos || s.find('.') != std::string::npos) {
    *out = StartType{};
    out->path = s;
    return true;
  }
  *error = "unknown start type '" + s + "' (mid, random1, all, random, p=0.xx, density=X, alt or a pattern file)";
  return false;
}

std::string StartName(const StartType& st) {
  if (!st.path.empty()) return {};
  if (st.exact) {
    // The fewest decimals that read back as the same double, in the plain
    // notation the name takes (no exponent).
    char buf[48] = "0";
    // For 0.05 the tries are "0", "0.1" and "0.05", and the last reads back equal and ends the
    // loop.
    for (int decimals = 0; decimals <= 38; ++decimals) {
      std::snprintf(buf, sizeof buf, "%.*f", decimals, st.density);
      if (std::strtod(buf, nullptr) == st.density) break;
    }
    return std::string("density=") + buf;
  }
  // The range test keeps an index outside 1 to 11 from reaching MenuProb.
  if (st.type == 5) return st.prob >= 1 && st.prob <= 11 ? MenuProb[st.prob - 1] : "random";
  for (const Named& n : kNames) {
    if (n.type == st.type) return n.name;
  }
  return {};
}

// The path is not carried over, so pattern starts must be handled before this, as MakeStart does.
core::StartSpec CoreStartSpec(const StartType& st, uint32_t seed) {
  core::StartSpec spec;
  spec.type = st.type;
  spec.prob = st.prob;
  spec.exact = st.exact;
  spec.density = st.density;
  spec.seed = seed;
  return spec;
}

void LayStart(const StartType& st, uint32_t seed, core::Universe* u) { core::LayStart(CoreStartSpec(st, seed), u); }

void LayStart(const StartType& st, uint32_t seed, Gen* g) {
  if (st.exact) {
    LayDensity(st.density, seed, g);
    return;
  }
  // Starts that draw nothing leave the rand sequence as it was. The density index is passed
  // through the shared variable prob, which must be set before Start_Gen and keeps its value
  // afterwards.
  if (st.random()) srand(seed);
  prob = st.prob;
  Start_Gen(st.type, g);
}

}  // namespace zelca::common
