#pragma once
// The measures of one rule's run, taken once its cycle search is done
// (docs/zelca-atlas.md, "Measures"): the activity over the last half of
// the run, the damage of one cell flipped at the centre of the start, and
// the 2 by 2 block entropy of the last generation. The cell work is the
// engine core's (engine/measures.h); the generations come from the cycle
// finder (rebuilt from its checkpoints) and from the run's own stepper.
#include <atomic>
#include <cstdint>

#include "atlas/run.h"
#include "engine/core_step.h"
#include "engine/cycle.h"
#include "engine/universe.h"

namespace zelca::atlas {

// The largest --damage-generations.
constexpr uint32_t kMaxDamageGenerations = UINT32_MAX;

// Keeps the universes the measures step; one a Runner.
class Measurer {
 public:
  Measurer(const core::Universe& start, const std::atomic<bool>* stop);
  // Sets r's measures (activity, damage, damage_radius, entropy, measured)
  // for the search `finder` has done, of rule `rule` from `start` over
  // `stepper`. False when stopped on the way (r is then incomplete).
  bool Measure(const core::Universe& start, uint16_t rule, uint32_t damage_generations, core::CycleFinder* finder,
               core::Stepper* stepper, RuleResult* r);

 private:
  // *u stepped n generations (*spare the other buffer); the changed
  // computed cells of each step added to *changed when given. False when
  // stopped.
  bool StepOn(uint16_t rule, uint64_t n, core::Stepper* stepper, core::Universe* u, core::Universe* spare,
              uint64_t* changed);
  // Generation g of the run into *out: from the finder when computed, else
  // from the cycle it found (a generation past t is one on the cycle, moved
  // by as many shifts as periods it lies ahead), else stepped on from the
  // finder's last generation.
  bool Generation(uint16_t rule, uint64_t g, core::CycleFinder* finder, core::Stepper* stepper, core::Universe* out);

  const std::atomic<bool>* stop_;
  uint64_t check_every_;  // steps between looks at the stop flag
  core::Universe a_, b_, c_;
};

}  // namespace zelca::atlas
