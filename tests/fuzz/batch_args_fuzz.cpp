// zelca-batch's command line on any arguments: the options are read or
// refused with a message, what is read is in range, and the three numbers
// give a universe within the engine core's limits or a one-line refusal.
#include <cstdint>
#include <string>

#include "args.h"
#include "batch/batch_options.h"
#include "cmdline/universe_numbers.h"
#include "engine/universe.h"
#include "fuzz_check.h"
#include "platform/fatal_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zelca::fuzz::Args args("zelca-batch", data, size);
  zelca::batch::Options o;
  try {
    o = zelca::batch::ParseOptions(args.argc(), args.argv());
  } catch (const zelca::platform::FatalError& e) {
    FUZZ_CHECK(!e.message.empty());
    return 0;
  }
  FUZZ_CHECK(o.rule >= 0 && o.rule <= 65535);
  FUZZ_CHECK(o.format.empty() || o.format == "rle" || o.format == "pbm");
  FUZZ_CHECK(!o.output.empty());
  FUZZ_CHECK(o.threads >= 1 && o.threads <= zelca::batch::kMaxThreads);
  FUZZ_CHECK(o.topology == zelca::core::Topology::kBounded || o.topology == zelca::core::Topology::kTorus);
  try {
    const zelca::UniverseNumbers n = zelca::ReadUniverseNumbers(o.positional, o.rule_given ? o.rule : -1);
    FUZZ_CHECK(n.rows >= 1 && n.rows <= zelca::core::kMaxSide);
    FUZZ_CHECK(n.cols >= 1 && n.cols <= zelca::core::kMaxSide);
    FUZZ_CHECK(int64_t{n.rows} * n.cols <= zelca::core::kMaxCells);
    FUZZ_CHECK(n.rule >= 0 && n.rule <= 65535);
    FUZZ_CHECK(!o.rule_given || n.rule == o.rule);
    for (const std::string& m : n.messages) FUZZ_CHECK(!m.empty() && m.back() == '\n');
  } catch (const zelca::core::SizeError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(!what.empty() && what.find('\n') == std::string::npos);
  }
  return 0;
}
