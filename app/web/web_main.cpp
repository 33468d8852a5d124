// The program's entry in a web page. The page passes the command line as
// Module.arguments (built from its query string) and shows the console's
// lines; when the program has ended the page is told its exit code.
#include <emscripten.h>

#include <cstdio>

#include "app.h"
#include "platform/web_backend.h"

// The body of this block is JavaScript, laid out as such.
// clang-format off
EM_JS(void, zelca_web_ended, (int code), {
  if (Module.zelcaHost) Module.zelcaHost.ended(code);
});
// clang-format on

// For the page's status line and the browser tests: the generation of the
// run in progress (or of the last run).
extern "C" EMSCRIPTEN_KEEPALIVE double zelca_web_generation() { return static_cast<double>(zelca::run_generation); }

int main(int argc, char** argv) {
  zelca::platform::install_web_backend();
  const int code = zelca::ZelcaMain(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  zelca_web_ended(code);
  return code;
}
