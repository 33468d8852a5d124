// The MPI mode: rank 0 hands out blocks of rules to the other ranks as each
// asks for more (a rank's request carries the results of its last block) and
// gathers everything; every other rank runs its blocks on its own threads.
// A stop (SIGINT or SIGTERM, which mpirun passes on to every rank) ends the
// job with its results incomplete: rank 0 hands out no more blocks, and a
// block whose rank was stopped comes back empty.
//
// Before any work, rank 0 sends its job line (the options and the start's
// digest) to every rank; a rank started otherwise would run other rules or
// another start, so the job ends on every rank with a line saying so. Rank 0
// takes a block back only as the results of the rules it handed out, and a
// rank takes only a block within its rule list; anything else ends the job
// at once (MPI_Abort), as no rank can go on with it.
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "atlas/sweep.h"
#include "platform/fatal_error.h"

namespace zelca::atlas {

static_assert(std::is_trivially_copyable_v<RuleResult>);

namespace {
constexpr int kTagResults = 1;
constexpr int kTagBlock = 2;
}  // namespace

namespace {

[[noreturn]] void AbortJob(const std::string& why) {
  std::fprintf(stderr, "zelca-atlas: --mpi: %s\n", why.c_str());
  std::fflush(stderr);
  MPI_Abort(MPI_COMM_WORLD, platform::kExitBadInput);
  std::abort();
}

// Rank 0's job line, sent to every rank. When any rank's own line differs,
// every rank ends the job with exit code 2 (nothing is written).
void AgreeOnJob(const std::string& job, int rank) {
  unsigned long long length = job.size();
  MPI_Bcast(&length, 1, MPI_UNSIGNED_LONG_LONG, 0, MPI_COMM_WORLD);
  std::string root_job(static_cast<size_t>(length), '\0');
  if (rank == 0) root_job = job;
  MPI_Bcast(root_job.data(), static_cast<int>(length), MPI_CHAR, 0, MPI_COMM_WORLD);
  const int mine = root_job == job ? 0 : 1;
  int differing = 0;
  MPI_Allreduce(&mine, &differing, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  if (differing == 0) return;
  // Every rank says its line before any ends: the launcher stops the job's
  // other processes once one has exited with an error, and a line not yet
  // written would be lost with it.
  const std::string why = mine != 0 ? "rank " + std::to_string(rank) + " was started with other options than rank 0 (" +
                                          job + " against " + root_job + ")"
                                    : std::to_string(differing) + (differing == 1 ? " rank was" : " ranks were") +
                                          " started with other options than rank 0 (" + root_job + "); nothing written";
  if (mine != 0 || rank == 0) {
    std::fprintf(stderr, "zelca-atlas: --mpi: %s\n", why.c_str());
    std::fflush(stderr);
  }
  MPI_Barrier(MPI_COMM_WORLD);
  MPI_Finalize();
  std::exit(platform::kExitBadInput);
}

}  // namespace

namespace {

// One size's rules shared out over the ranks; on rank 0 *results gets them.
bool SweepSize(const RunSetup& setup, const std::vector<uint16_t>& rules, const SweepOptions& so, int rank, int size,
               std::vector<RuleResult>* results) {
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
      const auto [from, to] = given[static_cast<size_t>(st.MPI_SOURCE)];
      const size_t count = static_cast<size_t>(bytes) / sizeof(RuleResult);
      if (bytes < 0 || static_cast<size_t>(bytes) % sizeof(RuleResult) != 0 || (count != 0 && count != to - from)) {
        AbortJob("rank " + std::to_string(st.MPI_SOURCE) + " sent " + std::to_string(bytes) +
                 " bytes, not the results of its " + std::to_string(to - from) + " rules");
      }
      buf.resize(count);
      MPI_Recv(buf.data(), bytes, MPI_BYTE, st.MPI_SOURCE, kTagResults, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      for (size_t i = 0; i < buf.size(); ++i) {
        if (buf[i].rule != rules[from + i]) {
          AbortJob("rank " + std::to_string(st.MPI_SOURCE) + " sent a result for rule " + std::to_string(buf[i].rule) +
                   " where rule " + std::to_string(rules[from + i]) + " was handed out");
        }
      }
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
      if (range[0] < 0 || range[0] > range[1] || static_cast<size_t>(range[1]) > rules.size()) {
        AbortJob("rank 0 handed out rules " + std::to_string(range[0]) + " to " + std::to_string(range[1]) +
                 ", outside this rank's " + std::to_string(rules.size()));
      }
      const std::vector<uint16_t> part(rules.begin() + range[0], rules.begin() + range[1]);
      // A block cut short by a stop goes back empty, so rank 0 never takes
      // its unfinished results for finished ones.
      if (!Sweep(setup, part, quiet, &mine)) mine.clear();
    }
  }
  return complete;
}

}  // namespace

bool SweepMpi(size_t sizes, const SetupOf& setup_of, const std::vector<uint16_t>& rules, const std::string& job,
              const SweepOptions& so, const SizeSink& sink, bool* is_root) {
  int provided = 0;
  MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  AgreeOnJob(job, rank);
  bool complete = true;
  for (size_t i = 0; i < sizes && complete; ++i) {
    const RunSetup setup = setup_of(i);
    std::vector<RuleResult> results;
    int go_on = SweepSize(setup, rules, so, rank, size, &results) ? 1 : 0;
    // Rank 0 alone knows whether every block came back whole: the next size
    // is begun by every rank or by none.
    MPI_Bcast(&go_on, 1, MPI_INT, 0, MPI_COMM_WORLD);
    complete = go_on == 1;
    if (complete && rank == 0) sink(i, std::move(results));
  }
  MPI_Finalize();
  *is_root = rank == 0;
  return complete;
}

}  // namespace zelca::atlas
