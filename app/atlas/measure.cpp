// The measures of a rule's run over the engine core's measures of packed
// universes.
#include "atlas/measure.h"

#include <algorithm>
#include <utility>

#include "engine/measures.h"
#include "engine/translation.h"

namespace zelca::atlas {

// Works out a run's activity, entropy and damage once its cycle search is over. Measure drives the
// others: StepOn moves a universe forward, and Generation fetches one generation of the
// undisturbed run from the finder. The universes a_, b_ and c_ are shared scratch: Measure keeps
// its subject in a_, while Generation fills b_ and uses c_, so a_ survives the call. A stop seen
// in StepOn comes back as false through Measure.
Measurer::Measurer(const core::Universe& start, const std::atomic<bool>* stop)
    : stop_(stop),
      // As the cycle finder: within 4096 generations and 2^27 cells.
      check_every_(std::clamp<uint64_t>((uint64_t{1} << 27) / static_cast<uint64_t>(start.cells()), 1, 4096)),
      a_(start),
      b_(start),
      c_(start) {}

bool Measurer::StepOn(uint16_t rule, uint64_t n, core::Stepper* stepper, core::Universe* u, core::Universe* spare,
                      uint64_t* changed) {
  for (uint64_t i = 0; i < n; ++i) {
    // The flag is also read before the first step. For a start of 2^20 cells check_every_ is 2^27
    // / 2^20 = 128, so a stop waits at most 128 steps.
    if (i % check_every_ == 0 && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return false;
    stepper->Step(rule, *u, spare);
    if (changed != nullptr) *changed += core::DifferingCells(*u, *spare, stepper->kernel());
    // The swap puts the new generation back in *u after each step, so the caller finds the result
    // there whether n is odd or even.
    std::swap(*u, *spare);
  }
  return true;
}

bool Measurer::Generation(uint16_t rule, uint64_t g, core::CycleFinder* finder, core::Stepper* stepper,
                          core::Universe* out) {
  if (g <= finder->generation()) return finder->UniverseAt(g, out);
  const core::CycleResult& r = finder->result();
  if (!r.repeats) {
    *out = finder->universe();
    // c_ is the spare buffer here, so out must not be c_ itself.
    return StepOn(rule, g - finder->generation(), stepper, out, &c_, nullptr);
  }
  // With transient 10, period 4 and g 23, ahead is 13: the universe is generation 10 + 13 % 4 =
  // 11, moved by 13 / 4 = 3 shifts.
  const uint64_t ahead = g - r.transient;
  if (!finder->UniverseAt(r.transient + ahead % r.period, out)) return false;
  const uint64_t periods = ahead / r.period;
  // The period count is reduced by the side before multiplying, which keeps the product small
  // however far ahead g lies.
  const core::Shift moved = core::NormalShift(
      static_cast<int64_t>(periods % static_cast<uint64_t>(out->cols())) * r.shift.dx,
      static_cast<int64_t>(periods % static_cast<uint64_t>(out->rows())) * r.shift.dy, out->rows(), out->cols());
  if (moved != core::Shift{}) {
    core::Translate(*out, moved, &c_);
    std::swap(*out, c_);
  }
  return true;
}

bool Measurer::Measure(const core::Universe& start, uint16_t rule, uint32_t damage_generations,
                       core::CycleFinder* finder, core::Stepper* stepper, RuleResult* r) {
  const core::CycleResult& found = finder->result();
  const double computed = static_cast<double>(core::ComputedCells(start));
  const uint64_t last = found.generations;

  // Activity: the transitions from generation last / 2 to generation last,
  // which leaves the last generation in a_ for the entropy.
  const uint64_t half = last / 2;
  // A run of 1000 generations counts the 500 transitions from 500 on; one of 0 has no transition,
  // and its activity is set to 0.
  if (!finder->UniverseAt(half, &a_)) return false;
  uint64_t changed = 0;
  if (!StepOn(rule, last - half, stepper, &a_, &b_, &changed)) return false;
  r->activity = last > half && computed > 0
                    ? AsPrinted(static_cast<double>(changed) / (static_cast<double>(last - half) * computed))
                    : 0;
  r->entropy = AsPrinted(core::BlockEntropy(core::BlockHistogram(a_)));

  // Damage: the run from the start with its centre cell flipped, against
  // the run itself, after damage_generations generations.
  const int32_t v0 = start.rows() / 2, h0 = start.cols() / 2;
  // a_ is overwritten here, so the entropy has to be taken before this line.
  a_ = start;
  a_.Set(v0, h0, !start.Get(v0, h0));
  if (!StepOn(rule, damage_generations, stepper, &a_, &b_, nullptr)) return false;
  if (!Generation(rule, damage_generations, finder, stepper, &b_)) return false;
  const uint64_t differing = core::DifferingCells(a_, b_, stepper->kernel());
  r->damage = computed > 0 ? AsPrinted(static_cast<double>(differing) / computed) : 0;
  r->damage_radius = differing == 0 ? 0 : core::FarthestDifference(a_, b_, v0, h0);
  r->measured = true;
  return true;
}

}  // namespace zelca::atlas
