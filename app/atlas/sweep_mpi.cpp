// The MPI mode: rank 0 hands out blocks of rules to the other ranks as each
// asks for more (a rank's request carries the results of its last block) and
// gathers everything; every other rank runs its blocks on its own threads.
// A stop (SIGINT or SIGTERM, which mpirun passes on to every rank) ends the
// job with its results incomplete: rank 0 hands out no more blocks, and a
// block whose rank was stopped comes back empty.
#include <mpi.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "atlas/sweep.h"

namespace zelca::atlas {

static_assert(std::is_trivially_copyable_v<RuleResult>);

namespace {
constexpr int kTagResults = 1;
constexpr int kTagBlock = 2;
}  // namespace

bool SweepMpi(const RunSetup& setup, const std::vector<uint16_t>& rules, const SweepOptions& so,
              std::vector<RuleResult>* results, bool* is_root) {
  int provided = 0;
  MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  const size_t block = 64 * static_cast<size_t>(std::max(1, so.threads));
  bool complete = true;
  if (size == 1) {
    complete = Sweep(setup, rules, so, results);
  } else if (rank == 0) {
    results->assign(rules.size(), RuleResult{});
    std::vector<std::pair<size_t, size_t>> given(static_cast<size_t>(size), {0, 0});
    size_t next = 0;
    int active = size - 1;
    std::vector<RuleResult> buf;
    bool lost = false;  // a block came back incomplete (its rank was stopped)
    while (active > 0) {
      MPI_Status st;
      MPI_Probe(MPI_ANY_SOURCE, kTagResults, MPI_COMM_WORLD, &st);
      int bytes = 0;
      MPI_Get_count(&st, MPI_BYTE, &bytes);
      buf.resize(static_cast<size_t>(bytes) / sizeof(RuleResult));
      MPI_Recv(buf.data(), bytes, MPI_BYTE, st.MPI_SOURCE, kTagResults, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      const auto [from, to] = given[static_cast<size_t>(st.MPI_SOURCE)];
      if (buf.size() == to - from) {
        std::copy(buf.begin(), buf.end(), results->begin() + static_cast<std::ptrdiff_t>(from));
      } else {
        lost = true;
      }
      long long range[2] = {static_cast<long long>(next), static_cast<long long>(std::min(rules.size(), next + block))};
      const bool stopping = so.stop != nullptr && so.stop->load();
      if (stopping) range[1] = range[0];
      given[static_cast<size_t>(st.MPI_SOURCE)] = {static_cast<size_t>(range[0]), static_cast<size_t>(range[1])};
      next = static_cast<size_t>(range[1]);
      if (range[0] == range[1]) --active;
      MPI_Send(range, 2, MPI_LONG_LONG, st.MPI_SOURCE, kTagBlock, MPI_COMM_WORLD);
    }
    complete = !lost && next == rules.size();
  } else {
    std::vector<RuleResult> mine;
    SweepOptions quiet = so;
    quiet.progress = false;
    for (;;) {
      MPI_Send(mine.data(), static_cast<int>(mine.size() * sizeof(RuleResult)), MPI_BYTE, 0, kTagResults,
               MPI_COMM_WORLD);
      long long range[2] = {0, 0};
      MPI_Recv(range, 2, MPI_LONG_LONG, 0, kTagBlock, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      if (range[0] == range[1]) break;
      const std::vector<uint16_t> part(rules.begin() + range[0], rules.begin() + range[1]);
      // A block cut short by a stop goes back empty, so rank 0 never takes
      // its unfinished results for finished ones.
      if (!Sweep(setup, part, quiet, &mine)) mine.clear();
    }
  }
  MPI_Finalize();
  *is_root = rank == 0;
  return complete;
}

}  // namespace zelca::atlas
