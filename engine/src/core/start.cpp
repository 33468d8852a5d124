// The start configurations on a universe value, row by row into whole words.
#include <stdexcept>
#include <vector>

#include "engine/core_start.h"
#include "engine/engine.h"
#include "engine/lcg.h"

namespace zelca::core {

bool DensityDrawLive(int32_t r, float p) { return static_cast<double>(r) < static_cast<double>(p) * 10000.0; }

bool ExactDrawLive(uint64_t draw, double p) {
  // The top 53 bits are a whole number below 2^53, exact in a double, and
  // p * 2^53 is exact too (a power-of-two scaling).
  return static_cast<double>(draw >> 11) < p * 9007199254740992.0;
}

void LayStart(const StartSpec& spec, Universe* u) {
  const int32_t rows = u->rows();
  const int32_t cols = u->cols();
  std::vector<uint64_t> row(static_cast<size_t>(u->words_per_row()), 0);
  auto lay_drawn = [&](auto&& live) {
    for (int32_t v = 0; v < rows; ++v) {
      std::fill(row.begin(), row.end(), 0);
      for (int32_t h = 0; h < cols; ++h) {
        if (live()) row[static_cast<size_t>(h >> 6)] |= uint64_t{1} << (h & 63);
      }
      u->SetRow(v, row.data());
    }
  };
  if (spec.exact) {
    SplitMix64 gen(spec.seed);
    lay_drawn([&] { return ExactDrawLive(gen.Next(), spec.density); });
    return;
  }
  Lcg lcg(spec.seed);
  switch (spec.type) {
    case 1:
      u->Clear();
      u->Set(rows / 2, cols / 2);
      return;
    case 2: {
      u->Clear();
      // Both draws are always made; a single row or column has no choice.
      const int rv = lcg.Next();
      const int rh = lcg.Next();
      u->Set(rows > 1 ? rv % (rows - 1) : 0, cols > 1 ? rh % (cols - 1) : 0);
      return;
    }
    case 3: u->Fill(true); return;
    case 4:
    case 5: {
      const float p =
          spec.type == 4 ? kDensity[0] : (spec.prob >= 1 && spec.prob <= 11 ? kDensity[spec.prob] : kDensity[0]);
      lay_drawn([&] { return DensityDrawLive(lcg.Next() % 10000, p); });
      return;
    }
    case 6:
      for (int32_t v = 0; v < rows; ++v) {
        std::fill(row.begin(), row.end(), 0xAAAAAAAAAAAAAAAAull);
        u->SetRow(v, row.data());
      }
      return;
    default: throw std::invalid_argument("LayStart: start type " + std::to_string(spec.type) + " is not 1 to 6");
  }
}

}  // namespace zelca::core
