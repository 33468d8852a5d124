// The explorer's cycle search, kept abreast of the play.
#include "explorer/cycle_watch.h"

#include "engine/translation.h"

namespace zelca::explorer {

CycleWatch::CycleWatch(core::Stepper* stepper) : finder_(stepper) {}

void CycleWatch::Follow(const core::Universe& start, uint16_t rule, uint64_t g) {
  if (stale_) {
    finder_.Start(start, rule, kLimit);
    stale_ = false;
    class_ = core::CycleClass::kUndecided;
  }
  const bool was_done = finder_.done();
  while (!finder_.done() && finder_.generation() < g) finder_.Advance(g - finder_.generation());
  if (finder_.done() && !was_done) class_ = core::ClassOf(finder_.result(), start);
}

uint64_t CycleWatch::Next() {
  if (finder_.Advance(1)) class_ = core::ClassOf(finder_.result(), finder_.universe());
  return finder_.live();
}

bool CycleWatch::UniverseAt(uint64_t g, core::Universe* out) {
  if (stale_) return false;
  if (g <= finder_.generation()) return finder_.UniverseAt(g, out);
  if (!finder_.found()) return false;
  const core::CycleResult& r = finder_.result();
  const uint64_t skipped = (g - r.transient) / r.period;
  const uint64_t on_cycle = r.transient + (g - r.transient) % r.period;
  if (r.shift == core::Shift{}) return finder_.UniverseAt(on_cycle, out);
  if (!finder_.UniverseAt(on_cycle, &on_cycle_)) return false;
  // Moved by the shift once a period: whole turns of the torus drop out, so
  // the count is taken modulo the size first (no product overflows).
  const int32_t rows = on_cycle_.rows(), cols = on_cycle_.cols();
  const int64_t dx = int64_t{r.shift.dx} * static_cast<int64_t>(skipped % static_cast<uint64_t>(cols));
  const int64_t dy = int64_t{r.shift.dy} * static_cast<int64_t>(skipped % static_cast<uint64_t>(rows));
  if (out->rows() != rows || out->cols() != cols || out->topology() != on_cycle_.topology()) {
    *out = core::Universe(rows, cols, on_cycle_.topology());
  }
  core::Translate(on_cycle_, core::NormalShift(dx, dy, rows, cols), out);
  return true;
}

}  // namespace zelca::explorer
