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
#include "platform/fatal_error.h"
#include "common/start_type.h"

namespace zelca::common {

// A --start text read by ParseStartType; throws "--start: reason".
StartType ResolveStart(const std::string& text);

// The whole pattern file; a read error (a directory, say) is reported with
// its reason rather than read as an empty pattern; a file above 4 MB is
// refused (no pattern of a universe is that large).
std::string ReadPatternFile(const std::string& path);

// Lays the start into g for the universe DV x DH: a start type through
// LayStart with the seed, a pattern (its text given) on a cleared universe.
// Throws "path:line:column: reason" for a pattern that does not fit.
// A pattern read as it stands although it is sloppy (a row longer than its
// header says) adds "path:line:column: warning: what" to *warnings, if given.
void MakeStart(const StartType& st, const std::string& pattern, uint32_t seed, Gen* g,
               std::vector<std::string>* warnings = nullptr);

}  // namespace zelca::common
