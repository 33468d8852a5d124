// The MPI mode in a build without MPI.
#include "sweep.h"

namespace zelca::atlas {

bool MpiBuilt() { return false; }

bool SweepMpi(const RunSetup&, const std::vector<uint16_t>&, const SweepOptions&, std::vector<RuleResult>*, bool*) {
  throw InputError{"--mpi: this zelca-atlas was built without MPI (install libopenmpi-dev and rebuild)"};
}

}  // namespace zelca::atlas
