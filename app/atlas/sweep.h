#pragma once
// Running the rules of an atlas on the threads of one process, with the
// progress line, and on the ranks of an MPI job.
#include <atomic>
#include <cstdint>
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

// Under mpirun: rank 0 hands out blocks of rules to the ranks as they ask for
// work and gathers the results; every rank runs its blocks on so.threads
// threads. *is_root tells whether this is rank 0, which alone holds the
// results, in rule order. job is the line of everything that decides the
// results (the options and the start's digest): every rank must have rank
// 0's, or every rank throws platform::FatalError naming the difference.
// Returns false when stopped early. Throws platform::FatalError when not
// built with MPI.
bool SweepMpi(const RunSetup& setup, const std::vector<uint16_t>& rules, const std::string& job, const SweepOptions& so,
              std::vector<RuleResult>* results, bool* is_root);

}  // namespace zelca::atlas
