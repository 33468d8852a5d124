// The loop over generations: two universes in turn, stepped by the engine.
#include "python/stepping.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core_step.h"

namespace zelca::python {

namespace {

// Generations between two looks at stop(): about 2^18 words of work (a
// fraction of a millisecond), at most 4096 generations.
uint64_t GenerationsBetweenLooks(const core::Universe& u) {
  const uint64_t words = static_cast<uint64_t>(u.rows()) * static_cast<uint64_t>(u.stride());
  return std::clamp<uint64_t>((uint64_t{1} << 18) / std::max<uint64_t>(words, 1), 1, 4096);
}

}  // namespace

std::optional<core::Universe> StepGenerations(const core::Universe& from, const StepRequest& request) {
  const uint64_t n = request.generations;
  if (n == 0) return from;
  std::unique_ptr<core::Stepper> stepper;
  if (request.threads > 1) stepper = std::make_unique<core::Stepper>(request.threads);
  core::Universe a(from.rows(), from.cols(), from.topology());
  std::optional<core::Universe> b;
  if (n > 1) b.emplace(from.rows(), from.cols(), from.topology());
  const core::Universe* src = &from;
  core::Universe* dst = &a;
  core::Universe* last = nullptr;
  const uint64_t every = GenerationsBetweenLooks(from);
  for (uint64_t t = 1; t <= n; ++t) {
    const core::StepResult r = stepper ? stepper->Step(request.rule, *src, dst) : core::Step(request.rule, *src, dst);
    if (request.live != nullptr) request.live[t] = static_cast<int64_t>(r.live);
    last = dst;
    src = dst;
    if (t < n) dst = dst == &a ? &*b : &a;
    if (t % every == 0 && t < n && request.stop && request.stop()) return std::nullopt;
  }
  return std::move(*last);
}

}  // namespace zelca::python
