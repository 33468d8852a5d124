// A command-line tool's one catch.
#include "common/tool_main.h"

#include <cstdio>
#include <new>

#include "platform/fatal_error.h"

namespace zelca::common {

// Hands back the body's own result unless it throws one of two exception types; any other
// exception leaves for the caller.
int RunTool(const char* program, int argc, char** argv, int (*body)(int argc, char** argv)) {
  try {
    return body(argc, argv);
  } catch (const platform::FatalError& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.message.c_str());
    return e.exit_code;
  } catch (const std::bad_alloc&) {
    // A fixed text, so no string is built while memory is short.
    std::fprintf(stderr, "%s: out of memory\n", program);
    return platform::kExitBadInput;
  }
}

}  // namespace zelca::common
