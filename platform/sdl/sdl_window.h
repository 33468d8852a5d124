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

}  // namespace zelca::platform
