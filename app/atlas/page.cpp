// The atlas page's data. The page's preview and its links use the explorer
// page and its engine module, found at the explorer address the atlas was
// given.
#include "atlas/page.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "atlas/csv.h"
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

// A share in millionths, exactly the six decimals atlas.csv prints, so that
// the page's CSV of its rules is atlas.csv's to the character.
std::string Micro(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", share);
  const std::string text = buf;
  const size_t point = text.find('.');
  return std::to_string(std::strtol((text.substr(0, point) + text.substr(point + 1)).c_str(), nullptr, 10));
}

// A per-rule array of the page's data: its key, its atlas.csv column, and
// for a number the label the page's plots and details show and its decimals
// (the page's integer v stands for v / 10^decimals).
struct PageColumn {
  const char* key;
  const char* csv;
  const char* label;  // nullptr: not a number the page plots
  int decimals;
  bool measure = false;  // a measure: plotted only in an atlas that takes them
};

// In atlas.csv's order. "digits" and "cls" are made by the page from the
// rule and the class string.
constexpr PageColumn kPageColumns[] = {
    {"rule", "rule", nullptr, 0},
    {"digits", "digits", nullptr, 0},
    {"cls", "class", nullptr, 0},
    {"transient", "transient", "transient", 0},
    {"period", "period", "period", 0},
    {"run", "generations", "generations run", 0},
    {"finalLive", "final_live", "final live share", 6},
    {"meanLive", "mean_live", "mean live share", 6},
    {"sdLive", "sd_live_last_half", "sd of the live share (last half)", 6},
    {"symmetry", "symmetry_class", "symmetry class", 0},
    {"mirror", "own_mirror", nullptr, 0},
    {"dx", "dx", "shift dx (columns, right)", 0},
    {"dy", "dy", "shift dy (rows, down)", 0},
    {"agreement", "agreement", "agreement (share of the seeds)", 6},
    {"classes", "classes", nullptr, 0},
    {"activity", "activity", "activity (share changing a generation, last half)", 6, true},
    {"damage", "damage", "damage (share differing after the flip)", 6, true},
    {"damageRadius", "damage_radius", "damage radius (cells)", 0, true},
    {"entropy", "entropy", "2 by 2 block entropy (bits)", 6, true},
    {"rows", "rows", nullptr, 0},
    {"cols", "columns", nullptr, 0},
    {"topology", "topology", nullptr, 0},
    {"start", "start", nullptr, 0},
};

// "columns": the numbers the page plots; "csv": atlas.csv's columns, each
// with the key of its values.
std::string ColumnLists(bool measures) {
  std::string columns = "\"columns\": [", csv = "\"csv\": [", header;
  bool first = true;
  for (const PageColumn& c : kPageColumns) {
    csv += std::string(header.empty() ? "" : ",") + "[" + Quoted(c.csv) + "," + Quoted(c.key) + "]";
    header += std::string(header.empty() ? "" : ",") + c.csv;
    if (c.label == nullptr || (c.measure && !measures)) continue;
    columns += std::string(first ? "" : ",") + "{\"key\": " + Quoted(c.key) + ", \"label\": " + Quoted(c.label) +
               ", \"decimals\": " + std::to_string(c.decimals) + "}";
    first = false;
  }
  // The table follows atlas.csv's header; a column added to one and not the
  // other would make the page's CSV another file's.
  if (header != kCsvHeader) {
    std::fputs("zelca-atlas: the page's columns are not atlas.csv's\n", stderr);
    std::abort();
  }
  return columns + "],\n" + csv + "],\n";
}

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
  js += "\"rows\": " + std::to_string(o.sizes.front().rows) + ",\n";
  js += "\"cols\": " + std::to_string(o.sizes.front().cols) + ",\n";
  js += std::string("\"topology\": ") + Quoted(core::TopologyName(o.topology)) + ",\n";
  js += "\"start\": " + Quoted(o.start) + ",\n";
  js += std::string("\"startIsPattern\": ") + (start.is_pattern ? "true" : "false") + ",\n";
  // The page replays a rule from the first seed's start.
  js += "\"seed\": " + std::to_string(o.seeds.front()) + ",\n";
  js += "\"seeds\": " + Quoted(SeedsText(o.seeds)) + ",\n";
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
  js += ColumnLists(o.measures);
  js += o.measures ? "\"scatter\": [\"activity\", \"damage\"],\n" : "\"scatter\": [\"meanLive\", \"sdLive\"],\n";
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
  js += "\"agreement\": " + Array(results, [](const RuleResult& r) { return Micro(r.agreement); }) + ",\n";
  js +=
      "\"classes\": " + Array(results, [](const RuleResult& r) { return Quoted(ClassesText(r.class_counts)); }) + ",\n";
  // The measures: arrays in an atlas that takes them; else one empty text
  // each, the empty fields of every line of atlas.csv.
  const std::pair<const char*, std::string (*)(const RuleResult&)> measures[] = {
      {"activity", [](const RuleResult& r) { return Micro(r.activity); }},
      {"damage", [](const RuleResult& r) { return Micro(r.damage); }},
      {"damageRadius", [](const RuleResult& r) { return std::to_string(r.damage_radius); }},
      {"entropy", [](const RuleResult& r) { return Micro(r.entropy); }},
  };
  for (const auto& [key, field] : measures) {
    js += Quoted(key) + ": " + (o.measures ? Array(results, field) : std::string("\"\"")) + ",\n";
  }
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
