#pragma once
// The one error of the programs and tools that ends them: a line for
// standard error (without the program's name) and the exit code. The desktop
// program's session throws it when it cannot go on; the command-line tools
// throw it for bad input (exit code 2) and for an output that cannot be
// written (exit code 1), and catch it once, in main.
#include <string>

namespace zelca::platform {

constexpr int kExitOutputFailed = 1;
constexpr int kExitBadInput = 2;

struct FatalError {
  std::string message;
  int exit_code = kExitBadInput;
};

}  // namespace zelca::platform
