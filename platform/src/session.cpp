// The session: the registry of backends, start (the backend made, the
// headless script loaded) and stop.
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "headless.h"
#include "platform/backend.h"
#include "platform/runtime.h"
#include "runtime_internal.h"
#include "runtime_session.h"
#include "script.h"

namespace zelca::platform {

namespace {

BackendFactory g_factories[3] = {nullptr, nullptr, nullptr};

bool read_text_file(const std::string& path, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *text = ss.str();
  return true;
}

}  // namespace

void install_backend(int kind, BackendFactory factory) {
  if (kind >= 0 && kind < 3) g_factories[kind] = factory;
}

bool start(const Config& config, std::string* error, int* exit_code) {
  if (rt::running()) stop();
  auto fail = [&](const std::string& msg, int code) {
    if (error) *error = msg;
    if (exit_code) *exit_code = code;
    return false;
  };
  std::unique_ptr<Backend> b;
  if (config.backend == BackendKind::Headless) {
    std::string text = config.script_text;
    bool has_script = !config.script_text.empty();
    if (!config.script_path.empty()) {
      if (!read_text_file(config.script_path, &text))
        return fail("cannot read the script " + config.script_path, 2);
      has_script = true;
    }
    std::vector<ScriptCommand> commands;
    std::string perr;
    if (!parse_script(text, &commands, &perr)) return fail(perr, 2);
    b = make_headless_backend(std::move(commands), has_script);
  } else {
    const int kind = static_cast<int>(config.backend);
    BackendFactory f = g_factories[kind];
    if (!f) {
      return fail(config.backend == BackendKind::Window
                      ? "this build has no window backend; run with --headless"
                      : "this build has no web backend; run with --headless",
                  1);
    }
    std::string ferr;
    b = f(config, &ferr);
    if (!b) return fail(ferr.empty() ? "the backend could not start" : ferr, 1);
  }

  rt::clear_interrupt();
  rt::begin(std::move(b), config);
  rt::ensure_signal_handlers();
  if (exit_code) *exit_code = 0;
  return true;
}

void stop() {
  rt::end();
  rt::clear_interrupt();
  rt::remove_signal_handlers();
}

bool started() { return rt::running(); }

}  // namespace zelca::platform
