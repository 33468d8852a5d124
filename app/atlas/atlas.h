#pragma once
// An atlas: its options, the rules it covers, and the results of every rule,
// with the files made from them.
#include <cstdint>
#include <string>
#include <vector>

#include "run.h"

namespace zelca::atlas {

// The error of a bad argument or input file (exit code 2) and of an output
// that could not be written (exit code 1).
struct InputError {
  std::string message;
};
struct OutputError {
  std::string message;
};

// Everything that decides an atlas's results.
struct AtlasOptions {
  int rows = 158;
  int cols = 158;
  std::string start = "random";
  uint32_t seed = 1;
  uint32_t generations = 1000;
  std::vector<uint16_t> rules;  // ascending, each once
};

// Reads "A-B" or a comma list of numbers and ranges (0 .. 65535); ascending,
// duplicates removed. Throws InputError naming the text.
std::vector<uint16_t> ParseRules(const std::string& text);
// The shortest comma list of ranges of an ascending rule list.
std::string RulesText(const std::vector<uint16_t>& rules);

// The options as one line ("rows=158 columns=158 start=random seed=1
// generations=1000 rules=0-65535"), as the parts of a sharded atlas carry
// them; ParseOptionsLine reads it back (throws InputError).
std::string OptionsLine(const AtlasOptions& o);
AtlasOptions ParseOptionsLine(const std::string& line);

// The rules of part k (1..n) of n: every n-th rule of the list from the k-th.
std::vector<uint16_t> ShardRules(const std::vector<uint16_t>& rules, int k, int n);

// The 16 digits of a rule, most significant first (the next states of the codes 0..15).
std::string RuleDigits(uint16_t rule);

// CSV: a header line, then one line a rule.
extern const char* const kCsvHeader;
std::string CsvLine(const RuleResult& r);
std::string CsvText(const std::vector<RuleResult>& results);
// Reads the lines of a CSV written by CsvText (after its header); throws
// InputError with "name:line: reason".
std::vector<RuleResult> ReadCsvRows(const std::string& text, size_t first_line, const std::string& name);

// A part file of a sharded atlas: "# zelca-atlas part K/N <options line>",
// then the CSV.
std::string PartText(const AtlasOptions& o, int k, int n, const std::vector<RuleResult>& results);
struct Part {
  AtlasOptions options;
  int k = 0;
  int n = 0;
  std::vector<RuleResult> results;
};
Part ReadPart(const std::string& text, const std::string& name);
// Checks that parts make up one atlas (same options, each rule of the list
// exactly once) and returns its results in rule order; throws InputError.
std::vector<RuleResult> MergeParts(const std::vector<Part>& parts, const std::string* names);

// The map: 256 by 256 pixels, rule 256 * row + column, coloured by class and
// shaded by the mean live share; rules outside the atlas are dark grey. RGB.
constexpr int kMapSide = 256;
std::vector<uint8_t> MapPixels(const std::vector<RuleResult>& results);
// The map with the legend strip below it (the picture written to atlas.png).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
Picture MapPicture(const std::vector<RuleResult>& results);
// The colour of a class at a live share (0..1), and of a rule not in the atlas.
void ClassColour(RuleClass c, double share, uint8_t rgb[3]);
extern const uint8_t kNoRuleColour[3];

// PNG files through libpng (RGB, 8 bits a channel).
std::string EncodePng(const Picture& p);      // throws OutputError
Picture DecodePng(const std::string& bytes);  // throws InputError

// Writes a file whole under a temporary name beside it, then renames it into
// place: the file is the whole new one or whatever was there before. Throws
// OutputError.
void WriteFileAtomic(const std::string& path, const std::string& data);
std::string ReadFileText(const std::string& path);  // throws InputError
// Makes the folder when missing and checks that files can be made in it.
// Throws OutputError.
void MakeFolder(const std::string& dir);

// The explorer page's address the atlas page links to (relative to the atlas
// folder, or absolute); its engine module is taken from the same folder.
constexpr const char* kDefaultExplorer = "../explorer.html";

// The atlas page's data: a script that sets window.ZELCA_ATLAS (the
// options, the start configuration as RLE, the explorer's address and every
// rule's results).
std::string PageData(const AtlasOptions& o, const std::vector<RuleResult>& results, const std::string& start_rle,
                     const std::string& explorer);

// Writes atlas.csv, atlas.png, the page's files and, last, index.html into
// dir (made when missing). Throws OutputError.
void WriteAtlas(const std::string& dir, const AtlasOptions& o, const std::vector<RuleResult>& results,
                const std::string& start_rle, const std::string& explorer = kDefaultExplorer);

}  // namespace zelca::atlas
