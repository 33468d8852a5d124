#pragma once
// The headless backend: no window, a virtual clock, input from a script.
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "script.h"

namespace zelca::platform {

// has_script: a script was given (even an empty one); when it has run to
// its end the program gets a Quit event. Without a script there is no input
// and no Quit.
std::unique_ptr<Backend> make_headless_backend(std::vector<ScriptCommand> script, bool has_script);

}  // namespace zelca::platform
