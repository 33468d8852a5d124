// zelca-batch's command line on any arguments: the options are read or
// refused with a message, and what is read is in range.
#include <cstdint>
#include <string>

#include "args.h"
#include "cmdline/cmdline.h"
#include "engine/engine.h"
#include "fuzz_check.h"
#include "batch/batch_options.h"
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
  const zelca::CmdLine cl = zelca::ReadCmdLine(o.positional);
  FUZZ_CHECK(cl.dv >= 1 && cl.dv <= zelca::MAXV);
  FUZZ_CHECK(cl.dh >= 1 && cl.dh <= zelca::MAXH);
  return 0;
}
