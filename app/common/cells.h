#pragma once
// Counting the live cells of a universe held in a generation grid.
#include "engine/engine.h"

namespace zelca::common {

// The live cells of the universe rows x cols of g (from cell (0, 0)).
int CountLive(const Gen& g, int rows, int cols);

}  // namespace zelca::common
