// Live cells of a generation grid.
#include "common/cells.h"

namespace zelca::common {

int CountLive(const Gen& g, int rows, int cols) {
  int n = 0;
  for (int v = 0; v < rows; ++v) {
    const int8_t* r = &g.cell[v * kGenSide];
    for (int h = 0; h < cols; ++h) n += r[h] != 0;
  }
  return n;
}

}  // namespace zelca::common
