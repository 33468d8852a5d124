// zelca's command line on any arguments: the options are read or refused
// with a message, arguments that are no option (neither "--" words nor -r
// or -h) are never refused, and the numbers always give a universe and a
// rule in range.
#include <cstdint>
#include <string>

#include "args.h"
#include "cmdline/cmdline.h"
#include "engine/engine.h"
#include "fuzz_check.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zelca::fuzz::Args args("zelca", data, size);
  zelca::Options options;
  std::string error;
  bool any_option = false;
  for (int i = 1; i < args.argc(); ++i) {
    const std::string a = args.argv()[i];
    any_option = any_option || a.rfind("--", 0) == 0 || a.rfind("-r", 0) == 0 || a.rfind("-h", 0) == 0;
  }
  if (!zelca::ParseOptions(args.argc(), args.argv(), &options, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(any_option);
    return 0;
  }
  if (!any_option) FUZZ_CHECK(options.positional.size() == static_cast<size_t>(args.argc() - 1));
  if (options.scale != 0) FUZZ_CHECK(options.scale >= 1 && options.scale <= 64);
  if (options.have_rule) FUZZ_CHECK(options.rule >= 0 && options.rule <= 65535);
  const zelca::CmdLine cl = zelca::ReadCmdLine(options.positional);
  FUZZ_CHECK(cl.dv >= 1 && cl.dv <= zelca::MAXV);
  FUZZ_CHECK(cl.dh >= 1 && cl.dh <= zelca::MAXH);
  FUZZ_CHECK(cl.rule >= 0 && cl.rule <= 32767);
  for (const std::string& m : cl.messages) FUZZ_CHECK(!m.empty() && m.back() == '\n');
  return 0;
}
