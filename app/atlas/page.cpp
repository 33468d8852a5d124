// The atlas page's data. The page's preview and its links use the explorer
// page and its engine module, found at the explorer address the atlas was
// given.
#include "atlas/page.h"

#include <cctype>
#include <cstdio>

#include "atlas/map.h"

namespace zelca::atlas {

namespace {

// A JSON string literal (the texts here are ASCII).
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == '<') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

template <class F>
std::string Array(const std::vector<RuleResult>& results, F field) {
  std::string out = "[";
  for (size_t i = 0; i < results.size(); ++i) {
    if (i > 0) out += ',';
    out += field(results[i]);
  }
  return out + "]";
}

std::string Rgb(const uint8_t c[3]) {
  return "[" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "]";
}

std::string Micro(double share) { return std::to_string(static_cast<long>(share * 1e6 + 0.5)); }

}  // namespace

bool UsableExplorerAddress(const std::string& address) {
  if (address.empty() || address.size() > 4096) return false;
  for (char c : address) {
    if (c <= ' ' || c > '~' || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
  }
  // A scheme is letters, digits, '+', '-' and '.' before the first ':' that
  // comes before any '/', '?' or '#'; without one the address is relative.
  const size_t colon = address.find(':');
  if (colon == std::string::npos || address.find_first_of("/?#") < colon) return true;
  std::string scheme = address.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "file";
}

std::string PageData(const AtlasOptions& o, const std::vector<RuleResult>& results, const PageStart& start,
                     const std::string& explorer) {
  std::string classes;
  for (const RuleResult& r : results) classes += static_cast<char>('0' + static_cast<int>(r.cls));
  std::string js = "window.ZELCA_ATLAS = {\n";
  js += "\"rows\": " + std::to_string(o.rows) + ",\n";
  js += "\"cols\": " + std::to_string(o.cols) + ",\n";
  js += std::string("\"topology\": ") + Quoted(core::TopologyName(o.topology)) + ",\n";
  js += "\"start\": " + Quoted(o.start) + ",\n";
  js += std::string("\"startIsPattern\": ") + (start.is_pattern ? "true" : "false") + ",\n";
  js += "\"seed\": " + std::to_string(o.seed) + ",\n";
  js += "\"generations\": " + std::to_string(o.generations) + ",\n";
  js += "\"startRle\": " + Quoted(start.rle) + ",\n";
  js += "\"explorer\": " + Quoted(explorer) + ",\n";
  js += "\"classNames\": [";
  std::string colours = "\"classColours\": [";
  for (int c = 0; c < kClassCount; ++c) {
    js += std::string(c > 0 ? "," : "") + Quoted(ClassName(static_cast<RuleClass>(c)));
    // The map's colour of the class at live share 0 and 1; the page shades
    // between them as the map does.
    uint8_t lo[3], hi[3];
    ClassColour(static_cast<RuleClass>(c), 0.0, lo);
    ClassColour(static_cast<RuleClass>(c), 1.0, hi);
    colours += std::string(c > 0 ? "," : "") + "[" + Rgb(lo) + "," + Rgb(hi) + "]";
  }
  js += "],\n" + colours + "],\n";
  js += "\"noRuleColour\": " + Rgb(kNoRuleColour) + ",\n";
  js += "\"rule\": " + Array(results, [](const RuleResult& r) { return std::to_string(r.rule); }) + ",\n";
  js += "\"cls\": " + Quoted(classes) + ",\n";
  js += "\"transient\": " + Array(results, [](const RuleResult& r) { return std::to_string(r.transient); }) + ",\n";
  js += "\"period\": " + Array(results, [](const RuleResult& r) { return std::to_string(r.period); }) + ",\n";
  js += "\"run\": " + Array(results, [](const RuleResult& r) { return std::to_string(r.generations); }) + ",\n";
  js += "\"finalLive\": " + Array(results, [](const RuleResult& r) { return Micro(r.final_live); }) + ",\n";
  js += "\"meanLive\": " + Array(results, [](const RuleResult& r) { return Micro(r.mean_live); }) + ",\n";
  js += "\"sdLive\": " + Array(results, [](const RuleResult& r) { return Micro(r.sd_live); }) + ",\n";
  js += "\"dx\": " + Array(results, [](const RuleResult& r) { return std::to_string(r.dx); }) + ",\n";
  js += "\"dy\": " + Array(results, [](const RuleResult& r) { return std::to_string(r.dy); }) + ",\n";
  js += "\"symmetry\": " + Array(results, [](const RuleResult& r) { return std::to_string(r.symmetry_class); }) + ",\n";
  js += "\"mirror\": " + Quoted([&] {
          std::string m;
          for (const RuleResult& r : results) m += r.own_mirror ? '1' : '0';
          return m;
        }()) +
        "\n";
  js += "};\n";
  return js;
}

}  // namespace zelca::atlas
