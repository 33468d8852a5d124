// The desktop program's entry.
#include "app.h"
#ifdef ZELCA_HAVE_SDL
#include "platform/sdl_backend.h"
#endif

int main(int argc, char** argv) {
#ifdef ZELCA_HAVE_SDL
  zelca::platform::install_sdl_backend();
#endif
  return zelca::ZelcaMain(argc, argv);
}
