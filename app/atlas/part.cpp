// The parts of a sharded atlas and their merging.
#include "atlas/part.h"

#include <algorithm>
#include <map>

#include "atlas/csv.h"
#include "cmdline/options_table.h"
#include "platform/fatal_error.h"
#include "platform/read_file.h"

namespace zelca::atlas {

std::string PartText(const AtlasOptions& o, int k, int n, const std::vector<RuleResult>& results) {
  return "# zelca-atlas part " + std::to_string(k) + "/" + std::to_string(n) + " " + OptionsLine(o) + "\n" +
         CsvText(results);
}

Part ReadPart(const std::string& text, const std::string& name) {
  const std::string magic = "# zelca-atlas part ";
  const size_t eol = text.find('\n');
  if (text.rfind(magic, 0) != 0 || eol == std::string::npos) {
    throw platform::FatalError{name + ":1: not a part of an atlas (no '" + magic + "K/N' line)"};
  }
  const std::string first = text.substr(magic.size(), eol - magic.size());
  const size_t space = first.find(' ');
  const size_t slash = first.find('/');
  Part p;
  uint64_t k = 0, n = 0;
  if (space == std::string::npos || slash == std::string::npos || slash > space ||
      !cli::ParseNumber(first.substr(0, slash), 1, 1000000, &k) ||
      !cli::ParseNumber(first.substr(slash + 1, space - slash - 1), 1, 1000000, &n) || k > n) {
    throw platform::FatalError{name + ":1: bad part number"};
  }
  p.k = static_cast<int>(k);
  p.n = static_cast<int>(n);
  try {
    p.options = ParseOptionsLine(first.substr(space + 1));
  } catch (const platform::FatalError& e) { throw platform::FatalError{name + ":1: " + e.message}; }
  const size_t eol2 = text.find('\n', eol + 1);
  if (eol2 == std::string::npos || text.substr(eol + 1, eol2 - eol - 1) != kCsvHeader) {
    throw platform::FatalError{name + ":2: the CSV header line expected"};
  }
  p.results = ReadCsvRows(text.substr(eol2 + 1), 3, name);
  return p;
}

std::vector<RuleResult> MergeParts(const std::vector<Part>& parts, const std::string* names) {
  if (parts.empty()) throw platform::FatalError{"merge: no parts given"};
  const std::string options = OptionsLine(parts[0].options);
  std::map<uint16_t, size_t> owner;  // rule -> part index
  std::vector<RuleResult> all;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (OptionsLine(parts[i].options) != options) {
      throw platform::FatalError{names[i] + ": made with other options than " + names[0] + " (" +
                                 OptionsLine(parts[i].options) + " against " + options + ")"};
    }
    for (const RuleResult& r : parts[i].results) {
      const auto [it, fresh] = owner.emplace(r.rule, i);
      if (!fresh) {
        throw platform::FatalError{names[i] + ": rule " + std::to_string(r.rule) + " is also in " + names[it->second] +
                                   " (the parts overlap)"};
      }
      all.push_back(r);
    }
  }
  for (const RuleResult& r : all) {
    if (!std::binary_search(parts[0].options.rules.begin(), parts[0].options.rules.end(), r.rule)) {
      throw platform::FatalError{names[owner[r.rule]] + ": rule " + std::to_string(r.rule) +
                                 " is outside the atlas's rules"};
    }
  }
  for (uint16_t rule : parts[0].options.rules) {
    if (owner.count(rule) == 0) {
      throw platform::FatalError{"merge: rule " + std::to_string(rule) + " is in no part (a part is missing)"};
    }
  }
  std::sort(all.begin(), all.end(), [](const RuleResult& a, const RuleResult& b) { return a.rule < b.rule; });
  return all;
}

std::string ReadPartFile(const std::string& path) {
  // A part of an atlas has at most 65536 lines of about 80 characters. An
  // endless or huge input (a device, a wrong file) is refused once it has
  // passed this, instead of filling memory.
  constexpr size_t kLimit = size_t{64} << 20;
  std::string text, error;
  switch (platform::read_file_limited(path, kLimit, &text, &error)) {
    case platform::ReadStatus::kRead: break;
    case platform::ReadStatus::kFailed: throw platform::FatalError{"cannot read '" + path + "': " + error};
    case platform::ReadStatus::kTooLarge:
      throw platform::FatalError{"'" + path + "' is larger than 64 MB: not a part of an atlas"};
  }
  return text;
}

}  // namespace zelca::atlas
