#pragma once
// Running the rules of an atlas on the threads of one process, with the
// progress line, and on the ranks of an MPI job.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "atlas/options.h"
#include "atlas/run.h"

namespace zelca::atlas {

// The number of processors this process may run on.
int UsableCores();

struct SweepOptions {
  // Threads: each runs its own rules; for a universe of 2^20 cells or more
  // all of them step each generation of one rule after the other.
  int threads = 1;
  bool progress = false;                    // a progress line on standard error
  const std::atomic<bool>* stop = nullptr;  // set: the sweep ends early (results incomplete)
};

// Runs every rule of rules; results in the same order. Returns false when
// stopped early.
bool Sweep(const RunSetup& setup, const std::vector<uint16_t>& rules, const SweepOptions& so,
           std::vector<RuleResult>* results);

// The setup of the atlas's i-th size, made where it is needed; and what
// takes the results of the i-th size, in rule order.
using SetupOf = std::function<RunSetup(size_t)>;
using SizeSink = std::function<void(size_t, std::vector<RuleResult>&&)>;

// Under mpirun, the sizes one after the other: at each, rank 0 hands out
// blocks of rules to the ranks as they ask for work and gathers the results;
// every rank makes the size's setup itself and runs its blocks on so.threads
// threads. *is_root tells whether this is rank 0, which alone gets the
// results (sink). job is the line of everything that decides the results
// (the options and the starts' digest): every rank must have rank 0's, or
// every rank throws platform::FatalError naming the difference. Returns
// false when stopped early (no size after the one stopped is run). Throws
// platform::FatalError when not built with MPI.
bool SweepMpi(size_t sizes, const SetupOf& setup_of, const std::vector<uint16_t>& rules, const std::string& job,
              const SweepOptions& so, const SizeSink& sink, bool* is_root);

}  // namespace zelca::atlas
