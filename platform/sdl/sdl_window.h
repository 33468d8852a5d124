#pragma once
// The window backend's factory, for the runtime (through install_sdl_backend)
// and for measurements that drive a window directly.
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace zelca::platform {

// Opens the host's video (not yet the window: that is open_screen). Null,
// with *error set to one line, when there is no display to use.
std::unique_ptr<Backend> make_sdl_backend(const Config& config, std::string* error);

// The largest whole scale at which 640 by 480 fits into a display area of
// width by height (at least 1); a requested scale of 1 or more is kept when
// it fits, and lowered to that largest scale when it does not.
int fit_scale(int requested, int width, int height);

}  // namespace zelca::platform
