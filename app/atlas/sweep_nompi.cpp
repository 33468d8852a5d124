// The MPI mode in a build without MPI.
#include "atlas/sweep.h"
#include "platform/fatal_error.h"

namespace zelca::atlas {

bool SweepMpi(size_t, const SetupOf&, const std::vector<uint16_t>&, const std::string&, const SweepOptions&,
              const SizeSink&, bool*) {
  throw platform::FatalError{"--mpi: this zelca-atlas was built without MPI (install libopenmpi-dev and rebuild)"};
}

}  // namespace zelca::atlas
