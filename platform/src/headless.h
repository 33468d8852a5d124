#pragma once
// The headless backend: no window, a virtual clock, input from a script.
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace zelca::platform {

// Reads (Config::script_path) or takes (Config::script_text) the script and
// parses it whole. A script was given (even an empty one): when it has run
// to its end the program gets a Quit event; without one there is no input
// and no Quit. Null, with *error set ("cannot read the script PATH: why",
// "script:LINE: message"), when the script cannot be read or parsed.
std::unique_ptr<Backend> make_headless_backend(const Config& config, std::string* error);

}  // namespace zelca::platform
