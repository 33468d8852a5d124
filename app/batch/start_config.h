#pragma once
// The start configuration of a batch run from its --start text, a seed and
// the universe size: what zelca-batch lays into its first grid, shared with
// zelca-atlas so that any atlas row can be run again with zelca-batch.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "start_type.h"

namespace zelca::batch {

// A start that cannot be made: the message names the option or the file.
struct StartError {
  std::string message;
};

// A --start text read by ParseStartType; throws StartError "--start: reason".
StartType ResolveStart(const std::string& text);

// The whole pattern file; a read error (a directory, say) is reported with
// its reason rather than read as an empty pattern; a file above 4 MB is
// refused (no pattern of a universe is that large). Throws StartError.
std::string ReadPatternFile(const std::string& path);

// Lays the start into g for the universe DV x DH: a start type through
// LayStart with the seed, a pattern (its text given) on a cleared universe.
// Throws StartError "path:line:column: reason" for a pattern that does not fit.
// A pattern read as it stands although it is sloppy (a row longer than its
// header says) adds "path:line:column: warning: what" to *warnings, if given.
void MakeStart(const StartType& st, const std::string& pattern, uint32_t seed, Gen* g,
               std::vector<std::string>* warnings = nullptr);

}  // namespace zelca::batch
