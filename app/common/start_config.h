#pragma once
// The start configuration of a run from its --start text, a seed and the
// universe size: what zelca-batch lays into its first grid, shared with
// zelca-atlas so that any atlas row can be run again with zelca-batch.
// A start that cannot be made throws platform::FatalError (exit code 2)
// whose message names the option or the file.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/universe.h"
#include "platform/fatal_error.h"
#include "common/start_type.h"

namespace zelca::common {

// A --start text read by ParseStartType; throws "--start: reason".
StartType ResolveStart(const std::string& text);

// The most bytes a pattern file of a universe of rows by cols may hold:
// 4 MiB (comments and headers of any length a pattern file has room for)
// and 2 bytes for every cell and every row (a cell written as a count and a
// letter, a row's end), which is more than any RLE of that universe needs.
uint64_t PatternFileLimit(int64_t rows, int64_t cols);

// The whole pattern file for a universe of rows by cols; a read error (a
// directory, say) is reported with its reason rather than read as an empty
// pattern; a file above PatternFileLimit is refused without being read
// further (so an endless input is an error, not a run out of memory).
std::string ReadPatternFile(const std::string& path, int64_t rows, int64_t cols);
// The same for a universe of at most 158 by 158: a file above 4 MB is refused.
std::string ReadPatternFile(const std::string& path);

// Lays the start into a universe value: a start type through LayStart with
// the seed, a pattern (its text given) on a cleared universe. Throws
// "path:line:column: reason" for a pattern that does not fit. A pattern read
// as it stands although it is sloppy (a row longer than its header says)
// adds "path:line:column: warning: what" to *warnings, if given.
void MakeStart(const StartType& st, const std::string& pattern, uint32_t seed, core::Universe* u,
               std::vector<std::string>* warnings = nullptr);
// The same into g for the bounded universe DV x DH.
void MakeStart(const StartType& st, const std::string& pattern, uint32_t seed, Gen* g,
               std::vector<std::string>* warnings = nullptr);

}  // namespace zelca::common
