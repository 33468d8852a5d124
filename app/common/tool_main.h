#pragma once
// The one way a command-line tool ends on a failure: its body throws
// platform::FatalError, and RunTool, called once from main, prints
// "PROGRAM: message" on standard error and returns the error's exit code.
// Running out of memory ends it the same way ("PROGRAM: out of memory",
// exit code 2).
namespace zelca::common {

int RunTool(const char* program, int argc, char** argv, int (*body)(int argc, char** argv));

}  // namespace zelca::common
